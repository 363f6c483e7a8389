// SndfileSink: the destinations the project's WAVE writer does not make, through libsndfile: FLAC
// (16 or 24 bits; a float run is written in 24), Opus in Ogg, MP3, and WAVE of 24 bits or 32-bit
// float, which turns into RF64 when it passes 4 GiB and stays plain WAVE below. The source's tags
// go where the format holds them.
//
// Rates: Opus and MP3 take only their own (SinkFormat::writableRate); another rate is refused with
// the reason, as converting is the run's business, not the writer's.
//
// On a stream that cannot be rewound (a pipe on standard output) FLAC, Ogg Opus and MP3 are written
// as streams (a FLAC stream's header then carries no length); WAVE needs its sizes in front of the
// samples and is refused there. A stream that is a regular file (a redirection) is written in full.
#pragma once

#include "AudioSink.h"
#include "SinkFormat.h"

#include <cstdio>
#include <vector>

struct sf_private_tag;

class SndfileSink : public AudioSink {
public:
    ~SndfileSink() override;

    // On a descriptor the sink owns from here on (closed on failure too).
    bool open(int fd, const SinkFormat& format);
    // On a stream the caller opened, which stays the caller's.
    bool openStream(std::FILE* stream, const SinkFormat& format);

    bool write(float* samples, int n) override;
    bool close() override;
    int systemError() const override { return systemError_; }
    std::string reason() const override { return reason_; }

private:
    bool start(int fd, const SinkFormat& format);

    sf_private_tag* file_ = nullptr;
    int ownedFd_ = -1;
    int systemError_ = 0;
    std::string reason_;
    int integerBits_ = 0;         // 16 or 24 for integer samples, 0 for the float and lossy formats
    std::vector<int> integers_;   // the samples as libsndfile's 32-bit integers
};
