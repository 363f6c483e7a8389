// PeriodQueue: frames one real-time stream produces, taken a whole period at a time by another
// stream of the same graph, with no more than one period waiting once the period has changed.
#pragma once

#include "SampleRing.h"

#include <cstddef>
#include <memory>

class PeriodQueue {
public:
    // What a take hands over: `frames` interleaved frames, silence when the queue fell short.
    struct Period {
        const float* samples;
        // Fewer frames were waiting than asked for, after the queue had delivered a whole period once.
        bool fellShort;
    };

    // Room for periods of up to maxPeriod frames of `channels` each; nothing is allocated later.
    PeriodQueue(unsigned channels, unsigned maxPeriod);
    PeriodQueue(const PeriodQueue&) = delete;
    PeriodQueue& operator=(const PeriodQueue&) = delete;

    unsigned channels() const { return channels_; }

    // Writer: appends interleaved frames; false when some did not fit and were dropped.
    bool push(const float* samples, std::size_t frames);
    // Reader: the next `frames` frames (at most maxPeriod). After the period asked for changes, and
    // at the start, the oldest frames beyond one period are dropped before the take: what the
    // reader gets is then the newest period, and the latency one period again.
    Period take(unsigned frames);

private:
    // Periods of the largest size the ring holds before the reader takes them.
    static constexpr unsigned kRingPeriods = 4;

    const unsigned channels_;
    const unsigned maxPeriod_;
    SampleRing ring_;
    std::unique_ptr<float[]> period_;
    // Reader only.
    unsigned lastFrames_ = 0;
    bool catchingUp_ = true;  // stale frames are dropped until a whole period is taken
    bool primed_ = false;     // a whole period has been taken
};
