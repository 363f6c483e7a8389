/*
 * Synthesises a voice-like test signal with the same samples on every call: each sample sums seven
 * harmonics of 150 Hz, is gated like syllables, and gets a little noise from a fixed-seed
 * generator.
 */
#include "VoiceSignal.h"

#include <cmath>

std::vector<float> VoiceSignal::make(int fs, int length)
{
    std::vector<float> v(length);
    unsigned seed = 12345u;
    const double twoPi = 6.283185307179586;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / fs;
        double s = 0.0;
        for (int h = 1; h <= 7; ++h)
            s += 0.3 * std::pow(0.8, h) * std::sin(twoPi * 150.0 * h * t);
        const double gate = std::fmod(t, 0.4) < 0.25 ? 1.0 : 0.05;
        seed = seed * 1664525u + 1013904223u;
        // The seed's top 24 bits divided by 2^24 lie in [0, 1), so after subtracting 0.5 and
        // scaling by 0.02 the noise stays within ±0.01.
        const double n = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.02;
        v[i] = static_cast<float>(s * gate + n);
    }
    return v;
}
