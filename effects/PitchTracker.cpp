#include "PitchTracker.h"

#include "CpuFeatures.h"
#include "VectorTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kContinuityBase = 1.1f;
constexpr float kProminenceGuard = 0.01f;

// Grid phases scored together; their sums stay separate, so every score is accumulated exactly as
// one phase at a time would accumulate it.
constexpr int kLanes = 32;

using namespace vectortypes;

// Adds to each lane the width samples from pos on of its phase (only the first extraLanes lanes when
// Masked).
template <typename F, typename I, bool Masked>
__attribute__((always_inline)) inline void addWindow(F* acc, const float* const* classes, int pos, int width,
                                                     int extraLanes)
{
    constexpr int kWidth = sizeof(F) / sizeof(float);
    I lane;
    for (int i = 0; i < kWidth; ++i)
        lane[i] = i;
    for (int x = 0; x < width; ++x, ++pos) {
        const float* src = classes[pos & 3] + (pos >> 2);
#pragma GCC unroll 8
        for (int v = 0; v < kLanes / kWidth; ++v) {
            const F value = load<F>(src + v * kWidth);
            if (Masked)
                acc[v] += lane + v * kWidth < extraLanes ? value : F{};
            else
                acc[v] += value;
        }
    }
}

// Window sums of kLanes grid phases t0, t0 + 4, ... over the marks t + kP, k < marks, and over one
// more mark for the first extraLanes lanes, each lane adding its samples in the order of the
// one-phase-at-a-time loop, on vectors of F (I its lane indices). classes[c][i] is the rectified
// frame at 4 i + c - origin, so the phases' samples at one offset are kLanes consecutive values of one
// class; the zeros around the frame stand for the samples that a window cut at the frame's edges
// leaves out, and the other lanes add zeros at the extra mark: a sum of such values never changes by
// adding zero.
template <typename F, typename I>
__attribute__((always_inline)) inline void windowSums(const float* const* classes, int origin, int t0, int period,
                                                      int marks, int extraLanes, int halfWidth, float* sums)
{
    F acc[kLanes / (sizeof(F) / sizeof(float))] = {};
    for (int k = 0; k <= marks; ++k) {
        const int pos = t0 + k * period - halfWidth + origin;
        if (k < marks)
            addWindow<F, I, false>(acc, classes, pos, 2 * halfWidth + 1, extraLanes);
        else if (extraLanes > 0)
            addWindow<F, I, true>(acc, classes, pos, 2 * halfWidth + 1, extraLanes);
    }
    std::memcpy(sums, acc, sizeof acc);
}

void windowSumsBase(const float* const* classes, int origin, int t0, int period, int marks, int extraLanes,
                    int halfWidth, float* sums)
{
    windowSums<Floats4, Ints4>(classes, origin, t0, period, marks, extraLanes, halfWidth, sums);
}

TREVALIN_AVX2 void windowSumsAvx2(const float* const* classes, int origin, int t0, int period, int marks,
                                  int extraLanes, int halfWidth, float* sums)
{
    windowSums<Floats8, Ints8>(classes, origin, t0, period, marks, extraLanes, halfWidth, sums);
}

TREVALIN_AVX512 void windowSumsWide(const float* const* classes, int origin, int t0, int period, int marks,
                                    int extraLanes, int halfWidth, float* sums)
{
    windowSums<Floats16, Ints16>(classes, origin, t0, period, marks, extraLanes, halfWidth, sums);
}

constexpr decltype(&windowSumsBase) kWindowSums[cpufeatures::kLevelCount] = {windowSumsBase, windowSumsAvx2,
                                                                             windowSumsWide};

}  // namespace

PitchTracker::PitchTracker(int blockSize, int sampleRate)
    : blockSize_(blockSize)
    , sampleRate_(sampleRate)
    , frameLength_(frameLengthFor(blockSize))
    , minFrequency_(static_cast<float>(sampleRate) / static_cast<float>(blockSize) + 5.0f)
    , maxPeriod_(static_cast<int>(std::floor(static_cast<float>(sampleRate) / minFrequency_ + 0.5f)))
    , statseg_(frameLength_)
    , transform_(frameLength_)
    , window_(frameLength_)
    , scaledFrame_(frameLength_, 0.0)
    , analysisMarks_(blockSize, 0)
    , markStrengths_(blockSize, 0.0f)
{
    rectifiedFrame_.assign(frameLength_, 0.0f);
    // Windows start at most N/4 + 1 before the frame and the lanes reach 4 * kLanes past a window's
    // end; zeros fill the classes there.
    classOrigin_ = 4 * (blockSize / 16 + 8);
    classLength_ = (classOrigin_ + frameLength_ + blockSize / 4 + 8 + phaseStep * kLanes) / 4 + 1;
    classes_.assign(static_cast<size_t>(4) * classLength_, 0.0f);
    windowSums_ = cpufeatures::chosen(kWindowSums);
}

void PitchTracker::reset()
{
    voiced_ = false;
    prevVoiced_ = false;
    period_ = 0;
    prevPeriod_ = 0;
    std::fill(periodHistory_, periodHistory_ + historyLength, 0);
    std::fill(scaledFrame_.begin(), scaledFrame_.end(), 0.0);
    std::fill(rectifiedFrame_.begin(), rectifiedFrame_.end(), 0.0f);
    std::fill(classes_.begin(), classes_.end(), 0.0f);
    meanLevel_ = 0.0f;
    candidateCount_ = 0;
    std::fill(candidates_, candidates_ + STATSEG::maxCandidates, Candidate());
    bestCandidate_ = 0;
    std::fill(analysisMarks_.begin(), analysisMarks_.end(), 0);
    lastMark_ = 0;
    std::fill(markStrengths_.begin(), markStrengths_.end(), 0.0f);
}

int PitchTracker::halfWidth(int period) const
{
    return static_cast<int>(std::floor(static_cast<float>(period + 1) * markWidth + 0.5f));
}

// Sum of the rectified frame over [m - halfWidth, m + halfWidth] within the frame; adds the
// number of samples summed to count.
float PitchTracker::windowSum(int m, int halfWidth, int& count) const
{
    const int lo = std::max(0, m - halfWidth);
    const int hi = std::min(frameLength_ - 1, m + halfWidth);
    float sum = 0.0f;
    for (int x = lo; x <= hi; ++x)
        sum += rectifiedFrame_[x];
    count += hi - lo + 1;
    return sum;
}

void PitchTracker::track(const float* frame, int carriedMark)
{
    const int l = frameLength_;
    const int n = blockSize_;
    double* samples = statseg_.samples();
    for (int i = 0; i < l; ++i) {
        const float x = frame[i];
        scaledFrame_[i] = static_cast<double>(sampleScale) * x;
        rectifiedFrame_[i] = x > 0.0f ? sampleScale * x : 0.0f;
        samples[i] = scaledFrame_[i];
    }

    statseg_.dirsegtrans(transform_, window_);
    statseg_.segpower(l);
    // The level spectrum is 10 log10 of the power spectrum, bin by bin.
    const double* level = statseg_.level();
    float levelSum = 0.0f;
    for (int k = 0; k < n; ++k)
        levelSum += static_cast<float>(level[k]);
    meanLevel_ = levelSum / static_cast<float>(n);
    statseg_.pitchcand(transform_, static_cast<float>(sampleRate_), l);

    candidateCount_ = statseg_.candidateCount();
    for (int i = 0; i < candidateCount_; ++i) {
        Candidate& row = candidates_[i];
        row = Candidate();
        row.period = static_cast<int>(static_cast<double>(l) / statseg_.candidateBins()[i]);
        row.magnitude = static_cast<float>(statseg_.candidateMagnitudes()[i]);
    }

    voiced_ = meanLevel_ > levelThreshold;
    if (!voiced_) {
        period_ = 0;
        return;
    }

    const int s0 = prevVoiced_ ? carriedMark - phaseStep * (carriedMark / phaseStep) : 0;
    scorePhases(s0);
    choose();
    if (voiced_ && period_ + 1 >= maxPeriod_)
        makeUnvoiced();
    if (!voiced_)
        return;

    if (prevVoiced_)
        continuedGrid(carriedMark);
    else
        freshGrid();
    if (lastMark_ < 2)
        makeUnvoiced();
}

void PitchTracker::scorePhases(int s0)
{
    for (int x = 0; x < frameLength_; ++x) {
        const int pos = x + classOrigin_;
        classes_[static_cast<size_t>(pos & 3) * classLength_ + (pos >> 2)] = rectifiedFrame_[x];
    }
    for (int i = 0; i < candidateCount_; ++i)
        scoreRow(candidates_[i], s0);
}

void PitchTracker::scoreRow(Candidate& row, int s0)
{
    const int l = frameLength_;
    const int p = row.period;
    const int hw = halfWidth(p);
    const float* classes[4] = {classes_.data(), classes_.data() + classLength_, classes_.data() + 2 * classLength_,
                               classes_.data() + 3 * classLength_};
    float best = 0.0f;
    int q0 = 0;
    for (int t0 = s0; t0 < p; t0 += phaseStep * kLanes, q0 += kLanes) {
        const int lanes = std::min(kLanes, (p - t0 + phaseStep - 1) / phaseStep);
        // Marks of each lane's grid: t, t + P, ... below L. The last lane has the fewest.
        const int lastT = t0 + phaseStep * (lanes - 1);
        const int commonMarks = lastT < l ? (l - 1 - lastT) / p + 1 : 0;
        // The lanes span less than a period, so the first ones have at most one mark more.
        const int room = l - 1 - commonMarks * p - t0;
        const int extraLanes = room >= 0 ? std::min(lanes, room / phaseStep + 1) : 0;
        float sums[kLanes];
        windowSums_(classes, classOrigin_, t0, p, commonMarks, extraLanes, hw, sums);

        scoreLanes(row, t0, q0, lanes, sums, best);
    }
}

// Scores lanes grid phases from t0 on, whose window sums are in sums, and keeps the best score in row.
void PitchTracker::scoreLanes(Candidate& row, int t0, int q0, int lanes, const float* sums, float& best) const
{
    const int l = frameLength_;
    const int p = row.period;
    const int hw = halfWidth(p);
    for (int j = 0; j < lanes; ++j) {
        int count = 1;
        for (int m = t0 + phaseStep * j; m < l; m += p) {
            const int lo = std::max(0, m - hw);
            const int hi = std::min(l - 1, m + hw);
            count += hi - lo + 1;
        }
        const float score = sums[j] / static_cast<float>(count);
        if (best < score) {
            best = score;
            row.phaseScore = score;
            row.phaseIndex = q0 + j;
        }
    }
}

void PitchTracker::choose()
{
    const int c = candidateCount_;
    if (c == 0) {
        makeUnvoiced();
        return;
    }
    const float m0 = candidates_[0].magnitude;
    float bestTotal = 0.0f;
    bestCandidate_ = 0;
    for (int i = 0; i < c; ++i) {
        Candidate& row = candidates_[i];
        row.ratio = row.magnitude / m0;
        float distance = 0.0f;
        for (int h : periodHistory_) {
            const int d = row.period > h ? row.period - h : h - row.period;
            distance += static_cast<float>(d) / static_cast<float>(std::max(row.period, h));
        }
        row.continuity = kContinuityBase - (1.0f / 3.0f) * distance;
        const float total = row.ratio * row.phaseScore * row.continuity;
        if (total > bestTotal) {
            bestTotal = total;
            bestCandidate_ = i;
        }
    }
    period_ = candidates_[bestCandidate_].period;

    float prominence = 0.0f;
    if (c >= 2) {
        float others = 0.0f;
        for (int i = 0; i < c; ++i) {
            if (i != bestCandidate_)
                others += candidates_[i].magnitude;
        }
        const float mean = others / static_cast<float>(c - 1);
        prominence = candidates_[bestCandidate_].magnitude / (mean + kProminenceGuard);
    }
    if (prominence < prominenceThreshold)
        makeUnvoiced();
}

void PitchTracker::freshGrid()
{
    const int l = frameLength_;
    const int p = period_;
    const int hw = halfWidth(p);
    int count = 0;
    float strongest = 0.0f;
    for (int m = phaseStep * candidates_[bestCandidate_].phaseIndex; m < l && count < blockSize_; m += p) {
        int width = 0;
        const float sum = windowSum(m, hw, width);
        const float strength = sum / static_cast<float>(std::max(1, width));
        analysisMarks_[count] = m;
        markStrengths_[count] = strength;
        strongest = std::max(strongest, strength);
        ++count;
    }
    if (strongest < 1.0f)
        strongest = 1.0f;
    for (int i = 0; i < count; ++i)
        markStrengths_[i] /= strongest;
    lastMark_ = count - 1;
}

void PitchTracker::continuedGrid(int carriedMark)
{
    const int l = frameLength_;
    const int n = blockSize_;
    const int p = period_;
    const float slope = static_cast<float>(p - prevPeriod_) / static_cast<float>(n);
    int count = 0;
    int m = carriedMark;
    while (m < n && count < n) {
        analysisMarks_[count++] = m;
        int d = static_cast<int>(std::floor((static_cast<float>(m) * slope + static_cast<float>(prevPeriod_)) / (1.0f - slope) + 0.5f));
        if (static_cast<float>(d) < static_cast<float>(p) / 2.0f || d > 2 * p)
            d = p;
        m += d;
    }
    while (m < l && count < n) {
        analysisMarks_[count++] = m;
        m += p;
    }
    lastMark_ = count - 1;
}

void PitchTracker::makeUnvoiced()
{
    voiced_ = false;
    period_ = 0;
}

void PitchTracker::finishBlock()
{
    prevPeriod_ = period_;
    prevVoiced_ = voiced_;
    for (int i = 0; i + 1 < historyLength; ++i)
        periodHistory_[i] = periodHistory_[i + 1];
    periodHistory_[historyLength - 1] = period_;
}
