// ResampledSource: another source converted to a rate the run needs, as it is read (a file played
// to a card that runs at another rate).
#pragma once

#include "AudioSource.h"
#include "RateConverter.h"

#include <memory>

class ResampledSource : public AudioSource {
public:
    // Reads `inner` through a converter for reads of up to maxRead frames; check start().
    ResampledSource(std::unique_ptr<AudioSource> inner, int rate, int maxRead);

    // Readies the converter (it reads the inner source's first frames already); false with the
    // library's words in error().detail.
    bool start();

    int read(float* buffer, int frames) override;
    int rate() const override { return converter_.outputRate(); }
    int channels() const override { return inner_->channels(); }
    float progress() const override { return inner_->progress(); }
    // Per frame of this source's rate.
    float progressBase() const override { return inner_->progressBase(); }
    float progressPerFrame() const override;
    std::string formatName() const override { return inner_->formatName(); }
    bool truncated() const override { return inner_->truncated(); }

private:
    static int readInner(void* self, float* buffer, int frames);

    std::unique_ptr<AudioSource> inner_;
    RateConverter converter_;
};
