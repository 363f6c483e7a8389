/*
 * Pitch-synchronous overlap-add over a frame of two blocks. Each analyse call shifts the input and
 * output histories by one block, appends N samples and runs the tracker. Unvoiced blocks are laid
 * there, while voiced ones need the owner to call synthesise before finish emits the oldest block.
 * frame_ and acc_ sit one block into their histories, so indices run from -N to 2N-1. Grains are
 * laid as a falling right half and a rising left half, and the last grain's right half is carried
 * to the next block.
 */
#include "GrainShifter.h"

#include "SingleMath.h"

#include <algorithm>
#include <cmath>

GrainShifter::GrainShifter(int blockSize, int sampleRate)
    : sampleRate_(sampleRate)
    , blockSize_(blockSize)
    , frameLength_(2 * blockSize)
    , tracker_(blockSize, sampleRate)
    , inputHistory_(3 * blockSize, 0.0f)
    , outputSum_(3 * blockSize, 0.0f)
    , frame_(inputHistory_.data() + blockSize)
    , acc_(outputSum_.data() + blockSize)
    , fadeOffsets_(blockSize + 1, 0)
    , synthesisMarks_(blockSize, 0)
    , markMap_(blockSize, 0)
{
    // Table n holds n values for n = 1..N, plus the one-value table 0, so 1 + N(N+1)/2 in all;
    // table 2 is {1, 0.5}.
    fadeTables_.reserve(1 + static_cast<size_t>(blockSize) * (blockSize + 1) / 2);
    fadeTables_.push_back(0.5f);
    for (int n = 1; n <= blockSize; ++n) {
        fadeOffsets_[n] = static_cast<int>(fadeTables_.size());
        for (int j = 0; j < n; ++j) {
            const float angle = singlemath::kPi * static_cast<float>(j) / static_cast<float>(n);
            fadeTables_.push_back((1.0f + std::cos(angle)) / 2.0f);
        }
    }
}

void GrainShifter::reset()
{
    std::fill(inputHistory_.begin(), inputHistory_.end(), 0.0f);
    std::fill(outputSum_.begin(), outputSum_.end(), 0.0f);
    std::fill(synthesisMarks_.begin(), synthesisMarks_.end(), 0);
    std::fill(markMap_.begin(), markMap_.end(), 0);
    carriedAnalysisMark_ = 0;
    carriedSynthesisMark_ = 0;
    tracker_.reset();
}

int GrainShifter::clampPosition(int x) const
{
    return std::max(-blockSize_, std::min(x, frameLength_ - 1));
}

int GrainShifter::rightHalf(int a, int s, int w, int* end)
{
    const int l = frameLength_;
    const int eA = std::min(a + w - 1, l - 1);
    const int eS = std::min(s + w - 1, l - 1);
    // The fade stops at the frame's end on either side and at N samples: w = 100, a = 10, s = 250
    // with l = 256 gives eS = 255 and m = 6.
    const int m = std::max(0, std::min(std::min(eS - s, eA - a) + 1, blockSize_));
    const float* t = fade(m);
    // The centre takes half weight and the matching left half adds the other half, so with t[0] =
    // 1 it sums to one.
    acc_[s] += 0.5f * t[0] * frame_[a];
    for (int i = 1; i < m; ++i)
        acc_[s + i] += frame_[a + i] * t[i];
    if (end)
        *end = eS;
    return m;
}

void GrainShifter::leftHalf(int a0, int s0, int w)
{
    const int n = blockSize_;
    const int a = clampPosition(a0);
    const int aStart = std::max(a - w + 1, -n);
    const int s = clampPosition(s0);
    const int sStart = std::max(s - w + 1, -n);
    // Mirrors rightHalf back from the centre, bounded by -N; reading the table in reverse makes
    // the weights rise towards the centre.
    const int m = std::max(0, std::min(std::min(s - sStart, a - aStart) + 1, n));
    const float* t = fade(m);
    for (int j = 0; j + 1 < m; ++j)
        acc_[sStart + j] += frame_[aStart + j] * t[m - 1 - j];
    if (m > 0)
        acc_[sStart + m - 1] += 0.5f * t[0] * frame_[aStart + m - 1];
}

void GrainShifter::copyInput(int from, int to)
{
    for (int p = from; p <= to; ++p)
        acc_[p] = frame_[p];
}

bool GrainShifter::analyse(const float* in, float grainFactor)
{
    const int n = blockSize_;
    grainFactor_ = grainFactor;

    // After the shift the previous block is frame_[0..N-1] and the new input frame_[N..2N-1]; the
    // newest output block starts from zero.
    std::copy(inputHistory_.begin() + n, inputHistory_.end(), inputHistory_.begin());
    std::copy(outputSum_.begin() + n, outputSum_.end(), outputSum_.begin());
    std::copy(in, in + n, inputHistory_.begin() + 2 * n);
    std::fill(outputSum_.begin() + 2 * n, outputSum_.end(), 0.0f);

    tracker_.track(frame_, carriedAnalysisMark_);
    const int* marks = tracker_.analysisMarks();
    const int lastMark = tracker_.lastMark();

    if (tracker_.prevVoiced()) {
        firstMark_ = std::max(0, carriedSynthesisMark_);
    } else if (tracker_.voiced()) {
        // Synthesis starts at the first strong mark of a fresh grid; the input before it is copied.
        const float* strengths = tracker_.markStrengths();
        int u = 0;
        // Weak marks before N-1 are skipped; a chosen mark past N-1 defers the onset by treating
        // the block as unvoiced.
        while (u <= lastMark && marks[u] < n - 1 && strengths[u] < weakMarkThreshold)
            ++u;
        u = std::min(u, lastMark);
        if (marks[u] > n - 1)
            tracker_.makeUnvoiced();
        else
            firstMark_ = std::max(0, marks[u]);
    }

    if (tracker_.voiced())
        return true;

    // Two unvoiced blocks in a row pass the input through; after a voiced block the carried grain
    // fades out instead.
    if (!tracker_.prevVoiced())
        copyInput(0, n - 1);
    else
        layFadeOut();
    return false;
}

// The grain carried from the last voiced block is completed while the input fades in behind it.
void GrainShifter::layFadeOut()
{
    const int n = blockSize_;
    const int w = std::max(1, static_cast<int>(std::floor(static_cast<float>(tracker_.prevPeriod()) * grainFactor_ + 0.5f)));
    const int s = clampPosition(firstMark_);
    int end = 0;
    const int m = rightHalf(clampPosition(carriedAnalysisMark_), s, w, &end);
    const float* t = fade(m);
    // The input fades in over the m samples after the grain's centre; plain input follows from end
    // + 2.
    for (int j = 0; j < m; ++j)
        acc_[s + 1 + j] += frame_[s + 1 + j] * t[m - 1 - j];
    copyInput(end + 2, n - 1);
}

void GrainShifter::synthesise(float ps0, float ps1, float slope)
{
    const int n = blockSize_;
    const int l = frameLength_;
    const int* a = tracker_.analysisMarks();
    const int lastMark = tracker_.lastMark();
    const int period = tracker_.period();
    const bool prevVoiced = tracker_.prevVoiced();

    // Synthesis marks one local synthesis period apart, each mapped to its nearest analysis mark.
    int* s = synthesisMarks_.data();
    int* map = markMap_.data();
    s[0] = firstMark_;
    map[0] = 0;
    int k = 0;
    int u = 0;
    const int fallback = static_cast<int>(std::floor(ps1 + 0.5f));
    while (s[k] < n && k < n - 1) {
        // For example, slope 0 and ps0 = 100 give d = 100, inside the band [40, 160] that ps1 = 80
        // allows.
        int d = static_cast<int>(std::floor((static_cast<float>(s[k]) * slope + ps0) / (1.0f - slope) + 0.5f));
        if (static_cast<float>(d) < ps1 / 2.0f || static_cast<float>(d) > 2.0f * ps1)
            d = fallback;
        s[k + 1] = std::min(s[k] + d, l - 1);
        ++k;
        // u is the first analysis mark at or after s[k], kept at least 1 so u - 1 exists; ties go
        // to the earlier mark.
        while (u <= lastMark && a[u] < s[k])
            ++u;
        u = std::min(u, lastMark);
        if (u == 0)
            u = 1;
        map[k] = std::abs(a[u] - s[k]) < std::abs(s[k] - a[u - 1]) ? u : u - 1;
    }
    const int last = k;
    // The grain carried into the next block comes from the second half of the frame.
    if (map[last] < lastMark && a[map[last]] < n)
        ++map[last];

    int w;
    if (!prevVoiced) {
        w = static_cast<int>(std::floor(static_cast<float>(period) * grainFactor_ + 0.5f));
        carriedAnalysisMark_ = firstMark_;
        // At an onset the input up to the first mark passes unchanged; the mark's sample is halved
        // because rightHalf adds the other half.
        copyInput(0, firstMark_);
        acc_[firstMark_] *= 0.5f;
    } else {
        const float mean = static_cast<float>(tracker_.prevPeriod() + period) / 2.0f;
        w = static_cast<int>(std::floor(mean * grainFactor_ + 0.5f));
    }

    // The carried grain ends at s[0], middle marks lay whole grains, and the last lays only its
    // left half.
    rightHalf(carriedAnalysisMark_, clampPosition(s[0]), w);
    for (int j = 1; j < last; ++j) {
        const int i = std::max(1, std::min(map[j], n - 1));
        rightHalf(clampPosition(a[i]), clampPosition(s[j]), w);
        leftHalf(a[i], s[j], w);
    }
    leftHalf(a[map[last]], s[last], w);

    // Subtracting N keeps the carried marks valid after the next analyse shifts the histories.
    carriedAnalysisMark_ = a[map[last]] - n;
    carriedSynthesisMark_ = s[last] - n;
}

void GrainShifter::finish(float* out)
{
    tracker_.finishBlock();
    for (int i = 0; i < blockSize_; ++i)
        out[i] = std::max(-outputLimit, std::min(acc_[i], outputLimit));
}
