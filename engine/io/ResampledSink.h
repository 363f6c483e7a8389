// ResampledSink: another sink written at another rate, converted as it is written (a file whose
// rate the effects do not run at is processed at a near one and written back at its own).
#pragma once

#include "AudioSink.h"

#include <memory>
#include <string>

struct soxr;

class ResampledSink : public AudioSink {
public:
    // Samples written here at inputRate reach `inner` at its rate, outputRate; check isValid().
    ResampledSink(std::unique_ptr<AudioSink> inner, int inputRate, int outputRate);
    ~ResampledSink() override;
    ResampledSink(const ResampledSink&) = delete;
    ResampledSink& operator=(const ResampledSink&) = delete;

    bool isValid() const { return soxr_ != nullptr; }

    bool write(float* samples, int n) override;
    // Writes the converter's tail, then closes the inner sink.
    bool close() override;
    int systemError() const override { return failure_.empty() ? inner_->systemError() : 0; }
    std::string reason() const override { return failure_.empty() ? inner_->reason() : failure_; }
    void refresh() override { inner_->refresh(); }

private:
    // Converts n input samples (none with `flush`: the end of the input) and passes the output on.
    bool convert(const float* samples, int n, bool flush);
    bool pass(float* samples, long long n);

    std::unique_ptr<AudioSink> inner_;
    int inputRate_;
    int outputRate_;
    soxr* soxr_ = nullptr;
    std::string failure_;
    std::unique_ptr<float[]> output_;
    long long dropLeft_ = 0;     // output of the warm-up silence not yet dropped
    long long inputFrames_ = 0;  // samples written since open
    long long passed_ = 0;       // samples given to the inner sink
    bool closed_ = false;
};
