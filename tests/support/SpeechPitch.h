// Frame-by-frame pitch of speech, shared by the tests that check how far an effect moves a voice.
#pragma once

#include "PitchSignals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pitchtest {

// Frames of 40 ms (two periods of the lowest pitch measured) every 10 ms; pitch 50 to 500 Hz.
struct Analysis {
    explicit Analysis(int rate) : fs(rate), frame(rate / 25), hop(rate / 100), minLag(rate / 500), maxLag(rate / 50) {}
    int fs, frame, hop, minLag, maxLag;
};

constexpr double kClearlyVoiced = 0.75;  // best normalised autocorrelation of a clearly voiced frame
constexpr double kVoicedAtAll = 0.5;

struct Track {
    std::vector<double> strength;   // best correlation, 0 for near-silent frames
    std::vector<double> frequency;  // Hz, 0 unless clearly voiced
};

// Frame-by-frame autocorrelation pitch; near-silent frames count as unvoiced.
inline Track pitchTrack(const Analysis& a, const std::vector<float>& x, int offset, int frames)
{
    double loudest = 0.0;
    std::vector<double> rms(frames, 0.0);
    for (int f = 0; f < frames; ++f) {
        double e = 0.0;
        for (int i = 0; i < a.frame; ++i)
            e += static_cast<double>(x[offset + f * a.hop + i]) * x[offset + f * a.hop + i];
        rms[f] = std::sqrt(e / a.frame);
        loudest = std::max(loudest, rms[f]);
    }
    Track t;
    for (int f = 0; f < frames; ++f) {
        const pitchtest::PeriodEstimate e = pitchtest::estimatePeriod(x, offset + f * a.hop, a.frame, a.minLag, a.maxLag);
        const double strength = rms[f] > 0.05 * loudest ? e.strength : 0.0;
        t.strength.push_back(strength);
        t.frequency.push_back(strength >= kClearlyVoiced ? a.fs / e.period : 0.0);
    }
    return t;
}

}  // namespace pitchtest
