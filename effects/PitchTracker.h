// PitchTracker: per-block voicing decision, pitch period and analysis pitch marks of a 2N frame.
#pragma once

#include "STATSEG.h"
#include "TRANSFORM.h"
#include "WINDOW.h"

#include <vector>

class PitchTracker {
public:
    struct Candidate {
        int period = 0;
        float magnitude = 0.0f;
        int phaseIndex = 0;  // best grid phase, in steps of phaseStep samples
        float phaseScore = 0.0f;
        float ratio = 0.0f;
        float continuity = 0.0f;
    };

    static constexpr float sampleScale = 32768.0f;
    static constexpr float markWidth = 0.15f;
    static constexpr int phaseStep = 4;
    static constexpr float levelThreshold = 20.0f;
    static constexpr float prominenceThreshold = 0.6f;
    static constexpr int historyLength = 3;

    // Built for a block length whose frameLengthFor() the analysis toolkit supports().
    PitchTracker(int blockSize, int sampleRate);
    static constexpr int frameLengthFor(int blockSize) { return 2 * blockSize; }
    static constexpr bool supports(int blockSize)
    {
        return TRANSFORM::supports(frameLengthFor(blockSize)) &&
               STATSEG::fits(frameLengthFor(blockSize), frameLengthFor(blockSize), frameLengthFor(blockSize));
    }

    void reset();
    // frame holds 2N samples: the previous input block, then the current one. carriedMark is the
    // position in this frame of the analysis mark under the previous block's last grain.
    void track(const float* frame, int carriedMark);
    // Lets the owner overrule a voiced decision.
    void makeUnvoiced();
    // Moves this block's decision into the history.
    void finishBlock();

    int frameLength() const { return frameLength_; }
    float minFrequency() const { return minFrequency_; }
    int maxPeriod() const { return maxPeriod_; }
    bool voiced() const { return voiced_; }
    bool prevVoiced() const { return prevVoiced_; }
    int period() const { return period_; }
    int prevPeriod() const { return prevPeriod_; }
    const int* periodHistory() const { return periodHistory_; }
    float meanLevel() const { return meanLevel_; }
    int candidateCount() const { return candidateCount_; }
    const Candidate& candidate(int row) const { return candidates_[row]; }
    int bestCandidate() const { return bestCandidate_; }
    const int* analysisMarks() const { return analysisMarks_.data(); }
    int lastMark() const { return lastMark_; }
    const float* markStrengths() const { return markStrengths_.data(); }

private:
    void scorePhases(int s0);
    void scoreRow(Candidate& row, int s0);
    void scoreLanes(Candidate& row, int t0, int q0, int lanes, const float* sums, float& best) const;
    void choose();
    void freshGrid();
    void continuedGrid(int carriedMark);
    float windowSum(int m, int halfWidth, int& count) const;
    int halfWidth(int period) const;

    int blockSize_;
    int sampleRate_;
    int frameLength_;
    float minFrequency_;
    int maxPeriod_;
    STATSEG statseg_;
    TRANSFORM transform_;
    WINDOW window_;

    bool voiced_ = false;
    bool prevVoiced_ = false;
    int period_ = 0;
    int prevPeriod_ = 0;
    int periodHistory_[historyLength] = {};

    std::vector<double> scaledFrame_;
    std::vector<float> rectifiedFrame_;
    // The rectified frame in four classes by position modulo 4,
    // classes_[c * classLength_ + i] = rectifiedFrame_[4 i + c - classOrigin_], zero outside the frame,
    // so that the samples of consecutive grid phases at one offset lie side by side.
    std::vector<float> classes_;
    int classLength_ = 0;
    int classOrigin_ = 0;
    // The window sums of a batch of grid phases, on this processor's vectors.
    void (*windowSums_)(const float* const* classes, int origin, int t0, int period, int marks, int extraLanes,
                        int halfWidth, float* sums) = nullptr;
    float meanLevel_ = 0.0f;
    int candidateCount_ = 0;
    Candidate candidates_[STATSEG::maxCandidates];
    int bestCandidate_ = 0;
    std::vector<int> analysisMarks_;
    int lastMark_ = 0;
    std::vector<float> markStrengths_;
};
