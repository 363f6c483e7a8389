// Time Pitch Shift and Cher on real speech: the pitch of the voiced frames moves as the slider asks, at every rate.
#include "EffectProcessor.h"
#include "PitchSignals.h"
#include "RateConverter.h"
#include "Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using pitchtest::Analysis;
using pitchtest::kClearlyVoiced;
using pitchtest::kVoicedAtAll;
using pitchtest::pitchTrack;
using pitchtest::Track;

namespace {

// Runs the signal through the effect of the given kind; n is the block length, the delay of the output.
std::vector<float> processed(unsigned kind, const std::vector<float>& in, int fs, int slider, int& n)
{
    EffectProcessor p;
    p.setKind(kind);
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
    const pitchtest::Analysis a(fs);
    const int frames = static_cast<int>(speech.size() - a.frame - a.maxLag - 2) / a.hop;
    const pitchtest::Track in = pitchtest::pitchTrack(a, speech, 0, frames);
    std::vector<double> inVoiced;
    for (double f : in.frequency) {
        if (f > 0.0)
            inVoiced.push_back(f);
    }
    ASSERT_GT(inVoiced.size(), 40u) << "the fixture holds voiced speech";
    const double inMedian = pitchtest::median(inVoiced);

    for (int slider : {50, -50}) {
        int n = 0;
        const std::vector<float> out = processed(EffectKind::TimePitch, speech, fs, slider, n);
        const pitchtest::Track shiftedTrack = pitchtest::pitchTrack(a, out, n, frames);
        std::vector<double> outVoiced;
        // Voiced stretches stay where they were: clearly voiced input frames come out voiced, and
        // frames without voicing do not come out clearly voiced.
        int voicedIn = 0, kept = 0, unvoicedIn = 0, added = 0;
        for (int f = 0; f < frames; ++f) {
            if (shiftedTrack.frequency[f] > 0.0)
                outVoiced.push_back(shiftedTrack.frequency[f]);
            if (in.strength[f] >= pitchtest::kClearlyVoiced) {
                ++voicedIn;
                kept += shiftedTrack.strength[f] >= pitchtest::kVoicedAtAll;
            } else if (in.strength[f] < pitchtest::kVoicedAtAll) {
                ++unvoicedIn;
                added += shiftedTrack.strength[f] >= pitchtest::kClearlyVoiced;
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

namespace {

// Pitch is measured at one common rate: the same estimator at every fixture rate, and cheap.
constexpr int kAnalysisRate = 8000;
constexpr double kPitchTolerance = 0.03;
constexpr double kCherMostFrames = 0.9;  // share of voiced frames that must land on the scale

// The long recording holds two voices; frames are told apart by the input's pitch.
struct Voice {
    const char* name;
    double lowest;      // Hz: the input pitch of the voice's frames lies in [lowest, highest)
    double highest;
    double cherTarget;  // Hz: the octave of 440 Hz nearest to the voice
};
// 141 Hz lies midway (geometrically) between the two voices; 311 Hz is where 220 Hz stops being
// the nearest octave of 440 Hz.
constexpr Voice kVoices[] = {{"low voice", 50.0, 141.0, 110.0}, {"higher voice", 141.0, 311.0, 220.0}};

bool inVoice(const Voice& v, double frequency)
{
    return frequency >= v.lowest && frequency < v.highest;
}

pitchtest::Track analysed(const std::vector<float>& x, int fs, int frames)
{
    return pitchtest::pitchTrack(pitchtest::Analysis(kAnalysisRate), pitchtest::resample(x, fs, kAnalysisRate), 0, frames);
}

// The output of the effect at fs with its delay of one block taken off.
std::vector<float> alignedOutput(unsigned kind, const std::vector<float>& in, int fs, int slider)
{
    int n = 0;
    std::vector<float> out = processed(kind, in, fs, slider, n);
    out.erase(out.begin(), out.begin() + n);
    return out;
}

// A file's samples as a card at another rate hears them: converted as they are read.
struct VectorSource {
    const std::vector<float>& samples;
    size_t next = 0;

    static int read(void* self, float* buffer, int frames)
    {
        auto& s = *static_cast<VectorSource*>(self);
        const size_t count = std::min(static_cast<size_t>(frames), s.samples.size() - s.next);
        std::copy_n(s.samples.begin() + static_cast<std::ptrdiff_t>(s.next), count, buffer);
        s.next += count;
        return static_cast<int>(count);
    }
};

std::vector<float> playedAt(const std::vector<float>& file, int fileRate, int cardRate)
{
    constexpr int kPull = 1024;
    RateConverter converter(fileRate, cardRate, kPull);
    VectorSource source{file};
    EXPECT_TRUE(converter.start(&VectorSource::read, &source));
    std::vector<float> out;
    float piece[kPull];
    int got = 0;
    while ((got = converter.pull(piece, kPull)) > 0)
        out.insert(out.end(), piece, piece + got);
    return out;
}

// The rate the effects run at; a file of another rate is converted to it, as on the card.
struct Playback {
    int rate;
    int fileRate;
};

}  // namespace

// The long recording at each rate the pitch-synchronous effects must work at: a file of that rate,
// or a file of a lower rate played on a card at that rate.
class LongSpeech : public ::testing::TestWithParam<Playback> {
protected:
    void SetUp() override
    {
        std::vector<float> recording;
        int recordedRate = 0;
        ASSERT_TRUE(pitchtest::readWave16(std::string(TREVALIN_TEST_DATA) + "/speech/long_speech22k.wav", recording,
                                          recordedRate));
        fs = GetParam().rate;
        const int fileRate = GetParam().fileRate;
        speech = pitchtest::resample(recording, recordedRate, fileRate);
        if (fileRate != fs)
            speech = playedAt(speech, fileRate, fs);
        const pitchtest::Analysis a(kAnalysisRate);
        frames = static_cast<int>(recording.size() * static_cast<double>(kAnalysisRate) / recordedRate - a.frame
                                  - a.maxLag - 2)
                 / a.hop;
        input = analysed(speech, fs, frames);
    }

    int fs = 0;
    int frames = 0;
    std::vector<float> speech;
    pitchtest::Track input;
};

TEST_P(LongSpeech, TimePitchShiftMovesTheMedianPitchOfEachVoice)
{
    for (int slider : {50, -50}) {
        const pitchtest::Track out = analysed(alignedOutput(EffectKind::TimePitch, speech, fs, slider), fs, frames);
        const double expected = std::pow(2.0, slider / 100.0);
        for (const Voice& v : kVoices) {
            // Both medians over the same frames, those voiced before and after: the lowest notes of a
            // voice are the likeliest to lose their voicing, and must not bias the comparison.
            std::vector<double> before, after;
            int voiceFrames = 0;
            for (int f = 0; f < frames; ++f) {
                if (!inVoice(v, input.frequency[f]))
                    continue;
                ++voiceFrames;
                if (out.frequency[f] > 0.0) {
                    before.push_back(input.frequency[f]);
                    after.push_back(out.frequency[f]);
                }
            }
            ASSERT_GT(voiceFrames, 200) << v.name << ": the recording holds this voice";
            EXPECT_GE(after.size(), static_cast<size_t>(voiceFrames / 2)) << v.name << ", slider " << slider << ": voiced frames kept";
            const double ratio = pitchtest::median(after) / pitchtest::median(before);
            EXPECT_NEAR(ratio / expected, 1.0, kPitchTolerance)
                << fs << " Hz, " << v.name << ", slider " << slider << ": median " << pitchtest::median(before)
                << " Hz became " << pitchtest::median(after) << " Hz";
        }
    }
}

TEST_P(LongSpeech, CherPutsEachVoiceOnTheNearestOctaveOf440Hz)
{
    constexpr int kOctaves = 12;  // slider value: twelve semitones per step
    const pitchtest::Track out = analysed(alignedOutput(EffectKind::Cher, speech, fs, kOctaves), fs, frames);
    for (const Voice& v : kVoices) {
        int voiced = 0, onTarget = 0;
        for (int f = 0; f < frames; ++f) {
            if (!inVoice(v, input.frequency[f]) || out.frequency[f] <= 0.0)
                continue;
            ++voiced;
            onTarget += std::fabs(out.frequency[f] / v.cherTarget - 1.0) <= kPitchTolerance;
        }
        ASSERT_GT(voiced, 200) << v.name << ": voiced frames in the output";
        EXPECT_GE(onTarget, kCherMostFrames * voiced)
            << fs << " Hz, " << v.name << ": " << onTarget << " of " << voiced << " voiced frames within 3 % of "
            << v.cherTarget << " Hz";
    }
}

// One row per rate, and files of lower rates on today's cards.
constexpr Playback kLongSpeechRates[] = {{16000, 16000}, {22050, 22050}, {32000, 32000}, {44100, 44100},
                                         {48000, 48000}, {48000, 16000}, {44100, 22050}};
INSTANTIATE_TEST_SUITE_P(Rates, LongSpeech, ::testing::ValuesIn(kLongSpeechRates),
                         [](const ::testing::TestParamInfo<Playback>& info) {
                             const Playback& p = info.param;
                             return std::to_string(p.rate)
                                    + (p.fileRate == p.rate ? std::string() : "_from_" + std::to_string(p.fileRate));
                         });
