// The sink-side converter: what is written at the processing rate reaches the file's writer at the
// file's own rate, as long as the input at that rate, and writing allocates nothing once open.
#include "AllocationCounter.h"
#include "ResampledSink.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps what it is given, in room reserved up front so that the counting sees the converter only.
class KeptSink : public AudioSink {
public:
    explicit KeptSink(std::size_t room) { samples.reserve(room); }
    bool write(float* s, int n) override
    {
        if (failAfter >= 0 && static_cast<long long>(samples.size()) + n > failAfter)
            return false;
        samples.insert(samples.end(), s, s + n);
        return true;
    }
    bool close() override { return closed = true; }
    int systemError() const override { return failAfter >= 0 ? 28 : 0; }
    std::string reason() const override { return failAfter >= 0 ? "disk full" : ""; }

    std::vector<float> samples;
    bool closed = false;
    long long failAfter = -1;
};

}  // namespace

TEST(ResampledSink, WritesTheInputsLengthAtTheOutputRateWithItsPitch)
{
    struct Case {
        int in, out;
    };
    // Down from the effects' highest rate to a recorder's, up to a studio's, and odd pairs.
    const Case cases[] = {{48000, 96000}, {48000, 192000}, {48000, 88200}, {4000, 2000}, {44100, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
        const int seconds = 2;
        const std::vector<float> tone = toneprobe::sine(440.0, c.in, seconds * c.in, 0.5f);
        auto kept = std::make_unique<KeptSink>(static_cast<std::size_t>(seconds + 1) * c.out);
        KeptSink* sink = kept.get();
        ResampledSink converter(std::move(kept), c.in, c.out);
        ASSERT_TRUE(converter.isValid());
        // Blocks of the renderer's sizes, with a short one at the end.
        std::vector<float> block(1024);
        const int sizes[] = {512, 1024, 333, 128};
        std::size_t at = 0;
        const long before = heapAllocations();
        for (int i = 0; at < tone.size(); ++i) {
            const std::size_t n = std::min<std::size_t>(sizes[i % 4], tone.size() - at);
            std::copy_n(tone.begin() + static_cast<std::ptrdiff_t>(at), n, block.begin());
            ASSERT_TRUE(converter.write(block.data(), static_cast<int>(n)));
            at += n;
        }
        EXPECT_EQ(heapAllocations() - before, 0);
        ASSERT_TRUE(converter.close());
        EXPECT_TRUE(sink->closed);
        ASSERT_EQ(sink->samples.size(), static_cast<std::size_t>(seconds) * c.out);
        // In time with the input: the tone at its level from the first samples on, not late.
        const int window = c.out / 10;
        EXPECT_NEAR(toneprobe::level(sink->samples, 0, window, 440.0, c.out), 0.5, 0.05);
        EXPECT_NEAR(toneprobe::level(sink->samples, c.out, window, 440.0, c.out), 0.5, 0.01);
        EXPECT_NEAR(toneprobe::peakFrequencyIn(sink->samples, c.out / 2, c.out / 2, c.out, 300.0, 600.0, 2.0), 440.0, 2.0);
    }
}

TEST(ResampledSink, AFailedWriteIsTheInnerSinksFailure)
{
    auto kept = std::make_unique<KeptSink>(100000);
    kept->failAfter = 1000;
    ResampledSink converter(std::move(kept), 48000, 96000);
    std::vector<float> block(1024, 0.25f);
    bool failed = false;
    for (int i = 0; i < 10 && !failed; ++i)
        failed = !converter.write(block.data(), 1024);
    EXPECT_TRUE(failed);
    EXPECT_EQ(converter.reason(), "disk full");
    EXPECT_EQ(converter.systemError(), 28);
}
