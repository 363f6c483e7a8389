#include "RateConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace {

// Silence run through at start: long enough for the library to reach its steady buffer sizes. A
// whole second maps onto a whole number of output frames at any pair of rates.
constexpr int kWarmUpSeconds = 2;
// Room above the input the library asks for per output pull.
constexpr int kInputMargin = 64;
constexpr float kSixteenBitSteps = 32768.0f;  // steps per unit of full scale

}  // namespace

RateConverter::RateConverter(int inputRate, int outputRate, int maxPullFrames)
    : inputRate_(inputRate)
    , outputRate_(outputRate)
    , maxPullFrames_(std::max(1, maxPullFrames))
    , inputCapacity_(static_cast<int>(std::ceil(static_cast<double>(maxPullFrames_) * inputRate / std::max(1, outputRate))) +
                     kInputMargin)
{
    soxr_ = create(inputRate, outputRate, error_);
    if (!soxr_)
        return;
    input_ = std::make_unique<float[]>(static_cast<std::size_t>(inputCapacity_));
    scratch_ = std::make_unique<float[]>(static_cast<std::size_t>(maxPullFrames_));
}

soxr* RateConverter::create(int inputRate, int outputRate, std::string& error)
{
    if (inputRate <= 0 || outputRate <= 0) {
        error = "sample rates must be positive";
        return nullptr;
    }
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: the conversion runs on the audio thread and must not hand work elsewhere.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t failure = nullptr;
    soxr* made = soxr_create(inputRate, outputRate, 1, &failure, &io, &quality, &runtime);
    if (!failure)
        return made;
    error = failure;
    soxr_delete(made);
    return nullptr;
}

RateConverter::~RateConverter()
{
    soxr_delete(soxr_);
}

bool RateConverter::start(Source source, void* context)
{
    if (!soxr_ || !source)
        return false;
    source_ = source;
    context_ = context;
    soxr_error_t failure = soxr_clear(soxr_);
    if (!failure)
        failure = soxr_set_input_fn(soxr_, &RateConverter::supply, this, static_cast<std::size_t>(inputCapacity_));
    if (failure) {
        error_ = failure;
        return false;
    }
    silenceLeft_ = static_cast<long long>(kWarmUpSeconds) * inputRate_;
    inputFrames_ = 0;
    inputEnded_ = false;
    long long drop = static_cast<long long>(kWarmUpSeconds) * outputRate_;
    while (drop > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<long long>(drop, maxPullFrames_));
        const std::size_t got = soxr_output(soxr_, scratch_.get(), wanted);
        if (got == 0)
            break;
        drop -= static_cast<long long>(got);
    }
    pulled_ = 0;
    if (drop != 0)
        error_ = "the converter gave no output";
    return drop == 0;
}

int RateConverter::pull(float* out, int frames)
{
    if (!soxr_ || !source_ || frames <= 0)
        return 0;
    long long wanted = std::min(frames, maxPullFrames_);
    if (inputEnded_)
        wanted = std::min(wanted, framesLeft());
    if (wanted <= 0)
        return 0;
    long long got = static_cast<long long>(soxr_output(soxr_, out, static_cast<std::size_t>(wanted)));
    // The end of the input may have come to light during this pull: drop what lies beyond it.
    if (inputEnded_)
        got = std::min(got, framesLeft());
    for (long long i = 0; i < got; ++i)
        out[i] = std::nearbyint(out[i] * kSixteenBitSteps) / kSixteenBitSteps;
    pulled_ += got;
    return static_cast<int>(got);
}

long long RateConverter::framesLeft() const
{
    const long long total = (inputFrames_ * outputRate_ + inputRate_ / 2) / inputRate_;
    return total - pulled_;
}

std::size_t RateConverter::supply(void* self, const void** data, std::size_t requested)
{
    return static_cast<RateConverter*>(self)->supply(data, requested);
}

std::size_t RateConverter::supply(const void** data, std::size_t requested)
{
    *data = input_.get();
    const int wanted = static_cast<int>(std::min<std::size_t>(requested, static_cast<std::size_t>(inputCapacity_)));
    if (silenceLeft_ > 0) {
        const int n = static_cast<int>(std::min<long long>(silenceLeft_, wanted));
        std::fill(input_.get(), input_.get() + n, 0.0f);
        silenceLeft_ -= n;
        return static_cast<std::size_t>(n);
    }
    if (!inputEnded_) {
        const int read = source_(context_, input_.get(), wanted);
        if (read > 0) {
            inputFrames_ += read;
            return static_cast<std::size_t>(read);
        }
        inputEnded_ = true;
    }
    // Past the end the converter is fed silence rather than told that the input ended: the
    // library's own end-of-input path allocates. pull() stops at the input's converted length.
    std::fill(input_.get(), input_.get() + wanted, 0.0f);
    return static_cast<std::size_t>(wanted);
}
