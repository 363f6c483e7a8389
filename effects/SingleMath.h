// SingleMath: the effects' single-precision constants, and library results rounded to single precision.
#pragma once

namespace singlemath {

// pi and 2 pi as single-precision values.
constexpr float kPi = 3.14159274f;
constexpr float kTwoPi = 6.28318548f;
// 2 pi in double precision, for work that must not drift.
constexpr double kTwoPiDouble = 6.283185307179586;

// The double-precision library function of the float argument, rounded to float.
float roundedCos(float x);
float roundedSin(float x);
// The same float as rounding the library's double-precision atan2(y, x), reached in a fraction of
// its time.
float roundedAtan2(float y, float x);

// The same over arrays, on one level's vectors.
struct Kernels {
    // roundedCos and roundedSin of count values at once, each the same float as the library's.
    void (*roundedCosSin)(const float* x, float* cosines, float* sines, int count);
    // roundedAtan2(im, re) for count interleaved (re, im) pairs: the angle of each complex value.
    void (*roundedAngles)(const float* pairs, float* angles, int count);
};
// The kernels for the level that effects built now use; an effect keeps them when it is built.
const Kernels& chosenKernels();

}  // namespace singlemath
