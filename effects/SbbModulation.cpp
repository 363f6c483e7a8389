#include "SbbModulation.h"

#include <algorithm>

SbbModulation::SbbModulation(int blockSize, int sampleRate)
    : maxShiftSteps(maxShiftStepsFor(sampleRate))
    , blockSize_(blockSize), sampleRate_(sampleRate)
{
}

float SbbModulation::maxShiftStepsFor(int sampleRate)
{
    return static_cast<float>((sampleRate / 10) / 100.0);
}

void SbbModulation::reset()
{
}

void SbbModulation::process(const float* in, float* out, float)
{
    if (in != out)
        std::copy(in, in + blockSize_, out);
}
