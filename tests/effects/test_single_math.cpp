// SingleMath: the fast arc tangents, cosines and sines give exactly the float that the library's double result rounds to.
#include "CpuFeatures.h"
#include "SingleMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Compares bit patterns, so +0 and -0 count as different, unlike with ==.
bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The target every fast path must reproduce: atan2 computed in double, then rounded to float.
float library(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace

TEST(SingleMath, Atan2MatchesTheLibraryBitForBit)
{
    std::mt19937 rng(2024);
    std::normal_distribution<float> value;
    // Scaling by 2^-140 to 2^120 pushes operands into the subnormal range and near the top of the
    // float range; the fixed seed makes any failure repeatable.
    std::uniform_int_distribution<int> scale(-140, 120);
    for (int i = 0; i < 2000000; ++i) {
        float y = value(rng);
        float x = value(rng);
        // Every fifteenth pair has both operands scaled, so their ratio also spans extreme
        // exponents.
        if (i % 3 == 0)
            y = std::ldexp(y, scale(rng));
        if (i % 5 == 0)
            x = std::ldexp(x, scale(rng));
        ASSERT_TRUE(sameFloat(singlemath::roundedAtan2(y, x), library(y, x)))
            << std::hexfloat << "y " << y << " x " << x;
    }
}

TEST(SingleMath, Atan2KeepsTheLibrarysAxesZerosAndLimits)
{
    const float inf = std::numeric_limits<float>::infinity();
    // 0.99999994 and 1.0000001 are the floats on either side of 1; together with signed zeros, the
    // smallest subnormal, the largest float and infinities they give 196 ordered pairs.
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 0.99999994f, 1.0000001f,
                             std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), inf, -inf};
    for (float y : special)
        for (float x : special)
            EXPECT_TRUE(sameFloat(singlemath::roundedAtan2(y, x), library(y, x)))
                << std::hexfloat << "y " << y << " x " << x;
    // NaN is checked with isnan because its bit pattern need not match.
    EXPECT_TRUE(std::isnan(singlemath::roundedAtan2(std::nanf(""), 1.0f)));

    // The same values through the pair form, next to ordinary ones and in both lanes of a pair of pairs.
    std::vector<float> pairs;
    for (float y : special) {
        for (float x : special) {
            // Pairs are stored x first. Each outer step adds three pairs, putting the special pair
            // at indices 3k and 3k + 2, so over successive k it lands in both even and odd
            // positions.
            pairs.insert(pairs.end(), {x, y, 0.3f, -0.7f});
            pairs.insert(pairs.end(), {x, y});
        }
    }
    for (cpufeatures::Level level : cpufeatures::kLevels) {
        // Each pass caps the feature level, so the kernels returned by chosenKernels differ from
        // level to level.
        cpufeatures::capLevel(level);
        std::vector<float> angles(pairs.size() / 2);
        singlemath::chosenKernels().roundedAngles(pairs.data(), angles.data(), static_cast<int>(angles.size()));
        for (std::size_t i = 0; i < angles.size(); ++i)
            EXPECT_TRUE(sameFloat(angles[i], library(pairs[2 * i + 1], pairs[2 * i])))
                << std::hexfloat << "level " << static_cast<int>(level) << " y " << pairs[2 * i + 1] << " x "
                << pairs[2 * i];
    }
    // The cap is global and persists, so it is lifted back to Avx512 for the tests that follow.
    cpufeatures::capLevel(cpufeatures::Level::Avx512);
}

TEST(SingleMath, AnglesNextToAFloatRoundingBoundaryMatchTheLibraryOnEveryKernel)
{
    // (y, x) whose double angle lies within 1e-14 of its size from the midpoint between two floats,
    // in every quadrant: a kernel must notice it cannot be sure and ask the library. The series puts the
    // first two exactly on the midpoint, which rounds to the other float than the library's result.
    const float nearBoundary[][2] = {
        {-0x1.bc1804p-1f, -0x1.1d9e02p+1f}, {-0x1.395952p-1f, 0x1.61538cp-2f},
        {0x1.f5ad38p+0f, 0x1.f8a92ep-1f},   {-0x1.c3313p-2f, 0x1.bf9798p-1f},  {-0x1.27cdep+0f, -0x1.0b45ep+1f},
        {0x1.1cc74cp-1f, 0x1.641df6p+0f},   {-0x1.8846c8p-3f, 0x1.218b4ap+0f}, {0x1.01b80ap-1f, -0x1.e28424p-1f},
        {0x1.03dd2cp-3f, -0x1.b0d146p-4f},  {-0x1.8998dep+0f, 0x1.c9da98p-5f}, {-0x1.9f3084p+0f, 0x1.a7ce3cp+0f},
        {-0x1.5f2a46p-1f, -0x1.072ee2p+0f}, {0x1.62be74p+0f, -0x1.91f524p+0f}, {-0x1.f986c2p-2f, 0x1.40d78p-4f}};
    for (const auto& yx : nearBoundary) {
        // The check below confirms each pair is genuinely hard: a relative error of 1e-14 either
        // way around the double angle already rounds to two different floats.
        const double r = std::atan2(static_cast<double>(yx[0]), static_cast<double>(yx[1]));
        const double margin = std::fabs(r) * 1e-14;
        ASSERT_NE(static_cast<float>(r - margin), static_cast<float>(r + margin)) << std::hexfloat << yx[0];
    }
    // Each hard pair at every place of a run of ordinary ones, whose length leaves a remainder after
    // whole vectors of every kernel.
    constexpr int kCount = 37;
    for (cpufeatures::Level level : cpufeatures::kLevels) {
        cpufeatures::capLevel(level);
        for (const auto& yx : nearBoundary) {
            // Moving the hard pair through every index puts it in every lane of a vector and in
            // the remainder.
            for (int place = 0; place < kCount; ++place) {
                std::vector<float> pairs;
                for (int i = 0; i < kCount; ++i) {
                    const float ordinary = 0.25f + 0.01f * static_cast<float>(i);
                    // Ordinary pairs have x from 0.25 to 0.61 and y = -x/2; the hard pair is
                    // stored x (yx[1]) first.
                    pairs.insert(pairs.end(), {i == place ? yx[1] : ordinary, i == place ? yx[0] : -ordinary * 0.5f});
                }
                std::vector<float> angles(kCount);
                singlemath::chosenKernels().roundedAngles(pairs.data(), angles.data(), kCount);
                for (int i = 0; i < kCount; ++i)
                    ASSERT_TRUE(sameFloat(angles[i], library(pairs[2 * i + 1], pairs[2 * i])))
                        << std::hexfloat << "level " << static_cast<int>(level) << " place " << place << " y "
                        << pairs[2 * i + 1] << " x " << pairs[2 * i];
            }
        }
    }
    cpufeatures::capLevel(cpufeatures::Level::Avx512);
}

TEST(SingleMath, AnglesOfPairsMatchTheLibraryBitForBitOnEveryKernel)
{
    std::mt19937 rng(77);
    std::normal_distribution<float> value;
    std::uniform_int_distribution<int> scale(-140, 120);
    for (cpufeatures::Level level : cpufeatures::kLevels) {
        cpufeatures::capLevel(level);
        // Counts around the kernels' widths leave every size of remainder.
        for (int count : {1, 2, 3, 9, 30, 513, 100001}) {
            std::vector<float> pairs(2 * count);
            for (std::size_t i = 0; i < pairs.size(); ++i)
                pairs[i] = i % 7 == 0 ? std::ldexp(value(rng), scale(rng)) : value(rng);
            // One past the end must stay untouched.
            std::vector<float> angles(count + 1, 99.0f);
            singlemath::chosenKernels().roundedAngles(pairs.data(), angles.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(sameFloat(angles[i], library(pairs[2 * i + 1], pairs[2 * i])))
                    << std::hexfloat << "level " << static_cast<int>(level) << " count " << count << " y "
                    << pairs[2 * i + 1] << " x " << pairs[2 * i];
            ASSERT_EQ(angles[count], 99.0f);
        }
    }
    cpufeatures::capLevel(cpufeatures::Level::Avx512);
}

TEST(SingleMath, CosinesAndSinesMatchTheLibraryBitForBitOnEveryKernel)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Besides signed zeros and the float nearest to pi, pi/2 and pi/4, this includes arguments up
    // to -3e38, whose reduction by 2 pi needs many bits, and infinities and NaN, where cos and sin
    // give NaN.
    std::vector<float> x = {0.0f, -0.0f, 3.14159274f, -3.14159274f, 1.57079637f, -1.57079637f, 0.78539819f,
                            2.3561945f, 1e-30f, -1e-30f, std::numeric_limits<float>::denorm_min(), 999.9f, -999.9f,
                            1000.0f, 1e6f, -3e38f, inf, -inf, std::nanf("")};
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> phase(-3.5f, 3.5f);
    std::uniform_real_distribution<float> wide(-2000.0f, 2000.0f);
    for (int i = 0; i < 300000; ++i)
        x.push_back(i % 10 == 0 ? wide(rng) : phase(rng));
    for (cpufeatures::Level level : cpufeatures::kLevels) {
        cpufeatures::capLevel(level);
        // Counts that leave a remainder after whole vectors, too.
        for (int count : {1, 7, 8, 9, static_cast<int>(x.size())}) {
            std::vector<float> c(count, 99.0f);
            std::vector<float> s(count, 99.0f);
            singlemath::chosenKernels().roundedCosSin(x.data(), c.data(), s.data(), count);
            for (int i = 0; i < count; ++i) {
                const float cosine = static_cast<float>(std::cos(static_cast<double>(x[i])));
                const float sine = static_cast<float>(std::sin(static_cast<double>(x[i])));
                // Any NaN is accepted for a NaN result, since its payload may differ.
                ASSERT_TRUE(sameFloat(c[i], cosine) || (std::isnan(c[i]) && std::isnan(cosine)))
                    << std::hexfloat << "level " << static_cast<int>(level) << " cos " << x[i];
                ASSERT_TRUE(sameFloat(s[i], sine) || (std::isnan(s[i]) && std::isnan(sine)))
                    << std::hexfloat << "level " << static_cast<int>(level) << " sin " << x[i];
            }
        }
    }
    cpufeatures::capLevel(cpufeatures::Level::Avx512);
}
