// SbbModulation: single-sideband frequency shifter (Hilbert filter and table oscillator).
#pragma once

#include "Effect.h"

#include <array>
#include <vector>

class SbbModulation final : public Effect {
public:
    SbbModulation(int blockSize, int sampleRate);

    void reset() override;
    // in and out hold blockSize samples and may be the same array. |factor| truncated is the number
    // of extra table steps per sample; its sign picks the direction of the shift.
    void process(const float* in, float* out, float factor) override;

    // Oscillator table length for a sample rate: fs / 10, at least one entry.
    static int tableLengthFor(int sampleRate);
    // Shift at full slider deflection, in table steps: table length / 100.
    static float maxShiftStepsFor(int sampleRate);

    static constexpr int filterOrder = 130;            // Hilbert filter order: 131 taps
    static constexpr int filterDelay = filterOrder / 2;  // centre tap, and the effect's latency

    float maxShiftSteps;

private:
    // Table steps the oscillator advances per sample for this factor.
    int phaseIncrement(float factor) const;

    int blockSize_;
    int phase_;        // current oscillator-table index
    int tableLength_;  // L
    bool shiftUp_;
    std::array<float, filterOrder + 1> taps_;  // Hilbert taps rounded to single precision
    std::vector<float> history_;               // the last filterOrder samples of the previous block
    std::vector<float> work_;                  // history followed by the current block
    std::vector<float> cosTable_;
    std::vector<float> sinTable_;
};
