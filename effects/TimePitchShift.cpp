#include "TimePitchShift.h"

#include <algorithm>

TimePitchShift::TimePitchShift(int blockSize, int sampleRate)
    : blockSize_(blockSize), sampleRate_(sampleRate)
{
}

void TimePitchShift::reset()
{
}

void TimePitchShift::process(const float* in, float* out, float)
{
    if (in != out)
        std::copy(in, in + blockSize_, out);
}
