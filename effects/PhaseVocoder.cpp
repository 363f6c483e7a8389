#include "PhaseVocoder.h"

#include "SingleMath.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

PhaseVocoder::PhaseVocoder(int blockSize, int sampleRate)
    : sampleRate_(sampleRate)
    , fftSize_(blockSize)
    , decimation_(kHop)
    , interpolation_(kHop)
    , halfSize_(blockSize / 2)
    , frameTime_(-blockSize)
    , analysisWindow_(fftSize_, 0.0f)
    , inputWindow_(fftSize_, 0.0f)
    , fftBuffer_(fftSize_, 0.0f)
    , channels_(fftSize_ + 2, 0.0f)
    , synthAccum_(interpolation_, 0.0f)
    , synthThreshold_(kThreshold)
    , lastPhase_(halfSize_ + 1, 0.0f)
    , angles_(halfSize_ + 1, 0.0f)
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
    for (int i = 0; i < points; ++i) {
        int j = 0;
        for (int b = 0; b < bits; ++b)
            j |= ((i >> b) & 1) << (bits - 1 - b);
        if (i < j)
            swaps_.push_back(i), swaps_.push_back(j);
    }
    for (int half = 1; half < points; half <<= 1) {
        for (int j = 0; j < half; ++j) {
            const double angle = kTwoPiDouble * j / (2.0 * half);
            twiddleRe_.push_back(static_cast<float>(std::cos(angle)));
            twiddleIm_.push_back(static_cast<float>(std::sin(angle)));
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
    std::fill(synthAccum_.begin(), synthAccum_.end(), 0.0f);
    std::fill(fftBuffer_.begin(), fftBuffer_.end(), 0.0f);
    std::fill(channels_.begin(), channels_.end(), 0.0f);
    frameTime_ = -fftSize_;
}

void PhaseVocoder::process(const float* in, float* out, float factor)
{
    const int n = fftSize_;
    for (int start = 0; start < n; start += kHop) {
        frameTime_ += decimation_;
        if (frameTime_ >= n)
            frameTime_ -= n;

        std::memmove(inputWindow_.data(), inputWindow_.data() + decimation_, sizeof(float) * (n - decimation_));
        std::copy(in + start, in + start + decimation_, inputWindow_.data() + n - decimation_);

        fold();
        realFft();
        toChannels();
        synthesise(factor);

        if (halfSize_ + interpolation_ + frameTime_ >= 0)
            std::copy(synthAccum_.begin(), synthAccum_.end(), out + start);
        else
            std::fill(out + start, out + start + interpolation_, 0.0f);
        std::fill(synthAccum_.begin(), synthAccum_.end(), 0.0f);
    }
}

void PhaseVocoder::fold()
{
    const int n = fftSize_;
    int a = frameTime_;
    while (a < 0)
        a += n;
    a %= n;
    // Every slot receives exactly one product; adding it to zero keeps the sum's rounding (0 + -0 is +0).
    const float* x = inputWindow_.data();
    const float* w = analysisWindow_.data();
    float* buffer = fftBuffer_.data();
    const int first = n - a;
    for (int i = 0; i < first; ++i)
        buffer[a + i] = 0.0f + x[i] * w[i];
    for (int i = first; i < n; ++i)
        buffer[i - first] = 0.0f + x[i] * w[i];
}

void PhaseVocoder::realFft()
{
    // Pairs of real samples form halfSize_ complex values; one complex transform of that length and
    // a split step give the spectrum of all N samples.
    float* z = fftBuffer_.data();
    const int points = halfSize_;
    for (std::size_t s = 0; s < swaps_.size(); s += 2) {
        const int i = 2 * swaps_[s];
        const int j = 2 * swaps_[s + 1];
        std::swap(z[i], z[j]);
        std::swap(z[i + 1], z[j + 1]);
    }
    for (int half = 1; half < points; half <<= 1) {
        const float* wr = twiddleRe_.data() + (half - 1);
        const float* wi = twiddleIm_.data() + (half - 1);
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

    const float scale = 1.0f / static_cast<float>(fftSize_);
    const float r0 = z[0];
    const float i0 = z[1];
    z[0] = (r0 + i0) * scale;
    z[1] = (r0 - i0) * scale;
    for (int k = 1; k <= points / 2; ++k) {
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

void PhaseVocoder::toChannels()
{
    const float* x = fftBuffer_.data();
    float* angle = angles_.data();
    angle[0] = roundedAtan2(0.0f, x[0]);
    roundedAngles(x + 2, angle + 1, halfSize_ - 1);
    angle[halfSize_] = roundedAtan2(0.0f, x[1]);
    for (int k = 0; k <= halfSize_; ++k) {
        const bool edge = k == 0 || k == halfSize_;
        const float re = k == halfSize_ ? x[1] : x[2 * k];
        const float im = edge ? 0.0f : x[2 * k + 1];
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
}

void PhaseVocoder::synthesise(float factor)
{
    const int active = factor > 1.0f ? static_cast<int>(static_cast<float>(halfSize_) / factor) : halfSize_;
    const float pitchIncrement = factor * static_cast<float>(oscTableLength_) / static_cast<float>(sampleRate_);
    for (int k = 0; k < active; ++k) {
        const float target = channels_[2 * k + 1] * pitchIncrement;
        channels_[2 * k + 1] = target;
        if (channels_[2 * k] < synthThreshold_)
            channels_[2 * k] = 0.0f;
    }
    int k = 0;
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
