#include "TRANSFORM.h"

#include "CpuFeatures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxHalfLength = 1024;
// Butterflies per wide vector.
constexpr int kWideLanes = 8;

#if defined(__x86_64__)
// One forward stage of span at least kWideLanes, eight butterflies at a time, each with the
// operations of the one-at-a-time loop.
TREVALIN_AVX512 void wideForwardStage(double* re, double* im, int m, int span, const double* wc, const double* ws)
{
    for (int base = 0; base < m; base += 2 * span) {
        for (int k = 0; k < span; k += kWideLanes) {
            const int top = base + k;
            const int bottom = top + span;
            const __m512d c = _mm512_loadu_pd(wc + k);
            const __m512d s = _mm512_loadu_pd(ws + k);
            const __m512d br = _mm512_loadu_pd(re + bottom);
            const __m512d bi = _mm512_loadu_pd(im + bottom);
            const __m512d tr = _mm512_sub_pd(_mm512_mul_pd(br, c), _mm512_mul_pd(bi, s));
            const __m512d ti = _mm512_add_pd(_mm512_mul_pd(br, s), _mm512_mul_pd(bi, c));
            const __m512d r = _mm512_loadu_pd(re + top);
            const __m512d i = _mm512_loadu_pd(im + top);
            _mm512_storeu_pd(re + bottom, _mm512_sub_pd(r, tr));
            _mm512_storeu_pd(im + bottom, _mm512_sub_pd(i, ti));
            _mm512_storeu_pd(re + top, _mm512_add_pd(r, tr));
            _mm512_storeu_pd(im + top, _mm512_add_pd(i, ti));
        }
    }
}

TREVALIN_AVX512 void wideInverseStage(double* re, double* im, int m, int span, const double* wc, const double* ws)
{
    for (int base = 0; base < m; base += 2 * span) {
        for (int t = 0; t < span; t += kWideLanes) {
            const int top = base + t;
            const int bottom = top + span;
            const __m512d c = _mm512_loadu_pd(wc + t);
            const __m512d s = _mm512_loadu_pd(ws + t);
            const __m512d r = _mm512_loadu_pd(re + top);
            const __m512d i = _mm512_loadu_pd(im + top);
            const __m512d br = _mm512_loadu_pd(re + bottom);
            const __m512d bi = _mm512_loadu_pd(im + bottom);
            const __m512d dr = _mm512_sub_pd(r, br);
            const __m512d di = _mm512_sub_pd(i, bi);
            _mm512_storeu_pd(re + top, _mm512_add_pd(r, br));
            _mm512_storeu_pd(im + top, _mm512_add_pd(i, bi));
            _mm512_storeu_pd(re + bottom, _mm512_sub_pd(_mm512_mul_pd(dr, c), _mm512_mul_pd(di, s)));
            _mm512_storeu_pd(im + bottom, _mm512_add_pd(_mm512_mul_pd(dr, s), _mm512_mul_pd(di, c)));
        }
    }
}
#endif

}  // namespace

TRANSFORM::TRANSFORM(int length)
{
    init(length);
}

void TRANSFORM::init(int length)
{
    length_ = length;
    halfLength_ = length / 2;
    quarterLength_ = length / 4;
    const int m = halfLength_;
    stageCount_ = m > 0 ? static_cast<int>(std::floor(std::log10(static_cast<double>(m)) / std::log10(2.0) + 0.5)) : 0;
    if (m < 2 || m > kMaxHalfLength || m != (1 << stageCount_) || length != 2 * m) {
        // A transform of the wrong size would silently compute garbage: stop here.
        std::fprintf(stderr, "ERROR: TRANSFORM::init:%d\n", stageCount_);
        std::exit(EXIT_FAILURE);
    }

    swapFrom_.clear();
    swapTo_.clear();
    std::vector<bool> visited(m, false);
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
#if defined(__x86_64__)
    wide_ = cpufeatures::level() == cpufeatures::Level::Avx512;
#endif

    for (int type = 0; type < 2; ++type) {
        Twiddles& f = forward_[type];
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
    if (type == Dft || type == OddDft || type == MdctRotation)
        return type;
    std::fputs("Unknown Transform type (DFT considered)\n", stderr);
    return Dft;
}

void TRANSFORM::swap(double* re, double* im) const
{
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

void TRANSFORM::forwardButterflies(double* re, double* im, const Twiddles& w) const
{
    const int m = halfLength_;
    for (int span = 1; span < m; span *= 2) {
        const double* wc = w.cos.data() + span - 1;
        const double* ws = w.sin.data() + span - 1;
#if defined(__x86_64__)
        if (wide_ && span >= kWideLanes) {
            wideForwardStage(re, im, m, span, wc, ws);
            continue;
        }
#endif
        for (int base = 0; base < m; base += 2 * span) {
            for (int k = 0; k < span; ++k) {
                const int top = base + k;
                const int bottom = top + span;
                const double tr = re[bottom] * wc[k] - im[bottom] * ws[k];
                const double ti = re[bottom] * ws[k] + im[bottom] * wc[k];
                re[bottom] = re[top] - tr;
                im[bottom] = im[top] - ti;
                re[top] += tr;
                im[top] += ti;
            }
        }
    }
}

void TRANSFORM::inverseButterflies(double* re, double* im, const Twiddles& w) const
{
    const int m = halfLength_;
    int at = 0;
    for (int span = m / 2; span >= 1; span /= 2) {
        const double* wc = w.cos.data() + at;
        const double* ws = w.sin.data() + at;
#if defined(__x86_64__)
        if (wide_ && span >= kWideLanes) {
            wideInverseStage(re, im, m, span, wc, ws);
            at += span;
            continue;
        }
#endif
        for (int base = 0; base < m; base += 2 * span) {
            for (int t = 0; t < span; ++t) {
                const int top = base + t;
                const int bottom = top + span;
                const double dr = re[top] - re[bottom];
                const double di = im[top] - im[bottom];
                re[top] += re[bottom];
                im[top] += im[bottom];
                re[bottom] = dr * wc[t] - di * ws[t];
                im[bottom] = dr * ws[t] + di * wc[t];
            }
        }
        at += span;
    }
}

// Pairs k = first .. M/2-1 with q = partnerSum - k.
void TRANSFORM::forwardSplit(double* re, double* im, int first, int partnerSum, const Twiddles& split) const
{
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
    swap(re, im);
    forwardButterflies(re, im, forward_[type]);
    if (type == OddDft) {
        forwardSplit(re, im, 0, m - 1, split_[OddDft]);
        return;
    }
    const double r0 = re[0];
    re[0] = r0 + im[0];
    im[0] = r0 - im[0];
    forwardSplit(re, im, 1, m, split_[Dft]);
    im[m / 2] = -im[m / 2];
}

void TRANSFORM::invtrans(double* re, double* im, int type) const
{
    type = checkedType(type);
    const int m = halfLength_;
    if (type == MdctRotation) {
        for (int k = 0; k < m; ++k) {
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
        re[m / 2] *= 2.0;
        im[m / 2] *= -2.0;
    }
    inverseButterflies(re, im, inverse_[type]);
    swap(re, im);
    const double scale = 1.0 / length_;
    for (int k = 0; k < m; ++k) {
        re[k] *= scale;
        im[k] *= scale;
    }
}
