// Both pitch-synchronous effects on hostile input at every block length and rate: finite, limited output.
#include "CherEffect.h"
#include "EffectProcessor.h"
#include "TimePitchShift.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Pitch gliding from 40 Hz to 1.2 kHz and back, cut by silence, noise bursts and level jumps.
std::vector<float> hostileSignal(int fs, int length)
{
    // Drawn for the whole length but added only in section 4.
    const std::vector<float> burst = toneprobe::noise(length, 1.0f, 11u);
    std::vector<float> v(length);
    double phase = 0.0;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / length;
        // f0 = 40 * 30^(2t) rising, then falling back. t = 0 gives 40 Hz, t = 0.5 gives 1200 Hz,
        // and t = 1 gives 40 Hz again.
        const double f0 = 40.0 * std::pow(30.0, t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t);
        // The phase is accumulated rather than computed as f0 * time, so the glide has no jumps in
        // phase.
        phase += toneprobe::kTwoPi * f0 / fs;
        double s = 0.0;
        // Six harmonics at amplitude 1/h.
        for (int h = 1; h <= 6; ++h)
            s += std::sin(h * phase) / h;
        // t * 23 cuts the signal into 23 stretches that cycle through five sections. The gains are
        // 0 (silence), 3 (loud), 0.02 (faint) and 0.4, and section 4 adds the noise burst.
        const int section = static_cast<int>(t * 23.0) % 5;
        const double gain = section == 0 ? 0.0 : section == 1 ? 3.0 : section == 2 ? 0.02 : 0.4;
        v[i] = static_cast<float>(gain * s + (section == 4 ? burst[i] : 0.0f));
    }
    return v;
}

template <class Effect>
class PitchSynchronous : public ::testing::Test {};

using Effects = ::testing::Types<TimePitchShift, CherEffect>;
TYPED_TEST_SUITE(PitchSynchronous, Effects);

}  // namespace

TYPED_TEST(PitchSynchronous, StaysFiniteAndLimitedForAnyInputAndFactor)
{
    const bool cher = std::is_same<TypeParam, CherEffect>::value;
    for (int fs : {8000, 11025, 22050, 44100}) {
        for (int r : {128, 512, 1024}) {
            // The block length comes from the processor's own rule, so each effect sees the n it
            // would get in use.
            const int n = EffectProcessor::blockLengthFor(cher ? EffectKind::Cher : EffectKind::TimePitch, r, fs);
            TypeParam effect(n, fs);
            // About three seconds, rounded down to whole blocks.
            const std::vector<float> in = hostileSignal(fs, fs * 3 / n * n);
            std::vector<float> out(n);
            // Seeded from fs + r, so a failure repeats exactly.
            std::mt19937 rng(static_cast<unsigned>(fs + r));
            std::uniform_int_distribution<int> slider(cher ? 1 : -100, cher ? 12 : 100);
            int voicedBlocks = 0;
            for (size_t b = 0; b < in.size(); b += n) {
                const int v = slider(rng);
                // For Cher, v in 1..12 gives factors from 12 down to 1. For the other effect, 2^(v
                // / 100) spans 0.5 to 2.
                const float factor = cher ? 12.0f / static_cast<float>(v) : static_cast<float>(std::pow(2.0, v / 100.0));
                effect.process(in.data() + b, out.data(), factor);
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE(std::isfinite(out[i]) && std::fabs(out[i]) <= 0.85f)
                        << "fs " << fs << " N " << n << " block " << b / n << " sample " << i << ": " << out[i];
                // The flag adds as 0 or 1. It counts blocks whose previous block was voiced, so
                // the grain path was actually reached.
                voicedBlocks += effect.tracker().prevVoiced();
            }
            EXPECT_GT(voicedBlocks, 5) << "fs " << fs << " N " << n << ": the grains were exercised";
        }
    }
}
