// Cher: voiced tones snap to the nearest step of the scale anchored at 440 Hz; unvoiced input passes through.
#include "CherEffect.h"
#include "PitchSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Every effect in this file is built and driven with blocks of kN samples at kFs Hz, so one block
// lasts 32 ms.
constexpr int kN = 512;
constexpr int kFs = 16000;

// The slider value is turned into steps per octave as 12 / slider, so slider 1 gives 12 steps, 5
// gives 2.4 and 12 gives one step per octave.
struct QuantiseCase {
    double input;   // Hz
    int slider;     // semitones per step
    double output;  // Hz
};

}  // namespace

class CherQuantises : public ::testing::TestWithParam<QuantiseCase> {};

TEST_P(CherQuantises, SteadyToneComesOutOnTheScale)
{
    const QuantiseCase c = GetParam();
    const std::vector<float> tone = pitchtest::harmonicTone(c.input, kFs, 30 * kN);
    CherEffect effect(kN, kFs);
    const std::vector<float> out = pitchtest::runBlocks(effect, tone, kN, 12.0f / static_cast<float>(c.slider));
    // The three windows start six, sixteen and twenty-six blocks in, so the output must stay on
    // the same step across the tone and the opening blocks are not measured.
    for (int from : {6 * kN, 16 * kN, 26 * kN}) {
        const pitchtest::PeriodEstimate e = pitchtest::estimatePeriod(out, from, 2 * kN, 25, 300);
        EXPECT_NEAR(kFs / e.period / c.output, 1.0, 0.01)
            << c.input << " Hz at v = " << c.slider << " came out at " << kFs / e.period << " Hz";
    }
}

// For 150 Hz at slider 1: 12 * log2(150 / 440) = -18.63, which rounds to -19, and 440 * 2^(-19 /
// 12) = 146.83. At slider 5: 2.4 * -1.5525 = -3.73, which rounds to -4, giving 440 * 2^(-4 / 2.4)
// = 138.59.
INSTANTIATE_TEST_SUITE_P(Scale, CherQuantises,
                         ::testing::Values(QuantiseCase{150.0, 1, 146.83}, QuantiseCase{150.0, 12, 110.0},
                                           QuantiseCase{157.0, 1, 155.56}, QuantiseCase{157.0, 12, 220.0},
                                           QuantiseCase{150.0, 5, 138.59},  // 2.4 steps per octave
                                           QuantiseCase{220.0, 1, 220.0}, QuantiseCase{220.0, 3, 220.0},
                                           QuantiseCase{220.0, 12, 220.0}, QuantiseCase{261.63, 1, 261.63}));

// Periods 18 to 440 cover about 889 Hz down to 36.4 Hz at 16000 Hz, and each is checked against a
// double precision round to the nearest step.
TEST(Cher, QuantiserPicksTheNearestStep)
{
    CherEffect effect(kN, kFs);
    for (float steps : {12.0f, 2.4f, 1.0f, 7.0f}) {
        for (int period = 18; period < 441; ++period) {
            const double exact = steps * std::log2(kFs / static_cast<double>(period) / 440.0);
            if (std::fabs(exact - std::floor(exact) - 0.5) < 1e-3)
                continue;  // too close to halfway for single precision to decide like double
            const double expected = 440.0 * std::pow(2.0, std::floor(exact + 0.5) / steps);
            EXPECT_NEAR(effect.quantisedFrequency(period, steps) / expected, 1.0, 1e-5)
                << "period " << period << " steps " << steps;
        }
    }
}

TEST(Cher, UnvoicedInputPassesUnchangedDelayedByOneBlock)
{
    std::vector<float> in(6 * kN, 0.0f);
    // After three silent blocks the input is a tiny pattern of whole multiples of 1e-6 between
    // -6e-6 and 6e-6.
    for (int i = 3 * kN; i < 6 * kN; ++i)
        in[i] = 1e-6f * static_cast<float>((i * 7919) % 13 - 6);
    for (int slider = 1; slider <= 12; ++slider) {
        CherEffect effect(kN, kFs);
        const std::vector<float> out = pitchtest::runBlocks(effect, in, kN, 12.0f / static_cast<float>(slider));
        // The first output block is the one-block delay and is not compared. Every later sample
        // must equal the input of one block before, bit for bit.
        for (size_t i = kN; i < out.size(); ++i)
            ASSERT_EQ(out[i], in[i - kN]) << "v " << slider << " sample " << i;
        EXPECT_FALSE(effect.tracker().voiced());
    }
}
