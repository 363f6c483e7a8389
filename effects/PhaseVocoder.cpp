#include "PhaseVocoder.h"

#include "CpuFeatures.h"
#include "FftStages.h"
#include "SingleMath.h"
#include "VectorTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

using namespace singlemath;

namespace {

constexpr int kHop = 16;
constexpr int kTableLength = 8192;
constexpr float kThreshold = 0.000001f;
constexpr int kWideLanes = 16;
// Fewest complex values of the half-size transform that the wide kernels take: eight rows of eight.
constexpr int kWideMinPoints = 64;
// Oscillator steps, in table places per sample, that the wide kernel's plain wrapping allows: shorter
// than the table with room for rounding, a step leaves every position within one raise or lowering.
constexpr float kPlainReach = 8000.0f;
// Lowest step, in table places per sample, at which a group of oscillators is known to move only
// upwards: the ramp between two such steps stays far above zero despite its roundings.
constexpr float kRisingFloor = 1.0f;
constexpr int kSignBit = static_cast<int>(0x80000000u);

// value with its lowest `bits` bits in reverse order.
int reverseBits(int value, int bits)
{
    int reversed = 0;
    for (int b = 0; b < bits; ++b)
        reversed |= ((value >> b) & 1) << (bits - 1 - b);
    return reversed;
}

#if defined(__x86_64__)
// Complex values (64-bit units) of eight rows: rows[r] lane c becomes rows[c] lane r.
TREVALIN_AVX512 __attribute__((always_inline)) inline void transpose8(__m512* rows)
{
    __m512d t[8];
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm512_unpacklo_pd(_mm512_castps_pd(rows[2 * i]), _mm512_castps_pd(rows[2 * i + 1]));
        t[2 * i + 1] = _mm512_unpackhi_pd(_mm512_castps_pd(rows[2 * i]), _mm512_castps_pd(rows[2 * i + 1]));
    }
    __m512d u[8];
#pragma GCC unroll 8
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm512_shuffle_f64x2(t[4 * i], t[4 * i + 2], 0x88);
        u[4 * i + 1] = _mm512_shuffle_f64x2(t[4 * i], t[4 * i + 2], 0xDD);
        u[4 * i + 2] = _mm512_shuffle_f64x2(t[4 * i + 1], t[4 * i + 3], 0x88);
        u[4 * i + 3] = _mm512_shuffle_f64x2(t[4 * i + 1], t[4 * i + 3], 0xDD);
    }
    rows[0] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[0], u[4], 0x88));
    rows[4] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[0], u[4], 0xDD));
    rows[2] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[1], u[5], 0x88));
    rows[6] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[1], u[5], 0xDD));
    rows[1] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[2], u[6], 0x88));
    rows[5] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[2], u[6], 0xDD));
    rows[3] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[3], u[7], 0x88));
    rows[7] = _mm512_castpd_ps(_mm512_shuffle_f64x2(u[3], u[7], 0xDD));
}

// The butterfly of the transform's stages on eight complex values at once: q times the twiddles,
// (qr wr - qi wi, qr wi + qi wr) by the doubled tables, then top + that and top - that.
TREVALIN_AVX512 __attribute__((always_inline)) inline void butterfly(__m512& p, __m512& q, const float* re,
                                                                     const float* im)
{
    const __m512 b = _mm512_add_ps(_mm512_mul_ps(q, _mm512_loadu_ps(re)),
                                   _mm512_mul_ps(_mm512_permute_ps(q, 0xB1), _mm512_loadu_ps(im)));
    q = _mm512_sub_ps(p, b);
    p = _mm512_add_ps(p, b);
}

// One of the first three stages on eight rows: rows l and l + Half for l % (2 Half) < Half, with
// twiddle j = l % Half, whose doubled values lie at Half - 1 + j, sixteen floats each.
template <int Half>
TREVALIN_AVX512 __attribute__((always_inline)) inline void frontStage(__m512* v, const float* re, const float* im)
{
#pragma GCC unroll 8
    for (int start = 0; start < 8; start += 2 * Half) {
#pragma GCC unroll 8
        for (int j = 0; j < Half; ++j)
            butterfly(v[start + j], v[start + j + Half], re + 16 * (Half - 1 + j), im + 16 * (Half - 1 + j));
    }
}

// The folded frame, already in the bit-reversed order of the points-value complex transform, through
// its first three stages. Position 8m + l holds the frame's complex value l' S + rev(m) (S = points /
// 8, l' = l bit-reversed in three bits), so eight rows S apart, each of eight consecutive values, hold
// the positions l of eight groups m side by side: the three stages pair whole rows, with one twiddle
// per row, and a transpose then gives each group its vector. The fold's rotation a (a multiple of
// sixteen) only moves where the rows start.
TREVALIN_AVX512 void wideFront(const float* x, const float* w, int n, int a, float* z, const int* order,
                               const float* re, const float* im)
{
    // Row l' for position l.
    constexpr int kRowOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int stride = n / 16;
    const __m512 zero = _mm512_setzero_ps();
    for (int q0 = 0; q0 < stride; q0 += 8) {
        __m512 v[8];
#pragma GCC unroll 8
        for (int l = 0; l < 8; ++l) {
            // Every slot receives exactly one product; adding it to zero keeps the sum's rounding.
            const int from = (2 * (kRowOrder[l] * stride + q0) - a) & (n - 1);
            v[l] = _mm512_add_ps(zero, _mm512_mul_ps(_mm512_loadu_ps(x + from), _mm512_loadu_ps(w + from)));
        }
        frontStage<1>(v, re, im);
        frontStage<2>(v, re, im);
        frontStage<4>(v, re, im);
        transpose8(v);
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c)
            _mm512_storeu_ps(z + 16 * order[q0 + c], v[c]);
    }
}

// Count further stages at once on groups of 2^Count vectors of eight complex values, the vectors
// first apart: the stage of half-span 8 first 2^c pairs group members k and k + 2^c.
template <int Count>
TREVALIN_AVX512 void wideVectorStages(float* z, int vectors, int first, const float* re, const float* im)
{
    constexpr int kSize = 1 << Count;
    for (int start = 0; start < vectors; start += first * kSize) {
        for (int base = start; base < start + first; ++base) {
            __m512 v[kSize];
#pragma GCC unroll 8
            for (int k = 0; k < kSize; ++k)
                v[k] = _mm512_loadu_ps(z + 16 * (base + k * first));
#pragma GCC unroll 8
            for (int c = 0; c < Count; ++c) {
                const int half = first << c;  // in vectors
#pragma GCC unroll 8
                for (int k = 0; k < kSize; ++k) {
                    if ((k >> c) & 1)
                        continue;
                    // The vector's place within its stage group, base + k first modulo half.
                    const int twiddle = 2 * (8 * half - 1) + 16 * (base - start + (k & ((1 << c) - 1)) * first);
                    butterfly(v[k], v[k + (1 << c)], re + twiddle, im + twiddle);
                }
            }
#pragma GCC unroll 8
            for (int k = 0; k < kSize; ++k)
                _mm512_storeu_ps(z + 16 * (base + k * first), v[k]);
        }
    }
}

// rows[n] holds one value per lane; afterwards rows[c] holds lane c's values in order.
TREVALIN_AVX512 __attribute__((always_inline)) inline void transpose16(__m512* rows)
{
    __m512 t[16];
#pragma GCC unroll 16
    for (int i = 0; i < 8; ++i) {
        t[2 * i] = _mm512_unpacklo_ps(rows[2 * i], rows[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_ps(rows[2 * i], rows[2 * i + 1]);
    }
    __m512 u[16];
#pragma GCC unroll 16
    for (int i = 0; i < 4; ++i) {
        const __m512d a = _mm512_castps_pd(t[4 * i]);
        const __m512d b = _mm512_castps_pd(t[4 * i + 2]);
        const __m512d c = _mm512_castps_pd(t[4 * i + 1]);
        const __m512d d = _mm512_castps_pd(t[4 * i + 3]);
        u[4 * i] = _mm512_castpd_ps(_mm512_unpacklo_pd(a, b));
        u[4 * i + 1] = _mm512_castpd_ps(_mm512_unpackhi_pd(a, b));
        u[4 * i + 2] = _mm512_castpd_ps(_mm512_unpacklo_pd(c, d));
        u[4 * i + 3] = _mm512_castpd_ps(_mm512_unpackhi_pd(c, d));
    }
#pragma GCC unroll 16
    for (int e = 0; e < 4; ++e) {
        const __m512 v0 = _mm512_shuffle_f32x4(u[e], u[4 + e], 0x88);
        const __m512 w0 = _mm512_shuffle_f32x4(u[e], u[4 + e], 0xDD);
        const __m512 v1 = _mm512_shuffle_f32x4(u[8 + e], u[12 + e], 0x88);
        const __m512 w1 = _mm512_shuffle_f32x4(u[8 + e], u[12 + e], 0xDD);
        rows[e] = _mm512_shuffle_f32x4(v0, v1, 0x88);
        rows[8 + e] = _mm512_shuffle_f32x4(v0, v1, 0xDD);
        rows[4 + e] = _mm512_shuffle_f32x4(w0, w1, 0x88);
        rows[12 + e] = _mm512_shuffle_f32x4(w0, w1, 0xDD);
    }
}

// Four table values by plain loads.
TREVALIN_AVX2 __attribute__((always_inline)) inline __m128 gather4(const float* table, const int* index)
{
    std::uint64_t p0, p1;
    std::memcpy(&p0, index, sizeof p0);
    std::memcpy(&p1, index + 2, sizeof p1);
    __m128 v = _mm_load_ss(table + static_cast<std::uint32_t>(p0));
    v = _mm_insert_ps(v, _mm_load_ss(table + (p0 >> 32)), 0x10);
    v = _mm_insert_ps(v, _mm_load_ss(table + static_cast<std::uint32_t>(p1)), 0x20);
    return _mm_insert_ps(v, _mm_load_ss(table + (p1 >> 32)), 0x30);
}

// Eight table values, from the positions index[0 .. 7].
TREVALIN_AVX2 __attribute__((always_inline)) inline __m256 gather8(const float* table, const int* index)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(gather4(table, index)), gather4(table, index + 4), 1);
}

// Sixteen table values, from the positions index[0 .. 15].
TREVALIN_AVX512 __attribute__((always_inline)) inline __m512 gather16(const float* table, const int* index)
{
    return _mm512_insertf32x8(_mm512_castps256_ps512(gather8(table, index)), gather8(table, index + 8), 1);
}

// Sixteen oscillators side by side per group, one per lane, with the steps of the one-at-a-time
// oscillator; the frame receives their samples in channel order. The table positions of all sixteen
// steps come first, since they do not depend on the samples, for G groups at once so that their
// position chains overlap; the table is then read.
// Only the first lastCount lanes take part in the last group.
template <int G>
TREVALIN_AVX512 void wideOscillators(const float* channels, float pitchIncrement, float threshold,
                                     float* lastAmplitude, float* lastFrequency, float* oscIndex,
                                     const float* table, float tableLength, float inv, float* accum,
                                     int lastCount)
{
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    const __m512 zero = _mm512_setzero_ps();
    const __m512 invs = _mm512_set1_ps(inv);
    const __m512 length = _mm512_set1_ps(tableLength);
    __m512 a0[G], ainc[G], f[G], finc[G], x[G];
    __mmask16 sounding[G];
    int anySounding = 0;
    bool plain = true;
    bool rising[G];
    for (int g = 0; g < G; ++g) {
        const int c = g * kWideLanes;
        const int count = g == G - 1 ? lastCount : kWideLanes;
        const __mmask16 lanes = static_cast<__mmask16>((1u << count) - 1);
        // Channel pairs of the lanes: the first eight lanes' in the low vector, the others' in the high.
        const __mmask16 lowPairs = static_cast<__mmask16>((1u << (2 * std::min(count, 8))) - 1);
        const __mmask16 highPairs = static_cast<__mmask16>((1u << (2 * std::max(count - 8, 0))) - 1);
        const __m512 low = _mm512_maskz_loadu_ps(lowPairs, channels + 2 * c);
        const __m512 high = _mm512_maskz_loadu_ps(highPairs, channels + 2 * c + kWideLanes);
        __m512 amplitude = _mm512_permutex2var_ps(low, even, high);
        amplitude = _mm512_mask_mov_ps(
            amplitude, _mm512_cmp_ps_mask(amplitude, _mm512_set1_ps(threshold), _CMP_LT_OQ), zero);
        const __m512 target = _mm512_mul_ps(_mm512_permutex2var_ps(low, odd, high), _mm512_set1_ps(pitchIncrement));
        a0[g] = _mm512_maskz_loadu_ps(lanes, lastAmplitude + c);
        f[g] = _mm512_maskz_loadu_ps(lanes, lastFrequency + c);
        x[g] = _mm512_maskz_loadu_ps(lanes, oscIndex + c);
        finc[g] = _mm512_mul_ps(_mm512_sub_ps(target, f[g]), invs);
        ainc[g] = _mm512_mul_ps(_mm512_sub_ps(amplitude, a0[g]), invs);
        // A lane that neither sounds nor ramps adds nothing and keeps its position.
        sounding[g] = static_cast<__mmask16>(
            ~(_mm512_cmp_ps_mask(ainc[g], zero, _CMP_EQ_OQ) & _mm512_cmp_ps_mask(a0[g], zero, _CMP_EQ_OQ)) & lanes);
        anySounding |= sounding[g];
        // The steps run from the last frequency to the target; both ends bound them.
        const __m512 reach = _mm512_max_ps(_mm512_abs_ps(f[g]), _mm512_abs_ps(target));
        plain = plain && _mm512_cmp_ps_mask(reach, _mm512_set1_ps(kPlainReach), _CMP_LT_OQ) == 0xFFFF;
        const __m512 floor = _mm512_set1_ps(kRisingFloor);
        rising[g] = (_mm512_mask_cmp_ps_mask(lanes, f[g], floor, _CMP_GE_OQ)
                     & _mm512_mask_cmp_ps_mask(lanes, target, floor, _CMP_GE_OQ)) == lanes;
        _mm512_mask_storeu_ps(lastAmplitude + c, lanes, amplitude);
        _mm512_mask_storeu_ps(lastFrequency + c, lanes, target);
    }
    if (anySounding == 0)
        return;
    alignas(64) int index[G][kHop * kWideLanes];
    if (plain) {
        for (int n = 0; n < kHop; ++n) {
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) {
                _mm512_store_si512(index[g] + n * kWideLanes, _mm512_cvttps_epi32(x[g]));
                __m512 y = _mm512_add_ps(x[g], f[g]);
                // A rising group never falls below zero.
                if (!rising[g])
                    y = _mm512_mask_add_ps(y, _mm512_cmp_ps_mask(y, zero, _CMP_LT_OQ), y, length);
                x[g] = _mm512_mask_sub_ps(y, _mm512_cmp_ps_mask(y, length, _CMP_GE_OQ), y, length);
                f[g] = _mm512_add_ps(f[g], finc[g]);
            }
        }
    } else {
        for (int n = 0; n < kHop; ++n) {
            for (int g = 0; g < G; ++g) {
                _mm512_store_si512(index[g] + n * kWideLanes, _mm512_cvttps_epi32(x[g]));
                __m512 y = _mm512_add_ps(x[g], f[g]);
                // One raise where below zero, then one lowering where at or above the length; the loops
                // finish the rare lanes that need more, in the same order.
                y = _mm512_mask_add_ps(y, _mm512_cmp_ps_mask(y, zero, _CMP_LT_OQ), y, length);
                y = _mm512_mask_sub_ps(y, _mm512_cmp_ps_mask(y, length, _CMP_GE_OQ), y, length);
                if ((_mm512_cmp_ps_mask(y, zero, _CMP_LT_OQ) | _mm512_cmp_ps_mask(y, length, _CMP_GE_OQ)) != 0) {
                    for (__mmask16 m = _mm512_cmp_ps_mask(y, zero, _CMP_LT_OQ); m;
                         m = _mm512_cmp_ps_mask(y, zero, _CMP_LT_OQ))
                        y = _mm512_mask_add_ps(y, m, y, length);
                    for (__mmask16 m = _mm512_cmp_ps_mask(y, length, _CMP_GE_OQ); m;
                         m = _mm512_cmp_ps_mask(y, length, _CMP_GE_OQ))
                        y = _mm512_mask_sub_ps(y, m, y, length);
                }
                x[g] = y;
                f[g] = _mm512_add_ps(f[g], finc[g]);
            }
        }
    }
    __m512 sum = _mm512_loadu_ps(accum);
    for (int g = 0; g < G; ++g) {
        const int c = g * kWideLanes;
        _mm512_mask_storeu_ps(oscIndex + c, sounding[g], x[g]);
        if (sounding[g] == 0)
            continue;
        __m512 out[kHop];
        __m512 a = a0[g];
        const bool lowHalf = (sounding[g] >> (kWideLanes / 2)) == 0;
#pragma GCC unroll 16
        for (int n = 0; n < kHop; ++n) {
            // Every other step by the vector gather, the rest by plain loads: the two draw on different
            // resources, and the mix is faster than either alone.
            // Only the lanes that sound are read: the last group is often half empty.
            const int* at = index[g] + n * kWideLanes;
            __m512 values;
            if (n % 2 == 0)
                values = _mm512_mask_i32gather_ps(zero, sounding[g], _mm512_load_si512(at), table, 4);
            else if (lowHalf)
                values = _mm512_zextps256_ps512(gather8(table, at));
            else
                values = gather16(table, at);
            out[n] = _mm512_maskz_mul_ps(sounding[g], a, values);
            a = _mm512_add_ps(a, ainc[g]);
        }
        transpose16(out);
#pragma GCC unroll 16
        for (int k = 0; k < kWideLanes; ++k)
            sum = _mm512_add_ps(sum, out[k]);
    }
    _mm512_storeu_ps(accum, sum);
}
#endif

#if defined(__x86_64__)
// The AVX2 kernels: eight lanes per vector (no FMA), each with the operations of the loops in their order.
constexpr int kAvx2Lanes = 8;

// The first count of eight lanes, as the mask of the masked loads and stores.
TREVALIN_AVX2 __attribute__((always_inline)) inline __m256i firstLanes(int count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight interleaved pairs, the first four in low, split into their first and second parts in order.
TREVALIN_AVX2 __attribute__((always_inline)) inline void splitPairs(__m256 low, __m256 high, __m256& first,
                                                                    __m256& second)
{
    // The in-lane shuffle leaves the 64-bit units in the order 0, 2, 1, 3.
    first = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(low, high, 0x88)), 0xD8));
    second = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(low, high, 0xDD)), 0xD8));
}

// The reverse of splitPairs.
TREVALIN_AVX2 __attribute__((always_inline)) inline void joinPairs(__m256 first, __m256 second, __m256& low,
                                                                   __m256& high)
{
    const __m256 a = _mm256_unpacklo_ps(first, second);
    const __m256 b = _mm256_unpackhi_ps(first, second);
    low = _mm256_permute2f128_ps(a, b, 0x20);
    high = _mm256_permute2f128_ps(a, b, 0x31);
}

// rows[n] holds one value per lane; afterwards rows[c] holds lane c's values in order.
TREVALIN_AVX2 __attribute__((always_inline)) inline void transpose8x8(__m256* rows)
{
    __m256 t[8];
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_ps(rows[2 * i], rows[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_ps(rows[2 * i], rows[2 * i + 1]);
    }
    __m256 u[8];
#pragma GCC unroll 8
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], 0x44);
        u[4 * i + 1] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], 0xEE);
        u[4 * i + 2] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0x44);
        u[4 * i + 3] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0xEE);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        rows[i] = _mm256_permute2f128_ps(u[i], u[4 + i], 0x20);
        rows[4 + i] = _mm256_permute2f128_ps(u[i], u[4 + i], 0x31);
    }
}

// wideOscillators with eight lanes per group: the same steps, positions first, then the table.
template <int G>
TREVALIN_AVX2 void avx2Oscillators(const float* channels, float pitchIncrement, float threshold,
                                   float* lastAmplitude, float* lastFrequency, float* oscIndex, const float* table,
                                   float tableLength, float inv, float* accum, int lastCount)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 invs = _mm256_set1_ps(inv);
    const __m256 length = _mm256_set1_ps(tableLength);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 a0[G], ainc[G], f[G], finc[G], x[G], sounding[G];
    int anySounding = 0;
    bool plain = true;
    bool rising[G];
    for (int g = 0; g < G; ++g) {
        const int c = g * kAvx2Lanes;
        const int count = g == G - 1 ? lastCount : kAvx2Lanes;
        const __m256i lanes = firstLanes(count);
        const __m256 low = _mm256_maskload_ps(channels + 2 * c, firstLanes(2 * std::min(count, 4)));
        const __m256 high = _mm256_maskload_ps(channels + 2 * c + kAvx2Lanes, firstLanes(2 * std::max(count - 4, 0)));
        __m256 amplitude;
        __m256 frequency;
        splitPairs(low, high, amplitude, frequency);
        amplitude =
            _mm256_blendv_ps(amplitude, zero, _mm256_cmp_ps(amplitude, _mm256_set1_ps(threshold), _CMP_LT_OQ));
        const __m256 target = _mm256_mul_ps(frequency, _mm256_set1_ps(pitchIncrement));
        a0[g] = _mm256_maskload_ps(lastAmplitude + c, lanes);
        f[g] = _mm256_maskload_ps(lastFrequency + c, lanes);
        x[g] = _mm256_maskload_ps(oscIndex + c, lanes);
        finc[g] = _mm256_mul_ps(_mm256_sub_ps(target, f[g]), invs);
        ainc[g] = _mm256_mul_ps(_mm256_sub_ps(amplitude, a0[g]), invs);
        // A lane that neither sounds nor ramps adds nothing and keeps its position.
        sounding[g] = _mm256_andnot_ps(
            _mm256_and_ps(_mm256_cmp_ps(ainc[g], zero, _CMP_EQ_OQ), _mm256_cmp_ps(a0[g], zero, _CMP_EQ_OQ)),
            _mm256_castsi256_ps(lanes));
        anySounding |= _mm256_movemask_ps(sounding[g]);
        const __m256 reach = _mm256_max_ps(_mm256_andnot_ps(sign, f[g]), _mm256_andnot_ps(sign, target));
        plain = plain && _mm256_movemask_ps(_mm256_cmp_ps(reach, _mm256_set1_ps(kPlainReach), _CMP_LT_OQ)) == 0xFF;
        const __m256 floor = _mm256_set1_ps(kRisingFloor);
        const int laneBits = (1 << count) - 1;
        rising[g] = (_mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(f[g], floor, _CMP_GE_OQ),
                                                      _mm256_cmp_ps(target, floor, _CMP_GE_OQ)))
                     & laneBits)
                    == laneBits;
        _mm256_maskstore_ps(lastAmplitude + c, lanes, amplitude);
        _mm256_maskstore_ps(lastFrequency + c, lanes, target);
    }
    if (anySounding == 0)
        return;
    alignas(32) int index[G][kHop * kAvx2Lanes];
    if (plain) {
        for (int n = 0; n < kHop; ++n) {
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(index[g] + n * kAvx2Lanes), _mm256_cvttps_epi32(x[g]));
                __m256 y = _mm256_add_ps(x[g], f[g]);
                // A rising group never falls below zero. A blend keeps a -0 where no raise happens.
                if (!rising[g])
                    y = _mm256_blendv_ps(y, _mm256_add_ps(y, length), _mm256_cmp_ps(y, zero, _CMP_LT_OQ));
                // Taking away zero leaves every value as it is.
                x[g] = _mm256_sub_ps(y, _mm256_and_ps(_mm256_cmp_ps(y, length, _CMP_GE_OQ), length));
                f[g] = _mm256_add_ps(f[g], finc[g]);
            }
        }
    } else {
        for (int n = 0; n < kHop; ++n) {
            for (int g = 0; g < G; ++g) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(index[g] + n * kAvx2Lanes), _mm256_cvttps_epi32(x[g]));
                __m256 y = _mm256_add_ps(x[g], f[g]);
                // One raise where below zero, then one lowering where at or above the length; the loops
                // finish the rare lanes that need more, in the same order.
                y = _mm256_blendv_ps(y, _mm256_add_ps(y, length), _mm256_cmp_ps(y, zero, _CMP_LT_OQ));
                y = _mm256_sub_ps(y, _mm256_and_ps(_mm256_cmp_ps(y, length, _CMP_GE_OQ), length));
                if (_mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(y, zero, _CMP_LT_OQ),
                                                    _mm256_cmp_ps(y, length, _CMP_GE_OQ)))
                    != 0) {
                    for (__m256 m = _mm256_cmp_ps(y, zero, _CMP_LT_OQ); _mm256_movemask_ps(m);
                         m = _mm256_cmp_ps(y, zero, _CMP_LT_OQ))
                        y = _mm256_blendv_ps(y, _mm256_add_ps(y, length), m);
                    for (__m256 m = _mm256_cmp_ps(y, length, _CMP_GE_OQ); _mm256_movemask_ps(m);
                         m = _mm256_cmp_ps(y, length, _CMP_GE_OQ))
                        y = _mm256_sub_ps(y, _mm256_and_ps(m, length));
                }
                x[g] = y;
                f[g] = _mm256_add_ps(f[g], finc[g]);
            }
        }
    }
    // The frame's sixteen samples, eight per vector.
    __m256 sum[2] = {_mm256_loadu_ps(accum), _mm256_loadu_ps(accum + kAvx2Lanes)};
    for (int g = 0; g < G; ++g) {
        const int c = g * kAvx2Lanes;
        _mm256_maskstore_ps(oscIndex + c, _mm256_castps_si256(sounding[g]), x[g]);
        if (_mm256_movemask_ps(sounding[g]) == 0)
            continue;
        __m256 a = a0[g];
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            __m256 out[kAvx2Lanes];
#pragma GCC unroll 8
            for (int s = 0; s < kAvx2Lanes; ++s) {
                // Plain loads: the 256-bit gather is no faster on the processors measured, and far
                // slower on some.
                const __m256 values = gather8(table, index[g] + (h * kAvx2Lanes + s) * kAvx2Lanes);
                out[s] = _mm256_and_ps(_mm256_mul_ps(a, values), sounding[g]);
                a = _mm256_add_ps(a, ainc[g]);
            }
            transpose8x8(out);
#pragma GCC unroll 8
            for (int k = 0; k < kAvx2Lanes; ++k)
                sum[h] = _mm256_add_ps(sum[h], out[k]);
        }
    }
    _mm256_storeu_ps(accum, sum[0]);
    _mm256_storeu_ps(accum + kAvx2Lanes, sum[1]);
}

// The fold straight into the bit-reversed order of the points-value complex transform: complex value m
// of the rotated frame goes to reversed[m]. The rotation a is a multiple of sixteen, so no run of four
// values wraps.
TREVALIN_AVX2 void avx2Fold(const float* x, const float* w, int n, int a, float* z, const int* reversed)
{
    const __m256 zero = _mm256_setzero_ps();
    for (int m = 0; m < n / 2; m += 4) {
        const int from = (2 * m - a) & (n - 1);
        // Every slot receives exactly one product; adding it to zero keeps the sum's rounding.
        const __m256 v = _mm256_add_ps(zero, _mm256_mul_ps(_mm256_loadu_ps(x + from), _mm256_loadu_ps(w + from)));
        const __m128 low = _mm256_castps256_ps128(v);
        const __m128 high = _mm256_extractf128_ps(v, 1);
        _mm_storel_pi(reinterpret_cast<__m64*>(z + 2 * reversed[m]), low);
        _mm_storeh_pi(reinterpret_cast<__m64*>(z + 2 * reversed[m + 1]), low);
        _mm_storel_pi(reinterpret_cast<__m64*>(z + 2 * reversed[m + 2]), high);
        _mm_storeh_pi(reinterpret_cast<__m64*>(z + 2 * reversed[m + 3]), high);
    }
}
#endif

using namespace vectortypes;

// W channels from k on with the steps of toChannels: amplitude by a square root in double, phase
// difference folded into (-pi, pi], frequency in hertz. x holds their values, angle their angles.
template <int W, typename Level>
__attribute__((always_inline)) inline void channelLanes(const float* x, const float* angle, float* lastPhase,
                                                        float* channels, int k, float binHz, float phaseToHz,
                                                        Level level)
{
    using F = typename Lanes<W>::Floats;
    using I = typename Lanes<W>::Ints;
    using H = typename Lanes<W / 2>::Floats;
    using D = typename Lanes<W / 2>::Doubles;
    F re;
    F im;
    deinterleave(load<F>(x), load<F>(x + W), re, im);
    H reHalves[2];
    H imHalves[2];
    split(re, reHalves[0], reHalves[1]);
    split(im, imHalves[0], imHalves[1]);
    H amplitudes[2];
    for (int h = 0; h < 2; ++h) {
        const D r = __builtin_convertvector(reHalves[h], D);
        const D i = __builtin_convertvector(imHalves[h], D);
        amplitudes[h] = __builtin_convertvector(squareRoots(r * r + i * i, level), H);
    }
    const F amplitude = join(amplitudes[0], amplitudes[1]);

    const F pi = F{} + kPi;
    const F minusPi = F{} - kPi;
    const I sounding = isNotEqual(amplitude, F{}, level);
    // Negation flips the sign bit, also of a zero.
    const F phase = reinterpret_cast<F>(reinterpret_cast<I>(load<F>(angle)) ^ (I{} + kSignBit));
    const F previous = load<F>(lastPhase);
    F d = select(sounding, phase - previous, F{});
    store(lastPhase, select(sounding, phase, previous));
    // Both phases lie within [-pi, pi], so one lowering or one raise folds d: done unconditionally, as
    // whether a lane needs it follows no pattern. The loops finish any lane that needs more.
    d = select(isGreater(d, pi, level), d - kTwoPi, d);
    d = select(isLess(d, minusPi, level), d + kTwoPi, d);
    if (laneBits(isGreater(d, pi, level) | isLess(d, minusPi, level), level) != 0) {
        for (I m = isGreater(d, pi, level); laneBits(m, level) != 0; m = isGreater(d, pi, level))
            d = select(m, d - kTwoPi, d);
        for (I m = isLess(d, minusPi, level); laneBits(m, level) != 0; m = isLess(d, minusPi, level))
            d = select(m, d + kTwoPi, d);
    }
    I lane;
    for (int l = 0; l < W; ++l)
        lane[l] = l;
    const F bins = __builtin_convertvector(lane + k, F);
    const F frequency = bins * binHz + d * phaseToHz;
    F low;
    F high;
    interleave(amplitude, frequency, low, high);
    store(channels, low);
    store(channels + W, high);
}

// Channels 1 .. count, W at a time, the last few from copies padded with zeros; returns count + 1.
template <int W, typename Level>
__attribute__((always_inline)) inline int channelVectors(const float* x, const float* angle, float* lastPhase,
                                                         float* channels, int count, float binHz, float phaseToHz,
                                                         Level level)
{
    int k = 1;
    for (; k + W <= count + 1; k += W)
        channelLanes<W>(x + 2 * k, angle + k, lastPhase + k, channels + 2 * k, k, binHz, phaseToHz, level);
    const int left = count + 1 - k;
    if (left > 0) {
        float values[2 * W] = {};
        float angles[W] = {};
        float phases[W] = {};
        float out[2 * W];
        std::copy(x + 2 * k, x + 2 * (k + left), values);
        std::copy(angle + k, angle + k + left, angles);
        std::copy(lastPhase + k, lastPhase + k + left, phases);
        channelLanes<W>(values, angles, phases, out, k, binHz, phaseToHz, level);
        std::copy(phases, phases + left, lastPhase + k);
        std::copy(out, out + 2 * left, channels + 2 * k);
    }
    return count + 1;
}

TREVALIN_AVX2 int avx2Channels(const float* x, const float* angle, float* lastPhase, float* channels, int count,
                               float binHz, float phaseToHz)
{
    return channelVectors<8>(x, angle, lastPhase, channels, count, binHz, phaseToHz, AtAvx2{});
}

TREVALIN_AVX512 int wideChannels(const float* x, const float* angle, float* lastPhase, float* channels, int count,
                                 float binHz, float phaseToHz)
{
    return channelVectors<16>(x, angle, lastPhase, channels, count, binHz, phaseToHz, AtAvx512{});
}

// The split step for k = 1 .. up to last - 1, W k at a time with their partners points - k in
// reverse order, while the two ranges stay apart; returns the first k left to do.
template <int W>
__attribute__((always_inline)) inline int splitVectors(float* z, int points, int last, const float* splitRe,
                                                       const float* splitIm, float scale)
{
    using F = typename Lanes<W>::Floats;
    using I = typename Lanes<W>::Ints;
    // Negation flips the sign bit, also of a zero.
    const auto negated = [](F v) { return reinterpret_cast<F>(reinterpret_cast<I>(v) ^ (I{} + kSignBit)); };
    int k = 1;
    for (; k + W <= last; k += W) {
        float* pk = z + 2 * k;
        float* pm = z + 2 * (points - k - (W - 1));
        F zr;
        F zi;
        F mr;
        F mi;
        deinterleave(load<F>(pk), load<F>(pk + W), zr, zi);
        deinterleave(load<F>(pm), load<F>(pm + W), mr, mi);
        const F cr = reversed(mr);
        const F ci = negated(reversed(mi));
        const F er = 0.5f * (zr + cr);
        const F ei = 0.5f * (zi + ci);
        const F orr = 0.5f * (zi - ci);
        const F oi = -0.5f * (zr - cr);
        const F sr = load<F>(splitRe + k);
        const F si = load<F>(splitIm + k);
        const F tr = sr * orr - si * oi;
        const F ti = sr * oi + si * orr;
        F low;
        F high;
        interleave((er + tr) * scale, (ei + ti) * scale, low, high);
        store(pk, low);
        store(pk + W, high);
        interleave(reversed((er - tr) * scale), reversed(negated(ei - ti) * scale), low, high);
        store(pm, low);
        store(pm + W, high);
    }
    return k;
}

// Copies the W / 2 channels of x whose value is not zero (a NaN part counts as not zero) to pending.
template <int W, typename Level>
__attribute__((always_inline)) inline void deferLanes(const float* x, float* pending, Level level)
{
    using F = typename Lanes<W>::Floats;
    const F v = load<F>(x);
    const auto nonZero = isNotEqual(v, F{}, level);
    // Both parts of a pair go where either is not zero.
    store(pending, select(nonZero | swappedPairs(nonZero), v, load<F>(pending)));
}

// deferLanes over the channels from .. to - 1, the last few from copies; returns to.
template <int W, typename Level>
__attribute__((always_inline)) inline int deferVectors(const float* x, float* pending, int from, int to, Level level)
{
    constexpr int kPairs = W / 2;
    int k = from;
    for (; k + kPairs <= to; k += kPairs)
        deferLanes<W>(x + 2 * k, pending + 2 * k, level);
    if (k < to) {
        float values[W] = {};
        float owed[W] = {};
        std::copy(x + 2 * k, x + 2 * to, values);
        std::copy(pending + 2 * k, pending + 2 * to, owed);
        deferLanes<W>(values, owed, level);
        std::copy(owed, owed + 2 * (to - k), pending + 2 * k);
    }
    return to;
}

TREVALIN_AVX2 int avx2Split(float* z, int points, int last, const float* splitRe, const float* splitIm, float scale)
{
    return splitVectors<8>(z, points, last, splitRe, splitIm, scale);
}

TREVALIN_AVX512 int wideSplit(float* z, int points, int last, const float* splitRe, const float* splitIm, float scale)
{
    return splitVectors<16>(z, points, last, splitRe, splitIm, scale);
}

TREVALIN_AVX2 int avx2Defer(const float* x, float* pending, int from, int to)
{
    return deferVectors<8>(x, pending, from, to, AtAvx2{});
}

TREVALIN_AVX512 int wideDefer(const float* x, float* pending, int from, int to)
{
    return deferVectors<16>(x, pending, from, to, AtAvx512{});
}

using Transform = PhaseVocoder::Transform;

// The portable fold, then the bit reversal by one swap per pair of values.
void foldBase(const float* x, const float* w, int n, int a, float* z, const Transform& t)
{
    const int first = n - a;
    for (int i = 0; i < first; ++i)
        z[a + i] = 0.0f + x[i] * w[i];
    for (int i = first; i < n; ++i)
        z[i - first] = 0.0f + x[i] * w[i];
    // A complex value moves as one 64-bit unit.
    for (int i = 0; i < n / 2; ++i) {
        const int j = t.reversed[i];
        if (i >= j)
            continue;
        float* p = z + 2 * i;
        float* q = z + 2 * j;
        std::uint64_t u;
        std::uint64_t v;
        std::memcpy(&u, p, sizeof u);
        std::memcpy(&v, q, sizeof v);
        std::memcpy(p, &v, sizeof v);
        std::memcpy(q, &u, sizeof u);
    }
}

void stagesBase(float* z, int points, const Transform& t)
{
    for (int half = 1; half < points; half <<= 1) {
        const float* wr = t.twiddleRe.data() + (half - 1);
        const float* wi = t.twiddleIm.data() + (half - 1);
        for (int i = 0; i < points; i += 2 * half) {
            float* p = z + 2 * i;
            float* q = p + 2 * half;
            for (int j = 0; j < half; ++j) {
                const float br = q[2 * j] * wr[j] - q[2 * j + 1] * wi[j];
                const float bi = q[2 * j] * wi[j] + q[2 * j + 1] * wr[j];
                const float ar = p[2 * j];
                const float ai = p[2 * j + 1];
                p[2 * j] = ar + br;
                p[2 * j + 1] = ai + bi;
                q[2 * j] = ar - br;
                q[2 * j + 1] = ai - bi;
            }
        }
    }
}

// The portable loops do every channel and every split step themselves.
int splitBase(float*, int, int, const float*, const float*, float)
{
    return 1;
}

int channelsBase(const float*, const float*, float*, float*, int, float, float)
{
    return 1;
}

int deferBase(const float*, float*, int from, int)
{
    return from;
}

int oscillatorsBase(const float*, float, float, float*, float*, float*, const float*, float, float, float*, int)
{
    return 0;
}

#if defined(__x86_64__)
void foldAvx2(const float* x, const float* w, int n, int a, float* z, const Transform& t)
{
    avx2Fold(x, w, n, a, z, t.reversed.data());
}

void stagesAvx2(float* z, int points, const Transform& t)
{
    fftstages::runAvx2(z, points, t.wideTwiddleRe.data(), t.wideTwiddleIm.data());
}

// The fold also runs the first three stages.
void foldWide(const float* x, const float* w, int n, int a, float* z, const Transform& t)
{
    wideFront(x, w, n, a, z, t.frontOrder.data(), t.frontRe.data(), t.frontIm.data());
}

void stagesWide(float* z, int points, const Transform& t)
{
    const int vectors = points / 8;
    const float* re = t.wideTwiddleRe.data();
    const float* im = t.wideTwiddleIm.data();
    for (int first = 1; first < vectors;) {
        const int left = vectors / first;
        if (left >= 8) {
            wideVectorStages<3>(z, vectors, first, re, im);
            first *= 8;
        } else if (left == 4) {
            wideVectorStages<2>(z, vectors, first, re, im);
            first *= 4;
        } else {
            wideVectorStages<1>(z, vectors, first, re, im);
            first *= 2;
        }
    }
}

// The oscillators of the channels below active, Lanes per group and up to Groups groups per kernel
// call; the kernels scale and gate their own channels. Returns active.
template <int Lanes, int Groups, typename Kernel>
int oscillatorGroups(const Kernel (&kernels)[Groups], const float* channels, float pitchIncrement, float threshold,
                     float* lastAmplitude, float* lastFrequency, float* oscIndex, const float* table,
                     float tableLength, float inv, float* accum, int active)
{
    for (int k = 0; k < active; k += Groups * Lanes) {
        const int left = active - k;
        const int groups = std::min(Groups, (left + Lanes - 1) / Lanes);
        const int lastCount = std::min(Lanes, left - (groups - 1) * Lanes);
        kernels[groups - 1](channels + 2 * k, pitchIncrement, threshold, lastAmplitude + k, lastFrequency + k,
                            oscIndex + k, table, tableLength, inv, accum, lastCount);
    }
    return active;
}

int oscillatorsAvx2(const float* channels, float pitchIncrement, float threshold, float* lastAmplitude,
                    float* lastFrequency, float* oscIndex, const float* table, float tableLength, float inv,
                    float* accum, int active)
{
    static constexpr decltype(&avx2Oscillators<1>) kernels[] = {avx2Oscillators<1>, avx2Oscillators<2>,
                                                                avx2Oscillators<3>, avx2Oscillators<4>};
    return oscillatorGroups<kAvx2Lanes>(kernels, channels, pitchIncrement, threshold, lastAmplitude, lastFrequency,
                                        oscIndex, table, tableLength, inv, accum, active);
}

int oscillatorsWide(const float* channels, float pitchIncrement, float threshold, float* lastAmplitude,
                    float* lastFrequency, float* oscIndex, const float* table, float tableLength, float inv,
                    float* accum, int active)
{
    static constexpr decltype(&wideOscillators<1>) kernels[] = {wideOscillators<1>, wideOscillators<2>,
                                                                wideOscillators<3>, wideOscillators<4>,
                                                                wideOscillators<5>, wideOscillators<6>};
    return oscillatorGroups<kWideLanes>(kernels, channels, pitchIncrement, threshold, lastAmplitude, lastFrequency,
                                        oscIndex, table, tableLength, inv, accum, active);
}
#endif

}  // namespace

struct PhaseVocoder::Kernels {
    // The windowed frame folded by the current time into the transform's bit-reversed order, and
    // the transform's stages that the fold leaves.
    void (*fold)(const float* x, const float* w, int n, int a, float* z, const Transform& t);
    void (*stages)(float* z, int points, const Transform& t);
    // The split step, the channels, the deferral and the oscillators, as far as the kernel goes:
    // each returns the first split step, channel or oscillator left to the portable loops.
    int (*split)(float* z, int points, int last, const float* splitRe, const float* splitIm, float scale);
    int (*channels)(const float* x, const float* angle, float* lastPhase, float* channels, int count, float binHz,
                    float phaseToHz);
    int (*defer)(const float* x, float* pending, int from, int to);
    int (*oscillators)(const float* channels, float pitchIncrement, float threshold, float* lastAmplitude,
                       float* lastFrequency, float* oscIndex, const float* table, float tableLength, float inv,
                       float* accum, int active);
};

namespace {

constexpr PhaseVocoder::Kernels kBaseKernels = {foldBase,     stagesBase, splitBase, channelsBase,
                                                deferBase,    oscillatorsBase};
#if defined(__x86_64__)
constexpr PhaseVocoder::Kernels kKernels[cpufeatures::kLevelCount] = {
    kBaseKernels,
    {foldAvx2, stagesAvx2, avx2Split, avx2Channels, avx2Defer, oscillatorsAvx2},
    {foldWide, stagesWide, wideSplit, wideChannels, wideDefer, oscillatorsWide},
};
#else
constexpr PhaseVocoder::Kernels kKernels[cpufeatures::kLevelCount] = {kBaseKernels, kBaseKernels, kBaseKernels};
#endif

}  // namespace

PhaseVocoder::PhaseVocoder(int blockSize, int sampleRate)
    : sampleRate_(sampleRate)
    , fftSize_(blockSize)
    , decimation_(kHop)
    , interpolation_(kHop)
    , halfSize_(blockSize / 2)
    , frameTime_(-blockSize)
    , analysisWindow_(fftSize_, 0.0f)
    , inputWindow_(2 * fftSize_, 0.0f)
    , fftBuffer_(fftSize_, 0.0f)
    , channels_(fftSize_ + 2, 0.0f)
    , synthAccum_(interpolation_, 0.0f)
    , synthThreshold_(kThreshold)
    , lastPhase_(halfSize_ + 1, 0.0f)
    , angles_(halfSize_ + 1, 0.0f)
    , pendingValues_(2 * (halfSize_ + 1), 0.0f)
    , deferredFrom_(halfSize_ + 1)
    , binHz_(static_cast<float>(sampleRate_) / static_cast<float>(fftSize_))
    , phaseToHz_(static_cast<float>(sampleRate_) / (static_cast<float>(decimation_) * kTwoPi))
    , oscTableLength_(kTableLength)
    , invInterpolation_(1.0f / static_cast<float>(interpolation_))
    , lastAmplitude_(halfSize_ + 1, 0.0f)
    , lastFrequency_(halfSize_ + 1, 0.0f)
    , oscIndex_(halfSize_ + 1, 0.0f)
    , oscTable_(oscTableLength_)
{
    const float length = static_cast<float>(fftSize_ - 1);
    float sum = 0.0f;
    for (int i = 0; i < fftSize_; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / length;
        analysisWindow_[i] = 0.54f - 0.46f * roundedCos(angle);
        sum += analysisWindow_[i];
    }
    const float scale = 2.0f / sum;
    for (float& w : analysisWindow_)
        w = w * scale;

    const float amplitude = static_cast<float>(halfSize_) * 1.7f;
    for (int j = 0; j < oscTableLength_; ++j) {
        const float angle = kTwoPi * static_cast<float>(j) / static_cast<float>(oscTableLength_);
        oscTable_[j] = roundedCos(angle) * amplitude;
    }

    const int points = halfSize_;
    int bits = 0;
    while ((1 << bits) < points)
        ++bits;
    Transform& t = transform_;
    for (int i = 0; i < points; ++i)
        t.reversed.push_back(reverseBits(i, bits));
    for (int half = 1; half < points; half <<= 1) {
        for (int j = 0; j < half; ++j) {
            const double angle = kTwoPiDouble * j / (2.0 * half);
            t.twiddleRe.push_back(static_cast<float>(std::cos(angle)));
            t.twiddleIm.push_back(static_cast<float>(std::sin(angle)));
        }
    }
    // Transforms too short for the vector kernels take the portable loops.
    kernels_ = points >= kWideMinPoints ? &cpufeatures::chosen(kKernels) : &kBaseKernels;
    singleMath_ = &singlemath::chosenKernels();
    for (int half = 1; kernels_ != &kBaseKernels && half < points; half <<= 1)
        fftstages::appendStage(t.twiddleRe.data() + half - 1, t.twiddleIm.data() + half - 1, 1, half,
                               t.wideTwiddleRe, t.wideTwiddleIm);
    if (kernels_ != &kBaseKernels) {
        const int rows = points / 8;
        for (int q = 0; q < rows; ++q)
            t.frontOrder.push_back(reverseBits(q, bits - 3));
        // The first three stages' doubled twiddles, each spread over a whole vector.
        for (int half = 1; half < 8; half <<= 1) {
            for (int j = 0; j < half; ++j) {
                for (int lane = 0; lane < 16; ++lane) {
                    t.frontRe.push_back(t.wideTwiddleRe[2 * (half - 1) + 2 * j + lane % 2]);
                    t.frontIm.push_back(t.wideTwiddleIm[2 * (half - 1) + 2 * j + lane % 2]);
                }
            }
        }
    }
    for (int k = 0; k <= points / 2; ++k) {
        const double angle = kTwoPiDouble * k / fftSize_;
        splitRe_.push_back(static_cast<float>(std::cos(angle)));
        splitIm_.push_back(static_cast<float>(std::sin(angle)));
    }
}

void PhaseVocoder::reset()
{
    std::fill(inputWindow_.begin(), inputWindow_.end(), 0.0f);
    windowStart_ = 0;
    std::fill(synthAccum_.begin(), synthAccum_.end(), 0.0f);
    std::fill(fftBuffer_.begin(), fftBuffer_.end(), 0.0f);
    std::fill(channels_.begin(), channels_.end(), 0.0f);
    frameTime_ = -fftSize_;
}

void PhaseVocoder::process(const float* in, float* out, float factor)
{
    const int n = fftSize_;
    // Channel halfSize_ is never synthesised.
    const int active = factor > 1.0f ? static_cast<int>(static_cast<float>(halfSize_) / factor) : halfSize_;
    for (int start = 0; start < n; start += kHop) {
        frameTime_ += decimation_;
        if (frameTime_ >= n)
            frameTime_ -= n;

        // The window slides along a buffer of twice its length, and moves back to the buffer's start only
        // once the buffer is used up.
        windowStart_ += decimation_;
        if (windowStart_ + n > static_cast<int>(inputWindow_.size())) {
            std::memmove(inputWindow_.data(), inputWindow_.data() + windowStart_, sizeof(float) * (n - decimation_));
            windowStart_ = 0;
        }
        // The hops' fixed length lets these short copies between separate arrays compile to a few
        // vector moves.
        std::memcpy(inputWindow_.data() + windowStart_ + n - kHop, in + start, sizeof(float) * kHop);

        realFft();
        toChannels(active);
        synthesise(active, factor);

        float* accum = synthAccum_.data();
        if (halfSize_ + interpolation_ + frameTime_ >= 0)
            std::memcpy(out + start, accum, sizeof(float) * kHop);
        else
            std::fill(out + start, out + start + kHop, 0.0f);
        std::fill(accum, accum + kHop, 0.0f);
    }
}

void PhaseVocoder::realFft()
{
    const int n = fftSize_;
    int a = frameTime_;
    while (a < 0)
        a += n;
    a %= n;
    // Pairs of real samples form halfSize_ complex values; one complex transform of that length and
    // a split step give the spectrum of all N samples. Every slot of the fold receives exactly one
    // product; adding it to zero keeps the sum's rounding (0 + -0 is +0).
    float* z = fftBuffer_.data();
    const int points = halfSize_;
    kernels_->fold(inputWindow_.data() + windowStart_, analysisWindow_.data(), n, a, z, transform_);
    kernels_->stages(z, points, transform_);

    const float scale = 1.0f / static_cast<float>(fftSize_);
    const float r0 = z[0];
    const float i0 = z[1];
    z[0] = (r0 + i0) * scale;
    z[1] = (r0 - i0) * scale;
    // Partners of the k below points / 2 lie above it.
    int k = kernels_->split(z, points, points / 2, splitRe_.data(), splitIm_.data(), scale);
    for (; k <= points / 2; ++k) {
        const int m = points - k;
        const float zr = z[2 * k];
        const float zi = z[2 * k + 1];
        const float cr = z[2 * m];
        const float ci = -z[2 * m + 1];
        // E = (Z(k) + conj Z(H-k)) / 2 and O = (Z(k) - conj Z(H-k)) / 2j.
        const float er = 0.5f * (zr + cr);
        const float ei = 0.5f * (zi + ci);
        const float orr = 0.5f * (zi - ci);
        const float oi = -0.5f * (zr - cr);
        const float tr = splitRe_[k] * orr - splitIm_[k] * oi;
        const float ti = splitRe_[k] * oi + splitIm_[k] * orr;
        z[2 * k] = (er + tr) * scale;
        z[2 * k + 1] = (ei + ti) * scale;
        if (m != k) {
            z[2 * m] = (er - tr) * scale;
            z[2 * m + 1] = -(ei - ti) * scale;
        }
    }
}

namespace {

// Whether a complex value is not zero; a NaN part counts as not zero.
bool nonZero(float re, float im)
{
    return re != 0.0f || im != 0.0f;
}

// The angle of a real value, the same float as roundedAtan2(0, x) without its work: 0 for positive
// values and +0, pi for negative ones and -0.
float realAngle(float x)
{
    if (std::isnan(x))
        return roundedAtan2(0.0f, x);
    return std::signbit(x) ? kPi : 0.0f;
}

}  // namespace

void PhaseVocoder::toChannels(int active)
{
    const float* x = fftBuffer_.data();
    float* angle = angles_.data();
    catchUpPhases(active);
    angle[0] = realAngle(x[0]);
    singleMath_->roundedAngles(x + 2, angle + 1, active - 1);
    const int wideEnd =
        kernels_->channels(x, angle, lastPhase_.data(), channels_.data(), active - 1, binHz_, phaseToHz_);
    for (int k = 0; k < active; ++k) {
        if (k == 1)
            k = wideEnd;
        if (k >= active)
            break;
        const float re = x[2 * k];
        const float im = k == 0 ? 0.0f : x[2 * k + 1];
        // Squares in double cannot overflow for float parts.
        const double r = static_cast<double>(re);
        const double i = static_cast<double>(im);
        const float amplitude = static_cast<float>(std::sqrt(r * r + i * i));
        float d = 0.0f;
        if (amplitude != 0.0f) {
            const float phase = -angle[k];
            d = phase - lastPhase_[k];
            lastPhase_[k] = phase;
            while (d > kPi)
                d -= kTwoPi;
            while (d < -kPi)
                d += kTwoPi;
        }
        channels_[2 * k] = amplitude;
        channels_[2 * k + 1] = static_cast<float>(k) * binHz_ + d * phaseToHz_;
    }
    deferPhases(active);
}

void PhaseVocoder::deferPhases(int active)
{
    // A channel's amplitude is zero exactly when both its parts are (their squares in double neither
    // overflow nor underflow), so the last non-zero value is the one whose phase counts.
    const float* x = fftBuffer_.data();
    float* pending = pendingValues_.data();
    int k = kernels_->defer(x, pending, active, halfSize_);
    for (; k < halfSize_; ++k) {
        if (nonZero(x[2 * k], x[2 * k + 1])) {
            pending[2 * k] = x[2 * k];
            pending[2 * k + 1] = x[2 * k + 1];
        }
    }
    if (nonZero(x[1], 0.0f)) {
        pending[2 * halfSize_] = x[1];
        pending[2 * halfSize_ + 1] = 0.0f;
    }
    deferredFrom_ = active;
}

void PhaseVocoder::catchUpPhases(int active)
{
    float* pending = pendingValues_.data();
    for (int k = deferredFrom_; k < active; ++k) {
        if (nonZero(pending[2 * k], pending[2 * k + 1])) {
            lastPhase_[k] = -roundedAtan2(pending[2 * k + 1], pending[2 * k]);
            pending[2 * k] = 0.0f;
            pending[2 * k + 1] = 0.0f;
        }
    }
}

void PhaseVocoder::synthesise(int active, float factor)
{
    const float pitchIncrement = factor * static_cast<float>(oscTableLength_) / static_cast<float>(sampleRate_);
    int k = kernels_->oscillators(channels_.data(), pitchIncrement, synthThreshold_, lastAmplitude_.data(),
                                  lastFrequency_.data(), oscIndex_.data(), oscTable_.data(),
                                  static_cast<float>(oscTableLength_), invInterpolation_, synthAccum_.data(), active);
    for (int c = k; c < active; ++c) {
        const float target = channels_[2 * c + 1] * pitchIncrement;
        channels_[2 * c + 1] = target;
        if (channels_[2 * c] < synthThreshold_)
            channels_[2 * c] = 0.0f;
    }
#if defined(__SSE2__)
    for (; k + 4 <= active; k += 4)
        runOscillators(k);
#endif
    for (; k < active; ++k)
        runOscillator(k);
}

void PhaseVocoder::runOscillator(int k)
{
    const float length = static_cast<float>(oscTableLength_);
    const float target = channels_[2 * k + 1];
    const float amplitude = channels_[2 * k];
    const float finc = (target - lastFrequency_[k]) * invInterpolation_;
    const float ainc = (amplitude - lastAmplitude_[k]) * invInterpolation_;
    float a = lastAmplitude_[k];
    float f = lastFrequency_[k];
    float x = oscIndex_[k];
    if (!(ainc == 0.0f && a == 0.0f)) {
        for (int n = 0; n < interpolation_; ++n) {
            synthAccum_[n] += a * oscTable_[static_cast<int>(x)];
            x += f;
            // Raising first, then lowering, lands in [0, length) even when x + length rounds up to it.
            while (x < 0.0f)
                x += length;
            while (x >= length)
                x -= length;
            a += ainc;
            f += finc;
        }
    }
    lastAmplitude_[k] = amplitude;
    lastFrequency_[k] = target;
    oscIndex_[k] = x;
}

#if defined(__SSE2__)
void PhaseVocoder::runOscillators(int k)
{
    // Four oscillators side by side, one per lane: every lane takes exactly the steps of
    // runOscillator, and the frame receives their samples in channel order, so every sum rounds as
    // it does one oscillator at a time.
    const __m128 target = _mm_setr_ps(channels_[2 * k + 1], channels_[2 * k + 3], channels_[2 * k + 5],
                                      channels_[2 * k + 7]);
    const __m128 amplitude = _mm_setr_ps(channels_[2 * k], channels_[2 * k + 2], channels_[2 * k + 4],
                                         channels_[2 * k + 6]);
    __m128 a = _mm_loadu_ps(lastAmplitude_.data() + k);
    __m128 f = _mm_loadu_ps(lastFrequency_.data() + k);
    __m128 x = _mm_loadu_ps(oscIndex_.data() + k);
    const __m128 inv = _mm_set1_ps(invInterpolation_);
    const __m128 finc = _mm_mul_ps(_mm_sub_ps(target, f), inv);
    const __m128 ainc = _mm_mul_ps(_mm_sub_ps(amplitude, a), inv);
    const __m128 zero = _mm_setzero_ps();
    // A lane that neither sounds nor ramps adds nothing and keeps its position.
    const __m128 sounding = _mm_andnot_ps(_mm_and_ps(_mm_cmpeq_ps(ainc, zero), _mm_cmpeq_ps(a, zero)),
                                          _mm_castsi128_ps(_mm_set1_epi32(-1)));
    if (_mm_movemask_ps(sounding) == 0) {
        _mm_storeu_ps(lastAmplitude_.data() + k, amplitude);
        _mm_storeu_ps(lastFrequency_.data() + k, target);
        return;
    }
    const __m128 start = x;
    const __m128 length = _mm_set1_ps(static_cast<float>(oscTableLength_));
    const float* table = oscTable_.data();
    alignas(16) int index[4];
    for (int n = 0; n < interpolation_; n += 4) {
        __m128 out[4];
        for (int step = 0; step < 4; ++step) {
            _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_cvttps_epi32(x));
            const __m128 sample = _mm_setr_ps(table[index[0]], table[index[1]], table[index[2]], table[index[3]]);
            out[step] = _mm_and_ps(_mm_mul_ps(a, sample), sounding);
            x = _mm_add_ps(x, f);
            // One raise where below zero, then one lowering where at or above the length; the loops
            // finish the rare lanes that need more, in the same order.
            x = _mm_add_ps(x, _mm_and_ps(_mm_cmplt_ps(x, zero), length));
            x = _mm_sub_ps(x, _mm_and_ps(_mm_cmpge_ps(x, length), length));
            if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(x, zero), _mm_cmpge_ps(x, length))) != 0) {
                for (__m128 low = _mm_cmplt_ps(x, zero); _mm_movemask_ps(low); low = _mm_cmplt_ps(x, zero))
                    x = _mm_add_ps(x, _mm_and_ps(low, length));
                for (__m128 high = _mm_cmpge_ps(x, length); _mm_movemask_ps(high); high = _mm_cmpge_ps(x, length))
                    x = _mm_sub_ps(x, _mm_and_ps(high, length));
            }
            a = _mm_add_ps(a, ainc);
            f = _mm_add_ps(f, finc);
        }
        // Lanes become channels, steps become lanes: add channel after channel to four samples.
        _MM_TRANSPOSE4_PS(out[0], out[1], out[2], out[3]);
        __m128 sum = _mm_loadu_ps(synthAccum_.data() + n);
        for (int channel = 0; channel < 4; ++channel)
            sum = _mm_add_ps(sum, out[channel]);
        _mm_storeu_ps(synthAccum_.data() + n, sum);
    }
    x = _mm_or_ps(_mm_and_ps(sounding, x), _mm_andnot_ps(sounding, start));
    _mm_storeu_ps(lastAmplitude_.data() + k, amplitude);
    _mm_storeu_ps(lastFrequency_.data() + k, target);
    _mm_storeu_ps(oscIndex_.data() + k, x);
}
#endif
