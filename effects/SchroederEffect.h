// SchroederEffect: Schroeder reverberator (damped parallel combs, two all-passes, dry path).
#pragma once

#include "Effect.h"

#include <array>
#include <vector>

class SchroederEffect final : public Effect {
public:
    SchroederEffect(int blockSize, int sampleRate);

    // Clears the tail; the coefficients stay as they are.
    void reset() override;
    // in and out hold blockSize samples and may be the same array; factor is T60 in seconds.
    void process(const float* in, float* out, float factor) override;

    static constexpr int combCount = 4;
    static constexpr int allpassCount = 2;
    static constexpr float maxReverbTime = 2.0f;  // T60 in seconds at full slider deflection

    // Comb delay in samples at a sample rate, at least one sample.
    static int combDelayFor(int comb, int sampleRate);
    // The longest an echo stays in the lines before it is heard: the longest comb and both all-passes.
    static int longestEchoFor(int sampleRate);

    int combDelay(int comb) const { return combDelay_[comb]; }
    float combGain(int comb) const { return combGain_[comb]; }
    float combDamping(int comb) const { return combDamping_[comb]; }
    float combScale(int comb) const { return combScale_[comb]; }
    float reverbTime() const { return reverbTime_; }
    // How often the comb coefficients have been computed; a block with an unchanged factor adds none.
    long coefficientUpdates() const { return coefficientUpdates_; }

private:
    void computeCoefficients(float reverbTime);

    int blockSize_;
    int sampleRate_;
    int maxCombDelay_;
    int maxAllpassDelay_;
    float reverbTime_;
    long coefficientUpdates_;
    std::array<int, combCount> combDelay_;
    std::array<int, combCount> combPos_;
    std::array<float, combCount> combPrev_;      // sample read from each line at the previous step
    std::array<float, combCount> combFeedback_;  // each comb's damped feedback from the previous step
    std::array<float, combCount> combGain_;      // g
    std::array<float, combCount> combDamping_;   // b
    std::array<float, combCount> combScale_;     // c = (1 - b) g
    std::array<int, allpassCount> allpassPos_;
    std::array<float, allpassCount> allpassOut_;
    std::array<std::vector<float>, combCount> combLines_;
    std::array<std::vector<float>, allpassCount> allpassLines_;
};
