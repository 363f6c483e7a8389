// The plugins' run() allocates nothing, whatever the host block lengths and however the controls move.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCounter.h"
#include "EffectCatalogue.h"
#include "Lv2Host.h"
#include "Lv2Voice.h"
#include "PluginIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The `in` and `out` buffers are this long, so no block length drawn below can run past them.
constexpr int kLargestHostBlock = 8192;
constexpr int kCalls = 300;

}  // namespace

class Lv2NoAlloc : public ::testing::TestWithParam<int> {};

TEST_P(Lv2NoAlloc, RunAllocatesNothingAsBlocksAndControlsChange)
{
    const int fs = GetParam();
    Lv2Host host(TREVALIN_LV2_BUNDLE);
    // Seeding with the rate gives each rate its own sequence, and the same one on every run.
    std::mt19937 random(fs);
    std::vector<float> in(kLargestHostBlock), out(kLargestHostBlock);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    // 700 is a gathering length that is not a power of two.
    const float sizes[] = {128, 256, 512, 1024, 700};
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const SliderScale& scale = EffectCatalogue::entry(kind).scale;
        Lv2Voice voice(host, PluginIds::uri(kind), fs);
        ASSERT_TRUE(voice.valid());
        voice.run(in.data(), out.data(), 1);  // lilv's own first-call work, if any, is not the plugin's
        // The count is taken after the warm-up call, so only the calls below are measured.
        const long before = heapAllocations();
        for (int call = 0; call < kCalls; ++call) {
            // Calls 0, 7, 14 and so on use the largest block; the others draw a length from 1 to
            // 8192.
            const int n = call % 7 == 0 ? kLargestHostBlock : 1 + static_cast<int>(random() % kLargestHostBlock);
            if (call % 5 == 0)
                voice.blockSize = sizes[random() % std::size(sizes)];
            if (call % 3 == 0)
                voice.strength = static_cast<float>(scale.min + static_cast<int>(random() % (scale.max - scale.min + 1)));
            // The plugin is switched off for 3 calls in every 11, so bypass is entered and left
            // many times.
            voice.enabled = call % 11 < 3 ? 0.0f : 1.0f;
            voice.run(in.data(), out.data(), n);
        }
        // One buffer for input and output, as some hosts give.
        voice.run(in.data(), in.data(), 999);
        // The in-place call is included in the comparison.
        EXPECT_EQ(heapAllocations(), before) << EffectCatalogue::entry(kind).name << " at " << fs << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, Lv2NoAlloc, ::testing::Values(8000, 44100, 96000, 192000));
