#include "PhaseVocoder.h"

#include <algorithm>

PhaseVocoder::PhaseVocoder(int blockSize, int sampleRate)
    : blockSize_(blockSize), sampleRate_(sampleRate)
{
}

void PhaseVocoder::reset()
{
}

void PhaseVocoder::process(const float* in, float* out, float)
{
    if (in != out)
        std::copy(in, in + blockSize_, out);
}
