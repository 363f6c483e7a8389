#include "CherEffect.h"

#include <algorithm>

CherEffect::CherEffect(int blockSize, int sampleRate)
    : blockSize_(blockSize), sampleRate_(sampleRate)
{
}

void CherEffect::reset()
{
}

void CherEffect::process(const float* in, float* out, float)
{
    if (in != out)
        std::copy(in, in + blockSize_, out);
}
