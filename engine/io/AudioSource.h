// AudioSource: where a run's audio comes from, a file or stream of some format, read as mono float
// frames at its own rate; the run layer reads every source kind through it.
#pragma once

#include "AudioTags.h"
#include "SourceError.h"

#include <string>

class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Up to `frames` frames (the chosen channel, or all channels mixed); fewer only at the end of
    // the source or when reading failed, which error() then says.
    virtual int read(float* buffer, int frames) = 0;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    // How far the source has been read, 0 to 1: by bytes where they grow evenly with time, else by
    // time.
    virtual float progress() const = 0;
    // The progress once n frames have been read is progressBase() + n x progressPerFrame(): a run
    // that reads ahead reports the frames it has played, not those read.
    virtual float progressBase() const { return 0.0f; }
    virtual float progressPerFrame() const { return 0.0f; }
    // The format in a few words for messages ("FLAC, 24 bits").
    virtual std::string formatName() const = 0;
    // The data says it holds more than the file does; it is read to its end.
    virtual bool truncated() const { return false; }

    const SourceError& error() const { return error_; }
    const AudioTags& tags() const { return tags_; }

protected:
    SourceError error_;
    AudioTags tags_;
};
