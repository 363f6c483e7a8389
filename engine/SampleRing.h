// SampleRing: a lock-free ring of samples between one writer thread and one reader thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

class SampleRing {
public:
    explicit SampleRing(std::size_t capacity);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    std::size_t capacity() const { return capacity_; }
    // Samples the reader may take now, and room the writer may fill now.
    std::size_t readable() const;
    std::size_t writable() const;
    // Copy up to n samples; each returns how many it moved. Neither allocates, locks or waits.
    std::size_t write(const float* samples, std::size_t n);
    std::size_t read(float* samples, std::size_t n);
    // Reader: drops up to n of the oldest samples; returns how many it dropped.
    std::size_t skip(std::size_t n);
    // Empties the ring; only while neither side uses it.
    void clear();

private:
    const std::size_t capacity_;
    std::unique_ptr<float[]> data_;
    // Positions count up for ever; their difference is the fill.
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> taken_{0};
};
