// Block lengths, slider scales, factors, priming and bypass of the effect processor.
#include "EffectCatalogue.h"
#include "EffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct BlockCase {
    int fs;
    int r;
    int pitch;   // kinds 0, 6
    int freq;    // kinds 1, 3, 5
    int warp;    // kind 2
    int vocoder; // kind 4
};

// In these rows a request of 128 stays 128 for the frequency kinds at 8000 and 11025 Hz, but
// becomes 256 from 22050 Hz up. The vocoder takes at most 512 for a 1024 request from 32000 Hz up,
// while at 16000 Hz it keeps 1024.
const BlockCase kBlockCases[] = {
    {8000, 128, 256, 128, 256, 128},
    {11025, 512, 512, 512, 512, 512},
    {11025, 1024, 512, 1024, 512, 1024},
    {16000, 256, 512, 256, 256, 256},
    {22050, 128, 512, 256, 256, 256},
    {32000, 512, 1024, 512, 512, 512},
    {44100, 128, 1024, 256, 256, 256},
    {44100, 1024, 1024, 1024, 256, 512},
    // The edge cases around the band limits.
    {11025, 128, 256, 128, 256, 128},
    {12000, 1024, 512, 1024, 512, 1024},
    {16000, 1024, 1024, 1024, 512, 1024},
    {44100, 256, 1024, 256, 256, 256},
    {44100, 512, 1024, 512, 256, 512},
    {32000, 1024, 1024, 1024, 512, 512},
    // 48000 Hz falls in the top band of every rule.
    {48000, 128, 1024, 256, 256, 256},
    {48000, 512, 1024, 512, 256, 512},
    {48000, 1024, 1024, 1024, 256, 512},
};

}  // namespace

TEST(EffectProcessor, BlockLengthFollowsTheRules)
{
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(testing::Message() << "fs " << c.fs << " R " << c.r);
        // The array is indexed by kind: kinds 0 and 6 use the pitch column, and kinds 1, 3 and 5
        // share the frequency column.
        const int expected[7] = {c.pitch, c.freq, c.warp, c.freq, c.vocoder, c.freq, c.pitch};
        for (unsigned kind = 0; kind < 7; ++kind) {
            EffectProcessor p;
            p.setKind(kind);
            p.configure(c.r, c.fs);
            EXPECT_EQ(p.blockSize(), expected[kind]) << "kind " << kind;
            // The static rule must agree with the block length of a processor that was actually
            // built, so callers can ask for the length without building an effect.
            EXPECT_EQ(EffectProcessor::blockLengthFor(kind, c.r, c.fs), expected[kind]);
            EXPECT_TRUE(p.hasEffect());
        }
    }
}

TEST(EffectProcessor, WarpAtHighRatesAlwaysUses256)
{
    for (int fs : {44100, 48000})
        for (int r : {128, 256, 512, 1024})
            EXPECT_EQ(EffectProcessor::blockLengthFor(EffectKind::Warp, r, fs), 256);
}

// A 6000 Hz rate lies below every table row, yet the processor takes it and gives 512 for a 1024
// request. One block is run at that length to show the effect works on it.
TEST(EffectProcessor, PitchKindsBelow8000UseTheLowestBand)
{
    for (unsigned kind : {0u, 6u}) {
        EffectProcessor p;
        p.setKind(kind);
        p.configure(1024, 6000);
        EXPECT_EQ(p.blockSize(), 512);
        ASSERT_TRUE(p.hasEffect());
        p.prime();
        std::vector<float> in(512, 0.1f), out(512);
        p.processBlock(in.data(), out.data(), false);
    }
}

TEST(EffectProcessor, RefusesRequestsAndRatesItDoesNotOffer)
{
    // The refused sizes are numbers that are not powers of two, powers of two outside 128 to 1024,
    // and the int extremes.
    const int badSizes[] = {7, 0, -1, 64, 1000, 2048, 65536, std::numeric_limits<int>::max(),
                            std::numeric_limits<int>::min()};
    // Rates just outside the accepted range, 3999 and 48001, are refused along with zero, negative
    // and huge values.
    const int badRates[] = {1000, 3999, 48001, 96000, 1000000, 0, -22050, std::numeric_limits<int>::max()};
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        EffectProcessor p;
        p.setKind(kind);
        // A valid configuration is built first, so each refused call can be checked against an
        // effect that already exists.
        ASSERT_TRUE(p.configure(256, 16000));
        const int block = p.blockSize();
        for (int r : badSizes)
            EXPECT_FALSE(p.configure(r, 16000)) << r;
        for (int fs : badRates)
            EXPECT_FALSE(p.configure(512, fs)) << fs;
        // The effect built before still runs, at its own block length.
        EXPECT_EQ(p.requestedBlockSize(), 256);
        EXPECT_EQ(p.sampleRate(), 16000);
        EXPECT_EQ(p.blockSize(), block);
        ASSERT_TRUE(p.hasEffect());
        p.prime();
        std::vector<float> in(static_cast<size_t>(block), 0.1f), out(static_cast<size_t>(block));
        p.processBlock(in.data(), out.data(), false);
    }
}

// The smallest and largest offered rates are paired with the smallest and largest requests. Eight
// blocks of a sine must give finite output for every kind.
TEST(EffectProcessor, EveryKindRunsAtTheEndsOfWhatIsOffered)
{
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind)
        for (int fs : {EffectProcessor::kMinSampleRate, EffectProcessor::kMaxSampleRate})
            for (int r : {128, 1024}) {
                EffectProcessor p;
                p.setKind(kind);
                ASSERT_TRUE(p.configure(r, fs));
                // No block may exceed 1024 samples, the largest length any rule gives.
                ASSERT_LE(p.blockSize(), 1024);
                p.prime();
                std::vector<float> in(static_cast<size_t>(p.blockSize())), out(in.size());
                for (int block = 0; block < 8; ++block) {
                    for (size_t i = 0; i < in.size(); ++i)
                        in[i] = 0.5f * std::sin(0.05f * static_cast<float>(i + block * in.size()));
                    p.processBlock(in.data(), out.data(), false);
                    for (float v : out)
                        ASSERT_TRUE(std::isfinite(v)) << kind << " " << fs << " " << r;
                }
            }
}

// Kinds run from 0 to 6. Configuring before any kind is set builds no effect.
TEST(EffectProcessor, KindOutsideRangeIsIgnored)
{
    EffectProcessor p;
    p.configure(512, 22050);
    EXPECT_FALSE(p.hasEffect()) << "no kind set: configure builds nothing";
    p.setKind(2);
    // Each out-of-range value, including 0xffffffff, leaves the kind at 2 rather than changing it
    // or clearing it.
    for (unsigned bad : {7u, 8u, 100u, 0xffffffffu}) {
        p.setKind(bad);
        EXPECT_EQ(p.kind(), 2u);
    }
    p.configure(512, 22050);
    EXPECT_TRUE(p.hasEffect());
    EXPECT_EQ(p.kind(), 2u);
}

// Every kind except 3 and 6 uses a scale centred on zero, from -100 to 100 in steps of 25. Kind 3
// runs from 0 to 100. Kind 6 runs from 1 to 12 in single steps with unevenly placed labels 2, 6
// and 8.
TEST(EffectProcessor, SliderScalePerKind)
{
    struct Scale {
        int min, quarter, middle, threeQuarter, max, initial, step;
    };
    const Scale pitchLike{-100, -50, 0, 50, 100, 0, 25};
    const Scale expected[7] = {pitchLike, pitchLike, pitchLike, {0, 25, 50, 75, 100, 0, 25},
                               pitchLike, pitchLike, {1, 2, 6, 8, 12, 1, 1}};
    for (unsigned kind = 0; kind < 7; ++kind) {
        EffectProcessor p;
        p.setKind(kind);
        p.configure(512, 22050);
        const Scale& s = expected[kind];
        EXPECT_EQ(p.sliderMin(), s.min) << kind;
        EXPECT_EQ(p.sliderQuarter(), s.quarter) << kind;
        EXPECT_EQ(p.sliderMiddle(), s.middle) << kind;
        EXPECT_EQ(p.sliderThreeQuarter(), s.threeQuarter) << kind;
        EXPECT_EQ(p.sliderMax(), s.max) << kind;
        EXPECT_EQ(p.sliderInitial(), s.initial) << kind;
        EXPECT_EQ(p.sliderStep(), s.step) << kind;
    }
}

TEST(EffectProcessor, FactorFromSlider)
{
    struct FactorCase {
        unsigned kind;
        int fs;
        int v;
        float expected;
    };
    // These rows show the mappings. Kinds 0, 1 and 4 use 2^(v / 100), so 100 gives 2 and -100
    // gives 0.5. Kind 2 is v * 0.2 / 100. Kind 3 is v / 50, so 75 gives 1.5. Kind 5 is v * (fs /
    // 10 in integers) / 100, so 11025 gives 11.02 at full scale. Kind 6 is 12 / v.
    const FactorCase cases[] = {
        {0, 22050, 0, 1.0f},
        {0, 22050, 100, 2.0f},
        {1, 22050, -100, 0.5f},
        {4, 22050, 50, static_cast<float>(std::pow(2.0, 0.5))},
        {4, 22050, -25, static_cast<float>(std::pow(2.0, -0.25))},
        {2, 22050, 100, static_cast<float>(100 * static_cast<double>(0.2f) / 100.0)},
        {2, 22050, -50, static_cast<float>(-50 * static_cast<double>(0.2f) / 100.0)},
        {3, 22050, 0, 0.0f},
        {3, 22050, 100, 2.0f},
        {3, 22050, 75, 1.5f},
        {5, 44100, 100, static_cast<float>(100 * static_cast<double>(44.1f) / 100.0)},
        {5, 44100, -20, static_cast<float>(-20 * static_cast<double>(44.1f) / 100.0)},
        {5, 11025, 100, static_cast<float>(100 * static_cast<double>(11.02f) / 100.0)},
        {5, 48000, 100, 48.0f},
        {6, 22050, 1, 12.0f},
        {6, 22050, 5, static_cast<float>(12.0 / 5)},
        {6, 22050, 12, 1.0f},
    };
    // Each case gets a fresh processor at its own rate, because the kind 5 factor depends on fs.
    // Expected values are rounded to float once and compared exactly.
    for (const FactorCase& c : cases) {
        EffectProcessor p;
        p.setKind(c.kind);
        p.configure(512, c.fs);
        p.setFactorFromSlider(c.v);
        EXPECT_EQ(p.factor(), c.expected) << "kind " << c.kind << " v " << c.v;
    }
}

TEST(EffectProcessor, FactorSurvivesRebuild)
{
    EffectProcessor p;
    p.setKind(2);
    p.configure(512, 22050);
    p.setFactorFromSlider(100);
    p.configure(256, 16000);
    // The warp factor does not depend on the rate, so 100 * 0.2 / 100 survives the rebuild at
    // 16000 Hz unchanged.
    EXPECT_EQ(p.factor(), 0.2f);
}

// The stored slider value is mapped again at each configure. For example, v = 70 rebuilt at 8000
// Hz gives 70 * 8.0 / 100 = 5.6.
TEST(EffectProcessor, SbbFactorFollowsTheRateOfEachRebuild)
{
    struct RateCase {
        int fs;
        float fullScale;  // (fs / 10) / 100
    };
    const RateCase cases[] = {{8000, 8.0f}, {11025, 11.02f}, {16000, 16.0f}, {22050, 22.05f}, {44100, 44.1f}};
    for (int v : {70, -70, 100}) {
        EffectProcessor p;
        p.setKind(EffectKind::Sbb);
        p.configure(512, 44100);
        p.setFactorFromSlider(v);
        for (const RateCase& c : cases) {
            p.configure(512, c.fs);
            EXPECT_EQ(p.factor(), static_cast<float>(v * static_cast<double>(c.fullScale) / 100.0))
                << "v " << v << " rebuilt at " << c.fs << " Hz";
        }
    }
}

TEST(EffectProcessor, FactorOfAnotherKindIsNotRecomputedOnRebuild)
{
    // The slider value belongs to the kind it was set for; a new kind waits for its own value.
    EffectProcessor p;
    p.setKind(EffectKind::Cher);
    p.configure(512, 44100);
    p.setFactorFromSlider(12);
    p.setKind(EffectKind::Sbb);
    p.configure(512, 16000);
    // Had the Cher slider value 12 been mapped for Sbb at 16000 Hz, the factor would be 12 * 16 /
    // 100 = 1.92 instead of 1.
    EXPECT_EQ(p.factor(), 1.0f);
}

namespace {

// The ramp is a sawtooth with a period of 97 samples that rises by 0.096 above its start.
// Different starts give blocks that can be told apart.
std::vector<float> ramp(int n, float start)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = start + 0.001f * static_cast<float>(i % 97);
    return v;
}

}  // namespace

TEST(EffectProcessor, BypassPassesInputWhileTheEffectKeepsRunning)
{
    // Warp at factor 0 is a delay of one block, so its state is visible in the output.
    EffectProcessor p;
    p.setKind(EffectKind::Warp);
    p.configure(256, 22050);
    p.setFactorFromSlider(0);
    p.prime();
    const int n = p.blockSize();
    std::vector<float> out(n);

    const std::vector<float> first = ramp(n, 0.1f);
    p.processBlock(first.data(), out.data(), true);
    // Under bypass the output equals the input exactly, even though the effect also consumed that
    // block.
    EXPECT_EQ(out, first);

    const std::vector<float> second = ramp(n, -0.2f);
    p.processBlock(second.data(), out.data(), false);
    // Without bypass the effect continues its stream: the block put through under bypass comes out.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(out[i], first[i], 1e-6f) << i;

    for (unsigned kind = 0; kind < 7; ++kind) {
        EffectProcessor q;
        q.setKind(kind);
        q.configure(512, 16000);
        q.prime();
        const int m = q.blockSize();
        const std::vector<float> in = ramp(m, 0.3f);
        // The output is prefilled with 9.0, so an output buffer left untouched by a bypassed block
        // fails the comparison.
        std::vector<float> o(m, 9.0f);
        for (int b = 0; b < 3; ++b) {
            q.processBlock(in.data(), o.data(), true);
            EXPECT_EQ(o, in) << "kind " << kind;
        }
    }
}

TEST(EffectProcessor, PrimeRunsOncePerBuild)
{
    EffectProcessor p;
    p.setKind(EffectKind::Warp);
    p.configure(256, 22050);
    p.setFactorFromSlider(0);
    // The flag is false after configure and set by prime.
    EXPECT_FALSE(p.primed());
    p.prime();
    EXPECT_TRUE(p.primed());
    const int n = p.blockSize();
    const std::vector<float> loud(n, 0.5f);
    std::vector<float> out(n);

    p.processBlock(loud.data(), out.data(), false);
    // Processing any block clears the flag, which is what lets a later prime reset the effect
    // again.
    EXPECT_FALSE(p.primed());
    // A block is in flight; a second prime with none in between would not reset it, but after a
    // processed block prime resets the effect again, so the next output is silence.
    p.prime();
    p.prime();
    p.processBlock(loud.data(), out.data(), false);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);

    // Two primes in a row leave the same state as one.
    EffectProcessor once, twice;
    // Both processors get identical settings. One is primed once and the other twice, and their
    // outputs must match over three blocks.
    for (EffectProcessor* q : {&once, &twice}) {
        q->setKind(EffectKind::Warp);
        q->configure(256, 22050);
        q->setFactorFromSlider(60);
    }
    once.prime();
    twice.prime();
    twice.prime();
    std::vector<float> a(n), b(n);
    for (int k = 0; k < 3; ++k) {
        once.processBlock(loud.data(), a.data(), false);
        twice.processBlock(loud.data(), b.data(), false);
        EXPECT_EQ(a, b);
    }
}

// Samples that are no audio (no numbers, infinities, absurd sizes whose squares overflow) are heard
// as silence by every effect: the output stays finite, the effect's state unharmed, and the stream
// as if they had been zeros.
TEST(EffectProcessor, SamplesThatAreNoAudioAreHeardAsSilence)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (unsigned kind = 0; kind < 7; ++kind) {
        for (int fs : {16000, 48000}) {
            EffectProcessor faulty;
            EffectProcessor clean;
            for (EffectProcessor* p : {&faulty, &clean}) {
                p->setKind(kind);
                p->configure(256, fs);
                // The Cher scale runs from 1 to 12, so it takes 3. The value 40 lies within the
                // scales of all the other kinds.
                p->setFactorFromSlider(kind == EffectKind::Cher ? 3 : 40);
                p->prime();
            }
            const int n = faulty.blockSize();
            std::vector<float> outFaulty(n), outClean(n);
            for (int b = 0; b < 12; ++b) {
                std::vector<float> in(n);
                for (int i = 0; i < n; ++i)
                    in[i] = 0.5f * std::sin(0.05f * static_cast<float>(b * n + i)) * std::sin(0.0011f * static_cast<float>(b * n + i));
                std::vector<float> zeroed = in;
                // Blocks 3 and 4 get a NaN, both infinities and two out-of-range magnitudes at
                // five positions. The zeroed copy has zeros at those positions.
                if (b == 3 || b == 4) {
                    in[7] = std::nanf("");
                    in[n / 2] = inf;
                    in[n - 1] = -inf;
                    in[n / 3] = 1e20f;
                    in[n / 4] = -3e7f;
                    zeroed[7] = zeroed[n / 2] = zeroed[n - 1] = zeroed[n / 3] = zeroed[n / 4] = 0.0f;
                }
                // Block 4 is also bypassed, so the passed-through samples must come out as zeros,
                // not as the raw bad values.
                faulty.processBlock(in.data(), outFaulty.data(), b == 4);
                clean.processBlock(zeroed.data(), outClean.data(), b == 4);
                for (int i = 0; i < n; ++i) {
                    ASSERT_TRUE(std::isfinite(outFaulty[i])) << "kind " << kind << " at " << fs << " Hz, block " << b;
                    // Exact equality on every block after 3 and 4 shows that the bad samples left
                    // no trace in the effect's state.
                    ASSERT_EQ(outFaulty[i], outClean[i]) << "kind " << kind << " at " << fs << " Hz, block " << b;
                }
            }
        }
    }
}
