// GrainShifter: pitch-synchronous overlap-add core shared by TimePitchShift and CherEffect.
#pragma once

#include "PitchTracker.h"

#include <vector>

class GrainShifter {
public:
    static constexpr float weakMarkThreshold = 0.4f;
    static constexpr float outputLimit = 0.85f;

    GrainShifter(int blockSize, int sampleRate);

    void reset();
    // Takes in the next N samples, tracks the frame and lays the grains of an unvoiced block.
    // Returns true when the block is voiced: the owner then chooses the synthesis periods and
    // calls synthesise. grainFactor scales the grain length relative to the analysis period.
    bool analyse(const float* in, float grainFactor);
    // Lays the grains of a voiced block; the synthesis period glides from ps0 by slope per sample
    // and falls back to ps1 when the glide leaves [ps1 / 2, 2 ps1].
    void synthesise(float ps0, float ps1, float slope);
    // Closes the block and writes its N output samples, delayed by N.
    void finish(float* out);

    const PitchTracker& tracker() const { return tracker_; }
    int blockSize() const { return blockSize_; }
    int sampleRate() const { return sampleRate_; }

private:
    const float* fade(int length) const { return fadeTables_.data() + fadeOffsets_[length]; }
    int clampPosition(int x) const;
    // Returns the fade length used.
    int rightHalf(int a, int s, int w, int* end = nullptr);
    void leftHalf(int a0, int s0, int w);
    void copyInput(int from, int to);
    void layFadeOut();

    int sampleRate_;
    int blockSize_;
    int frameLength_;
    PitchTracker tracker_;
    std::vector<float> inputHistory_;
    std::vector<float> outputSum_;
    float* frame_;  // inputHistory_ from N on; valid down to -N
    float* acc_;    // outputSum_ from N on
    // Fade table n holds n samples of a raised cosine falling from 1; table 0 is {0.5}.
    std::vector<float> fadeTables_;
    std::vector<int> fadeOffsets_;
    int carriedAnalysisMark_ = 0;
    int carriedSynthesisMark_ = 0;
    std::vector<int> synthesisMarks_;
    std::vector<int> markMap_;
    float grainFactor_ = 1.0f;
    int firstMark_ = 0;  // s_0 of the current block
};
