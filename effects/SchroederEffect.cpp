/*
 * Reverberates each block through four parallel feedback combs, whose delays scale with the sample
 * rate, then through two allpass stages in series with fixed sample delays, and adds the dry input
 * before clamping. The factor passed to process is the reverberation time in seconds, and comb
 * gains and damping are recomputed only when it changes. Delay lines and filter state persist
 * across blocks until reset().
 */
#include "SchroederEffect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCombDelayMs[SchroederEffect::combCount] = {100.0f, 135.0f, 148.0f, 150.0f};
constexpr int kAllpassDelay[SchroederEffect::allpassCount] = {441, 713};  // at every sample rate
constexpr float kAllpassGain[SchroederEffect::allpassCount] = {0.5f, 0.5f};
constexpr float kDampingRatio = 0.4f;
constexpr float kMsToSeconds = 0.001f;
constexpr float kTimeGuard = 0.000001f;  // keeps T60 = 0 from dividing by zero
constexpr float kLimit = 0.85f;

// One step of a circular line position.
inline int advance(int pos, int length)
{
    return pos + 1 == length ? 0 : pos + 1;
}

}  // namespace

SchroederEffect::SchroederEffect(int blockSize, int sampleRate)
    : blockSize_(blockSize)
    , sampleRate_(sampleRate)
    , maxCombDelay_(0)
    , maxAllpassDelay_(0)
    , reverbTime_(0.0f)
    , coefficientUpdates_(0)
{
    for (int j = 0; j < combCount; ++j) {
        // Truncated to whole samples: at 44100 Hz the delays are 4410, 5953, 6526 and 6615.
        combDelay_[j] = combDelayFor(j, sampleRate);
        maxCombDelay_ = std::max(maxCombDelay_, combDelay_[j]);
    }
    for (int j = 0; j < allpassCount; ++j)
        maxAllpassDelay_ = std::max(maxAllpassDelay_, kAllpassDelay[j]);
    // Every comb line has the longest delay's size; each comb wraps at its own delay, leaving the
    // rest unused.
    for (auto& line : combLines_)
        line.assign(maxCombDelay_, 0.0f);
    for (auto& line : allpassLines_)
        line.assign(maxAllpassDelay_, 0.0f);
    reset();
    computeCoefficients(reverbTime_);
}

int SchroederEffect::combDelayFor(int comb, int sampleRate)
{
    const long double samples =
        static_cast<long double>(kCombDelayMs[comb]) * sampleRate * static_cast<long double>(kMsToSeconds);
    // Below 10 Hz the shortest line would have no length at all.
    return std::max(1, static_cast<int>(samples));
}

int SchroederEffect::longestEchoFor(int sampleRate)
{
    // At 44100 Hz this is 6615 + 441 + 713 = 7769 samples.
    int longest = 0;
    for (int j = 0; j < combCount; ++j)
        longest = std::max(longest, combDelayFor(j, sampleRate));
    for (int j = 0; j < allpassCount; ++j)
        longest += kAllpassDelay[j];
    return longest;
}

void SchroederEffect::reset()
{
    combFeedback_.fill(0.0f);
    combPrev_.fill(0.0f);
    combPos_.fill(0);
    for (auto& line : combLines_)
        std::fill(line.begin(), line.end(), 0.0f);
    for (auto& line : allpassLines_)
        std::fill(line.begin(), line.end(), 0.0f);
    allpassOut_.fill(0.0f);
    allpassPos_.fill(0);
}

void SchroederEffect::computeCoefficients(float reverbTime)
{
    ++coefficientUpdates_;
    const float p = 1.0f - 1.0f / kDampingRatio;
    for (int j = 0; j < combCount; ++j) {
        const long double guarded = static_cast<long double>(reverbTime) + kTimeGuard;
        // g gives a 60 dB (10^-3) decay over the reverberation time: T = 1 s and D = 4410 at 44100
        // Hz give e = -0.3, g ≈ 0.501, g^-1.5 ≈ 2.82, b ≈ 0.476 and scale ≈ 0.263. At T = 0, g
        // underflows to 0, so b = 1, scale = 0 and the combs stop feeding the allpass stages.
        const float e = static_cast<float>(-3.0L * combDelay_[j] / (guarded * sampleRate_));
        const float g = static_cast<float>(std::pow(10.0, static_cast<double>(e)));
        const float gp = static_cast<float>(std::pow(static_cast<double>(g), static_cast<double>(p)));
        const float b = 1.0f - 2.0f / (gp + 1.0f);
        combGain_[j] = g;
        combDamping_[j] = b;
        combScale_[j] = (1.0f - b) * g;
    }
}

void SchroederEffect::process(const float* in, float* out, float factor)
{
    if (!(factor == reverbTime_)) {
        reverbTime_ = factor;
        computeCoefficients(factor);
    }

    for (int n = 0; n < blockSize_; ++n) {
        const float x = in[n];

        float s = 0.0f;
        for (int j = 0; j < combCount; ++j) {
            float* line = combLines_[j].data();
            // Sums last sample's feedback, before this sample replaces it.
            s = s + combFeedback_[j];
            line[combPos_[j]] = x + combFeedback_[j];
            // The slot read after advancing was written D - 1 samples ago; because the feedback
            // enters one sample later, the loop delay is exactly D.
            combPos_[j] = advance(combPos_[j], combDelay_[j]);
            const float u = line[combPos_[j]];
            combFeedback_[j] = (u + combDamping_[j] * combPrev_[j]) * combScale_[j];
            combPrev_[j] = u;
        }

        float stageIn = s;
        for (int j = 0; j < allpassCount; ++j) {
            float* line = allpassLines_[j].data();
            const float gain = kAllpassGain[j];
            // Stores the input plus gain times the previous output, then reads the entry written D
            // - 1 samples earlier, minus gain times the input.
            line[allpassPos_[j]] = stageIn + gain * allpassOut_[j];
            allpassPos_[j] = advance(allpassPos_[j], kAllpassDelay[j]);
            allpassOut_[j] = line[allpassPos_[j]] - gain * stageIn;
            stageIn = allpassOut_[j];
        }

        out[n] = std::clamp(allpassOut_[allpassCount - 1] + x, -kLimit, kLimit);
    }
}
