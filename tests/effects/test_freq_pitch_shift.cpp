// Freq Pitch Shift: gain and delay at factor 1, moving tones up and down, the limit, in-place calls,
// out-of-range factors, long runs and the same samples on every kernel.
#include "FreqPitchShift.h"
#include "CpuFeatures.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace toneprobe;

namespace {

float peak(const std::vector<float>& x, std::size_t begin = 0)
{
    float p = 0.0f;
    for (std::size_t i = begin; i < x.size(); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

}  // namespace

TEST(FreqPitchShift, FactorOneGainsOneAndAHalfAfterExactlyTwoBlocks)
{
    for (int n : {128, 256, 512, 1024}) {
        const int fs = 8000;
        FreqPitchShift effect(n, fs);
        // Leave some state behind, so that the reset is what makes the start silent.
        run(effect, noise(4 * n, 0.5f, 9), n, 1.3f);
        effect.reset();

        const std::vector<float> in = sine(1234.0, fs, 40 * n, 0.3f);
        const std::vector<float> out = run(effect, in, n, 1.0f);
        for (int i = 0; i < n / 2; ++i)
            ASSERT_EQ(out[i], 0.0f) << "N " << n << " i " << i;
        // Until 2N only the frames that straddle the start spill a trace of their mean value.
        for (int i = n / 2; i < 2 * n; ++i)
            ASSERT_LT(std::fabs(out[i]), 0.005f) << "N " << n << " i " << i;
        for (int i = 4 * n; i < 40 * n; ++i)
            ASSERT_NEAR(out[i], 1.5f * in[i - 2 * n], 5e-4f) << "N " << n << " i " << i;
    }
}

TEST(FreqPitchShift, MovesToneByTheFactor)
{
    const int n = 128;
    const int fs = 8000;
    for (const ToneMove& c : {ToneMove{2.0f, 500.0, 1000.0}, ToneMove{0.5f, 1000.0, 500.0}, ToneMove{1.5f, 600.0, 900.0}}) {
        FreqPitchShift effect(n, fs);
        effect.reset();
        const std::vector<float> out = run(effect, sine(c.inHz, fs, 80 * n, 0.3f), n, c.factor);
        EXPECT_EQ(peakFrequency(out, 20 * n, 40 * n, fs, 10.0), c.outHz) << "factor " << c.factor;
        EXPECT_GT(level(out, 20 * n, 40 * n, c.outHz, fs), 0.15) << "factor " << c.factor;
        EXPECT_LT(level(out, 20 * n, 40 * n, c.inHz, fs), 1e-4) << "factor " << c.factor;
    }
}

TEST(FreqPitchShift, HalvingAddsUpNeighbouringBins)
{
    // A tone on bin 2t lights bins 2t-1, 2t and 2t+1 at 1/2, 1 and 1/2. At factor 0.5 bin t collects
    // 1 + 1/2: the tone comes out stronger than at factor 1 (1.5 times the input), where keeping only
    // one source bin per target would leave it at about half of that.
    const int n = 128;
    const int fs = 8000;
    for (double hz : {1000.0, 1500.0}) {
        FreqPitchShift effect(n, fs);
        effect.reset();
        const std::vector<float> out = run(effect, sine(hz, fs, 80 * n, 0.2f), n, 0.5f);
        EXPECT_GT(level(out, 20 * n, 40 * n, hz / 2, fs), 1.5 * 0.2) << hz;
    }
}

TEST(FreqPitchShift, OutputStopsAtTheLimit)
{
    const int n = 256;
    const int fs = 11025;
    {
        FreqPitchShift effect(n, fs);
        effect.reset();
        EXPECT_NEAR(peak(run(effect, sine(300.0, fs, 30 * n, 0.5f), n, 1.0f), 4 * n), 0.75f, 1e-3f)
            << "below 0.57 the 1.5 gain stays clear of the limit";
    }
    {
        FreqPitchShift effect(n, fs);
        effect.reset();
        EXPECT_EQ(peak(run(effect, sine(300.0, fs, 30 * n, 0.6f), n, 1.0f)), 0.85f);
    }
    for (float factor : {0.5f, 1.0f, 1.41f, 2.0f}) {
        FreqPitchShift effect(n, fs);
        effect.reset();
        EXPECT_LE(peak(run(effect, noise(30 * n, 4.0f, 5), n, factor)), 0.85f) << factor;
    }
}

TEST(FreqPitchShift, InPlaceEqualsSeparateArrays)
{
    const int n = 256;
    FreqPitchShift a(n, 22050);
    FreqPitchShift b(n, 22050);
    a.reset();
    b.reset();
    for (int blk = 0; blk < 12; ++blk) {
        std::vector<float> in = noise(n, 0.5f, 40u + blk);
        std::vector<float> out(n);
        const float factor = blk < 6 ? 1.3f : 0.7f;
        a.process(in.data(), out.data(), factor);
        const std::vector<float> kept = in;
        b.process(in.data(), in.data(), factor);
        EXPECT_EQ(in, out) << blk;
        if (blk == 0) {
            EXPECT_NE(kept, out);
        }
    }
}

TEST(FreqPitchShift, FactorsOutsideTheSliderRangeStayInsideTheBins)
{
    const int n = 128;
    for (float factor : {-1.0f, -0.01f, 0.0f, 3.0f, std::nanf("")}) {
        FreqPitchShift effect(n, 8000);
        effect.reset();
        const std::vector<float> out = run(effect, noise(20 * n, 0.5f, 3), n, factor);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 0.85f) << factor;
    }
}

TEST(FreqPitchShift, EveryKernelGivesTheSameSamples)
{
    // Block sizes below and above the vectors' widths. 1.2e16 drives the first bin's synthesis phase
    // to an odd number of whole turns between 2^52 and 2^53, 1e36 to an infinite frequency.
    for (int n : {4, 128}) {
        for (float factor : {0.5f, 2.0f, 1.2e16f, 1e36f, std::nanf("")}) {
            std::vector<float> expected;
            for (cpufeatures::Level level : cpufeatures::kLevels) {
                cpufeatures::capLevel(level);
                FreqPitchShift effect(n, 16000);
                effect.reset();
                const std::vector<float> out = run(effect, noise(40 * n, 0.3f, 9), n, factor);
                if (expected.empty())
                    expected = out;
                ASSERT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0)
                    << "N " << n << " factor " << factor << " level " << static_cast<int>(level);
            }
            cpufeatures::capLevel(cpufeatures::Level::Avx512);
        }
    }
}

TEST(FreqPitchShift, LongRunKeepsTheToneClean)
{
    // A high bin advances its synthesis phase by about 170 radians per frame; a minute at 8000 Hz is
    // 7500 frames, far past where a float phase keeps the fraction that carries the tone.
    const int n = 128;
    const int fs = 8000;
    const float factor = 1.0f;
    FreqPitchShift effect(n, fs);
    effect.reset();
    const double hz = 3000.0;
    std::vector<float> in(n), out(n), head, tail;
    const long total = 60L * fs;
    for (long s = 0; s < total; s += n) {
        for (int i = 0; i < n; ++i)
            in[i] = static_cast<float>(0.3 * std::sin(kTwoPi * std::fmod(hz * (s + i) / fs, 1.0)));
        effect.process(in.data(), out.data(), factor);
        if (s < 60L * n)
            head.insert(head.end(), out.begin(), out.end());
        if (s >= total - 60L * n)
            tail.insert(tail.end(), out.begin(), out.end());
    }
    const double start = level(head, 10 * n, 50 * n, hz, fs);
    EXPECT_NEAR(start, 0.45, 1e-3);
    EXPECT_NEAR(level(tail, 10 * n, 50 * n, hz, fs), start, 1e-3);
}
