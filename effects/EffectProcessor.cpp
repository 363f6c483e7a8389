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

// The effect's value at the slider's zero position; prime runs one block with it.
float neutralFactor(unsigned kind)
{
    switch (kind) {
    case EffectProcessor::TimePitch:
    case EffectProcessor::FreqPitch:
    case EffectProcessor::Vocoder:
        return 1.0f;
    default:
        return 0.0f;
    }
}

}  // namespace

EffectProcessor::EffectProcessor()
    : scratch_(kScratchLength, 0.0f)
    , screenedInput_(kScratchLength, 0.0f)
{
}

EffectProcessor::~EffectProcessor() = default;

void EffectProcessor::setKind(unsigned kind)
{
    if (kind < KindCount)
        kind_ = kind;
}

bool EffectProcessor::configure(int requestedBlockSize, int sampleRate)
{
    // Whoever asks: a size or rate the effects are not made for could overrun their buffers.
    if (!offersBlockSize(requestedBlockSize) || !offersSampleRate(sampleRate))
        return false;
    requestedBlockSize_ = requestedBlockSize;
    sampleRate_ = sampleRate;
    if (kind_ < KindCount)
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
    int n = r;
    switch (kind) {
    case TimePitch:
    case Cher:
        // Below 8000 Hz no band is defined; the lowest band's rule keeps an effect in place.
        if (fs <= 12000)
            n = r < 256 ? 256 : (r >= 1024 ? 512 : r);
        else if (fs < 32000)
            n = std::max(r, 512);
        else
            n = std::max(r, 1024);
        break;
    case FreqPitch:
    case Schroeder:
    case Sbb:
        if (fs >= 22050 && r == 128)
            n = 256;
        break;
    case Warp:
        if (fs >= 8000 && fs < 44100 && r > 512)
            n = 512;
        if (n == 128)
            n = 256;
        if (fs >= 44100 && r > 256)
            n = 256;
        break;
    case Vocoder:
        if (fs >= 22050 && r == 128)
            n = 256;
        if (fs >= 32000 && r >= 1024)
            n = 512;
        break;
    default:
        break;
    }
    return n;
}

void EffectProcessor::destroyEffect()
{
    timePitch_.reset();
    freqPitch_.reset();
    warp_.reset();
    schroeder_.reset();
    vocoder_.reset();
    sbb_.reset();
    cher_.reset();
}

void EffectProcessor::rebuild(unsigned kind)
{
    if (kind >= KindCount)
        return;
    destroyEffect();
    kind_ = kind;
    blockSize_ = blockLengthFor(kind, requestedBlockSize_, sampleRate_);
    if (static_cast<int>(scratch_.size()) < blockSize_) {
        scratch_.assign(blockSize_, 0.0f);
        screenedInput_.assign(blockSize_, 0.0f);
    }

    const int n = blockSize_;
    const int fs = sampleRate_;
    switch (kind) {
    case TimePitch: timePitch_ = std::make_unique<TimePitchShift>(n, fs); break;
    case FreqPitch: freqPitch_ = std::make_unique<FreqPitchShift>(n, fs); break;
    case Warp: warp_ = std::make_unique<WarpEffect>(n); break;
    case Schroeder: schroeder_ = std::make_unique<SchroederEffect>(n, fs); break;
    case Vocoder: vocoder_ = std::make_unique<PhaseVocoder>(n, fs); break;
    case Sbb: sbb_ = std::make_unique<SbbModulation>(n, fs); break;
    case Cher: cher_ = std::make_unique<CherEffect>(n, fs); break;
    default: break;
    }
    setSliderScale();
    // Same kind, perhaps another rate: the slider still stands where it was.
    if (sliderKind_ == kind_)
        setFactorFromSlider(sliderValue_);
    primed_ = false;
}

void EffectProcessor::setSliderScale()
{
    switch (kind_) {
    case Schroeder:
        sliderMin_ = 0;
        sliderQuarter_ = 25;
        sliderMiddle_ = 50;
        sliderThreeQuarter_ = 75;
        sliderMax_ = 100;
        sliderInitial_ = 0;
        sliderStep_ = 25;
        break;
    case Cher:
        sliderMin_ = 1;
        sliderMax_ = static_cast<int>(CherEffect::stepsPerOctave);
        sliderMiddle_ = static_cast<int>(CherEffect::stepsPerOctave * 0.5f);
        sliderQuarter_ = (sliderMiddle_ - 1) / 2;
        sliderThreeQuarter_ = sliderQuarter_ + sliderMiddle_;
        sliderInitial_ = 1;
        sliderStep_ = 1;
        break;
    default:
        sliderMin_ = -100;
        sliderQuarter_ = -50;
        sliderMiddle_ = 0;
        sliderThreeQuarter_ = 50;
        sliderMax_ = 100;
        sliderInitial_ = 0;
        sliderStep_ = 25;
        break;
    }
}

bool EffectProcessor::hasEffect() const
{
    return timePitch_ || freqPitch_ || warp_ || schroeder_ || vocoder_ || sbb_ || cher_;
}

void EffectProcessor::runEffect(const float* in, float* out, float factor)
{
    switch (kind_) {
    case TimePitch: timePitch_->process(in, out, factor); break;
    case FreqPitch: freqPitch_->process(in, out, factor); break;
    case Warp: warp_->process(in, out, factor); break;
    case Schroeder: schroeder_->process(in, out, factor); break;
    case Vocoder: vocoder_->process(in, out, factor); break;
    case Sbb: sbb_->process(in, out, factor); break;
    case Cher: cher_->process(in, out, factor); break;
    default: break;
    }
}

void EffectProcessor::prime()
{
    if (primed_ || !hasEffect())
        return;
    primed_ = true;
    switch (kind_) {
    case TimePitch: timePitch_->reset(); break;
    case FreqPitch: freqPitch_->reset(); break;
    case Warp: warp_->reset(); break;
    case Schroeder: schroeder_->reset(); break;
    case Vocoder: vocoder_->reset(); break;
    case Sbb: sbb_->reset(); break;
    case Cher: cher_->reset(); break;
    default: break;
    }
    runEffect(scratch_.data(), scratch_.data(), neutralFactor(kind_));
    std::fill(scratch_.begin(), scratch_.end(), 0.0f);
}

void EffectProcessor::setFactorFromSlider(int v)
{
    double f = 0.0;
    switch (kind_) {
    case TimePitch:
    case FreqPitch:
    case Vocoder:
        f = std::pow(2.0, v / 100.0);
        break;
    case Warp:
        f = v * static_cast<double>(WarpEffect::maxWarp) / 100.0;
        break;
    case Schroeder:
        f = v * static_cast<double>(SchroederEffect::maxReverbTime) / 100.0;
        break;
    case Sbb:
        f = v * static_cast<double>(SbbModulation::maxShiftStepsFor(sampleRate_)) / 100.0;
        break;
    case Cher:
        f = 12.0 / v;
        break;
    default:
        return;
    }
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
    runEffect(in, out, factor_.load(std::memory_order_relaxed));
    if (bypass)
        std::copy(in, in + blockSize_, out);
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
