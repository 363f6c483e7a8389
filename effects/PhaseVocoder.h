// PhaseVocoder: pitch shifter by short-time analysis and an oscillator bank scaled by the factor.
#pragma once

#include "Effect.h"
#include "SingleMath.h"

#include <vector>

class PhaseVocoder final : public Effect {
public:
    PhaseVocoder(int blockSize, int sampleRate);

    void reset() override;
    // in and out hold blockSize samples and may be the same array; factor is the frequency ratio.
    void process(const float* in, float* out, float factor) override;

    // The kernels of one vector level, defined beside them.
    struct Kernels;
    // The fixed parts of the N/2-point complex transform: the bit-reversed index of each value
    // (where the portable fold puts it), its twiddles per stage, the same doubled for the vector
    // stages, and for the kernels whose fold also runs the first stages: the place of each vector of
    // values and those stages' twiddles, each spread over a vector.
    struct Transform {
        std::vector<int> reversed;
        std::vector<float> twiddleRe;
        std::vector<float> twiddleIm;
        std::vector<float> wideTwiddleRe;
        std::vector<float> wideTwiddleIm;
        std::vector<int> frontOrder;
        std::vector<float> frontRe;
        std::vector<float> frontIm;
    };

private:
    // fftBuffer_ becomes (1/N) sum x[n] e^(+j2pi kn/N) for k = 0..N/2, packed with X(N/2) in [1],
    // from the windowed frame folded by the current time.
    void realFft();
    // Amplitudes and frequencies of the channels below active, the ones the oscillators use.
    void toChannels(int active);
    // The channels at and above active keep their last non-zero value instead of its phase: the arc
    // tangent waits until the factor brings the channel into use.
    void deferPhases(int active);
    void catchUpPhases(int active);
    void synthesise(int active, float factor);

    int sampleRate_;
    int fftSize_;        // N: transform size, window length and samples per call
    int decimation_;     // analysis hop
    int interpolation_;  // synthesis hop, equal to the analysis hop
    int halfSize_;       // N/2
    // Time of the current frame: starts at -N, then runs 0..N-1 over and over once it has passed 0,
    // which keeps both its sign test and its value modulo N while never growing.
    int frameTime_;
    std::vector<float> analysisWindow_;  // Hamming window scaled to sum to 2
    std::vector<float> inputWindow_;     // room for 2N input samples: the last N, oldest first, from windowStart_
    int windowStart_ = 0;
    std::vector<float> fftBuffer_;       // folded frame, then its packed transform
    std::vector<float> channels_;        // (amplitude, frequency) for channels 0..N/2
    std::vector<float> synthAccum_;      // oscillator-bank output of the current frame
    float synthThreshold_;               // smaller amplitudes are synthesised as silence
    std::vector<float> lastPhase_;       // per channel, phase at its last non-silent frame
    std::vector<float> angles_;          // per channel, angle of the current frame's value
    std::vector<float> pendingValues_;   // per channel, (re, im) whose phase is still owed to lastPhase_, or 0
    int deferredFrom_;                   // no channel below it owes a phase
    float binHz_;                        // fs / N
    float phaseToHz_;                    // phase deviation per hop to hertz
    int oscTableLength_;
    float invInterpolation_;
    std::vector<float> lastAmplitude_;  // per oscillator, amplitude at the end of the last frame
    std::vector<float> lastFrequency_;  // per oscillator, table steps per sample at that point
    std::vector<float> oscIndex_;       // per oscillator, read position in [0, table length)
    std::vector<float> oscTable_;       // cosine of amplitude 0.85 N

    Transform transform_;
    std::vector<float> splitRe_;  // the twiddles that split the complex transform into the real one
    std::vector<float> splitIm_;
    const Kernels* kernels_ = nullptr;
    const singlemath::Kernels* singleMath_ = nullptr;
};
