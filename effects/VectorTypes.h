// VectorTypes: the compiler's portable vector types that the effects' kernels use, with unaligned
// loads and stores and the few helpers the operators lack. A kernel built for a wider vector unit
// compiles them to its own instructions.
#pragma once

#include "CpuFeatures.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vectortypes {

typedef float Floats2 __attribute__((vector_size(8)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef float Floats16 __attribute__((vector_size(64)));
typedef int Ints2 __attribute__((vector_size(8)));
typedef int Ints4 __attribute__((vector_size(16)));
typedef int Ints8 __attribute__((vector_size(32)));
typedef int Ints16 __attribute__((vector_size(64)));
typedef double Doubles2 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));
typedef double Doubles8 __attribute__((vector_size(64)));
typedef long Longs2 __attribute__((vector_size(16)));
typedef long Longs4 __attribute__((vector_size(32)));
typedef long Longs8 __attribute__((vector_size(64)));

// The vector types of N lanes each: floats, ints, doubles and long longs (whose comparisons give
// masks of ints and long longs), and the floats of N interleaved pairs.
template <int N>
struct Lanes;
template <>
struct Lanes<2> {
    using Floats = Floats2;
    using Ints = Ints2;
    using Doubles = Doubles2;
    using Longs = Longs2;
    using Pairs = Floats4;
};
template <>
struct Lanes<4> {
    using Floats = Floats4;
    using Ints = Ints4;
    using Doubles = Doubles4;
    using Longs = Longs4;
    using Pairs = Floats8;
};
template <>
struct Lanes<8> {
    using Floats = Floats8;
    using Ints = Ints8;
    using Doubles = Doubles8;
    using Longs = Longs8;
    using Pairs = Floats16;
};

template <>
struct Lanes<16> {
    using Floats = Floats16;
    using Ints = Ints16;
};

// The helpers, and the includers' own kernel helpers, are always inlined into the kernels: no call
// passes a vector, so no calling convention is at stake.
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V, typename T>
__attribute__((always_inline)) inline V load(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V, typename T>
__attribute__((always_inline)) inline void store(T* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// The first count elements from p, the other lanes zero: the last few values of an array, so that
// a kernel's tail runs the same steps as its whole vectors.
template <typename V, typename T>
__attribute__((always_inline)) inline V loadFirst(const T* p, int count)
{
    V v{};
    std::memcpy(&v, p, count * sizeof(T));
    return v;
}

template <typename V, typename T>
__attribute__((always_inline)) inline void storeFirst(T* p, V v, int count)
{
    std::memcpy(p, &v, count * sizeof(T));
}

// a where mask (a comparison's result of as many lanes) is set, else b: by bits, which the compiler
// splits cleanly over vectors wider than the level's, where it would take a conditional lane by lane.
template <typename M, typename V>
__attribute__((always_inline)) inline V select(M mask, V a, V b)
{
    // Not (mask & a) | (~mask & b): the compiler folds the negated comparison into one that it then
    // takes lane by lane.
    const M bitsB = reinterpret_cast<M>(b);
    return reinterpret_cast<V>(bitsB ^ ((reinterpret_cast<M>(a) ^ bitsB) & mask));
}

// The even and the odd lanes of v, in order: the first and second parts of interleaved pairs.
template <typename Half, typename V, std::size_t... L>
__attribute__((always_inline)) inline void deinterleave(V v, Half& even, Half& odd, std::index_sequence<L...>)
{
    even = __builtin_shufflevector(v, v, (2 * L)...);
    odd = __builtin_shufflevector(v, v, (2 * L + 1)...);
}

template <typename Half, typename V>
__attribute__((always_inline)) inline void deinterleave(V v, Half& even, Half& odd)
{
    deinterleave(v, even, odd, std::make_index_sequence<sizeof(Half) / sizeof(even[0])>());
}

// The same over two vectors, the first pairs in low: even and odd of as many lanes as each.
template <typename V, std::size_t... L>
__attribute__((always_inline)) inline void deinterleave(V low, V high, V& even, V& odd, std::index_sequence<L...>)
{
    even = __builtin_shufflevector(low, high, (2 * L)...);
    odd = __builtin_shufflevector(low, high, (2 * L + 1)...);
}

template <typename V>
__attribute__((always_inline)) inline void deinterleave(V low, V high, V& even, V& odd)
{
    deinterleave(low, high, even, odd, std::make_index_sequence<sizeof(V) / sizeof(low[0])>());
}

// The reverse of deinterleave over two vectors: the pairs (first[l], second[l]) in order, the first
// half of them in low.
template <typename V, std::size_t... L>
__attribute__((always_inline)) inline void interleave(V first, V second, V& low, V& high, std::index_sequence<L...>)
{
    constexpr std::size_t kLanes = sizeof...(L);
    low = __builtin_shufflevector(first, second, (L % 2 == 0 ? L / 2 : kLanes + L / 2)...);
    high = __builtin_shufflevector(first, second, (L % 2 == 0 ? kLanes / 2 + L / 2 : kLanes + kLanes / 2 + L / 2)...);
}

template <typename V>
__attribute__((always_inline)) inline void interleave(V first, V second, V& low, V& high)
{
    interleave(first, second, low, high, std::make_index_sequence<sizeof(V) / sizeof(first[0])>());
}

// v with the two lanes of every pair exchanged.
template <typename V, std::size_t... L>
__attribute__((always_inline)) inline V swappedPairs(V v, std::index_sequence<L...>)
{
    return __builtin_shufflevector(v, v, (L ^ 1)...);
}

template <typename V>
__attribute__((always_inline)) inline V swappedPairs(V v)
{
    return swappedPairs(v, std::make_index_sequence<sizeof(V) / sizeof(v[0])>());
}

// The lanes of v in reverse order.
template <typename V, std::size_t... L>
__attribute__((always_inline)) inline V reversed(V v, std::index_sequence<L...>)
{
    return __builtin_shufflevector(v, v, (sizeof...(L) - 1 - L)...);
}

template <typename V>
__attribute__((always_inline)) inline V reversed(V v)
{
    return reversed(v, std::make_index_sequence<sizeof(V) / sizeof(v[0])>());
}

// The lanes of v moved up one, the lowest taking the highest lane of below.
template <typename V, std::size_t... L>
__attribute__((always_inline)) inline V shiftedUp(V below, V v, std::index_sequence<L...>)
{
    return __builtin_shufflevector(below, v, (sizeof...(L) - 1 + L)...);
}

template <typename V>
__attribute__((always_inline)) inline V shiftedUp(V below, V v)
{
    return shiftedUp(below, v, std::make_index_sequence<sizeof(V) / sizeof(v[0])>());
}

// The low and the high half of v, and the vector of two halves.
template <typename Half, typename V, std::size_t... L>
__attribute__((always_inline)) inline void split(V v, Half& low, Half& high, std::index_sequence<L...>)
{
    low = __builtin_shufflevector(v, v, L...);
    high = __builtin_shufflevector(v, v, (sizeof...(L) + L)...);
}

template <typename Half, typename V>
__attribute__((always_inline)) inline void split(V v, Half& low, Half& high)
{
    split(v, low, high, std::make_index_sequence<sizeof(Half) / sizeof(low[0])>());
}

template <typename Half, std::size_t... L>
__attribute__((always_inline)) inline auto join(Half low, Half high, std::index_sequence<L...>)
{
    return __builtin_shufflevector(low, high, L...);
}

template <typename Half>
__attribute__((always_inline)) inline auto join(Half low, Half high)
{
    return join(low, high, std::make_index_sequence<2 * sizeof(Half) / sizeof(low[0])>());
}

// Within every block of four lanes, the pairs of rows a and b interleaved by lanes (Units 1) or by
// pairs of lanes (Units 2): the low halves' into low, the high halves' into high. Only shuffles
// within such blocks, which every vector unit has as single instructions.
template <std::size_t Units, typename V, std::size_t... L>
__attribute__((always_inline)) inline void interleaveInBlocks(V a, V b, V& low, V& high, std::index_sequence<L...>)
{
    constexpr std::size_t kLanes = sizeof...(L);
    // Lane L of the result: block L & ~3, unit (L & 3) / Units, taken alternately from a and b.
    low = __builtin_shufflevector(
        a, b, ((L & ~std::size_t{3}) + (L & 3) / (2 * Units) * Units + L % Units + ((L & 3) / Units % 2) * kLanes)...);
    high = __builtin_shufflevector(a, b,
                                   ((L & ~std::size_t{3}) + 2 + (L & 3) / (2 * Units) * Units + L % Units
                                    + ((L & 3) / Units % 2) * kLanes)...);
}

// The blocks of S rows by S lanes that lie across the diagonal swap places, in the pairs of rows a
// and b S apart.
template <std::size_t S, typename V, std::size_t... L>
__attribute__((always_inline)) inline void swapBlocks(V& a, V& b, std::index_sequence<L...>)
{
    constexpr std::size_t kLanes = sizeof...(L);
    const V first = __builtin_shufflevector(a, b, ((L & S) != 0 ? kLanes + L - S : L)...);
    const V second = __builtin_shufflevector(a, b, ((L & S) != 0 ? kLanes + L : L + S)...);
    a = first;
    b = second;
}

template <std::size_t S, typename V>
__attribute__((always_inline)) inline void swapBlocksFrom(V* rows)
{
    constexpr std::size_t kLanes = sizeof(V) / sizeof(rows[0][0]);
    if constexpr (S < kLanes) {
#pragma GCC unroll 16
        for (std::size_t r = 0; r < kLanes; ++r)
            if ((r & S) == 0)
                swapBlocks<S>(rows[r], rows[r + S], std::make_index_sequence<kLanes>());
        swapBlocksFrom<2 * S>(rows);
    }
}

// As many rows as a row has lanes (at least four): rows[r] lane c becomes rows[c] lane r. Every
// block of four rows by four lanes is transposed in place, as the baseline's four-lane transpose
// does, then the blocks swap places.
template <typename V>
__attribute__((always_inline)) inline void transpose(V* rows)
{
    constexpr std::size_t kLanes = sizeof(V) / sizeof(rows[0][0]);
    const auto lanes = std::make_index_sequence<kLanes>();
#pragma GCC unroll 4
    for (std::size_t r = 0; r < kLanes; r += 4) {
        V t[4];
        interleaveInBlocks<1>(rows[r], rows[r + 1], t[0], t[1], lanes);
        interleaveInBlocks<1>(rows[r + 2], rows[r + 3], t[2], t[3], lanes);
        interleaveInBlocks<2>(t[0], t[2], rows[r], rows[r + 1], lanes);
        interleaveInBlocks<2>(t[1], t[3], rows[r + 2], rows[r + 3], lanes);
    }
    swapBlocksFrom<4>(rows);
}

// table[index[l]] in every lane l of V, by plain loads: four lanes at a time, then joined, which the
// compiler builds far better than one lane after another into a wide vector. The indices, never
// negative, are read two at a time.
template <typename V>
__attribute__((always_inline)) inline V tableLanes(const float* table, const int* index)
{
    constexpr int kLanes = sizeof(V) / sizeof(float);
    if constexpr (kLanes > 4) {
        using Half = typename Lanes<kLanes / 2>::Floats;
        return join(tableLanes<Half>(table, index), tableLanes<Half>(table, index + kLanes / 2));
    } else {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first of two indices is the low half");
        std::uint64_t pairs[2] = {};
        std::memcpy(pairs, index, kLanes * sizeof(int));
        // Built whole, so that the first lane is a plain load rather than an insert into zeros.
        const float lanes[4] = {table[static_cast<std::uint32_t>(pairs[0])], table[pairs[0] >> 32],
                                table[static_cast<std::uint32_t>(pairs[1])], table[pairs[1] >> 32]};
        if constexpr (kLanes == 4)
            return V{lanes[0], lanes[1], lanes[2], lanes[3]};
        else
            return V{lanes[0], lanes[1]};
    }
}

// The level a kernel is built at, as a tag that lets the helpers below use its instructions; each
// level's tag is also the tags of the levels below it. The helpers on wider instructions are not
// forced inline: GCC refuses that into the kernels' own generic helpers, and inlines them once those
// are inside the kernel built for the level.
struct AtBase {};
struct AtAvx2 : AtBase {};
struct AtAvx512 : AtAvx2 {};

// Comparisons lane by lane, giving masks, and choose: a where a mask (of vectors the level's width)
// is set, else b, which the level's masked operations take in one step. The compiler expands a
// comparison for the vector unit of the function that it is written in, which for a kernel's
// generic helpers is the baseline's, so they compare through these, built for their level.
#define TREVALIN_COMPARISONS(TARGET, TAG)                                            \
    template <typename V>                                                            \
    TARGET inline auto isLess(V a, V b, TAG) { return a < b; }                       \
    template <typename V>                                                            \
    TARGET inline auto isGreater(V a, V b, TAG) { return a > b; }                    \
    template <typename V>                                                            \
    TARGET inline auto isEqual(V a, V b, TAG) { return a == b; }                     \
    template <typename V>                                                            \
    TARGET inline auto isNotEqual(V a, V b, TAG) { return a != b; }                  \
    template <typename V>                                                            \
    TARGET inline auto isGreaterOrEqual(V a, V b, TAG) { return a >= b; }            \
    template <typename M, typename V>                                                \
    TARGET inline V choose(M mask, V a, V b, TAG) { return mask ? a : b; }
TREVALIN_COMPARISONS(__attribute__((always_inline)), AtBase)
TREVALIN_COMPARISONS(TREVALIN_AVX2, AtAvx2)
TREVALIN_COMPARISONS(TREVALIN_AVX512, AtAvx512)
#undef TREVALIN_COMPARISONS

// A mask (a comparison's result) as bits, lane l in bit l.
template <typename M>
__attribute__((always_inline)) inline unsigned laneBits(M m, AtBase)
{
    unsigned bits = 0;
    for (std::size_t l = 0; l < sizeof(M) / sizeof(m[0]); ++l)
        bits |= static_cast<unsigned>(m[l] & 1) << l;
    return bits;
}
#if defined(__x86_64__)
__attribute__((always_inline)) inline unsigned laneBits(Longs2 m, AtBase)
{
    return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(m)));
}
__attribute__((always_inline)) inline unsigned laneBits(Ints4 m, AtBase)
{
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
}
__attribute__((always_inline)) inline unsigned laneBits(Longs4 m, AtBase)
{
    Longs2 half[2];
    std::memcpy(half, &m, sizeof m);
    return laneBits(half[0], AtBase{}) | laneBits(half[1], AtBase{}) << 2;
}
TREVALIN_AVX2 inline unsigned laneBits(Longs8 m, AtAvx2)
{
    __m256d half[2];
    std::memcpy(half, &m, sizeof m);
    return static_cast<unsigned>(_mm256_movemask_pd(half[0]) | _mm256_movemask_pd(half[1]) << 4);
}
TREVALIN_AVX2 inline unsigned laneBits(Longs4 m, AtAvx2)
{
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m)));
}
TREVALIN_AVX2 inline unsigned laneBits(Ints8 m, AtAvx2)
{
    return static_cast<unsigned>(_mm256_movemask_ps(reinterpret_cast<__m256>(m)));
}
TREVALIN_AVX512 inline unsigned laneBits(Longs8 m, AtAvx512)
{
    return _mm512_movepi64_mask(reinterpret_cast<__m512i>(m));
}
TREVALIN_AVX512 inline unsigned laneBits(Ints16 m, AtAvx512)
{
    return _mm512_movepi32_mask(reinterpret_cast<__m512i>(m));
}
#endif

// table[index[l]] in every lane l of out.
template <typename D, typename I, typename T>
__attribute__((always_inline)) inline void gather(D& out, const T* table, I index, AtBase)
{
    for (std::size_t l = 0; l < sizeof(D) / sizeof(out[0]); ++l)
        out[l] = table[index[l]];
}
#if defined(__x86_64__)
TREVALIN_AVX2 inline void gather(Doubles4& out, const double* table, Ints4 index,
                                                                AtAvx2)
{
    out = reinterpret_cast<Doubles4>(_mm256_i32gather_pd(table, reinterpret_cast<__m128i>(index), 8));
}
TREVALIN_AVX2 inline void gather(Doubles8& out, const double* table, Ints8 index,
                                                                AtAvx2)
{
    const __m256i i = reinterpret_cast<__m256i>(index);
    const __m256d low = _mm256_i32gather_pd(table, _mm256_castsi256_si128(i), 8);
    const __m256d high = _mm256_i32gather_pd(table, _mm256_extracti128_si256(i, 1), 8);
    std::memcpy(&out, &low, sizeof low);
    std::memcpy(reinterpret_cast<char*>(&out) + sizeof low, &high, sizeof high);
}
TREVALIN_AVX512 inline void gather(Doubles8& out, const double* table, Ints8 index,
                                                                  AtAvx512)
{
    out = reinterpret_cast<Doubles8>(_mm512_i32gather_pd(reinterpret_cast<__m256i>(index), table, 8));
}
#endif

// table[index[l]] in every lane l where mask is set; the other lanes are read or not, and hold
// something. The vector gather unit where the level has one that pays, plain loads elsewhere.
template <typename F, typename I>
__attribute__((always_inline)) inline void gatherWhere(F& out, const float* table, const int* index, I, AtBase)
{
    out = tableLanes<F>(table, index);
}
#if defined(__x86_64__)
TREVALIN_AVX512 inline void gatherWhere(Floats16& out, const float* table, const int* index, Ints16 mask,
                                        AtAvx512)
{
    out = reinterpret_cast<Floats16>(_mm512_mask_i32gather_ps(_mm512_setzero_ps(),
                                                               _mm512_movepi32_mask(reinterpret_cast<__m512i>(mask)),
                                                               _mm512_loadu_si512(index), table, 4));
}
#endif

// std::nearbyint of every lane in the default rounding mode, D doubles and L long longs of as many
// lanes: below 2^52, adding and taking away 2^52 rounds the magnitude to the nearest integer, ties to
// even, and the sign is put back, so that a negative value rounded to zero stays -0; larger values,
// infinities and NaNs are already their own.
template <typename D, typename L>
__attribute__((always_inline)) inline D nearestIntegers(D x)
{
    const L sign = L{} + static_cast<long>(0x8000000000000000ULL);
    const D magnitude = reinterpret_cast<D>(reinterpret_cast<L>(x) & ~sign);
    const D big = D{} + 4503599627370496.0;
    // All ones below 2^52: the bits of non-negative doubles, NaNs included, order as their values, so
    // their difference is negative exactly there.
    const L small = (reinterpret_cast<L>(magnitude) - reinterpret_cast<L>(big)) >> 63;
    const L rounded = (reinterpret_cast<L>((magnitude + big) - big) & small) | (reinterpret_cast<L>(magnitude) & ~small);
    return reinterpret_cast<D>(rounded | (reinterpret_cast<L>(x) & sign));
}

// nearestIntegers of every lane of doubles, by the level's rounding instruction where it has one.
template <typename D>
__attribute__((always_inline)) inline D roundToIntegers(D x, AtBase)
{
    return nearestIntegers<D, decltype(x < x)>(x);
}
#if defined(__x86_64__)
TREVALIN_AVX2 inline Doubles4 roundToIntegers(Doubles4 x, AtAvx2)
{
    return reinterpret_cast<Doubles4>(
        _mm256_round_pd(reinterpret_cast<__m256d>(x), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}
TREVALIN_AVX512 inline Doubles8 roundToIntegers(Doubles8 x, AtAvx512)
{
    return reinterpret_cast<Doubles8>(
        _mm512_roundscale_pd(reinterpret_cast<__m512d>(x), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}
#endif

// The correctly rounded square root of every lane of doubles, by the level's widest instruction.
template <typename D>
__attribute__((always_inline)) inline D squareRoots(D x, AtBase)
{
    D r;
    for (std::size_t i = 0; i < sizeof(D) / sizeof(x[0]); ++i)
        r[i] = __builtin_sqrt(x[i]);
    return r;
}
#if defined(__x86_64__)
TREVALIN_AVX2 inline Doubles4 squareRoots(Doubles4 x, AtAvx2)
{
    return reinterpret_cast<Doubles4>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(x)));
}
TREVALIN_AVX512 inline Doubles8 squareRoots(Doubles8 x, AtAvx512)
{
    return reinterpret_cast<Doubles8>(_mm512_sqrt_pd(reinterpret_cast<__m512d>(x)));
}
#endif

// The correctly rounded square root of every float lane: four at a time on the instruction every
// x86-64 processor has, lane by lane elsewhere.
template <typename F>
__attribute__((always_inline)) inline F squareRoots(F x)
{
    F r;
#if defined(__SSE__)
    for (size_t h = 0; h < sizeof(F); h += 16) {
        __m128 part;
        std::memcpy(&part, reinterpret_cast<const char*>(&x) + h, sizeof part);
        part = _mm_sqrt_ps(part);
        std::memcpy(reinterpret_cast<char*>(&r) + h, &part, sizeof part);
    }
#else
    for (size_t i = 0; i < sizeof(F) / sizeof(float); ++i)
        r[i] = __builtin_sqrtf(x[i]);
#endif
    return r;
}

}  // namespace vectortypes
