// Warp: delay at factor 0, the output limit, stability and agreement with a one-sample-at-a-time chain.
#include "WarpEffect.h"

#include "CpuFeatures.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using toneprobe::noise;

// The all-pass chain and overlap-add written out sample by sample, as the effect defines them.
class ReferenceWarp {
public:
    // The window is sin² at half-sample offsets over 2n samples; sample i + n sits a quarter turn
    // later, where sin² becomes cos², so the two overlapping halves add up to one.
    explicit ReferenceWarp(int n)
        : n_(n), window_(2 * n), overlap_(n), frame_(2 * n), state_(2 * n), output_(2 * n)
    {
        const float pi = 3.14159274f;
        for (int i = 0; i < 2 * n; ++i) {
            const float angle = static_cast<float>((i + 0.5) * (pi / static_cast<float>(2 * n)));
            const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
            window_[i] = s * s;
        }
    }
    // Each input sample runs through 2n - 1 first-order sections whose state persists across
    // blocks; at lambda 0 every section is a one-sample delay, so output_[j] holds the input from
    // j samples ago.
    void process(const float* in, float* out, float lambda)
    {
        volatile float l = lambda;  // keep the compiler from reassociating
        for (int k = 0; k < n_; ++k) {
            output_[0] = in[k];
            for (int j = 1; j < 2 * n_; ++j) {
                // Each product and sum is rounded in this fixed order; the kernels must round
                // identically, since the test compares bit for bit.
                const float sl = state_[j] * l;
                const float a = sl + output_[j - 1];
                const float la = l * a;
                output_[j] = state_[j] - la;
                state_[j] = a;
            }
        }
        // Reversing puts the oldest sample of the chain at the start of the frame, so at lambda 0
        // the frame is the last 2n inputs in time order.
        for (int i = 0; i < 2 * n_; ++i)
            frame_[i] = output_[2 * n_ - 1 - i] * window_[i];
        for (int i = 0; i < n_; ++i) {
            float y = frame_[i] + overlap_[i];
            // Clamps to ±0.85 after the overlap-add, the same limit the effect's own tests demand.
            y = y > 0.85f ? 0.85f : (y < -0.85f ? -0.85f : y);
            out[i] = y;
            // The second windowed half waits for the next block; this is where the delay of one
            // block comes from.
            overlap_[i] = frame_[n_ + i];
        }
    }

private:
    int n_;
    std::vector<float> window_, overlap_, frame_, state_, output_;
};

}  // namespace

TEST(Warp, MatchesTheSampleBySampleChainExactly)
{
    // Block sizes below, at and above the kernels' numbers of lanes, on every kernel.
    for (cpufeatures::Level level : cpufeatures::kLevels) {
        // Each pass limits the kernels to one level; the cap is set back to the highest level
        // after the loop so that later tests do not run on the last level tried.
        cpufeatures::capLevel(level);
        // Sizes 13 and 1 leave remainders that do not fill a vector of any width, and 1 leaves no
        // full vector at all.
        for (int n : {512, 256, 60, 32, 13, 1}) {
            for (float lambda : {0.0f, 0.2f, -0.2f, 0.137f}) {
                WarpEffect warp(n);
                warp.reset();
                ReferenceWarp ref(n);
                std::vector<float> out(n), expected(n);
                for (int b = 0; b < 6; ++b) {
                    // A different seed for each of the six blocks, so state carried between blocks
                    // is exercised with fresh input.
                    const std::vector<float> in = noise(n, 0.6f, 7u * b + 1);
                    warp.process(in.data(), out.data(), lambda);
                    ref.process(in.data(), expected.data(), lambda);
                    ASSERT_EQ(out, expected) << "level " << static_cast<int>(level) << " N " << n << " lambda "
                                             << lambda << " block " << b;
                }
            }
        }
    }
    cpufeatures::capLevel(cpufeatures::Level::Avx512);
}

// At factor 0 the effect must reduce to the delay of one block; the 1e-6 tolerance allows for
// windows whose float sum is not exactly one.
TEST(Warp, FactorZeroDelaysByOneBlock)
{
    const int n = 256;
    WarpEffect warp(n);
    warp.reset();
    std::vector<float> in(4 * n), out(4 * n);
    for (int i = 0; i < 4 * n; ++i)
        in[i] = 0.5f * std::sin(0.05f * i);
    for (int b = 0; b < 4; ++b)
        warp.process(in.data() + b * n, out.data() + b * n, 0.0f);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i], 0.0f) << "the first block after reset is silent";
    for (int i = n; i < 4 * n; ++i)
        EXPECT_NEAR(out[i], in[i - n], 1e-6f) << i;
}

TEST(Warp, InPlaceEqualsSeparateArrays)
{
    const int n = 512;
    WarpEffect a(n), b(n);
    a.reset();
    b.reset();
    for (int blk = 0; blk < 4; ++blk) {
        std::vector<float> in = noise(n, 0.8f, 100u + blk);
        std::vector<float> out(n);
        a.process(in.data(), out.data(), 0.15f);
        // One instance writes over its input while the other writes into a separate buffer; the
        // outputs must be equal.
        b.process(in.data(), in.data(), 0.15f);
        EXPECT_EQ(in, out);
    }
}

TEST(Warp, OutputNeverExceedsTheLimit)
{
    const int n = 256;
    for (float lambda : {0.0f, 0.2f, -0.2f}) {
        WarpEffect warp(n);
        warp.reset();
        std::vector<float> out(n);
        float peak = 0.0f;
        for (int b = 0; b < 8; ++b) {
            // Noise of amplitude 3 lies far above 0.85, so the clamp must take effect in every
            // block.
            const std::vector<float> in = noise(n, 3.0f, 50u + b);
            warp.process(in.data(), out.data(), lambda);
            for (float v : out)
                peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LE(peak, 0.85f);
        EXPECT_EQ(peak, 0.85f) << "loud input reaches the limit";
    }
}

// Two hundred blocks of sine at ±0.2 must stay finite; forty silent blocks after them must bring
// the peak below 1e-4, so the chain's state decays instead of ringing.
TEST(Warp, ExtremeFactorsStayStableAndDecay)
{
    const int n = 256;
    for (float lambda : {0.2f, -0.2f}) {
        WarpEffect warp(n);
        warp.reset();
        std::vector<float> in(n), out(n);
        for (int b = 0; b < 200; ++b) {
            for (int i = 0; i < n; ++i)
                in[i] = 0.3f * std::sin(0.07f * (b * n + i));
            warp.process(in.data(), out.data(), lambda);
            for (float v : out)
                ASSERT_TRUE(std::isfinite(v));
        }
        std::fill(in.begin(), in.end(), 0.0f);
        float last = 1.0f;
        for (int b = 0; b < 40; ++b) {
            warp.process(in.data(), out.data(), lambda);
            last = 0.0f;
            for (float v : out)
                last = std::max(last, std::fabs(v));
        }
        EXPECT_LT(last, 1e-4f) << "lambda " << lambda;
    }
}
