#include "FreqPitchShift.h"

#include <algorithm>

FreqPitchShift::FreqPitchShift(int blockSize, int sampleRate)
    : blockSize_(blockSize), sampleRate_(sampleRate)
{
}

void FreqPitchShift::reset()
{
}

void FreqPitchShift::process(const float* in, float* out, float)
{
    if (in != out)
        std::copy(in, in + blockSize_, out);
}
