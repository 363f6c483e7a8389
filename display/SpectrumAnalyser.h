// SpectrumAnalyser: the spectrum view's levels, in dB, of 1024 input samples (single precision).
#pragma once

#include <array>

class SpectrumAnalyser {
public:
    static constexpr int kLength = 1024;              // L: real input samples
    static constexpr int kHalfLength = kLength / 2;   // M: points of the inner complex FFT
    static constexpr int kQuarterLength = kLength / 4;
    static constexpr int kStageCount = 9;             // log2(M)
    static constexpr float kMaxLevel = 120.0f;

    SpectrumAnalyser();

    // Windows samples[0..1023] (nominal full scale +-1), transforms them and fills levels():
    // level k belongs to the frequency (k + 0.5) * fs / 1024, in dB limited to 0..120.
    void analyse(const float* samples);
    const float* levels() const { return levels_.data(); }

private:
    void forwardOddTransform();

    std::array<float, kLength> input_{};
    std::array<float, kHalfLength> levels_{};
    int swapCount_ = 0;
    std::array<int, kHalfLength> swapFrom_{};
    std::array<int, kHalfLength> swapTo_{};
    // Per radix-2 stage of span c: entries c-1 .. 2c-2 hold cos and -sin of pi*(2k+1)/(2c).
    std::array<float, kHalfLength - 1> twiddleCos_{};
    std::array<float, kHalfLength - 1> twiddleSin_{};
    // cos and sin of (2k+1)*pi/L: turn the M-point result into the spectrum of L real samples.
    std::array<float, kQuarterLength> splitCos_{};
    std::array<float, kQuarterLength> splitSin_{};
    std::array<float, kHalfLength> re_{};
    std::array<float, kHalfLength> im_{};
    std::array<float, kHalfLength> power_{};
    std::array<float, kHalfLength> dB_{};
    std::array<float, kLength> window_{};
};
