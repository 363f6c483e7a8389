// CherEffect: pitch quantiser that snaps the voice to equal steps of a scale anchored at 440 Hz.
#pragma once

#include "Effect.h"

#include "GrainShifter.h"

class CherEffect final : public Effect {
public:
    CherEffect(int blockSize, int sampleRate);

    void reset() override;
    // in and out hold blockSize samples and may be the same array; factor is the number of scale
    // steps per octave. The output is the input of the previous block, quantised.
    void process(const float* in, float* out, float factor) override;

    // Pitch of the scale step nearest to fs / period, for stepsPerOctave steps per octave.
    float quantisedFrequency(int period, float stepsPerOctave) const;

    static constexpr float stepsPerOctave = 12.0f;
    static constexpr float anchorFrequency = 440.0f;

    const PitchTracker& tracker() const { return shifter_.tracker(); }

private:
    GrainShifter shifter_;
};
