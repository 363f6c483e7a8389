// PhaseVocoder: phase vocoder pitch shifter with oscillator-bank resynthesis.
// Until the effect itself is built it passes its input through unchanged.
#pragma once

class PhaseVocoder {
public:
    PhaseVocoder(int blockSize, int sampleRate);

    void reset();
    void process(const float* in, float* out, float factor);

private:
    int blockSize_;
    int sampleRate_;
};
