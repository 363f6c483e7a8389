// SampleRing: the single-producer, single-consumer copies.
#include "SampleRing.h"

#include <algorithm>
#include <cstring>

SampleRing::SampleRing(std::size_t capacity)
    : capacity_(capacity)
    , data_(new float[capacity]())
{
}

std::size_t SampleRing::readable() const
{
    // The acquire load pairs with write()'s release store, so every sample counted here has
    // already been copied in. Unsigned subtraction stays correct even after the counters wrap.
    return written_.load(std::memory_order_acquire) - taken_.load(std::memory_order_relaxed);
}

std::size_t SampleRing::writable() const
{
    return capacity_ - (written_.load(std::memory_order_relaxed) - taken_.load(std::memory_order_acquire));
}

std::size_t SampleRing::write(const float* samples, std::size_t n)
{
    const std::size_t at = written_.load(std::memory_order_relaxed);
    const std::size_t free = capacity_ - (at - taken_.load(std::memory_order_acquire));
    n = std::min(n, free);
    // Nothing to copy: a caller with nothing to give may pass no buffer at all.
    if (n == 0)
        return 0;
    // For example, with capacity 8, position 14 and n 5: start is 6, two samples go to slots 6 and
    // 7, and the other three go to slots 0 to 2.
    const std::size_t start = at % capacity_;
    const std::size_t first = std::min(n, capacity_ - start);
    std::memcpy(data_.get() + start, samples, first * sizeof(float));
    std::memcpy(data_.get(), samples + first, (n - first) * sizeof(float));
    // The release store publishes the position only after both copies, so the reader never counts
    // samples that are still being written.
    written_.store(at + n, std::memory_order_release);
    return n;
}

std::size_t SampleRing::read(float* samples, std::size_t n)
{
    const std::size_t at = taken_.load(std::memory_order_relaxed);
    const std::size_t filled = written_.load(std::memory_order_acquire) - at;
    n = std::min(n, filled);
    if (n == 0)
        return 0;
    const std::size_t start = at % capacity_;
    const std::size_t first = std::min(n, capacity_ - start);
    std::memcpy(samples, data_.get() + start, first * sizeof(float));
    std::memcpy(samples + first, data_.get(), (n - first) * sizeof(float));
    // The release store frees the slots only after the copy out has finished, so the writer cannot
    // overwrite samples still being read.
    taken_.store(at + n, std::memory_order_release);
    return n;
}

std::size_t SampleRing::skip(std::size_t n)
{
    const std::size_t at = taken_.load(std::memory_order_relaxed);
    n = std::min(n, written_.load(std::memory_order_acquire) - at);
    taken_.store(at + n, std::memory_order_release);
    return n;
}

void SampleRing::clear()
{
    // Relaxed stores are enough here because neither side is running during a clear.
    written_.store(0, std::memory_order_relaxed);
    taken_.store(0, std::memory_order_relaxed);
}
