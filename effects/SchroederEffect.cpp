#include "SchroederEffect.h"

#include <algorithm>

SchroederEffect::SchroederEffect(int blockSize, int sampleRate)
    : blockSize_(blockSize), sampleRate_(sampleRate)
{
}

void SchroederEffect::reset()
{
}

void SchroederEffect::process(const float* in, float* out, float)
{
    if (in != out)
        std::copy(in, in + blockSize_, out);
}
