// ToneProbe: test signals and the level of one frequency in a stretch of effect output.
#pragma once

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace toneprobe {

constexpr double kTwoPi = 6.283185307179586;

// A pitch change to check: a tone at inHz should come out at outHz.
struct ToneMove {
    float factor;
    double inHz;
    double outHz;
};

inline std::vector<float> sine(double hz, int fs, int length, float amplitude)
{
    std::vector<float> v(length);
    for (int i = 0; i < length; ++i)
        v[i] = static_cast<float>(amplitude * std::sin(kTwoPi * hz * i / fs));
    return v;
}

inline std::vector<float> noise(int length, float amplitude, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(length);
    for (float& x : v)
        x = d(rng);
    return v;
}

// Amplitude of the sinusoid at hz in x[begin, begin + length), through a Hann window.
inline double level(const std::vector<float>& x, int begin, int length, double hz, int fs)
{
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    for (int i = 0; i < length; ++i) {
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * i / length);
        sum += w * static_cast<double>(x[begin + i]) * std::polar(1.0, -kTwoPi * hz * i / fs);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

// The frequency, on a grid of step hertz from above lowest up to highest, with the highest level.
inline double peakFrequencyIn(const std::vector<float>& x, int begin, int length, int fs, double lowest,
                              double highest, double step)
{
    double best = 0.0;
    double bestLevel = -1.0;
    for (int i = 1; lowest + i * step < highest; ++i) {
        const double hz = lowest + i * step;
        const double l = level(x, begin, length, hz, fs);
        if (l > bestLevel)
            bestLevel = l, best = hz;
    }
    return best;
}

// The frequency, on a grid of step hertz up to fs / 2, with the highest level.
inline double peakFrequency(const std::vector<float>& x, int begin, int length, int fs, double step)
{
    return peakFrequencyIn(x, begin, length, fs, 0.0, fs / 2.0, step);
}

// Runs the whole signal through the effect block by block.
template <class Effect>
std::vector<float> run(Effect& effect, const std::vector<float>& in, int blockSize, float factor)
{
    std::vector<float> out(in.size());
    for (std::size_t b = 0; b + blockSize <= in.size(); b += blockSize)
        effect.process(in.data() + b, out.data() + b, factor);
    return out;
}

}  // namespace toneprobe
