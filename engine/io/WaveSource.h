// WaveSource: the project's own reader of 8- and 16-bit PCM WAVE as an audio source; progress is
// the share of the file's bytes read.
#pragma once

#include "AudioSource.h"
#include "SourceBytes.h"
#include "WaveStream.h"

#include <cstdio>
#include <memory>

class WaveSource : public AudioSource {
public:
    // A regular file; false with error() set when the reader refuses it.
    bool open(const char* path);
    // A stream the caller opened, read without seeking; it stays the caller's.
    bool openStream(std::FILE* stream);
    // A stream's bytes from their start, after other readers have looked at them; the source
    // keeps them.
    bool openBytes(std::shared_ptr<SourceBytes> bytes);
    ~WaveSource() override;

    int read(float* buffer, int frames) override;
    int rate() const override { return rate_; }
    int channels() const override { return channels_; }
    float progress() const override;
    float progressBase() const override;
    float progressPerFrame() const override;
    std::string formatName() const override;
    bool truncated() const override { return reader_.dataTruncated(); }

private:
    bool opened(bool ok);

    WaveStream reader_;
    std::shared_ptr<SourceBytes> bytes_;
    std::FILE* bytesStream_ = nullptr;  // stdio over bytes_, closed after the reader lets go
    long long fileSize_ = 0;  // 0 for a stream
    long long framesRead_ = 0;
    // Kept from the header: the reader forgets it once it closes at the end.
    int rate_ = 0;
    int channels_ = 0;
    int bits_ = 0;
};
