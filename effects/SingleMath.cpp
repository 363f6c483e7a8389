#include "SingleMath.h"

#include "CpuFeatures.h"
#include "VectorTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Series coefficients of atan(u) / u - 1 in z = u * u.
constexpr double kArc3 = -1.0 / 3.0;
constexpr double kArc5 = 1.0 / 5.0;
constexpr double kArc7 = -1.0 / 7.0;
constexpr double kArc9 = 1.0 / 9.0;
// Relative distance from a float rounding boundary that the computed angle must keep.
constexpr double kMargin = 1e-14;
// The same margin for the vector kernels, in units of a double's last place (kMargin is 45 to 90 of
// them): the 29 bits of a double below a float's last place, their value at a rounding boundary, and
// the distance from it to keep.
constexpr long kBelowFloat = (1L << 29) - 1;
constexpr long kFloatHalfUnit = 1L << 28;
constexpr long kMarginUnits = 128;
constexpr double kSmallestNormalFloat = 1.1754943508222875e-38;

// The angles a kernel could not be sure of, by the scalar arc tangent: bit l of uncertain stands for
// pair first + l.
void settleUncertain(const float* pairs, float* angles, int first, unsigned uncertain)
{
    for (int i = first; uncertain != 0; ++i, uncertain >>= 1)
        if (uncertain & 1u)
            angles[i] = singlemath::roundedAtan2(pairs[2 * i + 1], pairs[2 * i]);
}

// pi / 2 in two parts: the first has 33 significant bits, so its product with a quadrant count below
// 2^20 is exact.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 0.63661977236758134308;
// Beyond this the two-part reduction is not exact enough; the library takes over.
constexpr double kReductionLimit = 1000.0;
// Taylor coefficients of sin(r) / r - 1 and cos(r) - 1 in z = r * r, |r| <= pi / 4: the first term
// left out is below 1e-19 of the result.
constexpr double kSin[] = {-1.0 / 6.0,          1.0 / 120.0,           -1.0 / 5040.0,          1.0 / 362880.0,
                           -1.0 / 39916800.0,   1.0 / 6227020800.0,    -1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
constexpr double kCos[] = {-1.0 / 2.0,           1.0 / 24.0,           -1.0 / 720.0,
                           1.0 / 40320.0,        -1.0 / 3628800.0,     1.0 / 479001600.0,
                           -1.0 / 87178291200.0, 1.0 / 20922789888000.0, -1.0 / 6402373705728000.0};

// The base and AVX-512 angle kernels stay written for their instruction sets: the compiler takes the
// template's two-float and 64-bit-mask steps lane by lane on the baseline, and the AVX-512 kernel keeps
// its speed only by picking the table point from an approximate reciprocal, which the template must not use.
#if defined(__SSE2__)
// Two angles from two (y, x) lanes in double, with the same operations as roundedAtan2. Returns the
// two floats in the low half and sets ok to the lanes whose result is certain.
__m128 atan2Lanes(__m128d y, __m128d x, int& ok)
{
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d ay = _mm_andnot_pd(sign, y);
    const __m128d ax = _mm_andnot_pd(sign, x);
    const __m128d sum = _mm_add_pd(ay, ax);
    const __m128d valid = _mm_and_pd(_mm_cmplt_pd(sum, _mm_set1_pd(HUGE_VAL)), _mm_cmpneq_pd(sum, _mm_setzero_pd()));

    const __m128d a = _mm_min_pd(ay, ax);
    const __m128d b = _mm_max_pd(ay, ax);
    // The table point as roundedAtan2 picks it, in float, held inside the table for invalid lanes.
    const __m128 ratio = _mm_div_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b));
    __m128 point = _mm_add_ps(_mm_mul_ps(ratio, _mm_set1_ps(static_cast<float>(kArcPoints))), _mm_set1_ps(0.5f));
    point = _mm_min_ps(_mm_max_ps(point, _mm_setzero_ps()), _mm_set1_ps(kArcPoints + 0.5f));
    alignas(16) int j[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(j), _mm_cvttps_epi32(point));

    const __m128d c = _mm_mul_pd(_mm_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(j))),
                                 _mm_set1_pd(1.0 / kArcPoints));
    const __m128d u = _mm_div_pd(_mm_sub_pd(a, _mm_mul_pd(c, b)), _mm_add_pd(b, _mm_mul_pd(c, a)));
    const __m128d z = _mm_mul_pd(u, u);
    __m128d poly = _mm_add_pd(_mm_set1_pd(kArc7), _mm_mul_pd(z, _mm_set1_pd(kArc9)));
    poly = _mm_add_pd(_mm_set1_pd(kArc5), _mm_mul_pd(z, poly));
    poly = _mm_add_pd(_mm_set1_pd(kArc3), _mm_mul_pd(z, poly));
    const __m128d series = _mm_add_pd(u, _mm_mul_pd(_mm_mul_pd(u, z), poly));
    const __m128d arc = _mm_add_pd(_mm_setr_pd(kArcTable[j[0]], kArcTable[j[1]]), series);

    const __m128d steep = _mm_cmpgt_pd(ay, ax);
    const __m128d negative = _mm_cmplt_pd(x, _mm_setzero_pd());
    const __m128d base = _mm_or_pd(_mm_and_pd(steep, _mm_set1_pd(kHalfPi)),
                                   _mm_andnot_pd(steep, _mm_and_pd(negative, _mm_set1_pd(kPiDouble))));
    const __m128d turned = _mm_xor_pd(arc, _mm_and_pd(_mm_xor_pd(steep, negative), sign));
    const __m128d r = _mm_or_pd(_mm_andnot_pd(sign, _mm_add_pd(base, turned)), _mm_and_pd(sign, y));

    const __m128 f = _mm_cvtpd_ps(r);
    const __m128d margin = _mm_mul_pd(_mm_andnot_pd(sign, r), _mm_set1_pd(kMargin));
    const __m128 low = _mm_cvtpd_ps(_mm_sub_pd(r, margin));
    const __m128 high = _mm_cvtpd_ps(_mm_add_pd(r, margin));
    const __m128 same = _mm_and_ps(_mm_cmpeq_ps(low, f), _mm_cmpeq_ps(high, f));
    ok = _mm_movemask_ps(same) & _mm_movemask_pd(valid) & 3;
    return f;
}
#endif

#if defined(__x86_64__)
// atan2Lanes on eight (x, y) lanes in double, returned as floats; sets ok to the lanes whose result is
// certain. The table point comes from an approximate ratio: a neighbouring point only adds a term far
// below the margin to the series, and saves a division.
TREVALIN_AVX512 __attribute__((always_inline)) inline __m256 atan2Lanes8(__m512d x, __m512d y, __m512d arcLow,
                                                                         __m512d arcHigh, __mmask8& ok)
{
    const __m512d sign = _mm512_set1_pd(-0.0);
    const __m512d zero = _mm512_setzero_pd();
    const __m512d ay = _mm512_andnot_pd(sign, y);
    const __m512d ax = _mm512_andnot_pd(sign, x);
    const __m512d sum = _mm512_add_pd(ay, ax);
    const __mmask8 valid = _mm512_cmp_pd_mask(sum, _mm512_set1_pd(HUGE_VAL), _CMP_LT_OQ)
                           & _mm512_cmp_pd_mask(sum, zero, _CMP_NEQ_UQ);

    const __m512d a = _mm512_min_pd(ay, ax);
    const __m512d b = _mm512_max_pd(ay, ax);
    const __m512d ratio = _mm512_mul_pd(a, _mm512_rcp14_pd(b));
    // The last point is left out, so that sixteen fit in two vectors: next to it, u stays within
    // 1/31 and the series' error far below the margin. The minimum also holds invalid lanes (NaN) in.
    const __m512d point = _mm512_min_pd(_mm512_roundscale_pd(_mm512_mul_pd(ratio, _mm512_set1_pd(kArcPoints)),
                                                             _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
                                        _mm512_set1_pd(kArcPoints - 1));

    const __m512d c = _mm512_mul_pd(point, _mm512_set1_pd(1.0 / kArcPoints));
    const __m512d u = _mm512_div_pd(_mm512_sub_pd(a, _mm512_mul_pd(c, b)), _mm512_add_pd(b, _mm512_mul_pd(c, a)));
    const __m512d z = _mm512_mul_pd(u, u);
    __m512d poly = _mm512_add_pd(_mm512_set1_pd(kArc7), _mm512_mul_pd(z, _mm512_set1_pd(kArc9)));
    poly = _mm512_add_pd(_mm512_set1_pd(kArc5), _mm512_mul_pd(z, poly));
    poly = _mm512_add_pd(_mm512_set1_pd(kArc3), _mm512_mul_pd(z, poly));
    const __m512d series = _mm512_add_pd(u, _mm512_mul_pd(_mm512_mul_pd(u, z), poly));
    const __m512d arc = _mm512_add_pd(_mm512_permutex2var_pd(arcLow, _mm512_cvttpd_epi64(point), arcHigh), series);

    const __mmask8 steep = _mm512_cmp_pd_mask(ay, ax, _CMP_GT_OQ);
    const __mmask8 negative = _mm512_cmp_pd_mask(x, zero, _CMP_LT_OQ);
    __m512d base = _mm512_maskz_mov_pd(negative, _mm512_set1_pd(kPiDouble));
    base = _mm512_mask_mov_pd(base, steep, _mm512_set1_pd(kHalfPi));
    const __m512d turned = _mm512_mask_xor_pd(arc, steep ^ negative, arc, sign);
    const __m512d r = _mm512_or_pd(_mm512_andnot_pd(sign, _mm512_add_pd(base, turned)), _mm512_and_pd(sign, y));

    // The margin in whole units of r's last place: a float normal result rounds at bit 29 of r, so
    // the rounding boundary lies where r's 29 lower bits are one half; results within kMarginUnits of
    // it, results that round to a subnormal float, and zeros are left to the library.
    const __m512i low = _mm512_and_si512(_mm512_castpd_si512(r), _mm512_set1_epi64(kBelowFloat));
    const __m512i fromBoundary = _mm512_abs_epi64(_mm512_sub_epi64(low, _mm512_set1_epi64(kFloatHalfUnit)));
    ok = _mm512_cmpgt_epi64_mask(fromBoundary, _mm512_set1_epi64(kMarginUnits))
         & _mm512_cmp_pd_mask(_mm512_andnot_pd(sign, r), _mm512_set1_pd(kSmallestNormalFloat), _CMP_GE_OQ) & valid;
    return _mm512_cvtpd_ps(r);
}

// Sixteen angles at a time, the last few by masked loads and stores.
TREVALIN_AVX512 void wideAngles(const float* pairs, float* angles, int count)
{
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    const __m512d arcLow = _mm512_loadu_pd(kArcTable.data());
    const __m512d arcHigh = _mm512_loadu_pd(kArcTable.data() + 8);
    for (int i = 0; i < count; i += 16) {
        const int left = std::min(count - i, 16);
        const __mmask16 lanes = static_cast<__mmask16>((1u << left) - 1);
        const __mmask16 lowPairs = static_cast<__mmask16>((1u << (2 * std::min(left, 8))) - 1);
        const __mmask16 highPairs = static_cast<__mmask16>((1u << (2 * std::max(left - 8, 0))) - 1);
        const __m512 low = _mm512_maskz_loadu_ps(lowPairs, pairs + 2 * i);
        const __m512 high = _mm512_maskz_loadu_ps(highPairs, pairs + 2 * i + 16);
        const __m512 xs = _mm512_permutex2var_ps(low, even, high);
        const __m512 ys = _mm512_permutex2var_ps(low, odd, high);
        __mmask8 ok0 = 0;
        __mmask8 ok1 = 0;
        const __m256 f0 = atan2Lanes8(_mm512_cvtps_pd(_mm512_castps512_ps256(xs)),
                                      _mm512_cvtps_pd(_mm512_castps512_ps256(ys)), arcLow, arcHigh, ok0);
        const __m256 f1 = atan2Lanes8(_mm512_cvtps_pd(_mm512_extractf32x8_ps(xs, 1)),
                                      _mm512_cvtps_pd(_mm512_extractf32x8_ps(ys, 1)), arcLow, arcHigh, ok1);
        _mm512_mask_storeu_ps(angles + i, lanes, _mm512_insertf32x8(_mm512_castps256_ps512(f0), f1, 1));
        const unsigned uncertain = ~(static_cast<unsigned>(ok0) | static_cast<unsigned>(ok1) << 8) & lanes;
        if (uncertain != 0)
            settleUncertain(pairs, angles, i, uncertain);
    }
}
#endif

using namespace vectortypes;

// A lane mask of doubles holding only the sign bit.
template <typename L>
constexpr L signBits()
{
    return L{} + static_cast<long>(0x8000000000000000ULL);
}

template <typename D, typename L>
__attribute__((always_inline)) inline D magnitudes(D x)
{
    return reinterpret_cast<D>(reinterpret_cast<L>(x) & ~signBits<L>());
}

// The lanes of r whose float is certain: r lies within a few units of the last double place of the
// true value, and so does the library's result, so where r keeps a generous margin from the float
// rounding boundary, the library's float is r's too. A normal float result rounds at bit 29 of r, so
// the boundary lies where r's 29 lower bits are one half; results that round to a subnormal float,
// and zeros, are left to the library.
template <int N, typename Level>
__attribute__((always_inline)) inline unsigned certainLanes(typename Lanes<N>::Doubles r, Level level)
{
    using D = typename Lanes<N>::Doubles;
    using L = typename Lanes<N>::Longs;
    const L fromBoundary = (reinterpret_cast<L>(r) & kBelowFloat) - kFloatHalfUnit;
    const L clear = isGreater(fromBoundary, L{} + kMarginUnits, level) | isLess(fromBoundary, L{} - kMarginUnits, level);
    return laneBits(clear & ~isLess(magnitudes<D, L>(r), D{} + kSmallestNormalFloat, level), level);
}

// The angles of N (x, y) pairs with the operations of roundedAtan2, stored to angles; returns the
// lanes whose result is certain.
template <int N, typename Level>
__attribute__((always_inline)) inline unsigned angleLanes(const float* pairs, float* angles, Level level)
{
    using F = typename Lanes<N>::Floats;
    using I = typename Lanes<N>::Ints;
    using D = typename Lanes<N>::Doubles;
    using L = typename Lanes<N>::Longs;
    F xs;
    F ys;
    deinterleave(load<typename Lanes<N>::Pairs>(pairs), xs, ys);
    const D x = __builtin_convertvector(xs, D);
    const D y = __builtin_convertvector(ys, D);
    const D ay = magnitudes<D, L>(y);
    const D ax = magnitudes<D, L>(x);
    const D sum = ay + ax;
    const L valid = isLess(sum, D{} + HUGE_VAL, level) & isNotEqual(sum, D{}, level);

    const D a = select(isLess(ay, ax, level), ay, ax);
    const D b = select(isGreater(ay, ax, level), ay, ax);
    // The table point as roundedAtan2 picks it, in float, held inside the table for invalid lanes.
    F point = __builtin_convertvector(a, F) / __builtin_convertvector(b, F) * static_cast<float>(kArcPoints) + 0.5f;
    point = select(isGreater(point, F{}, level), point, F{});
    const F top = F{} + (kArcPoints + 0.5f);
    point = select(isLess(point, top, level), point, top);
    const I j = __builtin_convertvector(point, I);

    const D c = __builtin_convertvector(j, D) * (1.0 / kArcPoints);
    const D u = (a - c * b) / (b + c * a);
    const D z = u * u;
    const D series = u + u * z * (kArc3 + z * (kArc5 + z * (kArc7 + z * kArc9)));
    D point0;
    gather(point0, kArcTable.data(), j, level);
    const D arc = point0 + series;

    const L steep = isGreater(ay, ax, level);
    const L negative = isLess(x, D{}, level);
    const D base = select(steep, D{} + kHalfPi, select(negative, D{} + kPiDouble, D{}));
    const D turned = reinterpret_cast<D>(reinterpret_cast<L>(arc) ^ ((steep ^ negative) & signBits<L>()));
    const D r = reinterpret_cast<D>(reinterpret_cast<L>(magnitudes<D, L>(base + turned))
                                    | (reinterpret_cast<L>(y) & signBits<L>()));
    const F f = __builtin_convertvector(r, F);
    store(angles, f);
    return certainLanes<N>(r, level) & laneBits(valid, level);
}

// roundedAtan2(im, re) of count pairs, N at a time: the last few from a copy padded with zeros.
template <int N, typename Level>
__attribute__((always_inline)) inline void angles(const float* pairs, float* angles, int count, Level level)
{
    constexpr unsigned kAll = (1u << N) - 1;
    int i = 0;
    for (; i + N <= count; i += N) {
        const unsigned uncertain = ~angleLanes<N>(pairs + 2 * i, angles + i, level) & kAll;
        if (uncertain != 0)
            settleUncertain(pairs, angles, i, uncertain);
    }
    if (i < count) {
        float lastPairs[2 * N] = {};
        float lastAngles[N];
        std::copy(pairs + 2 * i, pairs + 2 * count, lastPairs);
        const unsigned left = (1u << (count - i)) - 1;
        const unsigned uncertain = ~angleLanes<N>(lastPairs, lastAngles, level) & left;
        std::copy(lastAngles, lastAngles + (count - i), angles + i);
        if (uncertain != 0)
            settleUncertain(pairs, angles, i, uncertain);
    }
}

// Cosines and sines of N values in double, reduced to within pi / 4 of a multiple of pi / 2; returns
// the lanes whose results are both certain. Zero arguments are left to the library for the sign of a
// zero sine.
template <int N, typename Level>
__attribute__((always_inline)) inline unsigned cosSinLanes(const float* x, float* cosines, float* sines, Level level)
{
    using F = typename Lanes<N>::Floats;
    using I = typename Lanes<N>::Ints;
    using D = typename Lanes<N>::Doubles;
    using L = typename Lanes<N>::Longs;
    const D v = __builtin_convertvector(load<F>(x), D);
    const D k = roundToIntegers(v * kTwoOverPi, level);
    const D r = (v - k * kHalfPiHigh) - k * kHalfPiLow;
    const D z = r * r;
    D ps = D{} + kSin[7];
    for (int t = 6; t >= 0; --t)
        ps = kSin[t] + z * ps;
    const D sinR = r + r * z * ps;
    D pc = D{} + kCos[8];
    for (int t = 7; t >= 0; --t)
        pc = kCos[t] + z * pc;
    const D cosR = 1.0 + z * pc;

    // Quadrant q: sin x is sin r, cos r, -sin r, -cos r and cos x is cos r, -sin r, -cos r, sin r.
    const L q = __builtin_convertvector(__builtin_convertvector(k, I), L);
    const L odd = isNotEqual(q & 1, L{}, level);
    const L sinNegative = isNotEqual(q & 2, L{}, level);
    const L cosNegative = isNotEqual((q + 1) & 2, L{}, level);
    const D s = reinterpret_cast<D>(reinterpret_cast<L>(select(odd, cosR, sinR)) ^ (sinNegative & signBits<L>()));
    const D c = reinterpret_cast<D>(reinterpret_cast<L>(select(odd, sinR, cosR)) ^ (cosNegative & signBits<L>()));

    const F fs = __builtin_convertvector(s, F);
    const F fc = __builtin_convertvector(c, F);
    store(sines, fs);
    store(cosines, fc);
    const L inRange = isLess(magnitudes<D, L>(v), D{} + kReductionLimit, level) & isNotEqual(v, D{}, level);
    return certainLanes<N>(s, level) & certainLanes<N>(c, level) & laneBits(inRange, level);
}

// roundedCos and roundedSin of count values, N at a time: the last few from a copy padded with
// zeros.
template <int N, typename Level>
__attribute__((always_inline)) inline void cosSin(const float* x, float* cosines, float* sines, int count, Level level)
{
    constexpr unsigned kAll = (1u << N) - 1;
    for (int i = 0; i < count; i += N) {
        const int left = std::min(count - i, N);
        float lastX[N] = {};
        float lastCos[N];
        float lastSin[N];
        unsigned uncertain;
        if (left == N) {
            uncertain = ~cosSinLanes<N>(x + i, cosines + i, sines + i, level) & kAll;
        } else {
            std::copy(x + i, x + count, lastX);
            uncertain = ~cosSinLanes<N>(lastX, lastCos, lastSin, level) & ((1u << left) - 1);
            std::copy(lastCos, lastCos + left, cosines + i);
            std::copy(lastSin, lastSin + left, sines + i);
        }
        for (int l = 0; uncertain != 0; ++l, uncertain >>= 1) {
            if (uncertain & 1u) {
                cosines[i + l] = singlemath::roundedCos(x[i + l]);
                sines[i + l] = singlemath::roundedSin(x[i + l]);
            }
        }
    }
}

// As many lanes as one vector of the level holds doubles.
void anglesBase(const float* pairs, float* out, int count)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= count; i += 2) {
        const __m128 both = _mm_loadu_ps(pairs + 2 * i);
        const __m128d x = _mm_cvtps_pd(_mm_shuffle_ps(both, both, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128d y = _mm_cvtps_pd(_mm_shuffle_ps(both, both, _MM_SHUFFLE(3, 1, 3, 1)));
        int ok = 0;
        const __m128 f = atan2Lanes(y, x, ok);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + i), f);
        if (ok != 3)
            settleUncertain(pairs, out, i, ~static_cast<unsigned>(ok) & 3u);
    }
#endif
    for (; i < count; ++i)
        out[i] = singlemath::roundedAtan2(pairs[2 * i + 1], pairs[2 * i]);
}

TREVALIN_AVX2 void anglesAvx2(const float* pairs, float* out, int count)
{
    angles<4>(pairs, out, count, AtAvx2{});
}

void cosSinBase(const float* x, float* cosines, float* sines, int count)
{
    cosSin<2>(x, cosines, sines, count, AtBase{});
}

TREVALIN_AVX2 void cosSinAvx2(const float* x, float* cosines, float* sines, int count)
{
    cosSin<4>(x, cosines, sines, count, AtAvx2{});
}

TREVALIN_AVX512 void cosSinWide(const float* x, float* cosines, float* sines, int count)
{
    cosSin<8>(x, cosines, sines, count, AtAvx512{});
}

#if defined(__x86_64__)
constexpr singlemath::Kernels kKernels[cpufeatures::kLevelCount] = {
    {cosSinBase, anglesBase}, {cosSinAvx2, anglesAvx2}, {cosSinWide, wideAngles}};
#else
constexpr singlemath::Kernels kKernels[cpufeatures::kLevelCount] = {
    {cosSinBase, anglesBase}, {cosSinAvx2, anglesAvx2}, {cosSinWide, anglesAvx2}};
#endif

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
    const double series = u + u * z * (kArc3 + z * (kArc5 + z * (kArc7 + z * kArc9)));
    // Selected rather than branched on: the octant changes from call to call without a pattern.
    const int octant = (ay > ax ? 1 : 0) + (x < 0.0f ? 2 : 0);
    const double r = std::copysign(kOctantBase[octant] + kOctantTurn[octant] * (kArcTable[j] + series),
                                   static_cast<double>(y));

    // r lies within a few units of the last double place of the true angle, and so does the library's
    // result: where both ends of a generous margin round to the same float, that float is the answer.
    // The rare angle next to a rounding boundary is left to the library.
    const float f = static_cast<float>(r);
    const double margin = std::fabs(r) * kMargin;
    if (static_cast<float>(r - margin) != f || static_cast<float>(r + margin) != f)
        return libraryAtan2(y, x);
    return f;
}

const Kernels& chosenKernels()
{
    return cpufeatures::chosen(kKernels);
}

}  // namespace singlemath
