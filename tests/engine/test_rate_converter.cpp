// Rate conversion between a file and the card: purity, gain, timing and length of a converted tone,
// and restarts.
#include "RateConverter.h"
#include "ToneProbe.h"
#include "ToneSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kToneHz = 1000.0;
constexpr float kAmplitude = 0.5f;
constexpr int kPull = 1024;

struct RatePair {
    int in;
    int out;
};

// The rates of the files the engine reads, onto the rates of today's cards (and back).
const RatePair kPairs[] = {
    {16000, 48000}, {8000, 48000},  {11025, 48000}, {22050, 48000}, {44100, 48000},
    {8000, 44100},  {16000, 44100}, {24000, 44100}, {48000, 44100}, {32000, 22050},
};

std::vector<float> convert(RateConverter& converter, ToneSource& source, int pull = kPull)
{
    EXPECT_TRUE(converter.start(&ToneSource::read, &source));
    std::vector<float> out;
    std::vector<float> piece(static_cast<std::size_t>(pull));
    for (;;) {
        const int got = converter.pull(piece.data(), pull);
        out.insert(out.end(), piece.begin(), piece.begin() + got);
        if (got < pull)
            return out;
    }
}

// Least-squares fit of the tone over a whole number of its periods (one second at any rate).
struct ToneFit {
    double gain;          // fitted amplitude over the input amplitude
    double lagSamples;    // how late the output tone runs, in output samples
    double otherDb;       // everything else, relative to the tone
};

ToneFit fitTone(const std::vector<float>& y, int begin, int rate)
{
    const int length = rate;
    const double w = toneprobe::kTwoPi * kToneHz / rate;
    double s = 0.0, c = 0.0;
    for (int i = 0; i < length; ++i) {
        const int m = begin + i;
        s += y[m] * std::sin(w * m);
        c += y[m] * std::cos(w * m);
    }
    s *= 2.0 / length;
    c *= 2.0 / length;
    double residual = 0.0;
    for (int i = 0; i < length; ++i) {
        const int m = begin + i;
        const double e = y[m] - (s * std::sin(w * m) + c * std::cos(w * m));
        residual += e * e;
    }
    const double tonePower = 0.5 * (s * s + c * c) * length;
    // s sin(wm) + c cos(wm) = A sin(w (m - lag)).
    return {std::hypot(s, c) / kAmplitude, -std::atan2(c, s) / w, 10.0 * std::log10(residual / tonePower)};
}

}  // namespace

TEST(RateConverter, ToneComesOutPureAtItsLevelAndOnTime)
{
    for (const RatePair& p : kPairs) {
        SCOPED_TRACE(testing::Message() << p.in << " -> " << p.out);
        ToneSource source{toneprobe::sine(kToneHz, p.in, 3 * p.in, kAmplitude)};
        RateConverter converter(p.in, p.out, kPull);
        ASSERT_TRUE(converter.isValid()) << converter.error();
        const std::vector<float> out = convert(converter, source);
        ASSERT_EQ(out.size(), std::size_t(3 * p.out));

        const ToneFit fit = fitTone(out, p.out, p.out);
        // What remains is the rounding to 16-bit steps (-92 dB for this tone), nothing of the conversion.
        EXPECT_LE(fit.otherDb, -90.0);
        EXPECT_NEAR(fit.gain, 1.0, 0.001);
        for (float sample : out)
            ASSERT_EQ(sample * 32768.0f, std::nearbyint(sample * 32768.0f)) << "a sample off the 16-bit grid";
        EXPECT_NEAR(fit.lagSamples, 0.0, 0.01);
    }
}

TEST(RateConverter, OutputLengthFollowsTheRateRatio)
{
    struct Case {
        RatePair rates;
        int inFrames;
        int outFrames;
    };
    // Rounded where the ratio leaves a fraction of a frame.
    const Case cases[] = {
        {{16000, 48000}, 1000, 3000}, {{22050, 48000}, 441, 960}, {{44100, 48000}, 1, 1},
        {{48000, 44100}, 480, 441},   {{8000, 44100}, 333, 1836}, {{16000, 48000}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rates.in << " -> " << c.rates.out << ", " << c.inFrames << " frames");
        ToneSource source{std::vector<float>(static_cast<std::size_t>(c.inFrames), 0.25f)};
        RateConverter converter(c.rates.in, c.rates.out, 256);
        EXPECT_EQ(convert(converter, source, 256).size(), std::size_t(c.outFrames));
    }
}

TEST(RateConverter, RestartBeginsAFreshStream)
{
    RateConverter converter(16000, 48000, kPull);
    ToneSource first{toneprobe::sine(kToneHz, 16000, 16000, kAmplitude)};
    const std::vector<float> once = convert(converter, first);

    // Abandoned half-way, then started again on the same signal: the same output as the first run.
    ToneSource second{first.signal};
    ASSERT_TRUE(converter.start(&ToneSource::read, &second));
    std::vector<float> piece(kPull);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(converter.pull(piece.data(), kPull), kPull);
    ToneSource third{first.signal};
    EXPECT_EQ(convert(converter, third), once);
}

TEST(RateConverter, RefusesRatesItCannotUse)
{
    ToneSource source{std::vector<float>(100, 0.1f)};
    for (const RatePair& p : {RatePair{0, 48000}, RatePair{16000, -1}}) {
        RateConverter converter(p.in, p.out, kPull);
        EXPECT_FALSE(converter.isValid());
        EXPECT_FALSE(converter.error().empty());
        EXPECT_FALSE(converter.start(&ToneSource::read, &source));
        float out[4];
        EXPECT_EQ(converter.pull(out, 4), 0);
    }
}
