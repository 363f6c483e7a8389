// StreamWatchdog: tells whether a stream has stopped delivering periods.
#include "StreamWatchdog.h"

void StreamWatchdog::arm(unsigned long long count, long long nowNs)
{
    armed_ = true;
    lastCount_ = count;
    lastMoveNs_ = nowNs;
}

bool StreamWatchdog::stalled(unsigned long long count, long long nowNs)
{
    if (!armed_)
        return false;
    // Any change of the counter, even a wrap back to an earlier value, counts as progress and
    // restarts the timing from nowNs.
    if (count != lastCount_) {
        lastCount_ = count;
        lastMoveNs_ = nowNs;
        return false;
    }
    // Strictly longer: with the default limit, a counter last moved at 0 is not stalled at exactly
    // 1'000'000'000 ns.
    return nowNs - lastMoveNs_ > limitNs_;
}
