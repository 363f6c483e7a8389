// The live pipeline driven period by period: its latency after changes of period, the voice at unity
// gain, and changes of bypass and effect without a click.
#include "EffectProcessor.h"
#include "StreamSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kRequest = 512;

class NoListener : public StreamSession::Listener {
public:
    void sessionProgress(float) override {}
    void sessionFailed(StreamSession::Failure) override { failed = true; }
    void sessionEnded() override {}
    bool failed = false;
};

struct Live {
    explicit Live(unsigned kind, int crossfade = 0, bool unity = false)
    {
        processor.setKind(kind);
        processor.configure(kRequest, kRate);
        processor.setFactorFromSlider(50);
        // Room for any effect's block, as a run sizes them.
        session.sizeQueues(8192, 1024);
        StreamSession::Setup setup;
        setup.processor = &processor;
        setup.playbackChannels = 1;
        setup.crossfade = crossfade;
        setup.unityPlayback = unity;
        processor.prime();
        EXPECT_TRUE(session.begin(setup));
        session.setGain(1.0f);
        session.setTargetGain(1.0f);
    }

    // One period of `frames` of the signal; returns what was played.
    std::vector<float> period(int frames, float (*signal)(long long))
    {
        std::vector<float> in(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            in[static_cast<size_t>(i)] = signal(taken + i);
        taken += frames;
        std::vector<float> out(static_cast<size_t>(frames));
        EXPECT_TRUE(session.processPeriod(out.data(), in.data(), frames));
        return out;
    }

    EffectProcessor processor;
    NoListener listener;
    StreamSession session{listener, 4096};
    long long taken = 0;
};

// One click every 8192 samples.
constexpr long long kClickEvery = 8192;
float clicks(long long i)
{
    return i % kClickEvery == 0 ? 1.0f : 0.0f;
}

// Samples from a click in to the click out, over the last periods of a sequence.
int latencyAfter(unsigned kind, const std::vector<int>& periods, int periodsEach)
{
    Live live(kind);
    live.session.setBypass(true);
    long long played = 0;
    int latency = -1;
    for (int frames : periods) {
        for (int p = 0; p < periodsEach; ++p) {
            const std::vector<float> out = live.period(frames, clicks);
            for (int i = 0; i < frames; ++i)
                if (out[static_cast<size_t>(i)] > 0.5f)
                    latency = static_cast<int>((played + i) % kClickEvery);
            played += frames;
        }
    }
    return latency;
}

}  // namespace

// Whatever periods the server went through, the run's latency is the one a fresh start has at the
// period it ends with: the queues hold nothing left over from the periods before.
TEST(StreamSessionLatency, PeriodChangesLeaveTheFreshStartsLatency)
{
    const std::vector<std::vector<int>> sequences = {{1024, 128, 1024}, {2048, 256, 2048}, {128, 2048, 512},
                                                     {512, 480, 512}};
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        for (const std::vector<int>& sequence : sequences) {
            const int fresh = latencyAfter(kind, {sequence.back()}, 64);
            const int after = latencyAfter(kind, sequence, 64);
            ASSERT_GE(fresh, 0);
            EXPECT_EQ(after, fresh) << "kind " << kind << " from " << sequence.front() << " through " << sequence[1];
        }
    }
}

float tone(long long i)
{
    return 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / kRate);
}

// Bypassed, the voice to other programs is the input exactly, whatever the volume.
TEST(StreamSessionLevel, TheVoiceLeavesAtUnityGain)
{
    Live live(EffectKind::TimePitch, 0, true);
    live.session.setBypass(true);
    live.session.setTargetGain(0.3f);
    live.session.setGain(0.3f);
    std::vector<float> out;
    for (int p = 0; p < 40; ++p) {
        const std::vector<float> o = live.period(1024, tone);
        out.insert(out.end(), o.begin(), o.end());
    }
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], tone(static_cast<long long>(i))) << i;
    EXPECT_FLOAT_EQ(live.session.monitorGain(), 0.3f);
}

// The largest step between neighbouring samples: a click stands out of a tone's own.
float largestStep(const std::vector<float>& v, size_t from)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t>(from, 1); i < v.size(); ++i)
        step = std::max(step, std::fabs(v[i] - v[i - 1]));
    return step;
}

// Bypass on and off and a change of effect during the run cross over without a step larger than
// the signal's own; the new effect runs at once.
TEST(StreamSessionChanges, BypassAndEffectChangesMakeNoClick)
{
    const float ownStep = 0.5f * 2.0f * 3.14159265f * 440.0f / kRate;
    for (int frames : {128, 1024}) {
        Live live(EffectKind::Schroeder, kRate / 100);
        live.processor.setFactorFromSlider(0);  // no reverberation: the dry tone itself
        std::vector<float> out;
        auto run = [&](int periods) {
            for (int p = 0; p < periods; ++p) {
                const std::vector<float> o = live.period(frames, tone);
                out.insert(out.end(), o.begin(), o.end());
            }
        };
        run(20 * 1024 / frames);
        const size_t settled = out.size() / 2;
        live.session.setBypass(true);
        run(10 * 1024 / frames);
        live.session.setBypass(false);
        run(10 * 1024 / frames);
        EXPECT_LE(largestStep(out, settled), ownStep * 1.5f) << "bypass, period " << frames;

        const size_t before = out.size();
        ASSERT_TRUE(live.processor.stageSwitch(EffectKind::Schroeder, 0));
        run(20 * 1024 / frames);
        EXPECT_FALSE(live.processor.switchPending());
        EXPECT_LE(largestStep(out, before), ownStep * 1.5f) << "effect, period " << frames;
        // The tone comes back in full after the change.
        const float peak = *std::max_element(out.end() - 2048, out.end());
        EXPECT_GT(peak, 0.45f);
    }
}

// A change to an effect with another block length takes effect within the run, and the run's
// latency is then the new effect's own.
TEST(StreamSessionChanges, AnEffectOfAnotherBlockRunsAtOnce)
{
    Live live(EffectKind::Warp, kRate / 100);
    live.session.setBypass(true);
    for (int p = 0; p < 10; ++p)
        live.period(256, clicks);
    ASSERT_TRUE(live.processor.stageSwitch(EffectKind::TimePitch, 50));
    live.period(256, clicks);
    EXPECT_FALSE(live.processor.switchPending());
    EXPECT_EQ(live.processor.runningBlockSize(), EffectProcessor::blockLengthFor(EffectKind::TimePitch, kRequest, kRate));
    EXPECT_EQ(live.session.block(), live.processor.runningBlockSize());
    EXPECT_FALSE(live.listener.failed);
}
