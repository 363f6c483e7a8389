/*
 * Shifts pitch by a factor with a phase vocoder, a quarter frame at a time. process feeds samples
 * into a frame FIFO. Each time a hop has gathered, processFrame windows the frame and runs the
 * forward fft. It then calls analyse, remap and synthesise, and runs the inverse fft, whose output
 * it overlap-adds into the output FIFO. analyse must come before remap, since it clears the
 * synthesis bins that remap adds into. The vector loops run through a kernel table chosen once for
 * the processor, and scalar loops finish the bins they leave. lastPhase_, phaseSum_, the FIFOs and
 * outAccum_ carry state from frame to frame until reset.
 */
#include "FreqPitchShift.h"

#include "CpuFeatures.h"
#include "FftStages.h"
#include "SingleMath.h"
#include "VectorTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace singlemath;

namespace {

// process clamps every output sample to plus or minus this value.
constexpr float kLimit = 0.85f;
// The hop is a quarter frame, so each input sample takes part in four frames: for a 1024-sample
// frame the hop is 256.
constexpr int kOversampling = 4;
// At the neutral factor every bin keeps the phase it was analysed with, so a frame comes back as the
// windowed input and the squared Hann windows of four overlapping frames add up to 1.5 times the
// input. At any other factor the bins' phases drift apart from one another and the frames add partly
// in power: on speech those factors settle about 0.5 dB below the input. Neutral frames are scaled
// to that level, so that the level does not jump as the factor passes 1.
constexpr float kWindowOverlapSum = 1.5f;
constexpr float kShiftedLevel = 0.944f;
constexpr float kNeutralGain = kShiftedLevel / kWindowOverlapSum;

using namespace vectortypes;

// The bins k .. k + W - 1 as floats, F a vector of W floats and I of W ints.
template <typename F, typename I>
__attribute__((always_inline)) inline F binNumbers(int k)
{
    // Lane offsets 0, 1, 2, ... are added to k and then converted: k = 8 on four lanes gives 8, 9,
    // 10, 11.
    I first;
    for (int i = 0; i < static_cast<int>(sizeof(I) / sizeof(int)); ++i)
        first[i] = i;
    return __builtin_convertvector(k + first, F);
}

// The analysis of as many bins at a time as F holds floats, each with the operations of
// FreqPitchShift::analyse; returns the number of bins done. I holds as many ints.
template <typename F, typename I>
__attribute__((always_inline)) inline int analyseBins(const float* work, const float* angles, float* lastPhase,
                                                      float* magnitudes, float* frequencies, int bins,
                                                      float expectedAdvance, float binHz, float oversampling)
{
    // evens and odds pick the real and the imaginary floats out of two loads of interleaved
    // complex values, which turns 2 * kWidth floats into kWidth bins.
    constexpr int kWidth = sizeof(F) / sizeof(float);
    I evens, odds;
    for (int i = 0; i < kWidth; ++i) {
        evens[i] = 2 * i;
        odds[i] = 2 * i + 1;
    }
    int k = 0;
    // Only whole vectors are done here; the caller's scalar loop goes on from the returned k. With
    // 12 bins on eight lanes, bins 8 to 11 are left to it.
    for (; k + kWidth <= bins; k += kWidth) {
        const F a = load<F>(work + 2 * k);
        const F b = load<F>(work + 2 * k + kWidth);
        const F re = __builtin_shuffle(a, b, evens);
        const F im = __builtin_shuffle(a, b, odds);
        const F magnitude = 2.0f * squareRoots(re * re + im * im);
        const F phase = load<F>(angles + k);

        // The phase advance since the last frame, less the advance a sine at the bin's centre
        // would make in one hop.
        F d = phase - load<F>(lastPhase + k);
        store(lastPhase + k, phase);
        const F bin = binNumbers<F, I>(k);
        d = d - bin * expectedAdvance;

        // The nearest even multiple of pi towards zero from the truncated quotient.
        I q = __builtin_convertvector(d / kPi, I);
        // In two's complement, q & 1 is 1 for an odd q of either sign, so an odd quotient moves
        // one step away from zero to its even neighbour, as in the scalar branch.
        const I odd = q & 1;
        q = q >= 0 ? q + odd : q - odd;
        // d now lies in [-pi, pi). For d = 4, q truncates to 1, is raised to 2, and d becomes 4 -
        // 2 pi, about -2.28.
        d = d - __builtin_convertvector(q, F) * kPi;

        // The deviation in bins: with oversampling 4, a deviation of plus or minus pi is plus or
        // minus 2 bins.
        d = oversampling * d / kTwoPi;
        store(magnitudes + k, magnitude);
        store(frequencies + k, bin * binHz + d * binHz);
    }
    return k;
}

// The synthesis phases of as many bins at a time as F holds floats, each with the operations of
// FreqPitchShift::synthesise; returns the number of bins done. I, D and L hold as many ints, doubles
// and 64-bit ints.
template <typename F, typename I, typename D, typename L>
__attribute__((always_inline)) inline int synthesisPhases(const float* frequencies, float* phaseSum, int bins,
                                                          float expectedAdvance, float binHz, float oversampling)
{
    constexpr int kWidth = sizeof(F) / sizeof(float);
    int k = 0;
    for (; k + kWidth <= bins; k += kWidth) {
        const F bin = binNumbers<F, I>(k);
        F d = load<F>(frequencies + k) - bin * binHz;
        d = d / binHz;
        d = kTwoPi * d / oversampling;
        d = d + bin * expectedAdvance;

        // The sum is formed in doubles and whole turns are taken off, as in the scalar tail of
        // synthesise.
        const D sum = __builtin_convertvector(load<F>(phaseSum + k), D) + __builtin_convertvector(d, D);
        const D turns = nearestIntegers<D, L>(sum / kTwoPiDouble);
        store(phaseSum + k, __builtin_convertvector(sum - kTwoPiDouble * turns, F));
    }
    return k;
}

// Four-lane and eight-lane instances for the kernel table. Each returns how many bins it finished.
int analyseBase(const float* work, const float* angles, float* lastPhase, float* magnitudes, float* frequencies,
                int bins, float expectedAdvance, float binHz, float oversampling)
{
    return analyseBins<Floats4, Ints4>(work, angles, lastPhase, magnitudes, frequencies, bins, expectedAdvance,
                                       binHz, oversampling);
}

TREVALIN_AVX2 int analyseAvx2(const float* work, const float* angles, float* lastPhase, float* magnitudes,
                              float* frequencies, int bins, float expectedAdvance, float binHz, float oversampling)
{
    return analyseBins<Floats8, Ints8>(work, angles, lastPhase, magnitudes, frequencies, bins, expectedAdvance,
                                       binHz, oversampling);
}

int synthesisPhasesBase(const float* frequencies, float* phaseSum, int bins, float expectedAdvance, float binHz,
                        float oversampling)
{
    return synthesisPhases<Floats4, Ints4, Doubles4, Longs4>(frequencies, phaseSum, bins, expectedAdvance, binHz,
                                                             oversampling);
}

TREVALIN_AVX2 int synthesisPhasesAvx2(const float* frequencies, float* phaseSum, int bins, float expectedAdvance,
                                      float binHz, float oversampling)
{
    return synthesisPhases<Floats8, Ints8, Doubles8, Longs8>(frequencies, phaseSum, bins, expectedAdvance, binHz,
                                                             oversampling);
}

}  // namespace

// Function pointers for one processor level: the transform stages, the analysis loop and the
// synthesis-phase loop. kernels_ points at one entry of kKernels.
struct FreqPitchShift::Kernels {
    void (*stages)(float* z, int points, const float* wideRe, const float* wideIm);
    int (*analyse)(const float* work, const float* angles, float* lastPhase, float* magnitudes, float* frequencies,
                   int bins, float expectedAdvance, float binHz, float oversampling);
    int (*synthesisPhases)(const float* frequencies, float* phaseSum, int bins, float expectedAdvance, float binHz,
                           float oversampling);
};

namespace {

// The per-bin loops gain nothing from vectors wider than 256 bits.
constexpr FreqPitchShift::Kernels kKernels[cpufeatures::kLevelCount] = {
    {fftstages::runBase, analyseBase, synthesisPhasesBase},
    {fftstages::runAvx2, analyseAvx2, synthesisPhasesAvx2},
    {fftstages::runWide, analyseAvx2, synthesisPhasesAvx2},
};

}  // namespace

// Everything is sized from blockSize. A frame is 2 * blockSize samples and has blockSize_ analysed
// bins, and work_ holds the frame as interleaved complex values. For blockSize 512 at 22050 Hz:
// frame 1024, hop 256, fifoLatency_ 768, binHz_ about 21.5 Hz, and expectedAdvance_ pi/2.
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
    // A periodic Hann window, applied both before analysis and after synthesis.
    for (int k = 0; k < frameSize_; ++k) {
        const float angle = kTwoPi * static_cast<float>(k) / static_cast<float>(frameSize_);
        window_[k] = 0.5f * (1.0f - roundedCos(angle));
    }

    const int m = frameSize_;
    // These are the pairs of the bit-reversal permutation, as float offsets into interleaved data.
    // Each pair is kept once (i < j), so fft swaps it only once. For m = 4 the only pair is
    // offsets 2 and 4, which are points 1 and 2.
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

    // Rounded, so a quotient of logarithms just below an integer still counts the right number of
    // stages.
    const int stages = static_cast<int>(std::log(static_cast<double>(m)) / std::log(2.0) + 0.5);
    for (float sign : {-1.0f, 1.0f}) {
        std::vector<float>& table = sign < 0.0f ? forwardTwiddles_ : inverseTwiddles_;
        // A stage of half-span span / 4 points gets that many twiddles, built by repeated
        // multiplication by the unit step and stored as (re, im) pairs, one stage after another.
        // The forward table uses the negated sine. fft's scalar path reads the table in this same
        // order.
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

    kernels_ = &cpufeatures::chosen(kKernels);
    singleMath_ = &singlemath::chosenKernels();
    // The vector stages need at least minPoints points, so smaller frames use fft's scalar loops.
    // In the interleaved table, the stage of half-span h starts at float offset 2 (h - 1), which
    // is what at accumulates.
    vectorStages_ = m >= fftstages::minPoints;
    for (int half = 1, at = 0; vectorStages_ && half < m; at += 2 * half, half <<= 1) {
        fftstages::appendStage(forwardTwiddles_.data() + at, forwardTwiddles_.data() + at + 1, 2, half,
                               wideForwardRe_, wideForwardIm_);
        fftstages::appendStage(inverseTwiddles_.data() + at, inverseTwiddles_.data() + at + 1, 2, half,
                               wideInverseRe_, wideInverseIm_);
    }
}

// Clears all history and puts rover_ back where the constructor left it. The tables and the chosen
// kernels stay.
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
    // Each input sample is written at rover_, and the output is read from outFifo_ at indices 0 to
    // hop_ - 1, the hop the last frame finished. Following the shifts, an input sample comes out
    // frameSize_ samples later. Every frame that completes inside this block uses this call's
    // factor.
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
        // The windowed frame goes in as real values with zero imaginary parts.
        work[2 * k] = inFifo_[k] * window_[k];
        work[2 * k + 1] = 0.0f;
    }
    // Only an exact 1 counts as neutral.
    const bool neutral = factor == 1.0f;
    fft(-1.0f);
    analyse();
    remap(factor);
    synthesise(neutral);
    // Clears the imaginary part of bin blockSize_ and every float above it, which empties the
    // upper half of the spectrum before the inverse transform.
    std::fill(work + frameSize_ + 1, work + workLength_, 0.0f);
    fft(1.0f);

    // The divisor is oversampling_ times blockSize_; for blockSize 512 that is 4 * 512 = 2048.
    const float scale = static_cast<float>(oversampling_ * blockSize_);
    const float gain = neutral ? kNeutralGain : 1.0f;
    for (int k = 0; k < frameSize_; ++k)
        outAccum_[k] += 2.0f * window_[k] * work[2 * k] / scale * gain;
    // The first hop_ sums are final, because no later frame adds to them. Only the first frame of
    // outAccum_ is ever added to, so the shift pulls zeros from its second half into the last hop_
    // places.
    std::copy(outAccum_.begin(), outAccum_.begin() + hop_, outFifo_.begin());
    std::memmove(outAccum_.data(), outAccum_.data() + hop_, sizeof(float) * frameSize_);
    // The last fifoLatency_ input samples become the start of the next frame, and rover_ was reset
    // to fill the remaining hop.
    std::memmove(inFifo_.data(), inFifo_.data() + hop_, sizeof(float) * fifoLatency_);
}

void FreqPitchShift::analyse()
{
    const float* work = work_.data();
    const float oversampling = static_cast<float>(oversampling_);
    // angles_ keeps each bin's analysed phase for this frame. synthesise reuses these phases for a
    // neutral frame.
    singleMath_->roundedAngles(work, angles_.data(), blockSize_);
    int k = kernels_->analyse(work, angles_.data(), lastPhase_.data(), analysisMagnitude_.data(),
                              analysisFrequency_.data(), blockSize_, expectedAdvance_, binHz_, oversampling);
    // The scalar tail for the bins the vector kernel did not reach.
    for (; k < blockSize_; ++k) {
        const float re = work[2 * k];
        const float im = work[2 * k + 1];
        const float magnitude = 2.0f * std::sqrt(re * re + im * im);
        const float phase = angles_[k];

        float d = phase - lastPhase_[k];
        lastPhase_[k] = phase;
        d = d - static_cast<float>(k) * expectedAdvance_;

        // The same wrap as in the vector kernel: an odd truncated quotient moves away from zero,
        // which leaves d in [-pi, pi).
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
    // Cleared here because remap only adds into the bins it reaches; bins that no source maps to
    // stay silent.
    std::fill(synthesisMagnitude_.begin(), synthesisMagnitude_.end(), 0.0f);
    std::fill(synthesisFrequency_.begin(), synthesisFrequency_.end(), 0.0f);
}

void FreqPitchShift::remap(float factor)
{
    // Each source bin k goes to floor(k * factor). Magnitudes that land in the same bin add up,
    // while the frequency is the last one written there. At factor 0.5, bins 2 and 3 both land in
    // bin 1. At factor 1.5 with 512 bins, bin 341 lands in 511 and bin 342 (513) is dropped.
    for (int k = 0; k < blockSize_; ++k) {
        // The exact product decides the target; a factor out of range must not reach outside the bins.
        const double target = static_cast<double>(k) * static_cast<double>(factor);
        // The negated form also drops a NaN product.
        if (!(target >= 0.0 && target < blockSize_))
            continue;
        const int t = static_cast<int>(target);
        synthesisMagnitude_[t] += analysisMagnitude_[k];
        // The estimated frequency is scaled by the factor, not only moved to another bin.
        synthesisFrequency_[t] = analysisFrequency_[k] * factor;
    }
}

void FreqPitchShift::synthesise(bool analysedPhases)
{
    float* work = work_.data();
    const float oversampling = static_cast<float>(oversampling_);
    int k = kernels_->synthesisPhases(synthesisFrequency_.data(), phaseSum_.data(), blockSize_, expectedAdvance_,
                                      binHz_, oversampling);
    for (; k < blockSize_; ++k) {
        const float bin = static_cast<float>(k);
        // The frequency becomes a phase advance per hop: its deviation from the bin centre in
        // bins, times 2 pi / oversampling, plus the centre's own advance. A frequency of exactly k
        // binHz_ advances k expectedAdvance_.
        float d = synthesisFrequency_[k] - bin * binHz_;
        d = d / binHz_;
        d = kTwoPi * d / oversampling;
        d = d + bin * expectedAdvance_;

        // Kept within one turn: a float phase that grows for the whole run loses its fraction.
        const double sum = static_cast<double>(phaseSum_[k]) + static_cast<double>(d);
        // Rounding to the nearest turn keeps the stored phase within plus or minus pi.
        const float phase = static_cast<float>(sum - kTwoPiDouble * std::nearbyint(sum / kTwoPiDouble));
        phaseSum_[k] = phase;
    }
    // The synthesis phases still advance at the neutral factor, so that the next shifted frames go on
    // from where they would have been; only the neutral frame itself takes the analysed phases.
    singleMath_->roundedCosSin(analysedPhases ? angles_.data() : phaseSum_.data(), cosines_.data(), sines_.data(),
                               blockSize_);
    // Each bin is its magnitude times the unit phasor of the chosen phase.
    for (k = 0; k < blockSize_; ++k) {
        const float magnitude = synthesisMagnitude_[k];
        work[2 * k] = magnitude * cosines_[k];
        work[2 * k + 1] = magnitude * sines_[k];
    }
}

void FreqPitchShift::fft(float sign)
{
    float* data = work_.data();
    // Bit reversal first: both paths then run the decimation-in-time stages in place.
    for (std::size_t s = 0; s < swaps_.size(); s += 2) {
        const int i = swaps_[s];
        const int j = swaps_[s + 1];
        std::swap(data[i], data[j]);
        std::swap(data[i + 1], data[j + 1]);
    }

    // The vector stages use the wide tables of the matching direction and do every stage.
    if (vectorStages_) {
        if (sign < 0.0f)
            kernels_->stages(data, frameSize_, wideForwardRe_.data(), wideForwardIm_.data());
        else
            kernels_->stages(data, frameSize_, wideInverseRe_.data(), wideInverseIm_.data());
        return;
    }
    const int length = 2 * frameSize_;
    const float* twiddle = sign < 0.0f ? forwardTwiddles_.data() : inverseTwiddles_.data();
    for (int span = 4; span <= length; span <<= 1) {
        const int half = span / 2;
        // twiddle moves one pair per butterfly index j and is never reset, so it walks the table
        // stage by stage, in the order the constructor built it.
        for (int j = 0; j < half; j += 2, twiddle += 2) {
            const float ur = twiddle[0];
            const float ui = twiddle[1];
            for (int i = j; i < length; i += span) {
                float* p1 = data + i;
                float* p2 = p1 + half;
                // The bottom value times the twiddle is added into the top and subtracted to form
                // the new bottom.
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
