// StreamWatchdog: tells from a counter that the stream callback advances whether a stream has
// stopped delivering periods (its sound server died, its device went away).
#pragma once

class StreamWatchdog {
public:
    // A stream is stalled once its counter has stood still for longer than limitNs.
    explicit StreamWatchdog(long long limitNs = kDefaultLimitNs) : limitNs_(limitNs) {}

    // Starts watching a stream whose counter stands at count now.
    void arm(unsigned long long count, long long nowNs);
    void disarm() { armed_ = false; }
    bool armed() const { return armed_; }
    // Whether the counter, now at count, has not moved for longer than the limit; never while disarmed.
    bool stalled(unsigned long long count, long long nowNs);

    // Long beside any period a server offers, short enough that a user waits for nothing.
    static constexpr long long kDefaultLimitNs = 1'000'000'000;

private:
    long long limitNs_;
    bool armed_ = false;
    unsigned long long lastCount_ = 0;
    long long lastMoveNs_ = 0;
};
