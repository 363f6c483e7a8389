#include "WarpEffect.h"

#include <algorithm>
#include <cmath>

#include "CpuFeatures.h"


namespace {

constexpr float kPi = 3.14159274f;
constexpr float kLimit = 0.85f;

// Samples pushed through the chain together by the portable kernel. Each sample runs one section
// behind the one before it, so the group forms independent dependency chains that the processor can
// overlap; every sample still sees exactly the operations, in exactly the order, of a
// one-sample-at-a-time loop.
constexpr int kGroup = 8;

template <int G>
void runGroup(const float* x, float lambda, float* state, float* output, int stages)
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

void runGroups(const float* in, float lambda, float* state, float* output, int stages, int samples)
{
    int n = 0;
    for (; n + kGroup <= samples; n += kGroup)
        runGroup<kGroup>(in + n, lambda, state, output, stages);
    for (; n < samples; ++n)
        runGroup<1>(in + n, lambda, state, output, stages);
}

#if defined(__x86_64__)
// The wide kernel runs the chain as a wavefront: a window of consecutive sections, one per vector
// lane, keeps its delay elements in registers while every sample of the block passes through it,
// lane i working on sample t - i at step t. A sample's value moves up one lane per step, so each
// sample still sees exactly the operations, in exactly the order, of the loop above.
constexpr int kWideLanes = 16;
constexpr int kWindowVectors = 8;
constexpr int kWindow = kWideLanes * kWindowVectors;

struct WideWindow {
    __m512 w[kWindowVectors];     // delay elements of the window's sections
    __m512 c[kWindowVectors];     // each lane's value after its section
    __m512 last[kWindowVectors];  // each section's output for the block's last sample
    __m512i lane[kWindowVectors];
};

// One step: every lane's value moves up one lane (the first lane takes the next sample's input),
// then passes its section. In a ramp step some lanes hold no sample of the block.
template <bool Ramp>
TREVALIN_AVX512 __attribute__((always_inline)) inline void wideStep(WideWindow& s, float* carry, int t,
                                                                       int samples, __m512 l)
{
    __m512i below = _mm512_castps_si512(_mm512_set1_ps(carry[t]));
    const __m512i first = _mm512_set1_epi32(t - samples + 1);
    const __m512i now = _mm512_set1_epi32(t);
#pragma GCC unroll 8
    for (int v = 0; v < kWindowVectors; ++v) {
        const __m512i here = _mm512_castps_si512(s.c[v]);
        const __m512 shifted = _mm512_castsi512_ps(_mm512_maskz_alignr_epi32(0xFFFF, here, below, kWideLanes - 1));
        below = here;
        const __m512 a = _mm512_add_ps(_mm512_mul_ps(s.w[v], l), shifted);
        s.c[v] = _mm512_sub_ps(s.w[v], _mm512_mul_ps(l, a));
        if (Ramp) {
            // Lanes whose sample has not reached, or has already left, the block keep their state;
            // the lane holding the block's last sample records its output.
            const __mmask16 valid = _mm512_cmp_epi32_mask(s.lane[v], now, _MM_CMPINT_LE)
                                    & _mm512_cmp_epi32_mask(s.lane[v], first, _MM_CMPINT_NLT);
            s.w[v] = _mm512_mask_mov_ps(s.w[v], valid, a);
            s.last[v] = _mm512_mask_mov_ps(s.last[v], _mm512_cmp_epi32_mask(s.lane[v], first, _MM_CMPINT_EQ), s.c[v]);
        } else {
            s.w[v] = a;
        }
    }
    _mm512_mask_storeu_ps(carry + t - kWindow + 1 - (kWideLanes - 1), 0x8000, s.c[kWindowVectors - 1]);
}

// One pass of the window of sections first .. first + kWindow - 1. carry[t] holds the input of the
// window's first section for sample t and receives the output of its last section; carry reaches
// kWindow - 1 places beyond both ends of the block.
TREVALIN_AVX512 void windowPass(float* state, float* output, float* carry, int first,
                                                   int samples, float lambda)
{
    WideWindow s;
    for (int v = 0; v < kWindowVectors; ++v) {
        s.w[v] = _mm512_loadu_ps(state + first + v * kWideLanes);
        s.c[v] = _mm512_setzero_ps();
        s.last[v] = _mm512_loadu_ps(output + first + v * kWideLanes);
        s.lane[v] = _mm512_add_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                     _mm512_set1_epi32(v * kWideLanes));
    }
    const __m512 l = _mm512_set1_ps(lambda);
    const int steps = samples + kWindow - 1;
    const int steady = std::min(samples - 1, steps);
    int t = 0;
    for (; t < std::min(kWindow - 1, steady); ++t)
        wideStep<true>(s, carry, t, samples, l);
    for (; t < steady; ++t)
        wideStep<false>(s, carry, t, samples, l);
    for (; t < steps; ++t)
        wideStep<true>(s, carry, t, samples, l);
    for (int v = 0; v < kWindowVectors; ++v) {
        _mm512_storeu_ps(state + first + v * kWideLanes, s.w[v]);
        _mm512_storeu_ps(output + first + v * kWideLanes, s.last[v]);
    }
}
#endif

}  // namespace

WarpEffect::WarpEffect(int blockSize)
    : frameLength_(2 * blockSize)
    , blockSize_(blockSize)
    , window_(frameLength_)
    , overlap_(blockSize_, 0.0f)
    , frame_(frameLength_, 0.0f)
{
    int window = 0;
#if defined(__x86_64__)
    wide_ = cpufeatures::level() == cpufeatures::Level::Avx512;
    if (wide_)
        window = kWindow;
#endif
    // The last window may reach past the chain's end; its extra lanes work on spare places.
    stageState_.assign(frameLength_ + window, 0.0f);
    stageOutput_.assign(frameLength_ + window, 0.0f);
    carry_.assign(blockSize_ + 2 * window, 0.0f);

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

void WarpEffect::runChain(const float* in, float lambda)
{
#if defined(__x86_64__)
    if (wide_) {
        float* carry = carry_.data() + kWindow;
        std::copy(in, in + blockSize_, carry);
        stageOutput_[0] = in[blockSize_ - 1];
        for (int first = 1; first < frameLength_; first += kWindow)
            windowPass(stageState_.data(), stageOutput_.data(), carry, first, blockSize_, lambda);
        return;
    }
#endif
    runGroups(in, lambda, stageState_.data(), stageOutput_.data(), frameLength_, blockSize_);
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
