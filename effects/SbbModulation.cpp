#include "SbbModulation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStepHz = 10;  // one table step at sample rates that are multiples of ten
constexpr float kTwoPi = 6.28318548f;
constexpr float kLimit = 0.85f;

// h[65 + k] for odd k = 1, 3, ... 65; the taps at even k are zero and h[65 - k] = -h[65 + k].
constexpr double kOddTaps[] = {
    0.63638,   0.21149,   0.12613,   0.089277,  0.068601,  0.055281,  0.045927,  0.038958,  0.033538,
    0.029183,  0.025592,  0.022573,  0.019992,  0.017758,  0.015803,  0.014078,  0.012544,  0.011173,
    0.0099425, 0.0088347, 0.0078349, 0.0069309, 0.0061141, 0.0053733, 0.0047024, 0.0040976, 0.0035513,
    0.0030594, 0.0026153, 0.0022206, 0.0018657, 0.0015512, 0.003768,
};
static_assert(sizeof(kOddTaps) / sizeof(kOddTaps[0]) == SbbModulation::filterDelay / 2 + 1);

double hilbertTap(int m)
{
    const int k = m - SbbModulation::filterDelay;
    if (k % 2 == 0)
        return 0.0;
    const double h = kOddTaps[(std::abs(k) - 1) / 2];
    return k > 0 ? h : -h;
}

}  // namespace

SbbModulation::SbbModulation(int blockSize, int sampleRate)
    : maxShiftSteps(maxShiftStepsFor(sampleRate))
    , blockSize_(blockSize)
    , phase_(0)
    , tableLength_(tableLengthFor(sampleRate))
    , shiftUp_(true)
    , history_(filterOrder, 0.0f)
    , work_(filterOrder + blockSize, 0.0f)
    , cosTable_(tableLength_)
    , sinTable_(tableLength_)
{
    // The filter runs as a correlation: taps_[k] multiplies the k-th sample of the window.
    for (int k = 0; k <= filterOrder; ++k)
        taps_[k] = static_cast<float>(hilbertTap(filterOrder - k));
    for (int k = 0; k < tableLength_; ++k) {
        const float angle = static_cast<float>(static_cast<long double>(k) * kTwoPi / tableLength_);
        sinTable_[k] = static_cast<float>(std::sin(static_cast<double>(angle)));
        cosTable_[k] = static_cast<float>(std::cos(static_cast<double>(angle)));
    }
    reset();
}

int SbbModulation::tableLengthFor(int sampleRate)
{
    // Below 10 Hz the division gives no table at all; one entry keeps the oscillator defined.
    return std::max(1, sampleRate / kStepHz);
}

float SbbModulation::maxShiftStepsFor(int sampleRate)
{
    return static_cast<float>(tableLengthFor(sampleRate) / 100.0);
}

void SbbModulation::reset()
{
    shiftUp_ = true;
    // The oscillator starts one filter delay before the table's origin; below 650 Hz the table is
    // shorter than that delay, so the start is wrapped into the table.
    phase_ = ((tableLength_ - filterDelay) % tableLength_ + tableLength_) % tableLength_;
    std::fill(history_.begin(), history_.end(), 0.0f);
    std::fill(work_.begin(), work_.end(), 0.0f);
}

int SbbModulation::phaseIncrement(float factor) const
{
    // Only the step count modulo the table length matters; reducing it first keeps factors beyond
    // the integer range (and NaN or infinity, taken as no extra step) well defined.
    const float magnitude = std::fabs(factor);
    double steps = 0.0;
    if (std::isfinite(magnitude))
        steps = std::fmod(std::trunc(static_cast<double>(magnitude)), tableLength_);
    return (static_cast<int>(steps) + 1) % tableLength_;
}

void SbbModulation::process(const float* in, float* out, float factor)
{
    shiftUp_ = factor >= 0.0f;
    const int increment = phaseIncrement(factor);

    std::copy(history_.begin(), history_.end(), work_.begin());
    std::copy(in, in + blockSize_, work_.begin() + filterOrder);

    const float* taps = taps_.data();
    for (int n = 0; n < blockSize_; ++n) {
        const float* window = work_.data() + n;  // work[i - 65 ... i + 65] with i = n + 65
        float acc = taps[0] * window[0];
        for (int k = 1; k <= filterOrder; ++k)
            acc = acc + taps[k] * window[k];

        phase_ += increment;
        if (phase_ >= tableLength_)
            phase_ -= tableLength_;

        const float x = window[filterDelay];
        const float y = shiftUp_ ? x * cosTable_[phase_] - sinTable_[phase_] * acc
                                 : x * cosTable_[phase_] + sinTable_[phase_] * acc;
        out[n] = std::clamp(y, -kLimit, kLimit);
    }

    std::copy(work_.begin() + blockSize_, work_.begin() + blockSize_ + filterOrder, history_.begin());
}
