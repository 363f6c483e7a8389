// HeaderRefresher: rewrites a growing WAVE file's header sizes from what has reached the disk.
#include "HeaderRefresher.h"

#include "WaveStream.h"

#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A RIFF file cannot describe more than this many bytes after its first eight.
constexpr std::uint64_t kRiffLimit = 0xFFFFFFFFu;

}  // namespace

HeaderRefresher::~HeaderRefresher()
{
    detach();
}

bool HeaderRefresher::attach(int fd, int sampleRate)
{
    detach();
    if (fd < 0 || sampleRate <= 0)
        return false;
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    sampleRate_ = sampleRate;
    return fd_ >= 0;
}

bool HeaderRefresher::refresh()
{
    if (fd_ < 0)
        return false;
    struct stat info;
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (size < static_cast<std::uint64_t>(WaveStream::kHeaderBytes))
        return true;  // the writer's own header has not reached the disk yet
    constexpr std::uint64_t headerTail = WaveStream::kHeaderBytes - 8;
    std::uint64_t data = (size - WaveStream::kHeaderBytes) & ~std::uint64_t(1);  // whole samples
    if (data + headerTail > kRiffLimit)
        data = (kRiffLimit - headerTail) & ~std::uint64_t(1);
    unsigned char header[WaveStream::kHeaderBytes];
    WaveStream::encodeHeader(header, sampleRate_, static_cast<std::uint32_t>(data + headerTail),
                             static_cast<std::uint32_t>(data));
    return ::pwrite(fd_, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
}

void HeaderRefresher::detach()
{
    if (fd_ < 0)
        return;
    refresh();
    ::close(fd_);
    fd_ = -1;
}
