// TimePitchShift: time-domain pitch shifter (pitch-synchronous overlap-add).
#pragma once

#include "Effect.h"

#include "GrainShifter.h"

class TimePitchShift final : public Effect {
public:
    // Grains never grow beyond this many analysis periods, however far the pitch is lowered.
    static constexpr float maxGrainFactor = 1.2f;

    TimePitchShift(int blockSize, int sampleRate);

    void reset() override;
    // in and out hold blockSize samples and may be the same array; factor is the pitch ratio.
    // The output is the input of the previous block, shifted.
    void process(const float* in, float* out, float factor) override;

    const PitchTracker& tracker() const { return shifter_.tracker(); }

private:
    GrainShifter shifter_;
};
