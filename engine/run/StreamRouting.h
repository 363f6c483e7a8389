// StreamRouting: the connections an audio API leaves to its client (JACK): made when a stream
// starts, remembered while it runs.
#pragma once

#include <functional>
#include <string>

class StreamRouting {
public:
    // Before a stream of the device pair `devices` opens; whether the library should connect the
    // stream's ports itself.
    virtual bool streamOpening(const std::string& devices) = 0;
    // The stream has started; `active` says whether its ports are still up.
    virtual void streamStarted(std::function<bool()> active) = 0;
    // Records the stream's connections now, or with throttled set at most once per poll interval.
    virtual void remember(bool throttled = false) = 0;
    virtual void streamClosed() = 0;
    // The server's period now; 0 when it cannot be reached.
    virtual unsigned serverPeriod() = 0;

protected:
    ~StreamRouting() = default;
};
