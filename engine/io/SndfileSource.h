// SndfileSource: every file libsndfile reads (WAVE of any sample type, RF64, W64, AIFF, CAF, FLAC,
// Ogg Vorbis and Opus, MP3) as an audio source: the first channel, or all channels mixed. Its
// bytes come through callbacks, so a stream is read as well as a file, and the format is found
// from the content alone, never from a name. Progress is by time.
#pragma once

#include "AudioSource.h"
#include "SourceBytes.h"

#include <memory>
#include <vector>

struct sf_private_tag;

class SndfileSource : public AudioSource {
public:
    ~SndfileSource() override;

    // Reads the bytes from their start; false with error() set when libsndfile does not know the
    // content or cannot read it.
    bool open(std::shared_ptr<SourceBytes> bytes, bool mix);

    int read(float* buffer, int frames) override;
    int rate() const override { return rate_; }
    int channels() const override { return channels_; }
    float progress() const override;
    float progressPerFrame() const override;
    std::string formatName() const override;
    // False for MPEG audio, whose length libsndfile guesses from the bit rate when the file has
    // no header that says it, and stops reading there: a variable-rate stream is cut short.
    bool readsToTheEnd() const;

private:
    std::shared_ptr<SourceBytes> bytes_;
    sf_private_tag* file_ = nullptr;
    int format_ = 0;
    int rate_ = 0;
    int channels_ = 0;
    bool mix_ = false;
    long long frames_ = 0;      // as the header says; unknown (0) for most streams
    long long framesRead_ = 0;
    // Interleaved frames between libsndfile and the mono output.
    std::vector<float> interleaved_;
};
