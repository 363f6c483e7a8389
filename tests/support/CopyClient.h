// CopyClient: a stream client for backend tests: plays its input's first channel on every output
// channel, and keeps the frame count of each period and the xruns it was told of.
#pragma once

#include "AudioBackend.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

class CopyClient : public StreamClient {
public:
    static constexpr int kKeptPeriods = 1 << 16;

    CopyClient(unsigned inputChannels, unsigned outputChannels)
        : inputChannels_(inputChannels)
        , outputChannels_(outputChannels)
        , frames_(kKeptPeriods)
    {
    }

    bool processPeriod(float* output, const float* input, int frames) override
    {
        for (int i = 0; i < frames; ++i) {
            const float v = input ? input[i * inputChannels_] : 0.0f;
            std::fill_n(output + i * outputChannels_, outputChannels_, v);
        }
        const int call = calls_.load(std::memory_order_relaxed);
        if (call < kKeptPeriods)
            frames_[call] = frames;
        calls_.store(call + 1, std::memory_order_release);
        if (!input && inputChannels_ > 0)
            withoutInput_.store(true, std::memory_order_relaxed);
        return true;
    }
    void xrun() override { xruns_.fetch_add(1, std::memory_order_relaxed); }

    int calls() const { return calls_.load(std::memory_order_acquire); }
    int xruns() const { return xruns_.load(std::memory_order_relaxed); }
    bool calledWithoutInput() const { return withoutInput_.load(std::memory_order_relaxed); }
    // The frame counts the periods had, from period `from` on; read once the stream has stopped.
    std::set<int> periodSizes(int from = 0) const
    {
        const int last = std::min(calls(), kKeptPeriods);
        return std::set<int>(frames_.begin() + std::min(from, last), frames_.begin() + last);
    }
    // The frame count of period `call`.
    int periodSize(int call) const { return frames_[call]; }

private:
    const unsigned inputChannels_;
    const unsigned outputChannels_;
    std::vector<int> frames_;
    std::atomic<int> calls_{0};
    std::atomic<int> xruns_{0};
    std::atomic<bool> withoutInput_{false};
};
