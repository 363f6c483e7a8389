// FreqPitchShift: frequency-domain pitch shifter (bin remapping of overlapping frames).
// Until the effect itself is built it passes its input through unchanged.
#pragma once

class FreqPitchShift {
public:
    FreqPitchShift(int blockSize, int sampleRate);

    void reset();
    void process(const float* in, float* out, float factor);

private:
    int blockSize_;
    int sampleRate_;
};
