#include "PhaseVocoder.h"

#include "CpuFeatures.h"
#include "FftStages.h"
#include "SingleMath.h"
#include "VectorTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace singlemath;

namespace {

constexpr int kHop = 16;
constexpr int kTableLength = 8192;
constexpr float kThreshold = 0.000001f;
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
constexpr int reverseBits(int value, int bits)
{
    int reversed = 0;
    for (int b = 0; b < bits; ++b)
        reversed |= ((value >> b) & 1) << (bits - 1 - b);
    return reversed;
}

using namespace vectortypes;

// The butterfly of the transform's stages on a vector of complex values: q times the twiddles,
// (qr wr - qi wi, qr wi + qi wr) by the doubled tables, then top + that and top - that.
template <typename F>
__attribute__((always_inline)) inline void butterfly(F& p, F& q, const float* re, const float* im)
{
    const F b = q * load<F>(re) + swappedPairs(q) * load<F>(im);
    q = p - b;
    p = p + b;
}

// The front stages from half-span Half on on the W / 2 rows of W floats: rows l and l + Half for
// l % (2 Half) < Half, with twiddle j = l % Half, whose doubled values, spread over a vector, lie
// at Half - 1 + j.
template <int Half, int W, typename F>
__attribute__((always_inline)) inline void frontStages(F* v, const float* re, const float* im)
{
    constexpr int kRows = W / 2;
    if constexpr (Half < kRows) {
#pragma GCC unroll 8
        for (int start = 0; start < kRows; start += 2 * Half) {
#pragma GCC unroll 8
            for (int j = 0; j < Half; ++j)
                butterfly(v[start + j], v[start + j + Half], re + W * (Half - 1 + j), im + W * (Half - 1 + j));
        }
        frontStages<2 * Half, W>(v, re, im);
    }
}

// The folded frame, already in the bit-reversed order of the points-value complex transform, through
// its first stages, on vectors of W floats: R = W / 2 complex values. Position R m + l holds the
// frame's complex value l' S + rev(m) (S = points / R, l' = l bit-reversed), so R rows S apart, each
// of R consecutive values, hold the positions l of R groups m side by side: the front stages pair
// whole rows, with one twiddle per row, and a transpose then gives each group its vector. The fold's
// rotation a (a multiple of sixteen) only moves where the rows start.
template <int W>
__attribute__((always_inline)) inline void foldFront(const float* x, const float* w, int n, int a, float* z,
                                                     const int* order, const float* re, const float* im)
{
    using F = typename Lanes<W>::Floats;
    using D = typename Lanes<W / 2>::Doubles;
    constexpr int kRows = W / 2;
    constexpr int kRowBits = __builtin_ctz(kRows);
    const int stride = n / W;
    for (int q0 = 0; q0 < stride; q0 += kRows) {
        F v[kRows];
#pragma GCC unroll 8
        for (int l = 0; l < kRows; ++l) {
            // Every slot receives exactly one product; adding it to zero keeps the sum's rounding.
            const int from = (2 * (reverseBits(l, kRowBits) * stride + q0) - a) & (n - 1);
            v[l] = F{} + load<F>(x + from) * load<F>(w + from);
        }
        frontStages<1, W>(v, re, im);
        // A complex value moves as one 64-bit unit.
        D rows[kRows];
#pragma GCC unroll 8
        for (int l = 0; l < kRows; ++l)
            rows[l] = reinterpret_cast<D>(v[l]);
        transpose(rows);
#pragma GCC unroll 8
        for (int c = 0; c < kRows; ++c)
            store(z + W * order[q0 + c], rows[c]);
    }
}

// Count further stages at once on groups of 2^Count vectors of W / 2 complex values, the vectors
// first apart: the stage of half-span W / 2 first 2^c pairs group members k and k + 2^c.
template <int W, int Count>
__attribute__((always_inline)) inline void vectorStages(float* z, int vectors, int first, const float* re,
                                                        const float* im)
{
    using F = typename Lanes<W>::Floats;
    constexpr int kSize = 1 << Count;
    for (int start = 0; start < vectors; start += first * kSize) {
        for (int base = start; base < start + first; ++base) {
            F v[kSize];
#pragma GCC unroll 8
            for (int k = 0; k < kSize; ++k)
                v[k] = load<F>(z + W * (base + k * first));
#pragma GCC unroll 8
            for (int c = 0; c < Count; ++c) {
                const int half = first << c;  // in vectors
#pragma GCC unroll 8
                for (int k = 0; k < kSize; ++k) {
                    if ((k >> c) & 1)
                        continue;
                    // The vector's place within its stage group, base + k first modulo half.
                    const int twiddle = 2 * (W / 2 * half - 1) + W * (base - start + (k & ((1 << c) - 1)) * first);
                    butterfly(v[k], v[k + (1 << c)], re + twiddle, im + twiddle);
                }
            }
#pragma GCC unroll 8
            for (int k = 0; k < kSize; ++k)
                store(z + W * (base + k * first), v[k]);
        }
    }
}

// The stages after foldFront's, up to three at a time.
template <int W>
__attribute__((always_inline)) inline void stagesAfterFront(float* z, int points, const float* re, const float* im)
{
    const int vectors = points / (W / 2);
    for (int first = 1; first < vectors;) {
        const int left = vectors / first;
        if (left >= 8) {
            vectorStages<W, 3>(z, vectors, first, re, im);
            first *= 8;
        } else if (left == 4) {
            vectorStages<W, 2>(z, vectors, first, re, im);
            first *= 4;
        } else {
            vectorStages<W, 1>(z, vectors, first, re, im);
            first *= 2;
        }
    }
}

// W oscillators side by side per group, one per lane, G groups at once, each lane with the steps of
// one oscillator at a time; the frame receives their samples in channel order, so every sum rounds as
// it does one oscillator after another. The table positions of all the hop's steps come first, since
// they do not depend on the samples, for all groups at once so that their position chains overlap;
// the table is then read. Only the first lastCount lanes take part in the last group.
template <int W, int G, typename Level>
__attribute__((always_inline)) inline void oscillatorBank(const float* channels, float pitchIncrement,
                                                          float threshold, float* lastAmplitude,
                                                          float* lastFrequency, float* oscIndex, const float* table,
                                                          float tableLength, float inv, float* accum, int lastCount,
                                                          Level level)
{
    using F = typename Lanes<W>::Floats;
    using I = typename Lanes<W>::Ints;
    constexpr unsigned kAll = (1u << W) - 1;
    const F length = F{} + tableLength;
    const F floor = F{} + kRisingFloor;
    const F reach = F{} + kPlainReach;
    const I magnitude = I{} + ~kSignBit;
    I lane;
    for (int l = 0; l < W; ++l)
        lane[l] = l;
    F a0[G], ainc[G], f[G], finc[G], x[G], start[G];
    I sounding[G];
    unsigned anySounding = 0;
    bool plain = true;
    bool rising[G];
    for (int g = 0; g < G; ++g) {
        const int c = g * W;
        const int count = g == G - 1 ? lastCount : W;
        F low;
        F high;
        if (count == W) {
            low = load<F>(channels + 2 * c);
            high = load<F>(channels + 2 * c + W);
            a0[g] = load<F>(lastAmplitude + c);
            f[g] = load<F>(lastFrequency + c);
            start[g] = load<F>(oscIndex + c);
        } else {
            low = loadFirst<F>(channels + 2 * c, 2 * std::min(count, W / 2));
            high = loadFirst<F>(channels + 2 * c + W, 2 * std::max(count - W / 2, 0));
            a0[g] = loadFirst<F>(lastAmplitude + c, count);
            f[g] = loadFirst<F>(lastFrequency + c, count);
            start[g] = loadFirst<F>(oscIndex + c, count);
        }
        x[g] = start[g];
        F amplitude;
        F frequency;
        deinterleave(low, high, amplitude, frequency);
        amplitude = select(isLess(amplitude, F{} + threshold, level), F{}, amplitude);
        const F target = frequency * pitchIncrement;
        finc[g] = (target - f[g]) * inv;
        ainc[g] = (amplitude - a0[g]) * inv;
        const I lanes = isLess(lane, I{} + count, level);
        // A lane that neither sounds nor ramps adds nothing and keeps its position.
        sounding[g] = ~(isEqual(ainc[g], F{}, level) & isEqual(a0[g], F{}, level)) & lanes;
        anySounding |= laneBits(sounding[g], level);
        // The steps run from the last frequency to the target; both ends bound them.
        const I bounded = isLess(reinterpret_cast<F>(reinterpret_cast<I>(f[g]) & magnitude), reach, level)
                          & isLess(reinterpret_cast<F>(reinterpret_cast<I>(target) & magnitude), reach, level);
        plain = plain && laneBits(bounded, level) == kAll;
        const unsigned taking = laneBits(lanes, level);
        rising[g] = (laneBits(isGreaterOrEqual(f[g], floor, level) & isGreaterOrEqual(target, floor, level), level)
                     & taking)
                    == taking;
        if (count == W) {
            store(lastAmplitude + c, amplitude);
            store(lastFrequency + c, target);
        } else {
            storeFirst(lastAmplitude + c, amplitude, count);
            storeFirst(lastFrequency + c, target, count);
        }
    }
    if (anySounding == 0)
        return;
    alignas(64) int index[G][kHop * W];
    if (plain) {
        for (int n = 0; n < kHop; ++n) {
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) {
                store(index[g] + n * W, __builtin_convertvector(x[g], I));
                F y = x[g] + f[g];
                // A rising group never falls below zero.
                if (!rising[g])
                    y = choose(isLess(y, F{}, level), y + length, y, level);
                x[g] = choose(isGreaterOrEqual(y, length, level), y - length, y, level);
                f[g] = f[g] + finc[g];
            }
        }
    } else {
        for (int n = 0; n < kHop; ++n) {
            for (int g = 0; g < G; ++g) {
                store(index[g] + n * W, __builtin_convertvector(x[g], I));
                F y = x[g] + f[g];
                // One raise where below zero, then one lowering where at or above the length; the loops
                // finish the rare lanes that need more, in the same order.
                y = choose(isLess(y, F{}, level), y + length, y, level);
                y = choose(isGreaterOrEqual(y, length, level), y - length, y, level);
                if (laneBits(isLess(y, F{}, level) | isGreaterOrEqual(y, length, level), level) != 0) {
                    for (I m = isLess(y, F{}, level); laneBits(m, level) != 0; m = isLess(y, F{}, level))
                        y = choose(m, y + length, y, level);
                    for (I m = isGreaterOrEqual(y, length, level); laneBits(m, level) != 0;
                         m = isGreaterOrEqual(y, length, level))
                        y = choose(m, y - length, y, level);
                }
                x[g] = y;
                f[g] = f[g] + finc[g];
            }
        }
    }
    // The hop's samples, W per vector.
    constexpr int kSums = kHop / W;
    F sum[kSums];
    for (int h = 0; h < kSums; ++h)
        sum[h] = load<F>(accum + h * W);
    for (int g = 0; g < G; ++g) {
        const int c = g * W;
        const int count = g == G - 1 ? lastCount : W;
        const F position = select(sounding[g], x[g], start[g]);
        if (count == W)
            store(oscIndex + c, position);
        else
            storeFirst(oscIndex + c, position, count);
        const unsigned bits = laneBits(sounding[g], level);
        if (bits == 0)
            continue;
        // Only the lanes that sound are read: the last group is often half empty.
        const bool lowHalf = (bits >> (W / 2)) == 0;
        F a = a0[g];
#pragma GCC unroll 4
        for (int h = 0; h < kSums; ++h) {
            F out[W];
#pragma GCC unroll 16
            for (int s = 0; s < W; ++s) {
                // Every other step by the level's gather, the rest by plain loads: where the gather is
                // the vector unit's, the two draw on different resources, and the mix is faster than
                // either alone.
                const int* at = index[g] + (h * W + s) * W;
                F values;
                if (s % 2 == 0)
                    gatherWhere(values, table, at, sounding[g], level);
                else if (lowHalf)
                    values = join(tableLanes<typename Lanes<W / 2>::Floats>(table, at), typename Lanes<W / 2>::Floats{});
                else
                    values = tableLanes<F>(table, at);
                out[s] = choose(sounding[g], a * values, F{}, level);
                a = a + ainc[g];
            }
            // Lanes become channels, steps become lanes: add channel after channel to W samples.
            transpose(out);
#pragma GCC unroll 16
            for (int k = 0; k < W; ++k)
                sum[h] = sum[h] + out[k];
        }
    }
    for (int h = 0; h < kSums; ++h)
        store(accum + h * W, sum[h]);
}

template <int G>
void oscillatorsAtBase(const float* channels, float pitchIncrement, float threshold, float* lastAmplitude,
                       float* lastFrequency, float* oscIndex, const float* table, float tableLength, float inv,
                       float* accum, int lastCount)
{
    oscillatorBank<4, G>(channels, pitchIncrement, threshold, lastAmplitude, lastFrequency, oscIndex, table,
                         tableLength, inv, accum, lastCount, AtBase{});
}

template <int G>
TREVALIN_AVX2 void oscillatorsAtAvx2(const float* channels, float pitchIncrement, float threshold,
                                     float* lastAmplitude, float* lastFrequency, float* oscIndex, const float* table,
                                     float tableLength, float inv, float* accum, int lastCount)
{
    oscillatorBank<8, G>(channels, pitchIncrement, threshold, lastAmplitude, lastFrequency, oscIndex, table,
                         tableLength, inv, accum, lastCount, AtAvx2{});
}

template <int G>
TREVALIN_AVX512 void oscillatorsAtAvx512(const float* channels, float pitchIncrement, float threshold,
                                         float* lastAmplitude, float* lastFrequency, float* oscIndex,
                                         const float* table, float tableLength, float inv, float* accum,
                                         int lastCount)
{
    oscillatorBank<16, G>(channels, pitchIncrement, threshold, lastAmplitude, lastFrequency, oscIndex, table,
                          tableLength, inv, accum, lastCount, AtAvx512{});
}

// The oscillators of the channels below active, Lanes per group and up to Groups groups per kernel
// call; the kernels scale and gate their own channels.
template <int Lanes, int Groups, typename Kernel>
void oscillatorGroups(const Kernel (&kernels)[Groups], const float* channels, float pitchIncrement, float threshold,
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
}

void oscillatorsBase(const float* channels, float pitchIncrement, float threshold, float* lastAmplitude,
                     float* lastFrequency, float* oscIndex, const float* table, float tableLength, float inv,
                     float* accum, int active)
{
    static constexpr decltype(&oscillatorsAtBase<1>) kernels[] = {oscillatorsAtBase<1>, oscillatorsAtBase<2>,
                                                                   oscillatorsAtBase<3>, oscillatorsAtBase<4>};
    oscillatorGroups<4>(kernels, channels, pitchIncrement, threshold, lastAmplitude, lastFrequency, oscIndex, table,
                        tableLength, inv, accum, active);
}

void oscillatorsAvx2(const float* channels, float pitchIncrement, float threshold, float* lastAmplitude,
                     float* lastFrequency, float* oscIndex, const float* table, float tableLength, float inv,
                     float* accum, int active)
{
    static constexpr decltype(&oscillatorsAtAvx2<1>) kernels[] = {oscillatorsAtAvx2<1>, oscillatorsAtAvx2<2>,
                                                                   oscillatorsAtAvx2<3>, oscillatorsAtAvx2<4>};
    oscillatorGroups<8>(kernels, channels, pitchIncrement, threshold, lastAmplitude, lastFrequency, oscIndex, table,
                        tableLength, inv, accum, active);
}

void oscillatorsWide(const float* channels, float pitchIncrement, float threshold, float* lastAmplitude,
                     float* lastFrequency, float* oscIndex, const float* table, float tableLength, float inv,
                     float* accum, int active)
{
    static constexpr decltype(&oscillatorsAtAvx512<1>) kernels[] = {
        oscillatorsAtAvx512<1>, oscillatorsAtAvx512<2>, oscillatorsAtAvx512<3>,
        oscillatorsAtAvx512<4>, oscillatorsAtAvx512<5>, oscillatorsAtAvx512<6>};
    oscillatorGroups<16>(kernels, channels, pitchIncrement, threshold, lastAmplitude, lastFrequency, oscIndex, table,
                         tableLength, inv, accum, active);
}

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

// The fold also runs the first stages.
TREVALIN_AVX2 void foldAvx2(const float* x, const float* w, int n, int a, float* z, const Transform& t)
{
    foldFront<8>(x, w, n, a, z, t.frontOrder.data(), t.frontRe.data(), t.frontIm.data());
}

TREVALIN_AVX2 void stagesAvx2(float* z, int points, const Transform& t)
{
    stagesAfterFront<8>(z, points, t.wideTwiddleRe.data(), t.wideTwiddleIm.data());
}

TREVALIN_AVX512 void foldWide(const float* x, const float* w, int n, int a, float* z, const Transform& t)
{
    foldFront<16>(x, w, n, a, z, t.frontOrder.data(), t.frontRe.data(), t.frontIm.data());
}

TREVALIN_AVX512 void stagesWide(float* z, int points, const Transform& t)
{
    stagesAfterFront<16>(z, points, t.wideTwiddleRe.data(), t.wideTwiddleIm.data());
}

}  // namespace

struct PhaseVocoder::Kernels {
    // Floats per vector of the fold's front stages; 0 where the fold runs none.
    int frontLanes;
    // The windowed frame folded by the current time into the transform's bit-reversed order, and
    // the transform's stages that the fold leaves.
    void (*fold)(const float* x, const float* w, int n, int a, float* z, const Transform& t);
    void (*stages)(float* z, int points, const Transform& t);
    // The split step, the channels and the deferral, as far as the kernel goes: each returns the first
    // split step or channel left to the portable loops.
    int (*split)(float* z, int points, int last, const float* splitRe, const float* splitIm, float scale);
    int (*channels)(const float* x, const float* angle, float* lastPhase, float* channels, int count, float binHz,
                    float phaseToHz);
    int (*defer)(const float* x, float* pending, int from, int to);
    // The oscillators of the channels below active, added to the hop's samples in accum.
    void (*oscillators)(const float* channels, float pitchIncrement, float threshold, float* lastAmplitude,
                        float* lastFrequency, float* oscIndex, const float* table, float tableLength, float inv,
                        float* accum, int active);
};

namespace {

constexpr PhaseVocoder::Kernels kBaseKernels = {0,         foldBase,  stagesBase,     splitBase,
                                                channelsBase, deferBase, oscillatorsBase};
#if defined(__x86_64__)
constexpr PhaseVocoder::Kernels kKernels[cpufeatures::kLevelCount] = {
    kBaseKernels,
    {8, foldAvx2, stagesAvx2, avx2Split, avx2Channels, avx2Defer, oscillatorsAvx2},
    {16, foldWide, stagesWide, wideSplit, wideChannels, wideDefer, oscillatorsWide},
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
    const int lanes = kernels_->frontLanes;
    if (lanes > 0) {
        const int rowsPerVector = lanes / 2;
        const int rowBits = __builtin_ctz(static_cast<unsigned>(rowsPerVector));
        for (int q = 0; q < points / rowsPerVector; ++q)
            t.frontOrder.push_back(reverseBits(q, bits - rowBits));
        // The front stages' doubled twiddles, each spread over a whole vector.
        for (int half = 1; half < rowsPerVector; half <<= 1) {
            for (int j = 0; j < half; ++j) {
                for (int lane = 0; lane < lanes; ++lane) {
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
    kernels_->oscillators(channels_.data(), pitchIncrement, synthThreshold_, lastAmplitude_.data(),
                          lastFrequency_.data(), oscIndex_.data(), oscTable_.data(), static_cast<float>(oscTableLength_),
                          invInterpolation_, synthAccum_.data(), active);
}
