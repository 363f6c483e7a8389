// WaveSink: the WAVE writer behind the sink seam.
#include "WaveSink.h"

#include <cstring>

bool WaveSink::open(int fd, int rate)
{
    if (!writer_.openWriteDescriptor(fd, rate)) {
        reason_ = writer_.failureReason();
        return false;
    }
    // Only a descriptor gets the refresher; a stream opened by openStream has no header kept
    // current.
    refresher_.attach(writer_.writeDescriptor(), rate);
    return true;
}

bool WaveSink::openStream(std::FILE* stream, int rate)
{
    if (writer_.openWriteStream(stream, rate))
        return true;
    reason_ = writer_.failureReason();
    return false;
}

bool WaveSink::write(float* samples, int n)
{
    return writer_.writeSamples(samples, n);
}

bool WaveSink::close()
{
    const bool wasOpen = writer_.isWriteOpen();
    const bool closed = writer_.closeWrite();
    // The final header stands by now; the refresher only lets go.
    refresher_.detach();
    // True when nothing was open, so a second close, or one after a failed open, is no failure.
    return !wasOpen || closed;
}

std::string WaveSink::reason() const
{
    // A write's system error, turned into words, comes before the stored reason.
    if (const int error = writer_.writeError())
        return std::strerror(error);
    return reason_;
}

void WaveSink::refresh()
{
    if (refresher_.attached())
        refresher_.refresh();
}
