// PeriodQueue: the writer's appends and the reader's period takes over one sample ring.
#include "PeriodQueue.h"

#include <algorithm>

PeriodQueue::PeriodQueue(unsigned channels, unsigned maxPeriod)
    : channels_(channels)
    , maxPeriod_(maxPeriod)
    , ring_(std::size_t(kRingPeriods) * maxPeriod * channels)
    , period_(new float[std::size_t(maxPeriod) * channels]())
{
}

bool PeriodQueue::push(const float* samples, std::size_t frames)
{
    const std::size_t n = frames * channels_;
    // Whole frames only, so that the reader's periods stay aligned to them.
    const std::size_t fits = std::min(n, ring_.writable() / channels_ * channels_);
    ring_.write(samples, fits);
    return fits == n;
}

PeriodQueue::Period PeriodQueue::take(unsigned frames)
{
    frames = std::min(frames, maxPeriod_);
    const std::size_t wanted = std::size_t(frames) * channels_;
    if (frames != lastFrames_) {
        lastFrames_ = frames;
        catchingUp_ = true;
    }
    const std::size_t waiting = ring_.readable();
    if (catchingUp_ && waiting > wanted)
        ring_.skip(waiting - wanted);
    if (ring_.readable() >= wanted) {
        ring_.read(period_.get(), wanted);
        catchingUp_ = false;
        primed_ = true;
        return {period_.get(), false};
    }
    std::fill(period_.get(), period_.get() + wanted, 0.0f);
    return {period_.get(), primed_};
}
