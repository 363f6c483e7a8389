// DiskThread: the file work of a sound-card run, away from the audio thread: it reads a file
// source ahead into one ring and writes a recording from another, behind the callback.
#pragma once

#include "AudioSink.h"
#include "AudioSource.h"
#include "SampleRing.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class DiskThread {
public:
    // Seconds each ring holds at the highest rate: a disk may stall that long without a sample lost.
    static constexpr int kSecondsBuffered = 8;
    static constexpr int kHighestRate = 48000;

    DiskThread();
    ~DiskThread();
    DiskThread(const DiskThread&) = delete;
    DiskThread& operator=(const DiskThread&) = delete;

    // Owning thread, before the stream starts: the source (or none) is read ahead until the ring
    // is full, then the thread keeps both rings moving. False when no thread can be created.
    bool start(AudioSource* source, AudioSink* sink);
    // Called on the disk thread before each read and each write (tests hold the disk with it);
    // set while the thread is stopped.
    void setHook(std::function<void()> hook) { hook_ = std::move(hook); }
    // Owning thread: ends the thread once everything the callback queued for the sink is written.
    void stop();
    bool running() const { return thread_.joinable(); }

    // Audio thread. Takes up to `frames` samples of the source.
    int pull(float* out, int frames);
    // Source samples waiting in the ring.
    int available() const { return static_cast<int>(sourceRing_.readable()); }
    // The source has given its last sample to the ring.
    bool sourceEnded() const { return sourceEnded_.load(std::memory_order_acquire); }
    // Queues samples for the sink; false when the ring is full (the disk stalled for longer than
    // the ring holds), and then nothing of them is queued.
    bool push(const float* samples, int n);

    // The sink refused a write: the rest of the recording is dropped.
    bool sinkFailed() const { return sinkFailed_.load(std::memory_order_acquire); }

private:
    void loop();
    bool fillSource();
    bool drainSink();

    SampleRing sourceRing_;
    SampleRing sinkRing_;
    std::unique_ptr<float[]> chunk_;
    AudioSource* source_ = nullptr;
    AudioSink* sink_ = nullptr;
    std::function<void()> hook_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> looping_{false};
    std::atomic<bool> sourceEnded_{false};
    std::atomic<bool> sinkFailed_{false};
    std::thread thread_;
};
