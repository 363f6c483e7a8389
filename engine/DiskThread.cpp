// DiskThread: reading ahead and writing behind, polled every few milliseconds.
#include "DiskThread.h"

#include <chrono>
#include <system_error>

namespace {

constexpr std::size_t kRingSamples =
    static_cast<std::size_t>(DiskThread::kSecondsBuffered) * DiskThread::kHighestRate;
// Samples moved per file call: a few periods' worth.
constexpr int kChunk = 4096;
// How often an idle thread looks at the rings again: well within the shortest period's worth of
// ring, so the callback never meets an empty source or a full sink while the disk keeps up.
constexpr auto kIdleSleep = std::chrono::milliseconds(2);

}  // namespace

DiskThread::DiskThread()
    : sourceRing_(kRingSamples)
    , sinkRing_(kRingSamples)
    , chunk_(new float[kChunk]())
{
}

DiskThread::~DiskThread()
{
    stop();
}

bool DiskThread::start(AudioSource* source, AudioSink* sink)
{
    stop();
    sourceRing_.clear();
    sinkRing_.clear();
    source_ = source;
    sink_ = sink;
    stopping_.store(false, std::memory_order_relaxed);
    sourceEnded_.store(source == nullptr, std::memory_order_relaxed);
    sinkFailed_.store(false, std::memory_order_relaxed);
    // The first periods find the ring full.
    while (fillSource()) {
    }
    try {
        thread_ = std::thread(&DiskThread::loop, this);
    } catch (const std::system_error&) {
        // The process or memory limits leave no room for another thread.
        source_ = nullptr;
        sink_ = nullptr;
        return false;
    }
    // Whatever the new thread allocates to get going, it does before the stream starts.
    while (!looping_.load(std::memory_order_acquire))
        std::this_thread::yield();
    return true;
}

void DiskThread::stop()
{
    if (!thread_.joinable())
        return;
    stopping_.store(true, std::memory_order_release);
    thread_.join();
    looping_.store(false, std::memory_order_relaxed);
    source_ = nullptr;
    sink_ = nullptr;
}

int DiskThread::pull(float* out, int frames)
{
    return static_cast<int>(sourceRing_.read(out, static_cast<std::size_t>(frames)));
}

bool DiskThread::push(const float* samples, int n)
{
    if (sinkRing_.writable() < static_cast<std::size_t>(n))
        return false;
    sinkRing_.write(samples, static_cast<std::size_t>(n));
    return true;
}

void DiskThread::loop()
{
    looping_.store(true, std::memory_order_release);
    while (!stopping_.load(std::memory_order_acquire)) {
        const bool filled = fillSource();
        const bool drained = drainSink();
        if (!filled && !drained)
            std::this_thread::sleep_for(kIdleSleep);
    }
    // Everything the callback queued before the end reaches the file.
    while (drainSink()) {
    }
}

bool DiskThread::fillSource()
{
    if (!source_ || sourceEnded_.load(std::memory_order_relaxed) || sourceRing_.writable() < kChunk)
        return false;
    if (hook_)
        hook_();
    const int read = source_->read(chunk_.get(), kChunk);
    sourceRing_.write(chunk_.get(), static_cast<std::size_t>(read > 0 ? read : 0));
    if (read < kChunk)
        sourceEnded_.store(true, std::memory_order_release);
    return true;
}

bool DiskThread::drainSink()
{
    if (!sink_ || sinkRing_.readable() == 0)
        return false;
    const int n = static_cast<int>(sinkRing_.read(chunk_.get(), kChunk));
    if (hook_)
        hook_();
    if (!sinkFailed_.load(std::memory_order_relaxed) && !sink_->write(chunk_.get(), n))
        sinkFailed_.store(true, std::memory_order_release);
    return true;
}
