#include "FreqPitchShift.h"

#include "CpuFeatures.h"
#include "FftStages.h"
#include "SingleMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace singlemath;

namespace {

constexpr float kLimit = 0.85f;
constexpr int kOversampling = 4;

#if defined(__x86_64__)
constexpr int kAvx2Bins = 8;

// The numbers 0 .. 7 plus k, as floats.
TREVALIN_AVX2 inline __m256 binNumbers(int k)
{
    return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// The analysis of eight bins at a time, each with the operations of FreqPitchShift::analyse; returns
// the number of bins done.
TREVALIN_AVX2 int analyseAvx2(const float* work, const float* angles, float* lastPhase, float* magnitudes,
                              float* frequencies, int bins, float expectedAdvance, float binHz, float oversampling)
{
    int k = 0;
    for (; k + kAvx2Bins <= bins; k += kAvx2Bins) {
        // Real and imaginary parts of the interleaved values, in bin order.
        const __m256 a = _mm256_loadu_ps(work + 2 * k);
        const __m256 b = _mm256_loadu_ps(work + 2 * k + kAvx2Bins);
        const __m256 re = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256 im = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))), _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256 magnitude = _mm256_mul_ps(
            _mm256_set1_ps(2.0f), _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(re, re), _mm256_mul_ps(im, im))));
        const __m256 phase = _mm256_loadu_ps(angles + k);

        __m256 d = _mm256_sub_ps(phase, _mm256_loadu_ps(lastPhase + k));
        _mm256_storeu_ps(lastPhase + k, phase);
        const __m256 bin = binNumbers(k);
        d = _mm256_sub_ps(d, _mm256_mul_ps(bin, _mm256_set1_ps(expectedAdvance)));

        // The nearest even multiple of pi towards zero from the truncated quotient.
        __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(d, _mm256_set1_ps(kPi)));
        const __m256i odd = _mm256_and_si256(q, _mm256_set1_epi32(1));
        q = _mm256_blendv_epi8(_mm256_add_epi32(q, odd), _mm256_sub_epi32(q, odd),
                               _mm256_cmpgt_epi32(_mm256_setzero_si256(), q));
        d = _mm256_sub_ps(d, _mm256_mul_ps(_mm256_cvtepi32_ps(q), _mm256_set1_ps(kPi)));

        d = _mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(oversampling), d), _mm256_set1_ps(kTwoPi));
        _mm256_storeu_ps(magnitudes + k, magnitude);
        _mm256_storeu_ps(frequencies + k, _mm256_add_ps(_mm256_mul_ps(bin, _mm256_set1_ps(binHz)),
                                                        _mm256_mul_ps(d, _mm256_set1_ps(binHz))));
    }
    return k;
}

// The synthesis phases of eight bins at a time, each with the operations of
// FreqPitchShift::synthesise; returns the number of bins done.
TREVALIN_AVX2 int synthesisPhasesAvx2(const float* frequencies, float* phaseSum, int bins, float expectedAdvance,
                                      float binHz, float oversampling)
{
    int k = 0;
    const __m256d turn = _mm256_set1_pd(kTwoPiDouble);
    for (; k + kAvx2Bins <= bins; k += kAvx2Bins) {
        const __m256 bin = binNumbers(k);
        __m256 d = _mm256_sub_ps(_mm256_loadu_ps(frequencies + k), _mm256_mul_ps(bin, _mm256_set1_ps(binHz)));
        d = _mm256_div_ps(d, _mm256_set1_ps(binHz));
        d = _mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(kTwoPi), d), _mm256_set1_ps(oversampling));
        d = _mm256_add_ps(d, _mm256_mul_ps(bin, _mm256_set1_ps(expectedAdvance)));

        const __m256 previous = _mm256_loadu_ps(phaseSum + k);
        __m128 halves[2];
        for (int h = 0; h < 2; ++h) {
            const __m256d sum = _mm256_add_pd(_mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(previous)
                                                                     : _mm256_extractf128_ps(previous, 1)),
                                              _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(d)
                                                                     : _mm256_extractf128_ps(d, 1)));
            const __m256d turns = _mm256_round_pd(_mm256_div_pd(sum, turn), _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
            halves[h] = _mm256_cvtpd_ps(_mm256_sub_pd(sum, _mm256_mul_pd(turn, turns)));
        }
        _mm256_storeu_ps(phaseSum + k, _mm256_set_m128(halves[1], halves[0]));
    }
    return k;
}
#endif

}  // namespace

FreqPitchShift::FreqPitchShift(int blockSize, int sampleRate)
    : sampleRate_(sampleRate)
    , frameSize_(2 * blockSize)
    , blockSize_(blockSize)
    , workLength_(2 * frameSize_)
    , inFifo_(frameSize_, 0.0f)
    , outFifo_(blockSize_, 0.0f)
    , window_(frameSize_)
    , work_(workLength_, 0.0f)
    , fifoLatency_(frameSize_ - frameSize_ / kOversampling)
    , hop_(frameSize_ / kOversampling)
    , oversampling_(kOversampling)
    , rover_(fifoLatency_)
    , binHz_(static_cast<float>(sampleRate_) / static_cast<float>(frameSize_))
    , expectedAdvance_(static_cast<float>(hop_) * kTwoPi / static_cast<float>(frameSize_))
    , analysisMagnitude_(blockSize_, 0.0f)
    , analysisFrequency_(blockSize_, 0.0f)
    , lastPhase_(blockSize_, 0.0f)
    , angles_(blockSize_, 0.0f)
    , outAccum_(workLength_, 0.0f)
    , synthesisMagnitude_(blockSize_, 0.0f)
    , synthesisFrequency_(blockSize_, 0.0f)
    , phaseSum_(blockSize_, 0.0f)
    , cosines_(blockSize_, 0.0f)
    , sines_(blockSize_, 0.0f)
{
    for (int k = 0; k < frameSize_; ++k) {
        const float angle = kTwoPi * static_cast<float>(k) / static_cast<float>(frameSize_);
        window_[k] = 0.5f * (1.0f - roundedCos(angle));
    }

    const int m = frameSize_;
    for (int i = 2; i < 2 * m - 2; i += 2) {
        int j = 0;
        for (int bit = 2; bit < 2 * m; bit <<= 1) {
            if (i & bit)
                ++j;
            j <<= 1;
        }
        if (i < j)
            swaps_.push_back(i), swaps_.push_back(j);
    }

    const int stages = static_cast<int>(std::log(static_cast<double>(m)) / std::log(2.0) + 0.5);
    for (float sign : {-1.0f, 1.0f}) {
        std::vector<float>& table = sign < 0.0f ? forwardTwiddles_ : inverseTwiddles_;
        for (int s = 0, span = 4; s < stages; ++s, span <<= 1) {
            const float theta = kPi / static_cast<float>(span / 4);
            const float wr = roundedCos(theta);
            const float wi = sign * roundedSin(theta);
            float ur = 1.0f;
            float ui = 0.0f;
            for (int j = 0; j < span / 2; j += 2) {
                table.push_back(ur);
                table.push_back(ui);
                const float t = ur * wr - ui * wi;
                ui = ur * wi + ui * wr;
                ur = t;
            }
        }
    }

    const cpufeatures::Level level = cpufeatures::level();
    avx2_ = level >= cpufeatures::Level::Avx2;
    if (m >= fftstages::minPoints) {
        stages_ = level == cpufeatures::Level::Avx512 ? fftstages::runWide
                  : level == cpufeatures::Level::Avx2 ? fftstages::runAvx2
                                                      : fftstages::runBase;
    }
    for (int half = 1, at = 0; stages_ && half < m; at += 2 * half, half <<= 1) {
        fftstages::appendStage(forwardTwiddles_.data() + at, forwardTwiddles_.data() + at + 1, 2, half,
                               wideForwardRe_, wideForwardIm_);
        fftstages::appendStage(inverseTwiddles_.data() + at, inverseTwiddles_.data() + at + 1, 2, half,
                               wideInverseRe_, wideInverseIm_);
    }
}

void FreqPitchShift::reset()
{
    std::fill(inFifo_.begin(), inFifo_.end(), 0.0f);
    std::fill(analysisMagnitude_.begin(), analysisMagnitude_.end(), 0.0f);
    std::fill(analysisFrequency_.begin(), analysisFrequency_.end(), 0.0f);
    std::fill(lastPhase_.begin(), lastPhase_.end(), 0.0f);
    std::fill(synthesisMagnitude_.begin(), synthesisMagnitude_.end(), 0.0f);
    std::fill(synthesisFrequency_.begin(), synthesisFrequency_.end(), 0.0f);
    std::fill(phaseSum_.begin(), phaseSum_.end(), 0.0f);
    std::fill(outFifo_.begin(), outFifo_.end(), 0.0f);
    std::fill(outAccum_.begin(), outAccum_.end(), 0.0f);
    std::fill(work_.begin(), work_.end(), 0.0f);
    rover_ = fifoLatency_;
}

void FreqPitchShift::process(const float* in, float* out, float factor)
{
    for (int i = 0; i < blockSize_; ++i) {
        inFifo_[rover_] = in[i];
        out[i] = std::clamp(outFifo_[rover_ - fifoLatency_], -kLimit, kLimit);
        if (++rover_ == frameSize_) {
            rover_ = fifoLatency_;
            processFrame(factor);
        }
    }
}

void FreqPitchShift::processFrame(float factor)
{
    float* work = work_.data();
    for (int k = 0; k < frameSize_; ++k) {
        work[2 * k] = inFifo_[k] * window_[k];
        work[2 * k + 1] = 0.0f;
    }
    fft(-1.0f);
    analyse();
    remap(factor);
    synthesise();
    std::fill(work + frameSize_ + 1, work + workLength_, 0.0f);
    fft(1.0f);

    const float scale = static_cast<float>(oversampling_ * blockSize_);
    for (int k = 0; k < frameSize_; ++k)
        outAccum_[k] += 2.0f * window_[k] * work[2 * k] / scale;
    std::copy(outAccum_.begin(), outAccum_.begin() + hop_, outFifo_.begin());
    std::memmove(outAccum_.data(), outAccum_.data() + hop_, sizeof(float) * frameSize_);
    std::memmove(inFifo_.data(), inFifo_.data() + hop_, sizeof(float) * fifoLatency_);
}

void FreqPitchShift::analyse()
{
    const float* work = work_.data();
    const float oversampling = static_cast<float>(oversampling_);
    roundedAngles(work, angles_.data(), blockSize_);
    int k = 0;
#if defined(__x86_64__)
    if (avx2_)
        k = analyseAvx2(work, angles_.data(), lastPhase_.data(), analysisMagnitude_.data(), analysisFrequency_.data(),
                        blockSize_, expectedAdvance_, binHz_, oversampling);
#endif
    for (; k < blockSize_; ++k) {
        const float re = work[2 * k];
        const float im = work[2 * k + 1];
        const float magnitude = 2.0f * std::sqrt(re * re + im * im);
        const float phase = angles_[k];

        float d = phase - lastPhase_[k];
        lastPhase_[k] = phase;
        d = d - static_cast<float>(k) * expectedAdvance_;

        int q = static_cast<int>(d / kPi);
        if (q >= 0)
            q += q & 1;
        else
            q -= q & 1;
        d = d - static_cast<float>(q) * kPi;

        d = oversampling * d / kTwoPi;
        analysisMagnitude_[k] = magnitude;
        analysisFrequency_[k] = static_cast<float>(k) * binHz_ + d * binHz_;
    }
    std::fill(synthesisMagnitude_.begin(), synthesisMagnitude_.end(), 0.0f);
    std::fill(synthesisFrequency_.begin(), synthesisFrequency_.end(), 0.0f);
}

void FreqPitchShift::remap(float factor)
{
    for (int k = 0; k < blockSize_; ++k) {
        // The exact product decides the target; a factor out of range must not reach outside the bins.
        const double target = static_cast<double>(k) * static_cast<double>(factor);
        if (!(target >= 0.0 && target < blockSize_))
            continue;
        const int t = static_cast<int>(target);
        synthesisMagnitude_[t] += analysisMagnitude_[k];
        synthesisFrequency_[t] = analysisFrequency_[k] * factor;
    }
}

void FreqPitchShift::synthesise()
{
    float* work = work_.data();
    const float oversampling = static_cast<float>(oversampling_);
    int k = 0;
#if defined(__x86_64__)
    if (avx2_)
        k = synthesisPhasesAvx2(synthesisFrequency_.data(), phaseSum_.data(), blockSize_, expectedAdvance_, binHz_,
                                oversampling);
#endif
    for (; k < blockSize_; ++k) {
        const float bin = static_cast<float>(k);
        float d = synthesisFrequency_[k] - bin * binHz_;
        d = d / binHz_;
        d = kTwoPi * d / oversampling;
        d = d + bin * expectedAdvance_;

        // Kept within one turn: a float phase that grows for the whole run loses its fraction.
        const double sum = static_cast<double>(phaseSum_[k]) + static_cast<double>(d);
        const float phase = static_cast<float>(sum - kTwoPiDouble * std::nearbyint(sum / kTwoPiDouble));
        phaseSum_[k] = phase;
    }
    roundedCosSin(phaseSum_.data(), cosines_.data(), sines_.data(), blockSize_);
    for (k = 0; k < blockSize_; ++k) {
        const float magnitude = synthesisMagnitude_[k];
        work[2 * k] = magnitude * cosines_[k];
        work[2 * k + 1] = magnitude * sines_[k];
    }
}

void FreqPitchShift::fft(float sign)
{
    float* data = work_.data();
    for (std::size_t s = 0; s < swaps_.size(); s += 2) {
        const int i = swaps_[s];
        const int j = swaps_[s + 1];
        std::swap(data[i], data[j]);
        std::swap(data[i + 1], data[j + 1]);
    }

    if (stages_) {
        if (sign < 0.0f)
            stages_(data, frameSize_, wideForwardRe_.data(), wideForwardIm_.data());
        else
            stages_(data, frameSize_, wideInverseRe_.data(), wideInverseIm_.data());
        return;
    }
    const int length = 2 * frameSize_;
    const float* twiddle = sign < 0.0f ? forwardTwiddles_.data() : inverseTwiddles_.data();
    for (int span = 4; span <= length; span <<= 1) {
        const int half = span / 2;
        for (int j = 0; j < half; j += 2, twiddle += 2) {
            const float ur = twiddle[0];
            const float ui = twiddle[1];
            for (int i = j; i < length; i += span) {
                float* p1 = data + i;
                float* p2 = p1 + half;
                const float tr = p2[0] * ur - p2[1] * ui;
                const float ti = p2[0] * ui + p2[1] * ur;
                p2[0] = p1[0] - tr;
                p2[1] = p1[1] - ti;
                p1[0] += tr;
                p1[1] += ti;
            }
        }
    }
}
