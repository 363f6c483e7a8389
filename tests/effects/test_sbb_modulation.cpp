// SBB Modulation: shift size and direction, latency, mirror rejection, table length, limit, in-place use.
#include "SbbModulation.h"

#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using toneprobe::kTwoPi;
using toneprobe::noise;

// Runs the signal through a freshly reset effect block by block (a trailing partial block is dropped).
std::vector<float> run(int n, int fs, const std::vector<float>& in, float factor)
{
    SbbModulation sbb(n, fs);
    sbb.reset();
    std::vector<float> out(in.size() / n * n);
    for (size_t b = 0; b + n <= in.size(); b += n)
        sbb.process(in.data() + b, out.data() + b, factor);
    return out;
}

// Amplitude of the component at hz over a whole number of its periods.
double amplitudeAt(const std::vector<float>& x, int begin, int length, int fs, double hz)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i) {
        re += x[begin + i] * std::cos(kTwoPi * hz * i / fs);
        im += x[begin + i] * std::sin(kTwoPi * hz * i / fs);
    }
    return 2.0 * std::hypot(re, im) / length;
}

double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}

}  // namespace

TEST(SbbModulation, TableLengthIsTheRateOverTenTruncated)
{
    EXPECT_EQ(SbbModulation::tableLengthFor(44100), 4410);
    EXPECT_EQ(SbbModulation::tableLengthFor(11025), 1102);
    EXPECT_EQ(SbbModulation::tableLengthFor(8000), 800);
    EXPECT_EQ(SbbModulation::tableLengthFor(48000), 4800);
    EXPECT_EQ(SbbModulation::maxShiftStepsFor(48000), 48.0f);
    EXPECT_EQ(SbbModulation::maxShiftStepsFor(44100), 44.1f);
    EXPECT_EQ(SbbModulation::maxShiftStepsFor(11025), 11.02f);
    EXPECT_EQ(SbbModulation(256, 22050).maxShiftSteps, 22.05f);
}

// A sine x = sin(w m) comes out as sin(w (n - 65) +- 2 pi phase / L): the input delayed by the
// filter, mixed with the oscillator whose index advances by steps + 1 per sample from L - 65.
TEST(SbbModulation, ShiftsASineByWholeTableSteps)
{
    struct Case {
        int fs, n;
        float factor;
        int increment;
    };
    const Case cases[] = {
        {44100, 256, 20.0f, 21},  {44100, 256, -20.0f, 21}, {44100, 512, 0.0f, 1},
        {44100, 512, 0.9f, 1},    {44100, 512, -0.5f, 1},   {44100, 1024, 44.1f, 45},
        {11025, 512, 0.0f, 1},    {11025, 1024, -5.0f, 6},  {8000, 128, 8.0f, 9},
        {48000, 512, 48.0f, 49},  {48000, 256, -20.0f, 21},
    };
    for (const Case& c : cases) {
        const int length = c.n * (24000 / c.n);
        const std::vector<float> in = toneprobe::sine(1000.0, c.fs, length, 0.5f);
        const std::vector<float> out = run(c.n, c.fs, in, c.factor);
        const int table = c.fs / 10;
        const double direction = c.factor >= 0.0f ? 1.0 : -1.0;
        double worst = 0.0;
        for (int i = 200; i < length; ++i) {
            const long phase = (table - 65 + static_cast<long>(i + 1) * c.increment) % table;
            const double expected = 0.5 * std::sin(kTwoPi * 1000.0 * (i - 65) / c.fs +
                                                   direction * kTwoPi * phase / table);
            worst = std::max(worst, std::fabs(out[i] - expected));
        }
        EXPECT_LT(worst, 0.005) << "fs " << c.fs << " factor " << c.factor;
    }
}

// An impulse at sample m comes out over m ... m + 130 as the Hilbert taps h[j] under the oscillator,
// plus the delayed impulse itself at the centre: y[m + j] = d[j - 65] cos - (+) sin h[j].
TEST(SbbModulation, ImpulseShowsTheLatencyTheTapsAndTheOscillatorStart)
{
    const int fs = 44100, n = 256, table = 4410, at = 300;
    for (float factor : {20.0f, -20.0f, 0.0f}) {
        std::vector<float> in(n * 3, 0.0f);
        in[at] = 0.5f;
        const std::vector<float> out = run(n, fs, in, factor);
        const int increment = static_cast<int>(std::fabs(factor)) + 1;
        const double direction = factor >= 0.0f ? 1.0 : -1.0;
        std::vector<double> taps(131);
        for (int j = 0; j < static_cast<int>(out.size()); ++j) {
            const int k = j - at;
            if (k < 0 || k > 130) {
                ASSERT_EQ(out[j], 0.0f) << j;
                continue;
            }
            const long phase = (table - 65 + static_cast<long>(j + 1) * increment) % table;
            const double angle = kTwoPi * phase / table;
            const double direct = k == 65 ? 0.5 * std::cos(angle) : 0.0;
            taps[k] = (direct - out[j]) / (0.5 * direction * std::sin(angle));
            if (k == 65) {
                EXPECT_NEAR(out[j], direct, 1e-6) << "the delayed impulse, factor " << factor;
            }
        }
        for (int d = 0; d <= 64; d += 2) {
            EXPECT_NEAR(taps[65 + d], 0.0, 1e-5) << "even offsets from the centre carry nothing, " << d;
            EXPECT_NEAR(taps[65 - d], 0.0, 1e-5) << "even offsets from the centre carry nothing, " << d;
        }
        for (int d = 1; d <= 65; d += 2)
            EXPECT_NEAR(taps[65 + d], -taps[65 - d], 1e-5) << "antisymmetric about the centre, " << d;
        EXPECT_NEAR(taps[66], 0.63638, 1e-5);
        EXPECT_NEAR(taps[72], 0.089277, 1e-5);
        EXPECT_NEAR(taps[128], 0.0015512, 1e-5);
        EXPECT_NEAR(taps[130], 0.003768, 1e-5);
    }
}

TEST(SbbModulation, FactorTwentyMovesAThousandHertzSineBy210HertzAndRejectsTheMirror)
{
    const int fs = 44100;
    const int length = 256 * 100;
    const std::vector<float> in = toneprobe::sine(1000.0, fs, length, 0.5f);
    const int begin = 2000;
    const int span = 4410 * 5;  // whole periods of 10 Hz: 1210, 1000 and 790 Hz fall on exact bins

    const std::vector<float> up = run(256, fs, in, 20.0f);
    EXPECT_NEAR(amplitudeAt(up, begin, span, fs, 1210.0), 0.5, 0.005);
    EXPECT_NEAR(dB(amplitudeAt(up, begin, span, fs, 790.0) / 0.5), -50.0, 2.0);
    EXPECT_LT(dB(amplitudeAt(up, begin, span, fs, 1000.0) / 0.5), -80.0);

    const std::vector<float> down = run(256, fs, in, -20.0f);
    EXPECT_NEAR(amplitudeAt(down, begin, span, fs, 790.0), 0.5, 0.005);
    EXPECT_NEAR(dB(amplitudeAt(down, begin, span, fs, 1210.0) / 0.5), -50.0, 2.0);
}

TEST(SbbModulation, InPlaceEqualsSeparateArrays)
{
    const int n = 256;
    SbbModulation a(n, 22050), b(n, 22050);
    a.reset();
    b.reset();
    const float factors[] = {0.0f, 7.5f, -22.05f, 3.0f, -0.2f};
    for (int blk = 0; blk < 5; ++blk) {
        std::vector<float> in = noise(n, 0.8f, 10u + blk);
        std::vector<float> out(n);
        a.process(in.data(), out.data(), factors[blk]);
        b.process(in.data(), in.data(), factors[blk]);
        EXPECT_EQ(in, out) << "block " << blk;
    }
}

TEST(SbbModulation, OutputNeverExceedsTheLimit)
{
    for (float factor : {0.0f, 44.1f, -44.1f}) {
        const std::vector<float> out = run(512, 44100, noise(512 * 20, 3.0f, 3u), factor);
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.85f) << factor;
        EXPECT_EQ(peak, 0.85f) << "loud input reaches the limit";
    }
}

TEST(SbbModulation, ResetRestartsFromTheFreshState)
{
    const int n = 256;
    const std::vector<float> in = noise(n * 4, 0.5f, 21u);
    SbbModulation used(n, 16000);
    std::vector<float> scratch(n);
    for (int b = 0; b < 3; ++b)
        used.process(in.data() + b * n, scratch.data(), -9.0f);
    used.reset();
    std::vector<float> out(in.size());
    for (int b = 0; b < 4; ++b)
        used.process(in.data() + b * n, out.data() + b * n, 4.0f);
    EXPECT_EQ(out, run(n, 16000, in, 4.0f));
}

// Only the step count modulo the table length matters, so factors far outside the slider's range
// behave like their remainder; NaN and infinity add no extra step.
TEST(SbbModulation, ExtremeFactorsStayDefined)
{
    const int n = 256;
    const std::vector<float> in = noise(n * 4, 0.5f, 5u);
    const float huge = 1099511627776.0f;  // 2^40
    const float same = static_cast<float>(static_cast<long long>(huge) % 4410);
    EXPECT_EQ(run(n, 44100, in, huge), run(n, 44100, in, same));
    EXPECT_EQ(run(n, 44100, in, -huge), run(n, 44100, in, -same));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(run(n, 44100, in, inf), run(n, 44100, in, 0.0f));
    EXPECT_EQ(run(n, 44100, in, -inf), run(n, 44100, in, -0.5f));
    EXPECT_EQ(run(n, 44100, in, std::nanf("")), run(n, 44100, in, -0.5f));
}

// Below 10 Hz the table would be empty and below 650 Hz shorter than the filter delay.
TEST(SbbModulation, TinySampleRatesKeepTheOscillatorInsideItsTable)
{
    for (int fs : {1, 5, 9, 10, 300, 649}) {
        EXPECT_GE(SbbModulation::tableLengthFor(fs), 1) << fs;
        const std::vector<float> out = run(128, fs, noise(128 * 3, 0.5f, 8u), 3.0f);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 0.85f) << fs;
    }
    EXPECT_EQ(SbbModulation::maxShiftStepsFor(5), 0.01f);
}
