/*
 * Computes in-place radix-2 transforms of length / 2 complex values, held as separate re and im
 * double arrays, with a split step on top that turns them into real-input bins, plus a per-bin
 * rotation type. init must run before dirtrans or invtrans: it builds the bit-reversal swap pairs
 * and every twiddle table, and picks the stage kernel for the CPU level. After that the const
 * methods only read these tables. The forward path swaps into bit-reversed order, runs
 * decimation-in-time stages, then splits. The inverse path undoes the split, runs
 * decimation-in-frequency stages, swaps back and scales.
 */
#include "TRANSFORM.h"

#include "CpuFeatures.h"
#include "VectorTypes.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

using namespace vectortypes;

// One forward stage, as many butterflies at a time as D holds doubles (span a multiple of that),
// each with the operations of the one-at-a-time loop.
template <typename D>
__attribute__((always_inline)) inline void forwardStage(double* re, double* im, int m, int span, const double* wc,
                                                        const double* ws)
{
    // Lanes per step: 1 for plain double, which makes that instantiation the one-at-a-time loop.
    // span is a power of two no smaller than kWidth, so k never steps past a group.
    constexpr int kWidth = sizeof(D) / sizeof(double);
    // Groups of 2 * span elements; in each, element top pairs with top + span and twiddle k.
    for (int base = 0; base < m; base += 2 * span) {
        for (int k = 0; k < span; k += kWidth) {
            const int top = base + k;
            const int bottom = top + span;
            const D c = load<D>(wc + k);
            const D s = load<D>(ws + k);
            const D br = load<D>(re + bottom);
            const D bi = load<D>(im + bottom);
            // The bottom value times c + i s; forward tables hold negated sines, so this turns it
            // clockwise.
            const D tr = br * c - bi * s;
            const D ti = br * s + bi * c;
            const D r = load<D>(re + top);
            const D i = load<D>(im + top);
            store(re + bottom, r - tr);
            store(im + bottom, i - ti);
            store(re + top, r + tr);
            store(im + top, i + ti);
        }
    }
}

// Decimation-in-frequency butterfly: the sum stays on top and the difference, times the twiddle,
// goes to the bottom; inverse tables hold positive sines.
template <typename D>
__attribute__((always_inline)) inline void inverseStage(double* re, double* im, int m, int span, const double* wc,
                                                        const double* ws)
{
    constexpr int kWidth = sizeof(D) / sizeof(double);
    for (int base = 0; base < m; base += 2 * span) {
        for (int t = 0; t < span; t += kWidth) {
            const int top = base + t;
            const int bottom = top + span;
            const D c = load<D>(wc + t);
            const D s = load<D>(ws + t);
            const D r = load<D>(re + top);
            const D i = load<D>(im + top);
            const D br = load<D>(re + bottom);
            const D bi = load<D>(im + bottom);
            const D dr = r - br;
            const D di = i - bi;
            store(re + top, r + br);
            store(im + top, i + bi);
            store(re + bottom, dr * c - di * s);
            store(im + bottom, dr * s + di * c);
        }
    }
}

// All radix-2 stages, each on the widest vector, of at most Widest doubles, that its span fills.
// Forward stages have spans 1, 2, 4, ... with their twiddles at span - 1; inverse stages spans M/2
// down to 1 with theirs one after the other.
template <int Widest>
__attribute__((always_inline)) inline void stages(double* re, double* im, int m, const double* cos,
                                                  const double* sin, bool forward)
{
    // Running offset into the inverse twiddles, which store each span's entries back to back;
    // forward stages ignore it. For m = 8, forward spans 1, 2, 4 read at 0, 1, 3 and inverse spans
    // 4, 2, 1 read at 0, 4, 6: m - 1 = 7 entries either way.
    int at = 0;
    for (int step = 1; step < m; step *= 2) {
        const int span = forward ? step : m / (2 * step);
        const double* wc = cos + (forward ? span - 1 : at);
        const double* ws = sin + (forward ? span - 1 : at);
        at += span;
        // A power-of-two span of 8 or more fills Doubles8 exactly; smaller spans fall through to
        // narrower types, down to plain double for span 1.
        if constexpr (Widest >= 8) {
            if (span >= 8) {
                forward ? forwardStage<Doubles8>(re, im, m, span, wc, ws) : inverseStage<Doubles8>(re, im, m, span, wc, ws);
                continue;
            }
        }
        if constexpr (Widest >= 4) {
            if (span >= 4) {
                forward ? forwardStage<Doubles4>(re, im, m, span, wc, ws) : inverseStage<Doubles4>(re, im, m, span, wc, ws);
                continue;
            }
        }
        if (span >= 2)
            forward ? forwardStage<Doubles2>(re, im, m, span, wc, ws) : inverseStage<Doubles2>(re, im, m, span, wc, ws);
        else
            forward ? forwardStage<double>(re, im, m, span, wc, ws) : inverseStage<double>(re, im, m, span, wc, ws);
    }
}

void stagesBase(double* re, double* im, int m, const double* cos, const double* sin, bool forward)
{
    stages<2>(re, im, m, cos, sin, forward);
}

TREVALIN_AVX2 void stagesAvx2(double* re, double* im, int m, const double* cos, const double* sin, bool forward)
{
    stages<4>(re, im, m, cos, sin, forward);
}

TREVALIN_AVX512 void stagesWide(double* re, double* im, int m, const double* cos, const double* sin, bool forward)
{
    stages<8>(re, im, m, cos, sin, forward);
}

// Indexed by CPU level in the order base, AVX2, AVX-512; init picks the entry.
constexpr decltype(&stagesBase) kStages[cpufeatures::kLevelCount] = {stagesBase, stagesAvx2, stagesWide};

}  // namespace

TRANSFORM::TRANSFORM(int length)
{
    init(length);
}

void TRANSFORM::init(int length)
{
    // Code a plugin host loads must not end the host's process: the sizes are checked where they
    // are chosen (the catalogue's block lengths), this only catches a new caller's mistake.
    assert(supports(length));
    length_ = length;
    halfLength_ = length / 2;
    quarterLength_ = length / 4;
    const int m = halfLength_;
    // log2(m), rounded so that a ratio landing just below a whole number still counts right: m =
    // 512 gives 9, and m of 0 or 1 gives no stages.
    stageCount_ = m > 0 ? static_cast<int>(std::floor(std::log10(static_cast<double>(m)) / std::log10(2.0) + 0.5)) : 0;

    swapFrom_.clear();
    swapTo_.clear();
    std::vector<bool> visited(m, false);
    // 0 and m - 1 reverse to themselves, so the loop skips them; marking r records each pair once.
    // For m = 8: 1 reverses to 4 and 3 to 6, giving (1, 4) and (3, 6), and later 4 and 6 are
    // skipped.
    for (int i = 1; i < m - 1; ++i) {
        if (visited[i])
            continue;
        int r = 0;
        for (int b = 0; b < stageCount_; ++b)
            r |= ((i >> b) & 1) << (stageCount_ - 1 - b);
        if (r != i) {
            swapFrom_.push_back(i);
            swapTo_.push_back(r);
            visited[r] = true;
        }
    }
    swapCount_ = static_cast<int>(swapFrom_.size());
    stages_ = cpufeatures::chosen(kStages);

    for (int type = 0; type < 2; ++type) {
        Twiddles& f = forward_[type];
        // For each span c, its entries sit at c - 1 .. 2c - 2, with angle pi k / c for type 0 or
        // pi (2k + 1) / (2c) for type 1, and the sine stored negated.
        f.cos.assign(m > 1 ? m - 1 : 0, 0.0);
        f.sin.assign(f.cos.size(), 0.0);
        for (int c = 1; c < m; c *= 2) {
            for (int k = 0; k < c; ++k) {
                const double angle = type == 0 ? kPi * k / c : kPi * (2 * k + 1) / (2.0 * c);
                f.cos[c - 1 + k] = std::cos(angle);
                f.sin[c - 1 + k] = -std::sin(angle);
            }
        }
        Twiddles& v = inverse_[type];
        v.cos.assign(f.cos.size(), 0.0);
        v.sin.assign(f.cos.size(), 0.0);
        // Spans m/2 down to 1 in the order the inverse stages read them, with positive sines.
        int at = 0;
        for (int span = m / 2; span >= 1; span /= 2) {
            for (int t = 0; t < span; ++t, ++at) {
                const double angle = type == 0 ? kPi * t / span : kPi * (2 * t + 1) / (2.0 * span);
                v.cos[at] = std::cos(angle);
                v.sin[at] = std::sin(angle);
            }
        }
        Twiddles& s = split_[type];
        s.cos.assign(quarterLength_, 0.0);
        s.sin.assign(quarterLength_, 0.0);
        for (int k = 0; k < quarterLength_; ++k) {
            const double angle = (type == 0 ? 2.0 * k : 2.0 * k + 1.0) * kPi / length;
            s.cos[k] = std::cos(angle);
            s.sin[k] = std::sin(angle);
        }
    }
    // One angle per complex bin: theta = pi (2k + 1)(m + 1) / (2 length).
    rotation_.cos.assign(m, 0.0);
    rotation_.sin.assign(m, 0.0);
    for (int k = 0; k < m; ++k) {
        const double theta = kPi * (2 * k + 1) * (m + 1) / (2.0 * length);
        rotation_.cos[k] = std::cos(theta);
        rotation_.sin[k] = std::sin(theta);
    }
}

int TRANSFORM::checkedType(int type)
{
    // Any other value is reported and treated as Dft, so an unknown type still indexes the
    // two-entry tables.
    if (type == Dft || type == OddDft || type == MdctRotation)
        return type;
    std::fputs("Unknown Transform type (DFT considered)\n", stderr);
    return Dft;
}

void TRANSFORM::swap(double* re, double* im) const
{
    // Each pair is recorded once and swapping is its own inverse, so the same list serves both
    // directions.
    for (int p = 0; p < swapCount_; ++p) {
        const int i = swapFrom_[p];
        const int r = swapTo_[p];
        const double tr = re[i];
        re[i] = re[r];
        re[r] = tr;
        const double ti = im[i];
        im[i] = im[r];
        im[r] = ti;
    }
}

// Pairs k = first .. M/2-1 with q = partnerSum - k.
void TRANSFORM::forwardSplit(double* re, double* im, int first, int partnerSum, const Twiddles& split) const
{
    // a + i b is half the sum of bin k and the conjugate of bin q; e + i f is half their
    // difference turned by -i; u + i v is that turned by minus the split angle. Each pass writes
    // both ends, so k stops below m/2.
    for (int k = first; k < halfLength_ / 2; ++k) {
        const int q = partnerSum - k;
        const double c = split.cos[k];
        const double s = split.sin[k];
        const double a = (re[k] + re[q]) / 2.0;
        const double b = (im[k] - im[q]) / 2.0;
        const double e = (im[q] + im[k]) / 2.0;
        const double f = (re[q] - re[k]) / 2.0;
        const double u = c * e + s * f;
        const double v = c * f - s * e;
        re[k] = a + u;
        im[k] = b + v;
        re[q] = a - u;
        im[q] = v - b;
    }
}

void TRANSFORM::inverseSplit(double* re, double* im, int first, int partnerSum, const Twiddles& split) const
{
    // Reverses forwardSplit without its halving, so the results come out twice the half-length
    // bins.
    for (int k = first; k < halfLength_ / 2; ++k) {
        const int q = partnerSum - k;
        const double c = split.cos[k];
        const double s = split.sin[k];
        const double a = re[k];
        const double b = re[q];
        const double e = im[k];
        const double f = im[q];
        const double g = c * (a - b) - s * (f + e);
        const double h = s * (a - b) + c * (f + e);
        re[k] = (a + b) - h;
        im[k] = g + (e - f);
        re[q] = (a + b) + h;
        im[q] = g - (e - f);
    }
}

void TRANSFORM::dirtrans(double* re, double* im, int type) const
{
    type = checkedType(type);
    const int m = halfLength_;
    // Multiplies each bin by c - i s, a turn by -theta; no swap or stages.
    if (type == MdctRotation) {
        for (int k = 0; k < m; ++k) {
            const double c = rotation_.cos[k];
            const double s = rotation_.sin[k];
            const double r = re[k] * c + im[k] * s;
            im[k] = im[k] * c - re[k] * s;
            re[k] = r;
        }
        return;
    }
    // Decimation-in-time stages need bit-reversed input, so the swap comes first.
    swap(re, im);
    stages_(re, im, m, forward_[type].cos.data(), forward_[type].sin.data(), true);
    if (type == OddDft) {
        forwardSplit(re, im, 0, m - 1, split_[OddDft]);
        return;
    }
    // Bin 0 has no partner in the split loop: the sum and the difference of its parts go to re[0]
    // and im[0].
    const double r0 = re[0];
    re[0] = r0 + im[0];
    im[0] = r0 - im[0];
    forwardSplit(re, im, 1, m, split_[Dft]);
    // With partnerSum m, bin m/2 is its own partner and the loop stops short of it; only its
    // imaginary sign flips.
    im[m / 2] = -im[m / 2];
}

void TRANSFORM::invtrans(double* re, double* im, int type) const
{
    type = checkedType(type);
    const int m = halfLength_;
    if (type == MdctRotation) {
        for (int k = 0; k < m; ++k) {
            // im is written first because it reads re before re is overwritten; the input im is
            // ignored, and each real value is turned by +theta.
            im[k] = re[k] * rotation_.sin[k];
            re[k] = re[k] * rotation_.cos[k];
        }
        return;
    }
    if (type == OddDft) {
        inverseSplit(re, im, 0, m - 1, split_[OddDft]);
    } else {
        const double r0 = re[0];
        re[0] = r0 + im[0];
        im[0] = r0 - im[0];
        inverseSplit(re, im, 1, m, split_[Dft]);
        // Bins 0 and m/2 get the same factor 2 that inverseSplit leaves on the others, and the
        // sign flip undoes dirtrans's.
        re[m / 2] *= 2.0;
        im[m / 2] *= -2.0;
    }
    // Decimation-in-frequency stages leave their output bit-reversed, so the swap follows them.
    stages_(re, im, m, inverse_[type].cos.data(), inverse_[type].sin.data(), false);
    swap(re, im);
    // 1 / length_ is 1 / (2m): m for the unscaled stages and 2 for the split's doubling; length
    // 1024 gives 1/1024.
    const double scale = 1.0 / length_;
    for (int k = 0; k < m; ++k) {
        re[k] *= scale;
        im[k] *= scale;
    }
}
