// Time Pitch Shift: delay at factor 1, shifted period, unvoiced pass-through, onset copy, output limit, in-place calls.
#include "PitchSignals.h"
#include "ToneProbe.h"
#include "TimePitchShift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Block length in samples and the sample rate shared by every test below; at 16 kHz one block of
// 512 lasts 32 ms.
constexpr int kN = 512;
constexpr int kFs = 16000;

}  // namespace

// The effect answers one block late, so output sample i is compared with input sample i - kN; with
// the 0.02 bound the grains must rebuild the tone almost exactly at factor 1.
TEST(TimePitchShift, FactorOneDelaysAVoicedToneByOneBlock)
{
    const std::vector<float> tone = pitchtest::harmonicTone(150.0, kFs, 30 * kN);
    TimePitchShift effect(kN, kFs);
    const std::vector<float> out = pitchtest::runBlocks(effect, tone, kN, 1.0f);
    for (int i = 0; i < kN; ++i)
        ASSERT_EQ(out[i], 0.0f) << "the first frame's first half is silence";
    double worst = 0.0;
    for (size_t i = kN; i < out.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(out[i] - tone[i - kN])));
    EXPECT_LT(worst, 0.02) << "overlapping raised-cosine halves add up to about one";
}

// A 150 Hz tone has a period of 16000 / 150 = 106.7 samples; at slider 50 the factor is 1.414 and
// the expected period 75.4, and at slider -100 it is 0.5 and the period 213.3.
TEST(TimePitchShift, ShiftsTheHarmonicToneByTheFactor)
{
    const std::vector<float> tone = pitchtest::harmonicTone(150.0, kFs, 30 * kN);
    for (int slider : {50, -50, 100, -100}) {
        const float factor = static_cast<float>(std::pow(2.0, slider / 100.0));
        TimePitchShift effect(kN, kFs);
        const std::vector<float> out = pitchtest::runBlocks(effect, tone, kN, factor);
        const double expected = kFs / 150.0 / factor;
        // Three windows of two blocks each, the last ending at 26 kN inside the 30 kN tone, check
        // that the shift holds early, midway and late in the run.
        for (int from : {6 * kN, 15 * kN, 24 * kN}) {
            const pitchtest::PeriodEstimate e = pitchtest::estimatePeriod(out, from, 2 * kN, 25, 300);
            EXPECT_NEAR(e.period / expected, 1.0, 0.02) << "slider " << slider << " at " << from;
            EXPECT_GT(e.strength, 0.8);
        }
    }
}

TEST(TimePitchShift, UnvoicedInputPassesUnchangedDelayedByOneBlock)
{
    // Silence, noise below the level threshold, and loud noise wherever it is judged unvoiced.
    std::vector<float> in(6 * kN, 0.0f);
    const std::vector<float> faint = toneprobe::noise(10 * kN, 3.5e-6f, 1u);
    const std::vector<float> loud = toneprobe::noise(30 * kN, 0.5f, 2u);
    in.insert(in.end(), faint.begin(), faint.end());
    in.insert(in.end(), loud.begin(), loud.end());
    for (float factor : {0.5f, 1.0f, 1.41421354f, 2.0f}) {
        TimePitchShift effect(kN, kFs);
        std::vector<float> out(kN);
        // Output block b carries input block b - kN, so a block is compared sample for sample only
        // when both it and the block before were judged unvoiced, and b >= kN keeps that earlier
        // block inside the input.
        bool prevVoiced = false;
        int unvoicedBlocks = 0;
        for (size_t b = 0; b + kN <= in.size(); b += kN) {
            effect.process(in.data() + b, out.data(), factor);
            const bool voiced = effect.tracker().prevVoiced();  // this block's decision
            if (!voiced && !prevVoiced && b >= kN) {
                ++unvoicedBlocks;
                for (int i = 0; i < kN; ++i)
                    ASSERT_EQ(out[i], in[b - kN + i]) << "factor " << factor << " block " << b / kN;
            }
            if (b < 16 * kN) {
                EXPECT_FALSE(voiced) << "silence and faint noise are unvoiced";
            }
            prevVoiced = voiced;
        }
        // At least 15 compared blocks per factor keep the exact pass-through check from passing on
        // no blocks at all.
        EXPECT_GE(unvoicedBlocks, 15) << "factor " << factor;
    }
}

TEST(TimePitchShift, FirstVoicedBlockCopiesTheInputUpToItsFirstStrongMark)
{
    // Four silent blocks and then the tone, so the first voiced decision falls at a known onset;
    // factor 1.414 makes grains differ visibly from the input.
    std::vector<float> in(4 * kN, 0.0f);
    const std::vector<float> tone = pitchtest::harmonicTone(150.0, kFs, 12 * kN);
    in.insert(in.end(), tone.begin(), tone.end());
    TimePitchShift effect(kN, kFs);
    std::vector<float> out(kN);
    bool onsetSeen = false;
    bool prevVoiced = false;
    for (size_t b = 0; b + kN <= in.size() && !onsetSeen; b += kN) {
        effect.process(in.data() + b, out.data(), 1.41421354f);
        const PitchTracker& t = effect.tracker();
        if (t.prevVoiced() && !prevVoiced) {
            onsetSeen = true;
            // Skips marks weaker than 0.4 until a strong one, the last mark, or one at kN - 1 or
            // later; up to that mark the output must equal the delayed input exactly, and after it
            // some sample must differ by more than 0.05.
            int u = 0;
            while (u < t.lastMark() && t.markStrengths()[u] < 0.4f && t.analysisMarks()[u] < kN - 1)
                ++u;
            const int first = t.analysisMarks()[u];
            ASSERT_GT(first, 0);
            for (int i = 0; i < first; ++i)
                ASSERT_EQ(out[i], in[b - kN + i]) << "sample " << i << " before the mark at " << first;
            float change = 0.0f;
            for (int i = first; i < kN; ++i)
                change = std::max(change, std::fabs(out[i] - in[b - kN + i]));
            EXPECT_GT(change, 0.05f) << "grains take over after the mark";
        }
        prevVoiced = t.prevVoiced();
    }
    EXPECT_TRUE(onsetSeen);
}

TEST(TimePitchShift, OutputNeverExceedsTheLimit)
{
    // A 1.5-amplitude tone followed by noise of amplitude 3 drives the output into the limit;
    // equality with 0.85 shows the limit is both reached and never passed.
    std::vector<float> loud = pitchtest::harmonicTone(180.0, kFs, 20 * kN, 1.5);
    const std::vector<float> burst = toneprobe::noise(10 * kN, 3.0f, 3u);
    loud.insert(loud.end(), burst.begin(), burst.end());
    for (float factor : {0.5f, 1.0f, 2.0f}) {
        TimePitchShift effect(kN, kFs);
        const std::vector<float> out = pitchtest::runBlocks(effect, loud, kN, factor);
        float peak = 0.0f;
        for (float y : out)
            peak = std::max(peak, std::fabs(y));
        EXPECT_EQ(peak, 0.85f) << "factor " << factor;
    }
}

TEST(TimePitchShift, InPlaceEqualsTwoArraysAndResetRestarts)
{
    std::vector<float> in = pitchtest::harmonicTone(130.0, kFs, 24 * kN);
    const std::vector<float> n = toneprobe::noise(static_cast<int>(in.size()), 0.08f, 4u);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i / (5 * kN)) % 2 ? n[i] : in[i] + n[i] * 0.1f;
    TimePitchShift separate(kN, kFs);
    TimePitchShift inPlace(kN, kFs);
    const std::vector<float> expected = pitchtest::runBlocks(separate, in, kN, 1.3f);
    std::vector<float> buffer = in;
    for (size_t b = 0; b < buffer.size(); b += kN)
        inPlace.process(buffer.data() + b, buffer.data() + b, 1.3f);
    // Vector equality is exact, so writing into the input buffer must not change a single bit of
    // the result.
    EXPECT_EQ(buffer, expected);

    // Running again after reset must reproduce the first run bit for bit, so reset leaves no state
    // behind.
    separate.reset();
    EXPECT_EQ(pitchtest::runBlocks(separate, in, kN, 1.3f), expected);
}
