// FreqPitchShift: frequency-domain pitch shifter (bin remapping of four-fold overlapping frames).
#pragma once

#include "Effect.h"
#include "SingleMath.h"

#include <vector>

class FreqPitchShift final : public Effect {
public:
    FreqPitchShift(int blockSize, int sampleRate);

    void reset() override;
    // in and out hold blockSize samples and may be the same array; factor is the frequency ratio.
    void process(const float* in, float* out, float factor) override;

    // The kernels of one vector level, defined beside them.
    struct Kernels;

private:
    void processFrame(float factor);
    void analyse();
    void remap(float factor);
    // With analysedPhases the bins take the phases of the frame just analysed instead of their own.
    void synthesise(bool analysedPhases);
    // In-place radix-2 transform of frameSize_ interleaved complex values, unscaled;
    // sign -1 is the forward direction, +1 the inverse.
    void fft(float sign);

    int sampleRate_;
    int frameSize_;   // M = 2N: transform length
    int blockSize_;   // N: samples per call and number of bins used
    int workLength_;  // 2M floats in work_
    std::vector<float> inFifo_;   // M input samples of the frame being collected
    std::vector<float> outFifo_;  // finished output samples, first hop_ used
    std::vector<float> window_;   // Hann window of M
    std::vector<float> work_;     // M complex values as (re, im) pairs
    int fifoLatency_;             // M - hop
    int hop_;                     // M / 4
    int oversampling_;            // 4
    int rover_;                   // write position in inFifo_
    float binHz_;                 // fs / M
    float expectedAdvance_;       // phase advance of bin 1 over one hop
    std::vector<float> analysisMagnitude_;
    std::vector<float> analysisFrequency_;
    std::vector<float> lastPhase_;
    std::vector<float> angles_;  // per bin, angle of the current frame's value
    std::vector<float> outAccum_;  // overlap-add accumulator of 2M
    std::vector<float> synthesisMagnitude_;
    std::vector<float> synthesisFrequency_;
    std::vector<float> phaseSum_;
    std::vector<float> cosines_;  // per bin, of the synthesis phase
    std::vector<float> sines_;
    // The per-bin loops and the transform's vector stages for this processor.
    const Kernels* kernels_ = nullptr;
    const singlemath::Kernels* singleMath_ = nullptr;  // the angles and the cosines and sines

    // The transform's fixed parts, worked out once: the bit-reversal swaps (pair indices) and, per
    // direction, every stage's twiddles in order as the recurrence produces them.
    std::vector<int> swaps_;
    std::vector<float> forwardTwiddles_;
    std::vector<float> inverseTwiddles_;
    // The same, doubled for the vector stages, and whether the transform is long enough for them.
    bool vectorStages_ = false;
    std::vector<float> wideForwardRe_;
    std::vector<float> wideForwardIm_;
    std::vector<float> wideInverseRe_;
    std::vector<float> wideInverseIm_;
};
