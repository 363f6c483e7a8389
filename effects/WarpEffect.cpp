#include "WarpEffect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159274f;
constexpr float kLimit = 0.85f;

// Samples pushed through the chain together. Each sample runs one section behind the one before it,
// so the group forms independent dependency chains that the processor can overlap; every sample still
// sees exactly the operations, in exactly the order, of a one-sample-at-a-time loop.
constexpr int kGroup = 8;

}  // namespace

WarpEffect::WarpEffect(int blockSize)
    : frameLength_(2 * blockSize)
    , blockSize_(blockSize)
    , window_(frameLength_)
    , overlap_(blockSize_, 0.0f)
    , frame_(frameLength_, 0.0f)
    , stageState_(frameLength_, 0.0f)
    , stageOutput_(frameLength_, 0.0f)
{
    const float step = kPi / static_cast<float>(frameLength_);
    for (int i = 0; i < frameLength_; ++i) {
        const float angle = static_cast<float>((i + 0.5) * step);
        const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        window_[i] = s * s;
    }
}

void WarpEffect::reset()
{
    std::fill(overlap_.begin(), overlap_.end(), 0.0f);
    std::fill(frame_.begin(), frame_.end(), 0.0f);
    std::fill(stageState_.begin(), stageState_.end(), 0.0f);
    std::fill(stageOutput_.begin(), stageOutput_.end(), 0.0f);
}

template <int G>
static void runGroup(const float* x, float lambda, float* state, float* output, int stages)
{
    // carry[g] is sample g's output of the section it passed last.
    float carry[G];
    for (int g = 0; g < G; ++g)
        carry[g] = x[g];
    output[0] = x[G - 1];

    const int lastStep = stages + G - 1;
    for (int k = 1; k < lastStep; ++k) {
        if (k >= G && k < stages) {
            // Steady state: all G samples are inside the chain.
            for (int g = 0; g < G; ++g) {
                const int j = k - g;
                const float a = state[j] * lambda + carry[g];
                carry[g] = state[j] - lambda * a;
                state[j] = a;
                output[j] = carry[g];
            }
        } else {
            for (int g = 0; g < G; ++g) {
                const int j = k - g;
                if (j < 1 || j >= stages)
                    continue;
                const float a = state[j] * lambda + carry[g];
                carry[g] = state[j] - lambda * a;
                state[j] = a;
                output[j] = carry[g];
            }
        }
    }
}

void WarpEffect::runChain(const float* in, float lambda)
{
    int n = 0;
    for (; n + kGroup <= blockSize_; n += kGroup)
        runGroup<kGroup>(in + n, lambda, stageState_.data(), stageOutput_.data(), frameLength_);
    for (; n < blockSize_; ++n)
        runGroup<1>(in + n, lambda, stageState_.data(), stageOutput_.data(), frameLength_);
}

void WarpEffect::process(const float* in, float* out, float factor)
{
    runChain(in, factor);

    for (int i = 0; i < frameLength_; ++i)
        frame_[i] = stageOutput_[frameLength_ - 1 - i] * window_[i];

    for (int i = 0; i < blockSize_; ++i) {
        const float y = std::clamp(frame_[i] + overlap_[i], -kLimit, kLimit);
        out[i] = y;
        overlap_[i] = frame_[blockSize_ + i];
    }
}
