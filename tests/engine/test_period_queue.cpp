// The period queue between two streams of one graph: periods taken whole and in order, the newest
// ones once the period changes (one period of latency again after a shrink), silence and the
// shortfall flag when too little waits, and none of either before the first whole period.
#include "AudioBackend.h"
#include "PeriodQueue.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// What one take must hand over.
constexpr long kSilence = 0;  // silence, not a shortfall (nothing was ever taken yet)
constexpr long kShort = -1;   // silence, told as a shortfall
// Any other value: the number of the first frame taken; the frames follow it in order.

// One cycle of the graph: the reader's stream runs first and takes its period, then the writer's
// stream pushes what it produced.
struct Cycle {
    unsigned take;  // 0: the reader does not run in this cycle
    unsigned push;
    long expect;    // for the take
};

struct Sequence {
    const char* name;
    unsigned channels;
    std::vector<Cycle> cycles;
};

const Sequence kSequences[] = {
    {"steady", 1, {{1024, 1024, kSilence}, {1024, 1024, 1}, {1024, 1024, 1025}, {1024, 1024, 2049}}},
    // The backlog of the large period is dropped: the newest 128 frames, then one period behind.
    {"shrink_2048_to_128", 1,
     {{2048, 2048, kSilence}, {2048, 2048, 1}, {128, 128, 4096 - 128 + 1}, {128, 128, 4097}, {128, 128, 4225}}},
    {"shrink_stereo", 2, {{2048, 2048, kSilence}, {2048, 2048, 1}, {128, 128, 4096 - 128 + 1}, {128, 128, 4097}}},
    // One period short while the writer's first large period comes; the frames of the small period
    // still waiting then are older than one period and dropped.
    {"grow_128_to_2048", 1,
     {{128, 128, kSilence}, {128, 128, 1}, {2048, 2048, kShort}, {2048, 2048, 257}, {2048, 2048, 2305}}},
    {"writer_starts_late", 1,
     {{512, 0, kSilence}, {512, 512, kSilence}, {512, 512, 1}, {512, 512, 513}}},
    // Periods pushed before the reader's first take: only the newest waits.
    {"writer_starts_early", 1, {{0, 512, kSilence}, {0, 512, kSilence}, {0, 512, kSilence}, {512, 512, 1025}, {512, 512, 1537}}},
    {"writer_misses_a_cycle", 1, {{256, 256, kSilence}, {256, 0, 1}, {256, 256, kShort}, {256, 256, 257}}},
    // Once running at one period, a reader that runs late for a cycle loses nothing.
    {"reader_misses_a_cycle", 1, {{256, 256, kSilence}, {256, 256, 1}, {0, 256, kSilence}, {256, 256, 257}, {256, 256, 513}}},
};

void PrintTo(const Sequence& sequence, std::ostream* os)
{
    *os << sequence.name;
}

// Frame number k holds k in its first channel, -k in its second.
float sampleOf(long frame, unsigned channel)
{
    return channel == 0 ? float(frame) : -float(frame);
}

class PeriodQueueSequences : public testing::TestWithParam<Sequence> {};

TEST_P(PeriodQueueSequences, TakesTheExpectedFrames)
{
    const Sequence& sequence = GetParam();
    const unsigned channels = sequence.channels;
    PeriodQueue queue(channels, AudioBackend::kMaxPeriod);
    long pushed = 0;
    for (std::size_t c = 0; c < sequence.cycles.size(); ++c) {
        const Cycle& cycle = sequence.cycles[c];
        SCOPED_TRACE("cycle " + std::to_string(c));
        if (cycle.take > 0) {
            const PeriodQueue::Period period = queue.take(cycle.take);
            EXPECT_EQ(period.fellShort, cycle.expect == kShort);
            for (unsigned i = 0; i < cycle.take; ++i)
                for (unsigned ch = 0; ch < channels; ++ch) {
                    const float expected = cycle.expect > 0 ? sampleOf(cycle.expect + i, ch) : 0.0f;
                    ASSERT_EQ(period.samples[i * channels + ch], expected) << "frame " << i << " channel " << ch;
                }
        }
        std::vector<float> produced(std::size_t(cycle.push) * channels);
        for (unsigned i = 0; i < cycle.push; ++i)
            for (unsigned ch = 0; ch < channels; ++ch)
                produced[i * channels + ch] = sampleOf(pushed + 1 + i, ch);
        EXPECT_TRUE(queue.push(produced.data(), cycle.push));
        pushed += cycle.push;
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, PeriodQueueSequences, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// A long steady run at each period: never silence, never a shortfall, every frame once.
TEST(PeriodQueue, SteadyRunsHaveNoSilence)
{
    for (unsigned period : {64u, 128u, 1024u, AudioBackend::kMaxPeriod}) {
        SCOPED_TRACE("period " + std::to_string(period));
        PeriodQueue queue(1, AudioBackend::kMaxPeriod);
        std::vector<float> produced(period);
        long pushed = 0;
        long next = 1;
        for (int cycle = 0; cycle < 50; ++cycle) {
            if (cycle > 0) {
                const PeriodQueue::Period taken = queue.take(period);
                ASSERT_FALSE(taken.fellShort);
                for (unsigned i = 0; i < period; ++i)
                    ASSERT_EQ(taken.samples[i], float(next++));
            }
            for (unsigned i = 0; i < period; ++i)
                produced[i] = float(++pushed);
            ASSERT_TRUE(queue.push(produced.data(), period));
        }
    }
}

// A writer far ahead of its reader fills the queue: what does not fit is dropped, whole frames only.
TEST(PeriodQueue, FullQueueRefusesWhatDoesNotFit)
{
    constexpr unsigned kMaxPeriod = 8;
    constexpr unsigned kHeld = 4 * kMaxPeriod;  // the periods the queue holds
    PeriodQueue queue(2, kMaxPeriod);
    std::vector<float> frames(2 * (kHeld + 1));
    for (unsigned i = 0; i < frames.size(); ++i)
        frames[i] = float(i + 1);
    EXPECT_TRUE(queue.push(frames.data(), kHeld - 1));
    EXPECT_FALSE(queue.push(frames.data() + 2 * (kHeld - 1), 2));
    // The frame that fitted went in whole: the newest period ends with it.
    const PeriodQueue::Period taken = queue.take(kMaxPeriod);
    ASSERT_FALSE(taken.fellShort);
    EXPECT_EQ(taken.samples[2 * kMaxPeriod - 2], float(2 * kHeld - 1));
    EXPECT_EQ(taken.samples[2 * kMaxPeriod - 1], float(2 * kHeld));
}

}  // namespace
