// SbbModulation: single-sideband frequency shifter.
// Until the effect itself is built it passes its input through unchanged.
#pragma once

class SbbModulation {
public:
    SbbModulation(int blockSize, int sampleRate);

    void reset();
    void process(const float* in, float* out, float factor);

    // Shift at full slider deflection, in table steps: (fs / 10) / 100.
    static float maxShiftStepsFor(int sampleRate);

    float maxShiftSteps;

private:
    int blockSize_;
    int sampleRate_;
};
