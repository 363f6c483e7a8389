// PlotFeed: hands the latest input samples from the audio thread to the plot worker without waiting.
#pragma once

#include "InputTap.h"

#include <QSemaphore>

#include <array>
#include <atomic>
#include <cstdint>

class PlotFeed : public InputTap {
public:
    static constexpr int kLength = 1024;

    PlotFeed();
    // Waits for a feed in progress to finish.
    virtual ~PlotFeed();
    PlotFeed(const PlotFeed&) = delete;
    PlotFeed& operator=(const PlotFeed&) = delete;

    // Audio thread: stores samples x gain in the ring and fills a requested snapshot.
    // Only tries the lock: when the display side holds it, these samples are not shown.
    void feedSamples(int count, const float* samples, float gain) override;

    // Consumer side. A snapshot may be read while snapshotReady() is true; requestSnapshot()
    // hands the buffer back to the audio thread for the next one.
    bool snapshotReady() const { return snapshotReady_.load(std::memory_order_acquire); }
    void requestSnapshot() { snapshotReady_.store(false, std::memory_order_release); }
    const float* snapshot() const { return snapshot_.data(); }
    const float* ring() const { return ring_.data(); }
    int ringPos() const { return ringPos_; }

    void setTimeOn(bool on) { timeOn_.store(on, std::memory_order_relaxed); }
    void setSpecOn(bool on) { specOn_.store(on, std::memory_order_relaxed); }
    bool timeOn() const { return timeOn_.load(std::memory_order_relaxed); }
    bool specOn() const { return specOn_.load(std::memory_order_relaxed); }

    // Zeroes the ring and the snapshot while holding the lock (the write position stays).
    void clearData();

protected:
    // Held by feedSamples while it writes; others acquire it to keep the audio thread out.
    QSemaphore dataLock_{1};

private:
    std::array<float, kLength> ring_{};
    std::uint16_t ringPos_ = 0;
    std::array<float, kLength> snapshot_{};
    std::atomic<bool> snapshotReady_{true};
    std::atomic<bool> timeOn_{false};
    std::atomic<bool> specOn_{false};
};
