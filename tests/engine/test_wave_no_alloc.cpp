// The reader and writer run on the audio thread: after the first call of a size they allocate nothing.
#include "AllocationCounter.h"
#include "WaveStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A writer already open on a fresh file, having written one small block.
class WaveNoAlloc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writer_.openWrite(path_.c_str(), 16000));
        ASSERT_TRUE(writer_.writeSamples(block_.data(), 16));
    }
    void TearDown() override { std::remove(path_.c_str()); }

    const std::string path_ = ::testing::TempDir() + "wave-no-alloc-" + std::to_string(::getpid()) + ".wav";
    std::vector<float> block_ = std::vector<float>(2048, 0.25f);
    WaveStream writer_;
};

TEST_F(WaveNoAlloc, RepeatedBlocksOfTheSameOrSmallerSizeAllocateNothing)
{
    ASSERT_TRUE(writer_.writeSamples(block_.data(), 512));
    long before = heapAllocations();
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(writer_.writeSamples(block_.data(), i % 2 ? 512 : 100));
    EXPECT_EQ(heapAllocations() - before, 0);
    ASSERT_TRUE(writer_.closeWrite());

    WaveStream r;
    ASSERT_TRUE(r.openRead(path_.c_str()));
    ASSERT_EQ(r.readFrames(block_.data(), 512), 512);
    before = heapAllocations();
    int total = 512;
    for (int i = 0; i < 60; ++i)
        total += r.readFrames(block_.data(), i % 2 ? 512 : 37);
    EXPECT_EQ(heapAllocations() - before, 0);
    EXPECT_EQ(total, 16 + 512 + 20 * 512 + 20 * 100);
    EXPECT_TRUE(r.closeRead());
}

TEST_F(WaveNoAlloc, TheFirstLargerBlockAllocates)
{
    const long before = heapAllocations();
    ASSERT_TRUE(writer_.writeSamples(block_.data(), 2048));
    EXPECT_GE(heapAllocations() - before, 1);
}

}  // namespace
