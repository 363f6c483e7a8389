// WaveSink: the project's own 16-bit mono PCM WAVE writer as an audio sink; a recording's header
// is kept current on disk as it grows.
#pragma once

#include "AudioSink.h"
#include "HeaderRefresher.h"
#include "WaveStream.h"

#include <cstdio>

class WaveSink : public AudioSink {
public:
    // On a descriptor the sink owns from here on (closed on failure too).
    bool open(int fd, int rate);
    // On a stream the caller opened, which stays the caller's.
    bool openStream(std::FILE* stream, int rate);

    bool write(float* samples, int n) override;
    bool close() override;
    int systemError() const override { return writer_.writeError(); }
    std::string reason() const override;
    void refresh() override;

private:
    WaveStream writer_;
    HeaderRefresher refresher_;
    std::string reason_;
};
