/*
 * Scales the audio thread's samples by gain into a 1024-sample ring, and copies the ring
 * oldest-first into the snapshot whenever the consumer has handed it back. One semaphore permit
 * guards both arrays: the feeder only tries for it, while clearData and the destructor wait for
 * it.
 */
#include "PlotFeed.h"

#include <algorithm>

PlotFeed::PlotFeed() = default;

PlotFeed::~PlotFeed()
{
    dataLock_.acquire();
    dataLock_.release();
}

void PlotFeed::feedSamples(int count, const float* samples, float gain)
{
    if (!dataLock_.tryAcquire())
        return;
    if (!timeOn() && !specOn()) {
        dataLock_.release();
        return;
    }
    const int n = std::min(count, kLength);
    for (int i = 0; i < n; ++i) {
        ring_[ringPos_] = samples[i] * gain;
        ringPos_ = static_cast<std::uint16_t>((ringPos_ + 1) % kLength);
    }
    if (!snapshotReady_.load(std::memory_order_acquire)) {
        // ringPos_ is the next slot to write, so it holds the oldest sample, and the two copies
        // unroll the ring into time order.
        const auto oldest = ring_.begin() + ringPos_;
        std::copy(oldest, ring_.end(), snapshot_.begin());
        std::copy(ring_.begin(), oldest, snapshot_.begin() + (ring_.end() - oldest));
        snapshotReady_.store(true, std::memory_order_release);
    }
    dataLock_.release();
}

void PlotFeed::clearData()
{
    dataLock_.acquire();
    ring_.fill(0.0f);
    snapshot_.fill(0.0f);
    dataLock_.release();
}
