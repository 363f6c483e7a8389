// SingleMath: the fast arc tangents give exactly the float that the library's double result rounds to.
#include "SingleMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

float library(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace

TEST(SingleMath, Atan2MatchesTheLibraryBitForBit)
{
    std::mt19937 rng(2024);
    std::normal_distribution<float> value;
    std::uniform_int_distribution<int> scale(-140, 120);
    for (int i = 0; i < 2000000; ++i) {
        float y = value(rng);
        float x = value(rng);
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
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 0.99999994f, 1.0000001f,
                             std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), inf, -inf};
    for (float y : special)
        for (float x : special)
            EXPECT_TRUE(sameFloat(singlemath::roundedAtan2(y, x), library(y, x)))
                << std::hexfloat << "y " << y << " x " << x;
    EXPECT_TRUE(std::isnan(singlemath::roundedAtan2(std::nanf(""), 1.0f)));

    // The same values through the pair form, next to ordinary ones and in both lanes of a pair of pairs.
    std::vector<float> pairs;
    for (float y : special) {
        for (float x : special) {
            pairs.insert(pairs.end(), {x, y, 0.3f, -0.7f});
            pairs.insert(pairs.end(), {x, y});
        }
    }
    std::vector<float> angles(pairs.size() / 2);
    singlemath::roundedAngles(pairs.data(), angles.data(), static_cast<int>(angles.size()));
    for (std::size_t i = 0; i < angles.size(); ++i)
        EXPECT_TRUE(sameFloat(angles[i], library(pairs[2 * i + 1], pairs[2 * i])))
            << std::hexfloat << "y " << pairs[2 * i + 1] << " x " << pairs[2 * i];
}

TEST(SingleMath, AnglesOfPairsMatchTheLibraryBitForBit)
{
    std::mt19937 rng(77);
    std::normal_distribution<float> value;
    std::uniform_int_distribution<int> scale(-140, 120);
    for (int count : {1, 2, 3, 513, 100001}) {
        std::vector<float> pairs(2 * count);
        for (std::size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = i % 7 == 0 ? std::ldexp(value(rng), scale(rng)) : value(rng);
        std::vector<float> angles(count, 99.0f);
        singlemath::roundedAngles(pairs.data(), angles.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(sameFloat(angles[i], library(pairs[2 * i + 1], pairs[2 * i])))
                << std::hexfloat << "count " << count << " y " << pairs[2 * i + 1] << " x " << pairs[2 * i];
    }
}
