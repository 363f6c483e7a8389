// The effects at the rates of today's sound cards, through the effect processor: 48000 Hz gets the
// same measures as 44100 Hz.
#include "EffectProcessor.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace toneprobe;

namespace {

constexpr int kCardRates[] = {44100, 48000};
constexpr int kRequestedBlocks[] = {256, 1024};
constexpr float kLimit = 0.85f;

// Runs the whole signal through a freshly configured and primed processor.
std::vector<float> runProcessor(unsigned kind, int requested, int fs, int slider, const std::vector<float>& in)
{
    EffectProcessor p;
    p.setKind(kind);
    p.configure(requested, fs);
    p.prime();
    p.setFactorFromSlider(slider);
    const int n = p.blockSize();
    std::vector<float> out(in.size());
    for (std::size_t b = 0; b + n <= in.size(); b += n)
        p.processBlock(in.data() + b, out.data() + b, false);
    return out;
}

constexpr int kWindow = 4096;
// Every tone of these tests, moved or not, lies below this.
constexpr double kHighestTone = 4000.0;

// The strongest frequency of the output's last stretch, on a 10 Hz grid.
double settledPeak(const std::vector<float>& out, int fs)
{
    const int from = static_cast<int>(out.size()) - kWindow;
    double best = 0.0;
    double bestLevel = -1.0;
    for (double hz = 10.0; hz <= kHighestTone; hz += 10.0) {
        const double l = level(out, from, kWindow, hz, fs);
        if (l > bestLevel)
            bestLevel = l, best = hz;
    }
    return best;
}

}  // namespace

// A slider at either end moves a tone an octave (pitch kinds) or by the full shift (SBB: one
// table step of 10 Hz more than fs / 1000 whole steps).
TEST(EffectRates, TonesMoveByTheSameRulesAtEveryCardRate)
{
    struct Case {
        unsigned kind;
        int slider;
        double inHz;
    };
    const Case cases[] = {
        {EffectKind::FreqPitch, 100, 500.0},  {EffectKind::FreqPitch, -100, 1000.0},
        {EffectKind::Vocoder, 100, 500.0},    {EffectKind::Vocoder, -100, 1000.0},
        {EffectKind::Sbb, 100, 1000.0},  {EffectKind::Sbb, -100, 1000.0},
    };
    for (int fs : kCardRates) {
        for (int requested : kRequestedBlocks) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "fs " << fs << " R " << requested << " kind " << c.kind
                                                << " slider " << c.slider);
                double outHz;
                if (c.kind == EffectKind::Sbb) {
                    const double shift = (fs / 1000 + 1) * 10.0;
                    outHz = c.slider > 0 ? c.inHz + shift : c.inHz - shift;
                } else {
                    outHz = c.slider > 0 ? 2.0 * c.inHz : 0.5 * c.inHz;
                }
                const std::vector<float> out = runProcessor(c.kind, requested, fs, c.slider, sine(c.inHz, fs, fs, 0.3f));
                const int from = static_cast<int>(out.size()) - kWindow;
                EXPECT_EQ(settledPeak(out, fs), outHz);
                EXPECT_GT(level(out, from, kWindow, outHz, fs), 0.15);
                EXPECT_LT(level(out, from, kWindow, c.inHz, fs), 0.01 * level(out, from, kWindow, outHz, fs));
            }
        }
    }
}

// Loud input at full strength: every limited effect stays finite and inside its limit.
TEST(EffectRates, LimitedEffectsStayInsideTheLimitAtEveryCardRate)
{
    struct Case {
        unsigned kind;
        int slider;
    };
    const Case cases[] = {
        {EffectKind::TimePitch, 100}, {EffectKind::FreqPitch, -100},
        {EffectKind::Warp, 100},           {EffectKind::Warp, -100},
        {EffectKind::Schroeder, 100},      {EffectKind::Sbb, 100},
        {EffectKind::Cher, 1},
    };
    for (int fs : kCardRates) {
        std::vector<float> in = sine(150.0, fs, fs, 0.9f);
        const std::vector<float> hiss = noise(fs, 0.9f, 7u);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] += hiss[i];
        for (const Case& c : cases) {
            const std::vector<float> out = runProcessor(c.kind, 512, fs, c.slider, in);
            float peak = 0.0f;
            for (float y : out) {
                ASSERT_TRUE(std::isfinite(y)) << "fs " << fs << " kind " << c.kind;
                peak = std::max(peak, std::fabs(y));
            }
            EXPECT_LE(peak, kLimit) << "fs " << fs << " kind " << c.kind;
            EXPECT_GT(peak, 0.1f) << "fs " << fs << " kind " << c.kind;
        }
    }
}
