// TimePitchShift: time-domain pitch shifter (pitch-synchronous overlap-add).
// Until the effect itself is built it passes its input through unchanged.
#pragma once

class TimePitchShift {
public:
    TimePitchShift(int blockSize, int sampleRate);

    void reset();
    void process(const float* in, float* out, float factor);

private:
    int blockSize_;
    int sampleRate_;
};
