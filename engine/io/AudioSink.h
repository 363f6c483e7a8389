// AudioSink: where a run's processed audio goes, encoded into a file or stream of some format; the
// run layer writes every sink kind through it.
#pragma once

#include <string>

class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Appends n mono samples; it may change them (clipping). False when the write failed.
    virtual bool write(float* samples, int n) = 0;
    // Finishes the file (the encoder's last frames, the final header) and closes it; false when
    // that failed.
    virtual bool close() = 0;
    // The system's error number of the last failure, 0 when the failure was not the system's.
    virtual int systemError() const = 0;
    // The last failure in words.
    virtual std::string reason() const = 0;
    // A recording's sizes brought up to date on disk while it is still being written, from another
    // thread than the writer's; a format that cannot does nothing.
    virtual void refresh() {}
};
