// CherEffect: pitch quantiser that snaps the voice to equal-tempered steps.
// Until the effect itself is built it passes its input through unchanged.
#pragma once

class CherEffect {
public:
    CherEffect(int blockSize, int sampleRate);

    void reset();
    void process(const float* in, float* out, float factor);

    static constexpr float stepsPerOctave = 12.0f;

private:
    int blockSize_;
    int sampleRate_;
};
