// Freq Pitch Shift: gain and delay at factor 1, moving tones up and down, the limit, in-place calls,
// out-of-range factors, long runs, the same samples on every kernel, and the level on speech as the
// slider passes its neutral position.
#include "FreqPitchShift.h"
#include "CpuFeatures.h"
#include "EffectCatalogue.h"
#include "EffectProcessor.h"
#include "PitchSignals.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace toneprobe;

namespace {

// The gain of a steady tone at factor 1: the level the shifted factors settle at on speech (-0.5 dB).
constexpr float kNeutralGain = 0.944f;

float peak(const std::vector<float>& x, std::size_t begin = 0)
{
    float p = 0.0f;
    for (std::size_t i = begin; i < x.size(); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

// A spoken fixture with its peak scaled to peakLevel.
std::vector<float> speech(const char* name, float peakLevel, int& fs)
{
    std::vector<float> x;
    if (!pitchtest::readWave16(std::string(TREVALIN_TEST_DATA) + "/speech/" + name, x, fs))
        return {};
    const float scale = peakLevel / peak(x);
    for (float& v : x)
        v *= scale;
    return x;
}

// The signal through the processor, with the slider at first until sample switchAt and at second
// after it; padded with silence so that the delayed tail comes out too.
std::vector<float> throughProcessor(std::vector<float> in, int fs, int requested, int first, int second,
                                    std::size_t switchAt)
{
    EffectProcessor p;
    p.setKind(EffectKind::FreqPitch);
    p.configure(requested, fs);
    p.setFactorFromSlider(first);
    p.prime();
    const int n = p.blockSize();
    in.resize((in.size() / n + 3) * n, 0.0f);
    std::vector<float> out(in.size());
    for (std::size_t b = 0; b < in.size(); b += n) {
        if (b >= switchAt && b < switchAt + n)
            p.setFactorFromSlider(second);
        p.processBlock(in.data() + b, out.data() + b, false);
    }
    return out;
}

// Energy of x[begin, end) in dB against that of reference[begin, end).
double relativeLevel(const std::vector<float>& x, const std::vector<float>& reference, std::size_t begin = 0,
                     std::size_t end = SIZE_MAX)
{
    double e = 0.0, r = 0.0;
    for (std::size_t i = begin; i < std::min(end, x.size()); ++i)
        e += static_cast<double>(x[i]) * x[i];
    for (std::size_t i = begin; i < std::min(end, reference.size()); ++i)
        r += static_cast<double>(reference[i]) * reference[i];
    return 10.0 * std::log10(e / r);
}

// Samples held at the limit right after another one: the flat tops of clipping.
int flatTopSamples(const std::vector<float>& x)
{
    constexpr float kLimit = 0.85f;
    int held = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) >= kLimit && std::fabs(x[i - 1]) >= kLimit)
            ++held;
    return held;
}

}  // namespace

TEST(FreqPitchShift, FactorOneKeepsTheShiftedLevelAfterExactlyTwoBlocks)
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
            ASSERT_NEAR(out[i], kNeutralGain * in[i - 2 * n], 5e-4f) << "N " << n << " i " << i;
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
    // 1 + 1/2: the tone comes out at more than 1.5 times the input, where keeping only one source bin
    // per target would leave it at about half of that.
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
        EXPECT_NEAR(peak(run(effect, sine(300.0, fs, 30 * n, 0.88f), n, 1.0f), 4 * n), kNeutralGain * 0.88f, 1e-3f)
            << "below 0.9 the neutral gain stays clear of the limit";
    }
    {
        FreqPitchShift effect(n, fs);
        effect.reset();
        EXPECT_EQ(peak(run(effect, sine(300.0, fs, 30 * n, 0.95f), n, 1.0f)), 0.85f);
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
        for (float factor : {0.5f, 1.0f, 2.0f, 1.2e16f, 1e36f, std::nanf("")}) {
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
    // 7500 frames, far past where a float phase keeps the fraction that carries the tone. A shifted
    // factor, because the neutral one resynthesises from the analysed phases.
    const int n = 128;
    const int fs = 8000;
    const float factor = 2.0f;
    FreqPitchShift effect(n, fs);
    effect.reset();
    const double inHz = 1500.0;
    const double hz = inHz * factor;
    std::vector<float> in(n), out(n), head, tail;
    const long total = 60L * fs;
    for (long s = 0; s < total; s += n) {
        for (int i = 0; i < n; ++i)
            in[i] = static_cast<float>(0.3 * std::sin(kTwoPi * std::fmod(inHz * (s + i) / fs, 1.0)));
        effect.process(in.data(), out.data(), factor);
        if (s < 60L * n)
            head.insert(head.end(), out.begin(), out.end());
        if (s >= total - 60L * n)
            tail.insert(tail.end(), out.begin(), out.end());
    }
    const double start = level(head, 10 * n, 50 * n, hz, fs);
    EXPECT_GT(start, 0.2);
    EXPECT_NEAR(level(tail, 10 * n, 50 * n, hz, fs), start, 1e-3);
}

TEST(FreqPitchShift, NeutralPositionKeepsItsNeighboursLevelOnSpeech)
{
    // Each shifted factor lets the bins' phases drift apart in its own way, so the level on speech
    // scatters by a dB or so from one slider step to the next; the neutral position sits within 0.5 dB
    // of its two neighbours taken together, whatever the slider did before.
    int fs = 0;
    const std::vector<float> in = speech("long_speech22k.wav", 0.5f, fs);
    ASSERT_FALSE(in.empty());
    const std::size_t never = SIZE_MAX;
    for (int requested : {256, 512, 1024}) {
        const double neutral = relativeLevel(throughProcessor(in, fs, requested, 0, 0, never), in);
        const double below = relativeLevel(throughProcessor(in, fs, requested, -1, -1, never), in);
        const double above = relativeLevel(throughProcessor(in, fs, requested, 1, 1, never), in);
        const double neighbours = 10.0 * std::log10((std::pow(10.0, below / 10.0) + std::pow(10.0, above / 10.0)) / 2.0);
        EXPECT_NEAR(neutral, neighbours, 0.5) << "R " << requested << ": -1 at " << below << " dB, +1 at " << above;

        // Back at the neutral position after a stretch elsewhere: the same level over the rest.
        const std::size_t back = in.size() / 3;
        for (int before : {30, -1}) {
            const std::vector<float> out = throughProcessor(in, fs, requested, before, 0, back);
            const std::vector<float> steady = throughProcessor(in, fs, requested, 0, 0, never);
            const std::size_t settled = back + 4 * static_cast<std::size_t>(requested);
            EXPECT_NEAR(relativeLevel(out, in, settled), relativeLevel(steady, in, settled), 0.05)
                << "R " << requested << " from " << before;
        }
    }
}

TEST(FreqPitchShift, LoudSpeechDoesNotClipAtTheNeutralPosition)
{
    const float minusOneDb = std::pow(10.0f, -1.0f / 20.0f);
    for (const char* name : {"speech16k.wav", "speech44k.wav", "long_speech22k.wav"}) {
        int fs = 0;
        const std::vector<float> in = speech(name, minusOneDb, fs);
        ASSERT_FALSE(in.empty()) << name;
        for (int requested : {256, 512, 1024}) {
            const std::vector<float> out = throughProcessor(in, fs, requested, 0, 0, SIZE_MAX);
            EXPECT_EQ(flatTopSamples(out), 0) << name << " R " << requested;
            EXPECT_GT(peak(out), 0.8f) << name << " R " << requested;
        }
    }
}
