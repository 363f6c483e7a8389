// SchroederEffect: Schroeder reverberator (parallel combs and all-passes).
// Until the effect itself is built it passes its input through unchanged.
#pragma once

class SchroederEffect {
public:
    SchroederEffect(int blockSize, int sampleRate);

    void reset();
    void process(const float* in, float* out, float factor);

    static constexpr float maxReverbTime = 2.0f;  // T60 in seconds at full slider deflection

private:
    int blockSize_;
    int sampleRate_;
};
