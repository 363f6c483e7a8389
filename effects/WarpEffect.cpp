#include "WarpEffect.h"

#include <algorithm>
#include <cmath>

#include "CpuFeatures.h"
#include "VectorTypes.h"


namespace {

constexpr float kPi = 3.14159274f;
constexpr float kLimit = 0.85f;

using namespace vectortypes;

enum class Step { Steady, Masked, Recording };

// One step of the segment kernel over all depths. Masked: lanes whose sample lies before or after the
// block keep their delay elements. Recording as well: the lanes holding the block's last sample
// record their sections' outputs.
template <typename F, typename I, int Lanes, int Vectors, Step Kind>
__attribute__((always_inline)) inline void segmentStep(F* c, F l, float* s, float* o, const I* valid,
                                                       const I* closing, int depth)
{
    constexpr int kSegments = Lanes * Vectors;
    for (int d = 0; d < depth; ++d, s += kSegments, o += kSegments) {
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) {
            const F st = load<F>(s + v * Lanes);
            const F a = st * l + c[v];
            c[v] = st - l * a;
            if (Kind == Step::Steady) {
                store(s + v * Lanes, a);
                continue;
            }
            store(s + v * Lanes, valid[v] ? a : st);
            if (Kind == Step::Recording) {
                store(o + v * Lanes, closing[v] ? c[v] : load<F>(o + v * Lanes));
            }
        }
    }
}

// The segment kernel cuts the chain into lanes * vectors segments of consecutive sections, one per
// vector lane, and lets segment s work on sample t - s at step t: a sample passes one segment per step
// and reaches the next segment's lane at the next step. Within a step every lane runs its sections in
// order, so each sample sees exactly the operations, in exactly the order, of a one-sample-at-a-time
// loop, while the lanes and vectors give many independent chains. Segment s sits in lane s / Vectors
// of vector s % Vectors, so a sample moves to the next vector at the same lane, and only from the
// last vector to the next lane of the first; the delay elements are stored depth by depth,
// state[(depth * Vectors + vector) * Lanes + lane], and last receives the block's last sample's
// section outputs in the same order.
template <typename F, typename I, int Lanes, int Vectors, typename Level>
__attribute__((always_inline)) inline void segmentChain(const float* x, int samples, float lambda, float* state,
                                                        float* last, int depth, Level level)
{
    constexpr int kSegments = Lanes * Vectors;
    const F l = F{} + lambda;
    I segment[Vectors];
    F c[Vectors];
    for (int v = 0; v < Vectors; ++v) {
        for (int i = 0; i < Lanes; ++i)
            segment[v][i] = i * Vectors + v;
        c[v] = F{};
    }
    I shiftUp;
    shiftUp[0] = Lanes;
    for (int i = 1; i < Lanes; ++i)
        shiftUp[i] = i - 1;

    I valid[Vectors];
    I closing[Vectors];
    const int steps = samples + kSegments - 1;
    for (int t = 0; t < steps; ++t) {
        const F top = c[Vectors - 1];
#pragma GCC unroll 16
        for (int v = Vectors - 1; v > 0; --v)
            c[v] = c[v - 1];
        c[0] = __builtin_shuffle(top, F{} + (t < samples ? x[t] : 0.0f), shiftUp);

        if (t >= kSegments - 1 && t < samples - 1) {
            segmentStep<F, I, Lanes, Vectors, Step::Steady>(c, l, state, last, valid, closing, depth);
            continue;
        }
        for (int v = 0; v < Vectors; ++v) {
            const I n = t - segment[v];
            valid[v] = isGreater(n, I{} - 1, level) & isLess(n, I{} + samples, level);
            closing[v] = isEqual(n, I{} + (samples - 1), level);
        }
        if (t < samples - 1)
            segmentStep<F, I, Lanes, Vectors, Step::Masked>(c, l, state, last, valid, closing, depth);
        else
            segmentStep<F, I, Lanes, Vectors, Step::Recording>(c, l, state, last, valid, closing, depth);
    }
}

// Vectors of the segment kernels: enough independent chains to hide the latency of a section.
constexpr int kSegmentVectors = 8;
constexpr int kBaseLanes = 4;
constexpr int kAvx2Lanes = 8;

void segmentChainBase(const float* x, int samples, float lambda, float* state, float* last, int depth)
{
    segmentChain<Floats4, Ints4, kBaseLanes, kSegmentVectors>(x, samples, lambda, state, last, depth, AtBase{});
}

TREVALIN_AVX2 void segmentChainAvx2(const float* x, int samples, float lambda, float* state, float* last,
                                    int depth)
{
    segmentChain<Floats8, Ints8, kAvx2Lanes, kSegmentVectors>(x, samples, lambda, state, last, depth, AtAvx2{});
}

// The window kernel runs the chain as a wavefront: a window of consecutive sections, one per vector
// lane, keeps its delay elements in registers while every sample of the block passes through it,
// lane i working on sample t - i at step t. A sample's value moves up one lane per step, so each
// sample still sees exactly the operations, in exactly the order, of the loop above. It runs on
// AVX-512 alone: it holds its window in that level's 32 registers, where the segment template
// measured a quarter slower.
constexpr int kWindowLanes = 16;
constexpr int kWindowVectors = 8;
constexpr int kWindow = kWindowLanes * kWindowVectors;

// The window's registers: W lanes per vector.
template <int W>
struct Window {
    using F = typename Lanes<W>::Floats;
    using I = typename Lanes<W>::Ints;
    F w[kWindowVectors];     // delay elements of the window's sections
    F c[kWindowVectors];     // each lane's value after its section
    F last[kWindowVectors];  // each section's output for the block's last sample
    I lane[kWindowVectors];  // each lane's section within the window
};

// One step: every lane's value moves up one lane (the first lane takes the next sample's input),
// then passes its section. In a ramp step some lanes hold no sample of the block.
template <bool Ramp, int W, typename Level>
__attribute__((always_inline)) inline void windowStep(Window<W>& s, float* carry, int t, int samples,
                                                      typename Window<W>::F l, Level level)
{
    using F = typename Window<W>::F;
    using I = typename Window<W>::I;
    constexpr int kWindowLength = W * kWindowVectors;
    F below = F{} + carry[t];
    const I first = I{} + (t - samples + 1);
    const I next = I{} + (t + 1);
#pragma GCC unroll 8
    for (int v = 0; v < kWindowVectors; ++v) {
        const F here = s.c[v];
        const F shifted = shiftedUp(below, here);
        below = here;
        const F a = s.w[v] * l + shifted;
        s.c[v] = s.w[v] - l * a;
        if (Ramp) {
            // Lanes whose sample has not reached, or has already left, the block keep their state;
            // the lane holding the block's last sample records its output.
            const I valid = isLess(s.lane[v], next, level) & isGreater(s.lane[v], first - 1, level);
            s.w[v] = choose(valid, a, s.w[v], level);
            s.last[v] = choose(isEqual(s.lane[v], first, level), s.c[v], s.last[v], level);
        } else {
            s.w[v] = a;
        }
    }
    carry[t - kWindowLength + 1] = s.c[kWindowVectors - 1][W - 1];
}

// One pass of the window of sections first .. first + kWindow - 1. carry[t] holds the input of the
// window's first section for sample t and receives the output of its last section; carry reaches
// kWindow - 1 places beyond both ends of the block.
template <int W, typename Level>
__attribute__((always_inline)) inline void windowPass(float* state, float* output, float* carry, int first,
                                                      int samples, float lambda, Level level)
{
    using F = typename Window<W>::F;
    constexpr int kWindowLength = W * kWindowVectors;
    Window<W> s;
    for (int v = 0; v < kWindowVectors; ++v) {
        s.w[v] = load<F>(state + first + v * W);
        s.c[v] = F{};
        s.last[v] = load<F>(output + first + v * W);
        for (int i = 0; i < W; ++i)
            s.lane[v][i] = v * W + i;
    }
    const F l = F{} + lambda;
    const int steps = samples + kWindowLength - 1;
    const int steady = std::min(samples - 1, steps);
    int t = 0;
    for (; t < std::min(kWindowLength - 1, steady); ++t)
        windowStep<true>(s, carry, t, samples, l, level);
    for (; t < steady; ++t)
        windowStep<false>(s, carry, t, samples, l, level);
    for (; t < steps; ++t)
        windowStep<true>(s, carry, t, samples, l, level);
    for (int v = 0; v < kWindowVectors; ++v) {
        store(state + first + v * W, s.w[v]);
        store(output + first + v * W, s.last[v]);
    }
}

#if defined(__x86_64__)
TREVALIN_AVX512 void windowPassAvx512(float* state, float* output, float* carry, int first, int samples,
                                      float lambda)
{
    windowPass<kWindowLanes>(state, output, carry, first, samples, lambda, AtAvx512{});
}
#endif

}  // namespace

struct WarpEffect::Kernels {
    // Vector lanes of a segment kernel, 0 for the window kernel.
    int segmentLanes;
    void (*segmentChain)(const float* x, int samples, float lambda, float* state, float* last, int depth);
};

namespace {

#if defined(__x86_64__)
constexpr WarpEffect::Kernels kKernels[cpufeatures::kLevelCount] = {
    {kBaseLanes, segmentChainBase}, {kAvx2Lanes, segmentChainAvx2}, {0, nullptr}};
#else
constexpr WarpEffect::Kernels kKernels[cpufeatures::kLevelCount] = {
    {kBaseLanes, segmentChainBase}, {kAvx2Lanes, segmentChainAvx2}, {kBaseLanes, segmentChainBase}};
#endif

}  // namespace

WarpEffect::WarpEffect(int blockSize)
    : frameLength_(2 * blockSize)
    , blockSize_(blockSize)
    , window_(frameLength_)
    , overlap_(blockSize_, 0.0f)
    , frame_(frameLength_, 0.0f)
    , stageOutput_(frameLength_, 0.0f)
{
    kernels_ = &cpufeatures::chosen(kKernels);
    int sections = frameLength_;
    if (kernels_->segmentLanes > 0) {
        const int segments = kernels_->segmentLanes * kSegmentVectors;
        depth_ = (frameLength_ - 1 + segments - 1) / segments;
        sections = segments * depth_;
        lastOutput_.assign(sections, 0.0f);
    } else {
#if defined(__x86_64__)
        // The last window may reach past the chain's end; its extra lanes work on spare places.
        sections = frameLength_ + kWindow;
        carry_.assign(blockSize_ + 2 * kWindow, 0.0f);
        stageOutput_.assign(sections, 0.0f);
#endif
    }
    stageState_.assign(sections, 0.0f);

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
    stageOutput_[0] = in[blockSize_ - 1];
    const int lanes = kernels_->segmentLanes;
    if (lanes == 0) {
#if defined(__x86_64__)
        float* carry = carry_.data() + kWindow;
        std::copy(in, in + blockSize_, carry);
        for (int first = 1; first < frameLength_; first += kWindow)
            windowPassAvx512(stageState_.data(), stageOutput_.data(), carry, first, blockSize_, lambda);
#endif
        return;
    }
    kernels_->segmentChain(in, blockSize_, lambda, stageState_.data(), lastOutput_.data(), depth_);

    // Section j is place j - 1 of the chain: segment (j - 1) / depth at depth (j - 1) % depth.
    const int segments = lanes * kSegmentVectors;
    for (int j = 1; j < frameLength_; ++j) {
        const int segment = (j - 1) / depth_;
        const int d = (j - 1) % depth_;
        const int lane = segment / kSegmentVectors;
        const int vector = segment % kSegmentVectors;
        stageOutput_[j] = lastOutput_[d * segments + vector * lanes + lane];
    }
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
