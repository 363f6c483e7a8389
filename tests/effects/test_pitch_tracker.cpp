// Pitch tracker: voicing and period of a harmonic tone, silence, the period range, continuity, phase scores.
#include "PitchSignals.h"
#include "ToneProbe.h"
#include "PitchTracker.h"
#include "CpuFeatures.h"
#include "EffectProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kN = 512;
constexpr int kFs = 16000;

// Feeds a signal block by block as a 2N frame (previous block, current block), as the effects do.
class FrameFeeder {
public:
    // The frame starts as zeros, so the first frame pairs silence with the first block.
    explicit FrameFeeder(const std::vector<float>& signal) : signal_(signal), frame_(2 * kN, 0.0f) {}
    bool next()
    {
        // Stops when a whole block no longer fits. A trailing partial block is never fed.
        if (at_ + kN > signal_.size())
            return false;
        // Moves the current block into the first half, then copies the next block into the second
        // half.
        std::copy(frame_.begin() + kN, frame_.end(), frame_.begin());
        std::copy(signal_.begin() + at_, signal_.begin() + at_ + kN, frame_.begin() + kN);
        at_ += kN;
        return true;
    }
    const float* frame() const { return frame_.data(); }
    // After the first next(), at_ is kN, which gives block 0.
    int block() const { return static_cast<int>(at_ / kN) - 1; }

private:
    // Held by reference, so the signal must outlive the feeder.
    const std::vector<float>& signal_;
    std::vector<float> frame_;
    size_t at_ = 0;
};

// Phase score of one candidate period by its definition: mean positive amplitude in windows of
// about 15 % of a period around a pulse grid, best grid phase in steps of 4 from s0.
void referencePhaseScore(const float* frame, int period, int s0, float& score, int& index)
{
    const int l = 2 * kN;
    score = 0.0f;
    index = 0;
    float best = 0.0f;
    // The half-width is rounded. Period 106 gives 107 * 0.15 = 16.05, so hw = 16.
    const int hw = static_cast<int>(std::floor(static_cast<float>(period + 1) * 0.15f + 0.5f));
    int q = 0;
    // Grid phases t = s0, s0 + 4, ... while below the period. q counts the steps and becomes the
    // index.
    for (int t = s0; t < period; t += 4, ++q) {
        float sum = 0.0f;
        // count starts at 1, so the division below never divides by zero, even for a grid with no
        // windows.
        int count = 1;
        for (int m = t; m < l; m += period) {
            // Windows are clipped at the frame edges, and only the samples actually covered add to
            // count.
            const int lo = std::max(0, m - hw);
            const int hi = std::min(l - 1, m + hw);
            for (int x = lo; x <= hi; ++x)
                sum += frame[x] > 0.0f ? 32768.0f * frame[x] : 0.0f;
            count += hi - lo + 1;
        }
        const float s = sum / static_cast<float>(count);
        // A strict comparison keeps the first best phase. If no mean is positive, score and index
        // stay 0.
        if (best < s) {
            best = s;
            score = s;
            index = q;
        }
    }
}

}  // namespace

// The tracker's analysis sizes are checked by debug assertions only (a plugin host loads this code),
// so every block length the catalogue gives the two tracking effects must be one it supports.
TEST(PitchTracker, SupportsEveryBlockLengthOfTheTrackingEffects)
{
    for (unsigned kind : {EffectKind::TimePitch, EffectKind::Cher})
        for (int request : {128, 256, 512, 1024}) {
            ASSERT_TRUE(EffectProcessor::offersBlockSize(request));
            // Every whole rate in the processor's range, not just the common ones.
            for (int fs = EffectProcessor::kMinSampleRate; fs <= EffectProcessor::kMaxSampleRate; ++fs) {
                const int n = EffectProcessor::blockLengthFor(kind, request, fs);
                if (!PitchTracker::supports(n))
                    FAIL() << "kind " << kind << ", request " << request << ", " << fs << " Hz: " << n;
            }
        }
    // These two lengths must be refused, so the loop above is not passing because supports accepts
    // anything.
    EXPECT_FALSE(PitchTracker::supports(2048));
    EXPECT_FALSE(PitchTracker::supports(300));
}

TEST(PitchTracker, HarmonicToneIsVoicedWithItsPeriod)
{
    const std::vector<float> tone = pitchtest::harmonicTone(150.0, kFs, 40 * kN);
    PitchTracker tracker(kN, kFs);
    EXPECT_EQ(tracker.maxPeriod(), 441);
    FrameFeeder feed(tone);
    int carried = 0;
    while (feed.next()) {
        tracker.track(feed.frame(), carried);
        // Block 0's frame has a zero first half, so it is not held to the voicing checks.
        if (feed.block() > 0) {
            EXPECT_TRUE(tracker.voiced()) << "block " << feed.block();
            // 16000 / 150 is about 106.67, so either neighbouring whole period is accepted.
            EXPECT_TRUE(tracker.period() == 106 || tracker.period() == 107) << "block " << feed.block() << " period " << tracker.period();
        }
        if (tracker.voiced()) {
            const int* marks = tracker.analysisMarks();
            ASSERT_GE(tracker.lastMark(), 2);
            if (!tracker.prevVoiced()) {
                EXPECT_LT(marks[0], tracker.period()) << "a fresh grid starts within the first period";
            } else {
                EXPECT_EQ(marks[0], carried) << "a continued grid starts at the carried mark";
            }
            for (int i = 1; i <= tracker.lastMark(); ++i)
                EXPECT_GT(marks[i], marks[i - 1]);
            EXPECT_LT(marks[tracker.lastMark()], 2 * kN);
            // Carry the first mark of the second half, as the synthesis would.
            int i = 0;
            // Finds the first mark at or past kN, stopping at lastMark if there is none. A mark at
            // 530, for example, is carried as 18 into the next frame, whose first half is this
            // frame's second half.
            while (i < tracker.lastMark() && marks[i] < kN)
                ++i;
            carried = marks[i] - kN;
        } else {
            // An unvoiced block leaves nothing to carry.
            carried = 0;
        }
        tracker.finishBlock();
    }
    // After finishBlock, the newest period sits at index 2 of the history.
    EXPECT_EQ(tracker.periodHistory()[2], tracker.prevPeriod());
}

TEST(PitchTracker, SilenceAndFaintNoiseAreUnvoiced)
{
    PitchTracker tracker(kN, kFs);
    const std::vector<float> silence(2 * kN, 0.0f);
    tracker.track(silence.data(), 0);
    EXPECT_FALSE(tracker.voiced());
    EXPECT_EQ(tracker.period(), 0);
    // The value reported for an all-zero frame.
    EXPECT_FLOAT_EQ(tracker.meanLevel(), -40.0f);

    // Noise this faint must stay at or below the level of 20 used as the threshold in the scoring
    // test, and stay unvoiced.
    const std::vector<float> faint = toneprobe::noise(2 * kN, 3.5e-6f, 8u);
    tracker.track(faint.data(), 0);
    EXPECT_LE(tracker.meanLevel(), 20.0f);
    EXPECT_FALSE(tracker.voiced());
    EXPECT_EQ(tracker.period(), 0);
}

TEST(PitchTracker, PeriodsAtTheRangeLimitNeverVoice)
{
    PitchTracker tracker(kN, kFs);
    bool longCandidateSeen = false;
    for (int period : {440, 460, 480, 500}) {
        std::vector<float> pulses(12 * kN, 0.0f);
        // A pulse pair every period samples from sample 7. These periods lie at or beyond the
        // tracker's range at 16000 Hz.
        for (size_t i = 7; i < pulses.size(); i += period) {
            pulses[i] = 0.8f;
            pulses[i + 1] = -0.4f;
        }
        tracker.reset();
        FrameFeeder feed(pulses);
        while (feed.next()) {
            tracker.track(feed.frame(), 0);
            for (int i = 0; i < tracker.candidateCount(); ++i)
                longCandidateSeen = longCandidateSeen || tracker.candidate(i).period + 1 >= tracker.maxPeriod();
            if (tracker.voiced()) {
                // Even with such candidates present, a voiced result must stay below maxPeriod -
                // 1.
                EXPECT_LT(tracker.period() + 1, tracker.maxPeriod()) << "pulse period " << period;
            }
            tracker.finishBlock();
        }
    }
    EXPECT_TRUE(longCandidateSeen) << "the pulse trains offer candidates beyond the range";
}

TEST(PitchTracker, EmptyHistoryGivesEveryCandidateTheSameContinuity)
{
    const std::vector<float> tone = pitchtest::harmonicTone(150.0, kFs, 2 * kN);
    PitchTracker tracker(kN, kFs);
    tracker.track(tone.data(), 0);
    ASSERT_GT(tracker.candidateCount(), 1);
    for (int i = 0; i < tracker.candidateCount(); ++i)
        EXPECT_FLOAT_EQ(tracker.candidate(i).continuity, 0.1f) << "row " << i;
    EXPECT_EQ(tracker.candidate(tracker.bestCandidate()).period, tracker.period());
}

TEST(PitchTracker, ChoiceFollowsTheDefinedScores)
{
    // A voice-like mixture: tone, a second weaker tone and noise, so that candidates compete.
    std::vector<float> signal = pitchtest::harmonicTone(123.0, kFs, 30 * kN, 0.25);
    const std::vector<float> other = pitchtest::harmonicTone(171.0, kFs, 30 * kN, 0.15);
    const std::vector<float> noise = toneprobe::noise(30 * kN, 0.035f, 2u);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += other[i] * (i / kN % 5 < 2 ? 1.0f : 0.0f) + noise[i];

    // On every kernel of the phase scores.
    for (cpufeatures::Level level : cpufeatures::kLevels) {
        cpufeatures::capLevel(level);
        for (int carried : {0, 6, 13}) {
            PitchTracker tracker(kN, kFs);
            FrameFeeder feed(signal);
            int checkedRows = 0;
            while (feed.next()) {
                // The voiced flag and history are copied before track, because the scores of this
                // block use the history as it stood before the block.
                const bool prevVoiced = tracker.prevVoiced();
                const int* history = tracker.periodHistory();
                const int before[3] = {history[0], history[1], history[2]};
                tracker.track(feed.frame(), carried);
                // Only blocks above level 20 that have candidates are checked against the
                // reference.
                if (tracker.meanLevel() > 20.0f && tracker.candidateCount() > 0) {
                    // A continued grid starts its phase search at carried % 4. With carried = 13,
                    // s0 = 1. A fresh grid starts at 0.
                    const int s0 = prevVoiced ? carried % 4 : 0;
                    float bestTotal = 0.0f;
                    int expectedBest = 0;
                    for (int i = 0; i < tracker.candidateCount(); ++i) {
                        const PitchTracker::Candidate& row = tracker.candidate(i);
                        float score;
                        int index;
                        referencePhaseScore(feed.frame(), row.period, s0, score, index);
                        EXPECT_EQ(row.phaseScore, score) << "block " << feed.block() << " row " << i;
                        EXPECT_EQ(row.phaseIndex, index) << "block " << feed.block() << " row " << i;
                        // Exact equality: each ratio is the row's magnitude divided by row 0's
                        // magnitude.
                        EXPECT_EQ(row.ratio, row.magnitude / tracker.candidate(0).magnitude);
                        float distance = 0.0f;
                        for (int h : before)
                            distance += static_cast<float>(std::abs(row.period - h)) / static_cast<float>(std::max(row.period, h));
                        // Example: period 120 with history 120, 120, 100 gives a distance of 0 + 0
                        // + 20/120, about 0.167, so continuity is 1.1 - 0.056, about 1.044.
                        EXPECT_FLOAT_EQ(row.continuity, 1.1f - distance / 3.0f);
                        const float total = row.ratio * row.phaseScore * row.continuity;
                        // The strict comparison keeps the lowest row on ties. If every total is 0
                        // or below, row 0 is expected.
                        if (total > bestTotal) {
                            bestTotal = total;
                            expectedBest = i;
                        }
                        ++checkedRows;
                    }
                    EXPECT_EQ(tracker.bestCandidate(), expectedBest) << "block " << feed.block();
                }
                tracker.finishBlock();
            }
            // Over 100 rows must have been checked, so the loud-block filter did not skip nearly
            // everything.
            EXPECT_GT(checkedRows, 100);
        }
    }
    // Restored so later tests run with every kernel allowed.
    cpufeatures::capLevel(cpufeatures::Level::Avx512);
}
