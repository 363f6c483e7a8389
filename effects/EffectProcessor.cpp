// EffectProcessor: builds the catalogue's effect for the block length and rate, and runs its blocks.
#include "EffectProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kOfferedRequests[] = {128, 256, 512, 1024};
constexpr int kScratchLength = 1024;  // the largest block the offered request sizes produce
// A million times full scale: beyond any converter or mix, and far from where the effects' squares
// and sums overflow.
constexpr float kLargestSample = 1.0e6f;

}  // namespace

EffectProcessor::EffectProcessor()
    : scratch_(kScratchLength, 0.0f)
    , screenedInput_(kScratchLength, 0.0f)
{
}

EffectProcessor::~EffectProcessor() = default;

void EffectProcessor::setKind(unsigned kind)
{
    if (EffectCatalogue::contains(kind))
        kind_ = kind;
}

bool EffectProcessor::configure(int requestedBlockSize, int sampleRate)
{
    // Whoever asks: a size or rate the effects are not made for could overrun their buffers.
    if (!offersBlockSize(requestedBlockSize) || !offersSampleRate(sampleRate))
        return false;
    requestedBlockSize_ = requestedBlockSize;
    sampleRate_ = sampleRate;
    if (EffectCatalogue::contains(kind_))
        rebuild(kind_);
    return true;
}

bool EffectProcessor::offersBlockSize(int r)
{
    return std::find(std::begin(kOfferedRequests), std::end(kOfferedRequests), r) != std::end(kOfferedRequests);
}

bool EffectProcessor::offersSampleRate(int fs)
{
    return fs >= kMinSampleRate && fs <= kMaxSampleRate;
}

int EffectProcessor::blockLengthFor(unsigned kind, int r, int fs)
{
    return EffectCatalogue::contains(kind) ? EffectCatalogue::entry(kind).blockLength(r, fs) : r;
}

void EffectProcessor::rebuild(unsigned kind)
{
    if (!EffectCatalogue::contains(kind))
        return;
    effect_.reset();
    kind_ = kind;
    blockSize_ = blockLengthFor(kind, requestedBlockSize_, sampleRate_);
    if (static_cast<int>(scratch_.size()) < blockSize_) {
        scratch_.assign(blockSize_, 0.0f);
        screenedInput_.assign(blockSize_, 0.0f);
    }

    const EffectEntry& entry = EffectCatalogue::entry(kind);
    effect_ = entry.make(blockSize_, sampleRate_);
    dryLine_.assign(static_cast<size_t>(entry.latency(blockSize_) + blockSize_), 0.0f);
    scale_ = entry.scale;
    // Same kind, perhaps another rate: the slider still stands where it was.
    if (sliderKind_ == kind_)
        setFactorFromSlider(sliderValue_);
    primed_ = false;
}

void EffectProcessor::prime()
{
    if (primed_ || !hasEffect())
        return;
    primed_ = true;
    effect_->reset();
    std::fill(dryLine_.begin(), dryLine_.end(), 0.0f);
    effect_->process(scratch_.data(), scratch_.data(), EffectCatalogue::entry(kind_).primingFactor);
    std::fill(scratch_.begin(), scratch_.end(), 0.0f);
}

void EffectProcessor::setFactorFromSlider(int v)
{
    if (!EffectCatalogue::contains(kind_))
        return;
    const double f = EffectCatalogue::entry(kind_).factor(v, sampleRate_);
    sliderValue_ = v;
    sliderKind_ = kind_;
    factor_.store(static_cast<float>(f), std::memory_order_relaxed);
}

void EffectProcessor::processBlock(const float* in, float* out, bool bypass)
{
    primed_ = false;
    in = screened(in);
    if (!hasEffect()) {
        std::copy(in, in + blockSize_, out);
        return;
    }
    effect_->process(in, out, factor_.load(std::memory_order_relaxed));
    if (bypass)
        std::copy(in, in + blockSize_, out);
}

void EffectProcessor::processBlockInTime(const float* in, float* out, bool bypass)
{
    if (!hasEffect()) {
        processBlock(in, out, bypass);
        return;
    }
    const int lag = static_cast<int>(dryLine_.size()) - blockSize_;
    in = screened(in);
    std::copy(in, in + blockSize_, dryLine_.begin() + lag);
    processBlock(in, out, false);
    if (bypass)
        std::copy(dryLine_.begin(), dryLine_.begin() + blockSize_, out);
    std::copy(dryLine_.begin() + blockSize_, dryLine_.end(), dryLine_.begin());
}

int EffectProcessor::latency() const
{
    return hasEffect() ? EffectCatalogue::entry(kind_).latency(blockSize_) : 0;
}

EffectTail EffectProcessor::tail() const
{
    return hasEffect() ? EffectCatalogue::entry(kind_).tail(sampleRate_) : EffectTail{0, 0};
}

// A sample that is no number, or absurdly large (a faulty client on the sound server can send
// either), would stay in the reverberators' state for good, send the vocoder's oscillators off their
// table or overflow the spectra's squares: it is heard as silence instead.
const float* EffectProcessor::screened(const float* in)
{
    // Also false for NaN.
    const auto isSample = [](float v) { return std::fabs(v) <= kLargestSample; };
    if (std::all_of(in, in + blockSize_, isSample))
        return in;
    std::replace_copy_if(in, in + blockSize_, screenedInput_.begin(), [&](float v) { return !isSample(v); }, 0.0f);
    return screenedInput_.data();
}
