// Schroeder: comb delays, coefficients, impulse response, the recursions, recomputation, limit, reset.
#include "SchroederEffect.h"

#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using toneprobe::noise;

// The reverberator written as its difference equations over whole histories, with the effect's own
// coefficients: w[n] = x[n] + c (w[n-D] + b w[n-D-1]) per comb, two all-passes, dry path, limit.
// Each comb's term for the next sample is formed with the coefficients of the current one.
class ReferenceSchroeder {
public:
    // Holds the live effect so each sample reads the coefficients the effect holds at that moment;
    // the test therefore calls fx.process on a block before this, so both use the same factor's
    // coefficients. The effect must outlive this object.
    explicit ReferenceSchroeder(const SchroederEffect& fx) : fx_(fx) {}

    void process(const std::vector<float>& in, std::vector<float>& out)
    {
        for (float x : in) {
            // Every history grows by one entry per sample, so its size is the index n of the
            // sample now being formed, shared by all the vectors below.
            const long n = static_cast<long>(s_.size());
            float s = 0.0f;
            for (int j = 0; j < SchroederEffect::combCount; ++j) {
                // next_[j] was formed one sample earlier and is the comb's output for sample n;
                // its sum over the combs feeds the first all-pass.
                s = s + next_[j];
                w_[j].push_back(x + next_[j]);
                const long d = fx_.combDelay(j);
                // The push above must come first: with a delay of 1, index n + 1 - d is n itself.
                // Worked start at 44100 Hz, T60 2, impulse 0.5 at n = 0: at n = 4409 comb 0 reads
                // w[0] = 0.5 and w[-1] = 0, giving 0.5 × c0 for sample 4410.
                next_[j] = (at(w_[j], n + 1 - d) + fx_.combDamping(j) * at(w_[j], n - d)) * fx_.combScale(j);
            }
            // s_ keeps the comb sum of every sample as the first all-pass's input history.
            s_.push_back(s);
            // Only the output history a_ is needed from this stage; it is the input of the second
            // all-pass.
            allpass(s_, lineA_, a_, 441, n);
            const float b = allpass(a_, lineB_, b_, 713, n);
            // The dry input is added after the reverb and before the limit, so an input above 0.85
            // is clipped even with no reverb.
            const float y = b + x;
            out.push_back(y > 0.85f ? 0.85f : (y < -0.85f ? -0.85f : y));
        }
    }

private:
    // Negative indices read as zero, which models delay lines that start silent, as after reset.
    static float at(const std::vector<float>& v, long i) { return i < 0 ? 0.0f : v[i]; }

    // v[n] = in[n] + G out[n-1]; out[n] = v[n - D + 1] - G in[n].
    static float allpass(const std::vector<float>& in, std::vector<float>& v, std::vector<float>& out,
                         long delay, long n)
    {
        // The all-pass gain is fixed at 0.5 here, and the delays 441 and 713 are passed in
        // regardless of the rate.
        const float g = 0.5f;
        // v[n] is pushed before out[n] reads it, so a delay of 1 reads the value just written;
        // out[n-1] is read before out[n] exists.
        v.push_back(in[n] + g * at(out, n - 1));
        out.push_back(at(v, n - delay + 1) - g * in[n]);
        return out.back();
    }

    const SchroederEffect& fx_;
    // Whole histories are kept, one float per sample per comb, so memory grows with the length of
    // the run.
    std::vector<float> w_[SchroederEffect::combCount];
    // Zero-initialised so the first sample carries no comb output, matching a freshly reset
    // effect.
    float next_[SchroederEffect::combCount] = {};
    std::vector<float> s_, lineA_, a_, lineB_, b_;
};

}  // namespace

// The table equals fs times 0.1, 0.135, 0.148 and 0.15, truncated; for example 11025 × 0.135 =
// 1488.375 gives 1488, and 22050 × 0.15 = 3307.5 gives 3307.
TEST(Schroeder, CombDelaysAtEveryRate)
{
    struct Case {
        int fs;
        int delays[4];
    };
    const Case cases[] = {
        {8000, {800, 1080, 1184, 1200}},    {11025, {1102, 1488, 1631, 1653}},
        {16000, {1600, 2160, 2368, 2400}},  {22050, {2205, 2976, 3263, 3307}},
        {32000, {3200, 4320, 4736, 4800}},  {44100, {4410, 5953, 6526, 6615}},
        {48000, {4800, 6480, 7104, 7200}},
    };
    for (const Case& c : cases) {
        const SchroederEffect fx(256, c.fs);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(fx.combDelay(j), c.delays[j]) << "fs " << c.fs << " comb " << j;
    }
}

// The gains follow g = 10^(-3 D / (fs T60)): D = 4410 at T60 2 gives 10^-0.15 ≈ 0.70795. Each
// scale equals g (1 - b): 0.70795 × 0.74660 ≈ 0.52855. The tolerance is about one float step for
// values between 0.5 and 1.
TEST(Schroeder, CoefficientsAt44100Hz)
{
    struct Case {
        float t60;
        float g[4], b[4], c[4];
    };
    const Case cases[] = {
        {2.0f,
         {0.70794588f, 0.62736040f, 0.59982884f, 0.59566230f},
         {0.25339806f, 0.33608776f, 0.36559865f, 0.37011904f},
         {0.52855378f, 0.41651225f, 0.38053223f, 0.37519634f}},
        {1.0f,
         {0.50118756f, 0.39358127f, 0.35979480f, 0.35481375f},
         {0.47621769f, 0.60395551f, 0.64498663f, 0.65105152f},
         {0.26251319f, 0.15587570f, 0.12773196f, 0.12381172f}},
    };
    SchroederEffect fx(256, 44100);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(fx.combGain(j), 0.0f) << "T60 0 after construction";
        EXPECT_EQ(fx.combDamping(j), 1.0f);
        EXPECT_EQ(fx.combScale(j), 0.0f);
    }
    std::vector<float> block(256, 0.0f);
    for (const Case& c : cases) {
        // Processing a block with the new T60 is what makes the effect recompute; the silent block
        // is processed in place.
        fx.process(block.data(), block.data(), c.t60);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(fx.combGain(j), c.g[j], 6e-8f) << "T60 " << c.t60 << " comb " << j;
            EXPECT_NEAR(fx.combDamping(j), c.b[j], 6e-8f) << "T60 " << c.t60 << " comb " << j;
            EXPECT_NEAR(fx.combScale(j), c.c[j], 6e-8f) << "T60 " << c.t60 << " comb " << j;
        }
    }
}

TEST(Schroeder, ImpulseAtTwoSecondsReachesTheOutputAfterTheFirstComb)
{
    const int n = 256;
    SchroederEffect fx(n, 44100);
    fx.reset();
    std::vector<float> in(n * 30, 0.0f), out(n * 30);
    in[0] = 0.5f;
    for (size_t b = 0; b < in.size(); b += n)
        fx.process(in.data() + b, out.data() + b, 2.0f);
    // At sample 0 only the dry path contributes, because every comb first answers after its delay.
    EXPECT_EQ(out[0], 0.5f);
    for (int i = 1; i < 4410; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    // Each all-pass first passes the comb output as -0.5 times its input, so two in series give
    // 0.25: 0.5 × 0.25 × 0.52855 ≈ 0.06607.
    EXPECT_NEAR(out[4410], 0.5 * 0.25 * 0.52855378, 1e-7);
    EXPECT_NEAR(out[4410], 0.0661f, 0.0001f);
}

TEST(Schroeder, FollowsItsDifferenceEquationsAcrossBlocksAndFactorChanges)
{
    for (int fs : {8000, 44100}) {
        const int n = 512;
        SchroederEffect fx(n, fs);
        fx.reset();
        ReferenceSchroeder ref(fx);
        // Factors change every 12 blocks (2, 2, 0.7, 0, 1.3), and input stops after block 20, so
        // several changes fall on the decaying tail alone.
        const float factors[] = {2.0f, 2.0f, 0.7f, 0.0f, 1.3f};
        std::vector<float> out(n), expected;
        for (int b = 0; b < 60; ++b) {
            const std::vector<float> in = noise(n, b < 20 ? 0.3f : 0.0f, 40u + b);
            const float factor = factors[(b / 12) % 5];
            fx.process(in.data(), out.data(), factor);
            expected.clear();
            ref.process(in, expected);
            // Exact float equality requires the effect to do the same operations in the same order
            // as the reference.
            ASSERT_EQ(out, expected) << "fs " << fs << " block " << b;
        }
    }
}

TEST(Schroeder, ChangedFactorRecomputesOncePerBlockUnchangedNever)
{
    const int n = 256;
    SchroederEffect fx(n, 22050);
    std::vector<float> block = noise(n, 0.5f, 1u);
    // Each coefficient recomputation adds one to the counter; only a T60 different from the stored
    // one counts.
    const long built = fx.coefficientUpdates();
    fx.process(block.data(), block.data(), 0.0f);
    EXPECT_EQ(fx.coefficientUpdates(), built) << "construction already computed T60 0";
    fx.process(block.data(), block.data(), 1.5f);
    EXPECT_EQ(fx.coefficientUpdates(), built + 1);
    for (int b = 0; b < 5; ++b)
        fx.process(block.data(), block.data(), 1.5f);
    EXPECT_EQ(fx.coefficientUpdates(), built + 1);
    fx.process(block.data(), block.data(), 0.5f);
    fx.process(block.data(), block.data(), 1.5f);
    EXPECT_EQ(fx.coefficientUpdates(), built + 3);
    // Reset clears signal state but keeps the stored T60, so 1.5 afterwards matches and costs
    // nothing.
    fx.reset();
    fx.process(block.data(), block.data(), 1.5f);
    EXPECT_EQ(fx.coefficientUpdates(), built + 3) << "reset keeps the coefficients";
    EXPECT_EQ(fx.reverbTime(), 1.5f);
}

// After a loud run, reset must leave no trace of it: the used and fresh effects must produce
// bit-identical output.
TEST(Schroeder, ResetClearsTheTail)
{
    const int n = 256;
    const std::vector<float> loud = noise(n, 0.8f, 2u);
    const std::vector<float> probe = noise(n * 8, 0.4f, 3u);
    SchroederEffect used(n, 16000), fresh(n, 16000);
    std::vector<float> scratch(n);
    for (int b = 0; b < 10; ++b)
        used.process(loud.data(), scratch.data(), 1.2f);
    used.reset();
    fresh.reset();
    std::vector<float> a(probe.size()), b(probe.size());
    for (int k = 0; k < 8; ++k) {
        used.process(probe.data() + k * n, a.data() + k * n, 1.2f);
        fresh.process(probe.data() + k * n, b.data() + k * n, 1.2f);
    }
    EXPECT_EQ(a, b);
}

TEST(Schroeder, DryPathAndReverbAreLimited)
{
    const int n = 512;
    {
        SchroederEffect fx(n, 44100);
        fx.reset();
        const std::vector<float> in = noise(n, 1.5f, 4u);
        std::vector<float> out(n);
        // At T60 0 every comb scale is 0, so the output is just the input clipped to ±0.85.
        fx.process(in.data(), out.data(), 0.0f);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[i], std::clamp(in[i], -0.85f, 0.85f)) << "T60 0 passes the input, clipped";
    }
    for (float t60 : {0.5f, 2.0f}) {
        SchroederEffect fx(n, 22050);
        fx.reset();
        std::vector<float> out(n);
        float peak = 0.0f;
        for (int b = 0; b < 80; ++b) {
            const std::vector<float> in = noise(n, b < 40 ? 1.2f : 0.0f, 60u + b);
            fx.process(in.data(), out.data(), t60);
            for (float v : out)
                peak = std::max(peak, std::fabs(v));
        }
        // The peak must equal the limit exactly, proving that loud input drives the reverb sum
        // into the clip.
        EXPECT_EQ(peak, 0.85f) << "T60 " << t60;
    }
}

TEST(Schroeder, InPlaceEqualsSeparateArrays)
{
    const int n = 256;
    SchroederEffect a(n, 11025), b(n, 11025);
    a.reset();
    b.reset();
    for (int blk = 0; blk < 12; ++blk) {
        std::vector<float> in = noise(n, 0.6f, 90u + blk);
        std::vector<float> out(n);
        const float factor = blk < 6 ? 1.8f : 0.4f;
        a.process(in.data(), out.data(), factor);
        // Equality in place requires each input sample to be read before the output at the same
        // index is written.
        b.process(in.data(), in.data(), factor);
        EXPECT_EQ(in, out) << "block " << blk;
    }
}

// Below 10 Hz the shortest comb would have no length at all.
TEST(Schroeder, TinySampleRatesKeepEveryCombAtLeastOneSample)
{
    for (int fs : {1, 5, 9}) {
        // At fs 1 to 9, fs × 0.1 truncates to 0, so the effect must raise every delay to at least
        // one sample.
        SchroederEffect fx(64, fs);
        fx.reset();
        for (int j = 0; j < 4; ++j)
            EXPECT_GE(fx.combDelay(j), 1) << "fs " << fs;
        std::vector<float> block = noise(64, 0.5f, 7u);
        for (int b = 0; b < 4; ++b) {
            fx.process(block.data(), block.data(), 2.0f);
            for (float v : block)
                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 0.85f) << "fs " << fs;
        }
    }
}
