// Time Pitch Shift on real speech: the median pitch of the voiced frames moves by the factor, voicing stays in place.
#include "EffectProcessor.h"
#include "PitchSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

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
Track pitchTrack(const Analysis& a, const std::vector<float>& x, int offset, int frames)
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

std::vector<float> shifted(const std::vector<float>& in, int fs, int slider, int& n)
{
    EffectProcessor p;
    p.setKind(EffectProcessor::TimePitch);
    p.configure(512, fs);
    p.setFactorFromSlider(slider);
    p.prime();
    n = p.blockSize();
    std::vector<float> padded(in);
    padded.resize((in.size() / n + 2) * n, 0.0f);
    std::vector<float> out(padded.size());
    for (size_t b = 0; b < padded.size(); b += n)
        p.processBlock(padded.data() + b, out.data() + b, false);
    return out;
}

}  // namespace

struct Fixture {
    const char* file;
    int fs;
};

class SpeechPitch : public ::testing::TestWithParam<Fixture> {};

TEST_P(SpeechPitch, TimePitchShiftMovesTheMedianPitchAndKeepsTheVoicing)
{
    std::vector<float> speech;
    int fs = 0;
    ASSERT_TRUE(pitchtest::readWave16(std::string(TREVALIN_TEST_DATA) + "/speech/" + GetParam().file, speech, fs));
    ASSERT_EQ(fs, GetParam().fs);
    const Analysis a(fs);
    const int frames = static_cast<int>(speech.size() - a.frame - a.maxLag - 2) / a.hop;
    const Track in = pitchTrack(a, speech, 0, frames);
    std::vector<double> inVoiced;
    for (double f : in.frequency) {
        if (f > 0.0)
            inVoiced.push_back(f);
    }
    ASSERT_GT(inVoiced.size(), 40u) << "the fixture holds voiced speech";
    const double inMedian = pitchtest::median(inVoiced);

    for (int slider : {50, -50}) {
        int n = 0;
        const std::vector<float> out = shifted(speech, fs, slider, n);
        const Track shiftedTrack = pitchTrack(a, out, n, frames);
        std::vector<double> outVoiced;
        // Voiced stretches stay where they were: clearly voiced input frames come out voiced, and
        // frames without voicing do not come out clearly voiced.
        int voicedIn = 0, kept = 0, unvoicedIn = 0, added = 0;
        for (int f = 0; f < frames; ++f) {
            if (shiftedTrack.frequency[f] > 0.0)
                outVoiced.push_back(shiftedTrack.frequency[f]);
            if (in.strength[f] >= kClearlyVoiced) {
                ++voicedIn;
                kept += shiftedTrack.strength[f] >= kVoicedAtAll;
            } else if (in.strength[f] < kVoicedAtAll) {
                ++unvoicedIn;
                added += shiftedTrack.strength[f] >= kClearlyVoiced;
            }
        }
        const double ratio = pitchtest::median(outVoiced) / inMedian;
        const double expected = std::pow(2.0, slider / 100.0);
        EXPECT_NEAR(ratio / expected, 1.0, 0.03) << "slider " << slider << ": input median " << inMedian
                                                  << " Hz, output median " << pitchtest::median(outVoiced) << " Hz";
        EXPECT_GE(kept, 0.85 * voicedIn) << "slider " << slider << ": voiced frames kept " << kept << " of " << voicedIn;
        EXPECT_GE(unvoicedIn, 30) << "the fixture has pauses";
        EXPECT_LE(added, 0.1 * unvoicedIn) << "slider " << slider << ": voiced in the output only " << added << " of "
                                           << unvoicedIn;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SpeechPitch,
                         ::testing::Values(Fixture{"speech16k.wav", 16000}, Fixture{"speech44k.wav", 44100}));
