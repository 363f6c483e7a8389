// The rate converter runs on the audio thread: once started, no pull allocates, to the end of the input.
#include "AllocationCounter.h"
#include "RateConverter.h"
#include "ToneProbe.h"
#include "ToneSource.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RateConverterNoAlloc, BuildingAndStartingAllocateThroughTheCounter)
{
    // The library allocates with malloc: the counter must see it, or the test below proves nothing.
    const long before = heapAllocations();
    RateConverter converter(16000, 48000, 512);
    ToneSource source{std::vector<float>(100, 0.1f)};
    ASSERT_TRUE(converter.start(&ToneSource::read, &source));
    EXPECT_GE(heapAllocations() - before, 10);
}

TEST(RateConverterNoAlloc, PullsAfterStartAllocateNothing)
{
    struct Case {
        int in, out, maxPull;
    };
    const Case cases[] = {
        {16000, 48000, 1024}, {8000, 48000, 256}, {11025, 48000, 512}, {22050, 44100, 1024},
        {44100, 48000, 256},  {48000, 44100, 512}, {24000, 48000, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << ", pulls of " << c.maxPull);
        ToneSource source{toneprobe::sine(1000.0, c.in, 20 * c.in, 0.5f)};
        RateConverter converter(c.in, c.out, c.maxPull);
        ASSERT_TRUE(converter.start(&ToneSource::read, &source));
        std::vector<float> out(static_cast<std::size_t>(c.maxPull));
        // Whole blocks mostly, with the odd smaller pull, as a period that ends a file makes.
        const int sizes[] = {c.maxPull, c.maxPull, c.maxPull / 3, c.maxPull, 37};
        long long total = 0;
        const long before = heapAllocations();
        for (int i = 0;; ++i) {
            const int wanted = sizes[i % 5];
            const int got = converter.pull(out.data(), wanted);
            total += got;
            if (got < wanted)
                break;
        }
        EXPECT_EQ(heapAllocations() - before, 0);
        EXPECT_EQ(total, 20LL * c.out);
        EXPECT_GT(source.reads, 0);
    }
}
