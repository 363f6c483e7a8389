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

void EffectProcessor::build(Slot& slot, unsigned kind)
{
    slot.effect.reset();
    slot.kind = kind;
    slot.blockSize = blockLengthFor(kind, requestedBlockSize_, sampleRate_);
    const EffectEntry& entry = EffectCatalogue::entry(kind);
    slot.effect = entry.make(slot.blockSize, sampleRate_);
    slot.dryLine.assign(static_cast<size_t>(entry.latency(slot.blockSize) + slot.blockSize), 0.0f);
}

void EffectProcessor::rebuild(unsigned kind)
{
    if (!EffectCatalogue::contains(kind))
        return;
    // A switch that no run took is made now.
    takeSwitch();
    chosen_ = running();
    Slot& slot = slots_[chosen_];
    kind_ = kind;
    const int blockSize = blockLengthFor(kind, requestedBlockSize_, sampleRate_);
    if (static_cast<int>(scratch_.size()) < blockSize) {
        scratch_.assign(blockSize, 0.0f);
        screenedInput_.assign(blockSize, 0.0f);
    }
    build(slot, kind);
    scale_ = EffectCatalogue::entry(kind).scale;
    // Same kind, perhaps another rate: the slider still stands where it was.
    if (sliderKind_ == kind_)
        setFactorFromSlider(sliderValue_);
    primed_ = false;
}

bool EffectProcessor::stageSwitch(unsigned kind, int sliderValue)
{
    if (!EffectCatalogue::contains(kind))
        return false;
    // Take a switch that still waits back, so that its slot can be built again; if the processing
    // side has just made it, the other slot is free instead.
    int state = state_.load(std::memory_order_acquire);
    if ((state & kPending) != 0 && state_.compare_exchange_strong(state, state & 1, std::memory_order_acq_rel))
        state &= 1;
    const int standby = 1 - (state & 1);
    Slot& slot = slots_[standby];
    if (blockLengthFor(kind, requestedBlockSize_, sampleRate_) > static_cast<int>(screenedInput_.size()))
        return false;
    build(slot, kind);
    primeSlot(slot);
    kind_ = kind;
    chosen_ = standby;
    scale_ = EffectCatalogue::entry(kind).scale;
    setFactorFromSlider(sliderValue);
    state_.store((1 - standby) | kPending, std::memory_order_release);
    return true;
}

bool EffectProcessor::takeSwitch()
{
    int state = state_.load(std::memory_order_acquire);
    if ((state & kPending) == 0)
        return false;
    return state_.compare_exchange_strong(state, 1 - (state & 1), std::memory_order_acq_rel);
}

void EffectProcessor::primeSlot(Slot& slot)
{
    slot.effect->reset();
    std::fill(slot.dryLine.begin(), slot.dryLine.end(), 0.0f);
    // The silence goes through a buffer of its own: the processing side may be using scratch_.
    std::vector<float> silence(static_cast<size_t>(slot.blockSize), 0.0f);
    slot.effect->process(silence.data(), silence.data(), EffectCatalogue::entry(slot.kind).primingFactor);
}

void EffectProcessor::prime()
{
    Slot& slot = slots_[running()];
    if (primed_ || !slot.effect)
        return;
    primed_ = true;
    slot.effect->reset();
    std::fill(slot.dryLine.begin(), slot.dryLine.end(), 0.0f);
    slot.effect->process(scratch_.data(), scratch_.data(), EffectCatalogue::entry(slot.kind).primingFactor);
    std::fill(scratch_.begin(), scratch_.end(), 0.0f);
}

void EffectProcessor::setFactorFromSlider(int v)
{
    if (!EffectCatalogue::contains(kind_))
        return;
    const double f = EffectCatalogue::entry(kind_).factor(v, sampleRate_);
    sliderValue_ = v;
    sliderKind_ = kind_;
    slots_[chosen_].factor.store(static_cast<float>(f), std::memory_order_relaxed);
}

void EffectProcessor::processBlock(const float* in, float* out, bool bypass)
{
    primed_ = false;
    Slot& slot = slots_[running()];
    const int n = slot.blockSize;
    in = screened(in, n);
    if (!slot.effect) {
        std::copy(in, in + n, out);
        return;
    }
    slot.effect->process(in, out, slot.factor.load(std::memory_order_relaxed));
    if (bypass)
        std::copy(in, in + n, out);
}

void EffectProcessor::processBlockCrossfaded(const float* in, float* out, bool bypass, int rampSamples)
{
    const float target = bypass ? 1.0f : 0.0f;
    if (bypassMix_ == target || rampSamples <= 0) {
        bypassMix_ = target;
        processBlock(in, out, bypass);
        return;
    }
    const int n = slots_[running()].blockSize;
    in = screened(in, n);
    processBlock(in, out, false);
    const float step = 1.0f / static_cast<float>(rampSamples);
    for (int i = 0; i < n; ++i) {
        bypassMix_ = bypass ? std::min(1.0f, bypassMix_ + step) : std::max(0.0f, bypassMix_ - step);
        out[i] += bypassMix_ * (in[i] - out[i]);
    }
    // Fully over: from the next block on the input is copied exactly.
}

void EffectProcessor::processBlockInTime(const float* in, float* out, bool bypass)
{
    Slot& slot = slots_[running()];
    if (!slot.effect) {
        processBlock(in, out, bypass);
        return;
    }
    const int n = slot.blockSize;
    const int lag = static_cast<int>(slot.dryLine.size()) - n;
    in = screened(in, n);
    std::copy(in, in + n, slot.dryLine.begin() + lag);
    processBlock(in, out, false);
    if (bypass)
        std::copy(slot.dryLine.begin(), slot.dryLine.begin() + n, out);
    std::copy(slot.dryLine.begin() + n, slot.dryLine.end(), slot.dryLine.begin());
}

int EffectProcessor::latency() const
{
    return hasEffect() ? EffectCatalogue::entry(kind_).latency(blockSize()) : 0;
}

EffectTail EffectProcessor::tail() const
{
    return hasEffect() ? EffectCatalogue::entry(kind_).tail(sampleRate_) : EffectTail{0, 0};
}

// A sample that is no number, or absurdly large (a faulty client on the sound server can send
// either), would stay in the reverberators' state for good, send the vocoder's oscillators off their
// table or overflow the spectra's squares: it is heard as silence instead.
const float* EffectProcessor::screened(const float* in, int n)
{
    // Also false for NaN.
    const auto isSample = [](float v) { return std::fabs(v) <= kLargestSample; };
    if (std::all_of(in, in + n, isSample))
        return in;
    std::replace_copy_if(in, in + n, screenedInput_.begin(), [&](float v) { return !isSample(v); }, 0.0f);
    return screenedInput_.data();
}
