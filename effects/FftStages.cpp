#include "FftStages.h"

#include "CpuFeatures.h"
#include "VectorTypes.h"

namespace fftstages {

void appendStage(const float* re, const float* im, int stride, int half, std::vector<float>& wideRe,
                 std::vector<float>& wideIm)
{
    for (int j = 0; j < half; ++j) {
        wideRe.push_back(re[j * stride]);
        wideRe.push_back(re[j * stride]);
        wideIm.push_back(-im[j * stride]);
        wideIm.push_back(im[j * stride]);
    }
}

namespace {

using namespace vectortypes;

// Lane indices that exchange the real and imaginary part of every complex value.
template <typename I>
constexpr I pairSwap();
template <>
constexpr Ints4 pairSwap<Ints4>()
{
    return Ints4{1, 0, 3, 2};
}
template <>
constexpr Ints8 pairSwap<Ints8>()
{
    return Ints8{1, 0, 3, 2, 5, 4, 7, 6};
}
template <>
constexpr Ints16 pairSwap<Ints16>()
{
    return Ints16{1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
}

// With the doubled tables, q * re + swapped(q) * im is (qr wr + qi (-wi), qi wr + qr wi): the
// butterfly's products and sums, as subtracting equals adding the negated product.

// The stage of half-span 1, two butterflies at a time: their tops gathered in one vector, their
// bottoms in another.
__attribute__((always_inline)) inline void firstStage(float* z, int points, const float* re, const float* im)
{
    const Floats4 wr = {re[0], re[1], re[0], re[1]};
    const Floats4 wi = {im[0], im[1], im[0], im[1]};
    const Ints4 lows = {0, 1, 4, 5};
    const Ints4 highs = {2, 3, 6, 7};
    for (int i = 0; i < 2 * points; i += 8) {
        const Floats4 v0 = load<Floats4>(z + i);
        const Floats4 v1 = load<Floats4>(z + i + 4);
        const Floats4 p = __builtin_shuffle(v0, v1, lows);
        const Floats4 q = __builtin_shuffle(v0, v1, highs);
        const Floats4 b = q * wr + __builtin_shuffle(q, pairSwap<Ints4>()) * wi;
        const Floats4 top = p + b;
        const Floats4 bottom = p - b;
        store(z + i, __builtin_shuffle(top, bottom, lows));
        store(z + i + 4, __builtin_shuffle(top, bottom, highs));
    }
}

// The stages of half-span from .. below to (and below points) on vectors of F, I their lane
// indices; every group's half holds a whole number of vectors.
template <typename F, typename I>
__attribute__((always_inline)) inline void stages(float* z, int points, const float* re, const float* im, int from,
                                                  int to)
{
    constexpr int kFloats = sizeof(F) / sizeof(float);
    const I swap = pairSwap<I>();
    for (int half = from; half < to && half < points; half <<= 1) {
        const float* wr = re + 2 * (half - 1);
        const float* wi = im + 2 * (half - 1);
        for (int i = 0; i < points; i += 2 * half) {
            float* p = z + 2 * i;
            float* q = p + 2 * half;
            for (int j = 0; j < 2 * half; j += kFloats) {
                const F qv = load<F>(q + j);
                const F pv = load<F>(p + j);
                const F b = qv * load<F>(wr + j) + __builtin_shuffle(qv, swap) * load<F>(wi + j);
                store(p + j, pv + b);
                store(q + j, pv - b);
            }
        }
    }
}

constexpr int kWholeTransform = 1 << 30;

}  // namespace

void runBase(float* z, int points, const float* wideRe, const float* wideIm)
{
    firstStage(z, points, wideRe, wideIm);
    stages<Floats4, Ints4>(z, points, wideRe, wideIm, 2, kWholeTransform);
}

TREVALIN_AVX2 void runAvx2(float* z, int points, const float* wideRe, const float* wideIm)
{
    firstStage(z, points, wideRe, wideIm);
    stages<Floats4, Ints4>(z, points, wideRe, wideIm, 2, 4);
    stages<Floats8, Ints8>(z, points, wideRe, wideIm, 4, kWholeTransform);
}

TREVALIN_AVX512 void runWide(float* z, int points, const float* wideRe, const float* wideIm)
{
    firstStage(z, points, wideRe, wideIm);
    stages<Floats4, Ints4>(z, points, wideRe, wideIm, 2, 4);
    stages<Floats8, Ints8>(z, points, wideRe, wideIm, 4, 8);
    stages<Floats16, Ints16>(z, points, wideRe, wideIm, 8, kWholeTransform);
}

}  // namespace fftstages
