// ToneProbe: test signals and the level of one frequency in a stretch of effect output.
#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace toneprobe {

constexpr double kTwoPi = 6.283185307179586;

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

}  // namespace toneprobe
