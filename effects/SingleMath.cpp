#include "SingleMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPiDouble = 3.141592653589793;
constexpr int kArcPoints = 16;

// atan(j / 16) for j = 0..16: measured from the nearest of these points, the rest of the angle is
// the arc tangent of a value within 1/32 of zero.
const std::array<double, kArcPoints + 1> kArcTable = [] {
    std::array<double, kArcPoints + 1> t{};
    for (int j = 0; j <= kArcPoints; ++j)
        t[j] = std::atan(static_cast<double>(j) / kArcPoints);
    return t;
}();

// Each octant's angle from the first octant's: base + turn * angle. Index: 1 when |y| > |x|,
// plus 2 when x < 0.
constexpr double kOctantBase[4] = {0.0, kHalfPi, kPiDouble, kHalfPi};
constexpr double kOctantTurn[4] = {1.0, -1.0, -1.0, 1.0};

float libraryAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace

namespace singlemath {

float roundedCos(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

float roundedSin(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

float roundedAtan2(float y, float x)
{
    const double ay = std::fabs(static_cast<double>(y));
    const double ax = std::fabs(static_cast<double>(x));
    if (!std::isfinite(ay + ax) || ay + ax == 0.0)
        return libraryAtan2(y, x);

    // atan(a / b) with a <= b from the nearest table point c: atan(c) + atan(u) with
    // u = (a - c b) / (b + c a); |u| <= 1/32 leaves the series after five terms below 1e-18.
    const double a = std::min(ay, ax);
    const double b = std::max(ay, ax);
    const int j = static_cast<int>(static_cast<float>(a) / static_cast<float>(b) * kArcPoints + 0.5f);
    const double c = static_cast<double>(j) / kArcPoints;
    const double u = (a - c * b) / (b + c * a);
    const double z = u * u;
    const double series = u + u * z * (-1.0 / 3.0 + z * (1.0 / 5.0 + z * (-1.0 / 7.0 + z * (1.0 / 9.0))));
    // Selected rather than branched on: the octant changes from call to call without a pattern.
    const int octant = (ay > ax ? 1 : 0) + (x < 0.0f ? 2 : 0);
    const double r = std::copysign(kOctantBase[octant] + kOctantTurn[octant] * (kArcTable[j] + series),
                                   static_cast<double>(y));

    // r lies within a few units of the last double place of the true angle, and so does the library's
    // result: where both ends of a generous margin round to the same float, that float is the answer.
    // The rare angle next to a rounding boundary is left to the library.
    const float f = static_cast<float>(r);
    const double margin = std::fabs(r) * 1e-14;
    if (static_cast<float>(r - margin) != f || static_cast<float>(r + margin) != f)
        return libraryAtan2(y, x);
    return f;
}

}  // namespace singlemath
