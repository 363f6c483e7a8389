// SingleMath: the fast arc tangent gives exactly the float that the library's double result rounds to.
#include "SingleMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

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
}
