/*
 * Turns one segment into pitch candidates in three calls that must run in order: dirsegtrans
 * windows and transforms the samples, segpower converts the spectrum to dB levels, and pitchcand
 * takes the cepstrum of those levels and ranks its peaks. samples_ is windowed in place when the
 * transform spans the segment, and pitchcand overwrites it with the cepstrum. workRe_ and workIm_
 * serve as scratch for both transforms.
 */
#include "STATSEG.h"

#include "TRANSFORM.h"
#include "WINDOW.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

constexpr double kPowerFloor = 0.0001;    // keeps the level of silent bins finite (-40 dB)
// Highest pitch searched, Hz: quefrencies below about 1.1 ms hold the spectral envelope's broad
// hump, which would outrank the true period. The limit is a time span, the same at every rate;
// up to 16 kHz the floor of 18 samples is the tighter bound.
constexpr double kTopFrequency = 900.0;
constexpr int kMinQuefrency = 18;
constexpr double kShallowDip = 0.25;

}  // namespace

STATSEG::STATSEG(int segmentLength)
    : segmentLength_(segmentLength)
    , halfLength_(segmentLength / 2)
    , quarterLength_(segmentLength / 4)
    , samples_(segmentLength, 0.0)
    , workRe_(halfLength_, 0.0)
    , workIm_(halfLength_, 0.0)
    , spectrum_(halfLength_)
    , subSpectra_(halfLength_)
    , subSegment_(halfLength_, 0.0)
    , power_(halfLength_, 0.0)
    , level_(halfLength_, 0.0)
{
}

void STATSEG::transformInto(const double* x, int length, const TRANSFORM& transform, std::complex<double>* out)
{
    const int half = length / 2;
    for (int k = 0; k < half; ++k) {
        workRe_[k] = x[2 * k];
        workIm_[k] = x[2 * k + 1];
    }
    transform.dirtrans(workRe_.data(), workIm_.data(), TRANSFORM::OddDft);
    for (int k = 0; k < half; ++k)
        out[k] = std::complex<double>(workRe_[k], workIm_[k]);
}

void STATSEG::dirsegtrans(const TRANSFORM& transform, const WINDOW& window)
{
    const int lt = transform.length();
    const int ls = segmentLength_;
    // Never ends the process (a plugin host loads this code): the pitch tracker sizes all three alike.
    assert(fits(ls, lt, window.length()));
    if (lt == ls) {
        subSegmentCount_ = 1;
        window.apply(samples_.data());
        transformInto(samples_.data(), ls, transform, spectrum_.data());
        return;
    }
    subSegmentCount_ = ls / lt;
    for (int s = 0; s < subSegmentCount_; ++s) {
        // Pieces start a quarter segment minus a quarter piece in and step by half a piece, so
        // they are centred in the segment. A 1024 segment with a 256 transform gives pieces at
        // 192, 320, 448 and 576, the last ending at 832, and each piece's 128 values fill
        // subSpectra in turn.
        const double* piece = samples_.data() + quarterLength_ - lt / 4 + s * lt / 2;
        std::copy(piece, piece + lt, subSegment_.begin());
        window.apply(subSegment_.data());
        transformInto(subSegment_.data(), lt, transform, subSpectra_.data() + s * lt / 2);
    }
}

void STATSEG::segpower(int n)
{
    if (n == segmentLength_) {
        for (int k = 0; k < halfLength_; ++k) {
            const double p = spectrum_[k].real() * spectrum_[k].real() + spectrum_[k].imag() * spectrum_[k].imag() + kPowerFloor;
            power_[k] = p;
            level_[k] = 10.0 * std::log10(p);
        }
        return;
    }
    for (int k = 0; k < halfLength_; ++k)
        level_[k] = 10.0 * std::log10(subSpectra_[k].real() * subSpectra_[k].real()
                                      + subSpectra_[k].imag() * subSpectra_[k].imag() + kPowerFloor);
}

void STATSEG::rank(double magnitude, double bin)
{
    int k = 0;
    // Ties go after existing entries. Because pitchcand zeroes the slots, a magnitude of zero or
    // below, or NaN, is never ranked, and the shift below drops the weakest of the eight.
    while (k < maxCandidates && !(slotMagnitudes_[k] < magnitude))
        ++k;
    if (k == maxCandidates)
        return;
    for (int j = maxCandidates - 1; j > k; --j) {
        slotMagnitudes_[j] = slotMagnitudes_[j - 1];
        slotBins_[j] = slotBins_[j - 1];
    }
    slotMagnitudes_[k] = magnitude;
    slotBins_[k] = bin;
    if (slotCount_ < maxCandidates)
        ++slotCount_;
}

void STATSEG::pitchcand(const TRANSFORM& transform, float fs, int frameLength)
{
    const int h = halfLength_;
    // Bins up to kTopFrequency, rounded. For 48000 Hz with a 1024 segment and frame, 900 / 46.875
    // = 19.2 gives 19 and start = 1024 / 19 = 53 samples; at 16000 Hz start would be 17, so the
    // floor of 18 applies.
    const int bins = std::max(1, static_cast<int>(std::floor(kTopFrequency / (static_cast<double>(fs) / frameLength) + 0.5)));
    const int start = std::max(segmentLength_ / bins, kMinQuefrency);

    slotCount_ = 0;
    std::fill(slotMagnitudes_, slotMagnitudes_ + maxCandidates, 0.0);
    std::fill(slotBins_, slotBins_ + maxCandidates, 1.0);
    std::fill(power_.begin(), power_.end(), 0.0);

    // Cepstrum: inverse odd-frequency transform of the level spectrum.
    double* re = workRe_.data();
    double* im = workIm_.data();
    std::copy(level_.begin(), level_.end(), re);
    std::fill(im, im + h, 0.0);
    transform.invtrans(re, im, TRANSFORM::OddDft);
    double* c = samples_.data();
    for (int k = 0; k < h; ++k) {
        c[2 * k] = re[k];
        c[2 * k + 1] = im[k];
    }

    // re[start - 1] keeps the unsmoothed cepstrum value and serves as the left neighbour of start
    // in the dip pass.
    for (int n = start; n <= h - 2; ++n)
        re[n] = c[n - 1] + c[n] + c[n + 1];

    // Fill shallow dips so that one peak is not split in two.
    int n = start;
    while (n < h - 1) {
        const double d1 = re[n - 1] - re[n];
        const double d2 = re[n + 1] - re[n];
        // A dip shallower than kShallowDip on its lower side is raised in the im copy to its
        // neighbours' mean. The sample after it is copied without a test, since it lies above the
        // dip and cannot be one itself.
        if (d1 > 0.0 && d2 > 0.0 && std::min(d1, d2) < kShallowDip) {
            im[n] = (re[n - 1] + re[n + 1]) / 2.0;
            ++n;
        }
        im[n] = re[n];
        ++n;
    }

    for (int k = start; k <= h - 2; ++k)
        re[k] = im[k - 1] + im[k] + im[k + 1];

    const double* u = re;
    n = start;
    while (n < h && !(u[n - 1] < u[n]))
        ++n;
    while (n < h) {
        while (n < h && u[n - 1] < u[n])
            ++n;
        // p is the top of a rise, or h - 1 if the rise runs to the end. As a bin its quefrency
        // becomes segmentLength / p, so p = 100 in a 1024 segment gives 10.24.
        const int p = n - 1;
        rank(u[p], static_cast<double>(segmentLength_) / p);
        n = p + 1;
        while (n < h && !(u[n - 1] < u[n]))
            ++n;
    }

    candidateCount_ = slotCount_;
    std::copy(slotMagnitudes_, slotMagnitudes_ + slotCount_, candidateMagnitudes_);
    std::copy(slotBins_, slotBins_ + slotCount_, candidateBins_);
}
