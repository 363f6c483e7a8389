// ResampledSink: a push converter on libsoxr in front of the sink that writes the file.
#include "ResampledSink.h"

#include "RateConverter.h"

#include <soxr.h>

#include <algorithm>
#include <vector>

namespace {

// Output room per conversion step; a write is converted in as many steps as it needs.
constexpr std::size_t kOutputFrames = 4096;
// Silence converted at open, so that everything the library allocates lazily is allocated there. A
// whole second maps onto a whole number of frames at any pair of rates.
constexpr int kWarmUpSeconds = 1;

}  // namespace

ResampledSink::ResampledSink(std::unique_ptr<AudioSink> inner, int inputRate, int outputRate)
    : inner_(std::move(inner))
    , inputRate_(inputRate)
    , outputRate_(outputRate)
{
    soxr_ = RateConverter::create(inputRate, outputRate, failure_);
    if (!soxr_)
        return;
    output_ = std::make_unique<float[]>(kOutputFrames);
    // The converter aligns its output with the start of its input: the warm-up's output is exactly
    // its length at the output rate, dropped as it comes.
    dropLeft_ = static_cast<long long>(kWarmUpSeconds) * outputRate;
    const std::vector<float> silence(static_cast<std::size_t>(kWarmUpSeconds) * inputRate, 0.0f);
    if (!convert(silence.data(), static_cast<int>(silence.size()), false)) {
        soxr_delete(soxr_);
        soxr_ = nullptr;
    }
    inputFrames_ = 0;
}

ResampledSink::~ResampledSink()
{
    soxr_delete(soxr_);
}

bool ResampledSink::write(float* samples, int n)
{
    if (!soxr_ || closed_)
        return false;
    inputFrames_ += n;
    return convert(samples, n, false);
}

bool ResampledSink::close()
{
    if (closed_)
        return failure_.empty();
    closed_ = true;
    bool ok = soxr_ && convert(nullptr, 0, true);
    // The tail is cut, or padded, to the input's length at the output rate.
    const long long total = (inputFrames_ * outputRate_ + inputRate_ / 2) / inputRate_;
    std::fill(output_.get(), output_.get() + kOutputFrames, 0.0f);
    while (ok && passed_ < total) {
        const long long part = std::min<long long>(total - passed_, kOutputFrames);
        ok = pass(output_.get(), part);
    }
    return inner_->close() && ok;
}

bool ResampledSink::convert(const float* samples, int n, bool flush)
{
    std::size_t used = 0;
    for (;;) {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        const soxr_error_t error =
            soxr_process(soxr_, flush ? nullptr : samples + used, flush ? 0 : static_cast<std::size_t>(n) - used,
                         &consumed, output_.get(), kOutputFrames, &produced);
        if (error) {
            failure_ = error;
            return false;
        }
        used += consumed;
        long long from = std::min<long long>(dropLeft_, static_cast<long long>(produced));
        dropLeft_ -= from;
        if (!pass(output_.get() + from, static_cast<long long>(produced) - from))
            return false;
        // Done once the input is taken and the converter has nothing more for now.
        if (produced < kOutputFrames && (flush || used >= static_cast<std::size_t>(n)))
            return true;
    }
}

bool ResampledSink::pass(float* samples, long long n)
{
    if (closed_) {
        // The tail beyond the input's converted length is dropped.
        const long long total = (inputFrames_ * outputRate_ + inputRate_ / 2) / inputRate_;
        n = std::max(0LL, std::min(n, total - passed_));
    }
    if (n <= 0)
        return true;
    if (!inner_->write(samples, static_cast<int>(n)))
        return false;
    passed_ += n;
    return true;
}
