// The effect catalogue's rows: block lengths every effect can take, scales whose whole range gives a
// usable factor, starts that match the priming, names the command line can tell apart.
#include "EffectCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

const int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
const int kRequests[] = {128, 256, 512, 1024};
constexpr int kLargestBlock = 1024;  // the processor's silence block for priming
constexpr int kGuard = 64;
constexpr float kGuardValue = 12345.0f;

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

// Every rule gives a power of two the processor can prime, and the factory builds an effect that
// works on exactly that many samples.
TEST(EffectCatalogue, EveryEffectIsBuiltForTheBlockItsRuleGives)
{
    std::vector<float> block(kLargestBlock + kGuard);
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const EffectEntry& e = EffectCatalogue::entry(kind);
        for (int fs : kRates)
            for (int r : kRequests) {
                SCOPED_TRACE(testing::Message() << e.name << " fs " << fs << " R " << r);
                const int n = e.blockLength(r, fs);
                ASSERT_TRUE(isPowerOfTwo(n)) << n;
                ASSERT_LE(n, kLargestBlock);
                const auto effect = e.make(n, fs);
                ASSERT_NE(effect, nullptr);
                for (int i = 0; i < n; ++i)
                    block[i] = 0.5f * std::sin(0.07f * i);
                std::fill(block.begin() + n, block.end(), kGuardValue);
                effect->process(block.data(), block.data(), e.factor(e.scale.max, fs));
                EXPECT_TRUE(std::all_of(block.begin(), block.begin() + n, [](float v) { return std::isfinite(v); }));
                EXPECT_TRUE(std::all_of(block.begin() + n, block.end(), [](float v) { return v == kGuardValue; }));
            }
    }
}

// The labels run in order from one end to the other, the start and the steps lie on the scale, and
// every position of the slider gives the effect a finite factor at every rate.
TEST(EffectCatalogue, EverySliderPositionGivesAFactor)
{
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const EffectEntry& e = EffectCatalogue::entry(kind);
        const SliderScale& s = e.scale;
        SCOPED_TRACE(e.name);
        EXPECT_LT(s.min, s.quarter);
        EXPECT_LT(s.quarter, s.middle);
        EXPECT_LT(s.middle, s.threeQuarter);
        EXPECT_LT(s.threeQuarter, s.max);
        EXPECT_GE(s.initial, s.min);
        EXPECT_LE(s.initial, s.max);
        ASSERT_GT(s.step, 0);
        EXPECT_EQ((s.max - s.min) % s.step, 0);
        for (int fs : kRates)
            for (int v = s.min; v <= s.max; ++v)
                ASSERT_TRUE(std::isfinite(static_cast<float>(e.factor(v, fs)))) << "v " << v << " fs " << fs;
    }
}

// A scale that starts at zero or centred on it starts with the effect at rest: the factor the new
// effect was warmed up with. (The semitone scale has no such position: every step quantises.)
TEST(EffectCatalogue, RestingStartIsThePrimingFactor)
{
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const EffectEntry& e = EffectCatalogue::entry(kind);
        if (e.shape == ScaleShape::Semitones)
            continue;
        for (int fs : kRates)
            EXPECT_EQ(static_cast<float>(e.factor(e.scale.initial, fs)), e.primingFactor) << e.name << " fs " << fs;
    }
}

// The command line takes an effect by name in any letter case or by index.
TEST(EffectCatalogue, NamesAreDistinctAndNoneIsANumber)
{
    std::set<std::string> seen;
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        std::string name = EffectCatalogue::entry(kind).name;
        ASSERT_FALSE(name.empty());
        EXPECT_FALSE(std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); })) << name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
}
