// SourceBytes: a file or a once-read stream behind read and seek callbacks.
#include "SourceBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SourceBytes::~SourceBytes()
{
    // Only a file opened by openFile is closed; a caller's stream is left open.
    if (file_ && owned_)
        std::fclose(file_);
}

bool SourceBytes::openFile(const char* path, SourceError& error)
{
    // Non-blocking, so that a FIFO's open does not wait for a writer before it is refused.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        error.kind = SourceError::Kind::System;
        error.systemError = errno;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // A FIFO, folder or device is refused as a format, not as a system error.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        error.kind = SourceError::Kind::Format;
        error.detail = "not a regular file";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the FILE owns the descriptor; fclose in the destructor closes both.
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        error.kind = SourceError::Kind::System;
        error.systemError = errno;
        ::close(fd);
        return false;
    }
    owned_ = true;
    size_ = static_cast<long long>(info.st_size);
    return true;
}

void SourceBytes::openStream(std::FILE* stream)
{
    file_ = stream;
    owned_ = false;
    // A stream's size stays -1 until readStream sees its end.
    size_ = -1;
}

long long SourceBytes::read(void* to, long long n)
{
    if (!file_ || n <= 0)
        return 0;
    auto* out = static_cast<unsigned char*>(to);
    if (owned_) {
        const std::size_t got = std::fread(out, 1, static_cast<std::size_t>(n), file_);
        if (got == 0 && std::ferror(file_)) {
            readError_ = errno ? errno : EIO;
            return -1;
        }
        position_ += static_cast<long long>(got);
        return static_cast<long long>(got);
    }
    return readStream(out, n);
}

// Bytes before consumed_ were taken from the stream already and come back only from kept_: once
// more than kKeptBytes (4 MiB) are consumed, a position inside the first 4 MiB is served again,
// but one past them is refused.
long long SourceBytes::readStream(unsigned char* to, long long n)
{
    long long given = 0;
    if (position_ < consumed_) {
        // Only the kept start can be given again.
        if (position_ >= static_cast<long long>(kept_.size()))
            return -1;
        given = std::min(n, static_cast<long long>(kept_.size()) - position_);
        std::memcpy(to, kept_.data() + position_, static_cast<std::size_t>(given));
        position_ += given;
        // Stop at the kept copy if it covered the request, or if it ran out before consumed_,
        // since fresh reading may only continue from consumed_.
        if (given == n || position_ < consumed_)
            return given;
    }
    const std::size_t got = std::fread(to + given, 1, static_cast<std::size_t>(n - given), file_);
    // A failure after some kept bytes were given is not reported in this call; those bytes are
    // returned first.
    if (got == 0 && given == 0 && std::ferror(file_)) {
        readError_ = errno ? errno : EIO;
        return -1;
    }
    if (got < static_cast<std::size_t>(n - given) && std::feof(file_))
        ended_ = true;
    // New bytes are kept only while kept_ holds everything consumed, and only up to kKeptBytes: at
    // 100 bytes short of the limit, a read of 4096 keeps 100.
    if (static_cast<long long>(kept_.size()) == consumed_ && consumed_ < kKeptBytes) {
        const std::size_t keep = std::min(got, static_cast<std::size_t>(kKeptBytes - consumed_));
        kept_.insert(kept_.end(), to + given, to + given + keep);
    }
    consumed_ += static_cast<long long>(got);
    position_ += static_cast<long long>(got);
    if (ended_)
        size_ = consumed_;
    return given + static_cast<long long>(got);
}

long long SourceBytes::seek(long long offset, int whence)
{
    if (!file_)
        return -1;
    if (owned_) {
        if (::fseeko(file_, static_cast<off_t>(offset), whence) != 0)
            return -1;
        position_ = static_cast<long long>(::ftello(file_));
        return position_;
    }
    // SEEK_END on a stream uses size_, which is -1 until the end is read, so the from < 0 check
    // refuses it.
    const long long from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : size_;
    const long long target = from + offset;
    if (from < 0 || target < 0)
        return -1;
    if (target <= consumed_) {
        // Back to consumed_ itself is always allowed; before it, only within kept_.
        if (target < consumed_ && target > static_cast<long long>(kept_.size()))
            return -1;
        position_ = target;
        return position_;
    }
    // Forward by reading, only as far as the bytes passed over are kept: a stream skipped past
    // what it keeps could not give those bytes to the next decoder that tries it.
    if (target > kKeptBytes)
        return -1;
    // Reading starts at consumed_ and goes through readStream, so the skipped bytes are kept like
    // any others.
    position_ = consumed_;
    unsigned char piece[4096];
    while (position_ < target) {
        const long long got = readStream(piece, std::min<long long>(sizeof piece, target - position_));
        if (got <= 0)
            return -1;
    }
    return position_;
}

std::vector<unsigned char> SourceBytes::peek(std::size_t n)
{
    std::vector<unsigned char> start(n);
    seek(0, SEEK_SET);
    const long long got = read(start.data(), static_cast<long long>(n));
    // The result is shorter than n when the content is.
    start.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    seek(0, SEEK_SET);
    return start;
}

std::FILE* SourceBytes::asStdioStream()
{
    cookie_io_functions_t functions{};
    // The cookie's read passes SourceBytes' -1 on as stdio's failure; no write or close function
    // is set, so closing the stream leaves this object as it is.
    functions.read = [](void* self, char* to, std::size_t n) -> ssize_t {
        return static_cast<ssize_t>(static_cast<SourceBytes*>(self)->read(to, static_cast<long long>(n)));
    };
    functions.seek = [](void* self, off64_t* offset, int whence) -> int {
        // The new position goes back through *offset, as fopencookie requires.
        const long long at = static_cast<SourceBytes*>(self)->seek(*offset, whence);
        if (at < 0)
            return -1;
        *offset = at;
        return 0;
    };
    return ::fopencookie(this, "rb", functions);
}
