// OutputFile: locking, hidden-name creation and the final rename of a destination file.
#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr int kLockAttempts = 8;
constexpr int kMostLinks = 40;
const char* const kHiddenSuffix = ".wav";

// The process's file-creation mask, read once: new files get the mode a plain create would give.
mode_t creationMask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A link names the file it leads to (made there when it does not exist yet): that file is what
// the user means to write, not the link.
std::string followLinks(std::string path)
{
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (length <= 0)
            return path;
        const std::string next(target.data(), static_cast<std::size_t>(length));
        if (next.front() == '/') {
            path = next;
        } else {
            std::string folder;
            std::string name;
            splitPath(path, folder, name);
            path = joinPath(folder, next);
        }
    }
    return path;
}

}  // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::fail(int error, const std::string& reason)
{
    error_ = error;
    reason_ = reason;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    unlock();
    return false;
}

bool OutputFile::open(const std::string& destination, Placement placement)
{
    discard();
    error_ = 0;
    reason_.clear();
    if (destination.empty())
        return fail(ENOENT, std::strerror(ENOENT));
    destination_ = destination;
    destination_ = followLinks(destination);
    struct stat existing;
    const bool exists = ::stat(destination_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(EINVAL, "not a regular file");
    if (!lock())
        return false;

    if (placement == Placement::InPlaceIfNew && !exists) {
        fd_ = ::open(destination_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd_ >= 0) {
            writing_ = destination_;
            hidden_ = false;
            state_ = State::Open;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno, std::strerror(errno));
        // Made by somebody else just now: it is kept whole like any existing file.
        const bool nowExists = ::stat(destination_.c_str(), &existing) == 0;
        if (nowExists && !S_ISREG(existing.st_mode))
            return fail(EINVAL, "not a regular file");
        return createHidden(nowExists ? &existing : nullptr);
    }
    return createHidden(exists ? &existing : nullptr);
}

bool OutputFile::createHidden(const struct stat* existing)
{
    std::string folder;
    std::string name;
    splitPath(destination_, folder, name);
    // A fresh unpredictable name, created exclusively: nothing planted under it is ever followed.
    std::string pattern = joinPath(folder, "." + name + ".part-XXXXXX" + kHiddenSuffix);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemps(buffer.data(), static_cast<int>(std::strlen(kHiddenSuffix)), O_CLOEXEC);
    if (fd_ < 0)
        return fail(errno, std::strerror(errno));
    writing_ = buffer.data();
    hidden_ = true;
    state_ = State::Open;
    // The replacement keeps the file's permissions (and owner, where allowed); a new file gets
    // what a plain create would give it.
    if (existing) {
        ::fchmod(fd_, existing->st_mode & 07777);
        if (::fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
            // Only the owner's own files can be given away: the mode is what matters.
        }
    } else {
        ::fchmod(fd_, kNewFileMode & ~creationMask());
    }
    return true;
}

bool OutputFile::sameFile(int fd, const std::string& path)
{
    struct stat open;
    struct stat named;
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

int OutputFile::takeDescriptor()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool OutputFile::commit(bool replace)
{
    if (state_ != State::Open)
        return false;
    state_ = State::Closed;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    bool moved = true;
    if (hidden_) {
        if (replace) {
            moved = std::rename(writing_.c_str(), destination_.c_str()) == 0;
        } else {
            moved = ::renameat2(AT_FDCWD, writing_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE) == 0;
            // A file system without the flag: look first, accepting the short race.
            if (!moved && errno == EINVAL) {
                struct stat info;
                if (::lstat(destination_.c_str(), &info) == 0)
                    errno = EEXIST;
                else
                    moved = std::rename(writing_.c_str(), destination_.c_str()) == 0;
            }
        }
        if (!moved) {
            // Still this run's: the caller discards it or keeps it under its hidden name.
            error_ = errno;
            reason_ = std::strerror(error_);
            state_ = State::Open;
            return false;
        }
    }
    unlock();
    return moved;
}

void OutputFile::keep()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    state_ = State::Closed;
    unlock();
}

void OutputFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (state_ == State::Open)
        ::unlink(writing_.c_str());
    state_ = State::Closed;
    unlock();
}

bool OutputFile::lock()
{
    std::string folder;
    std::string name;
    splitPath(destination_, folder, name);
    lockPath_ = joinPath(folder, "." + name + ".lock");
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd = ::open(lockPath_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            lockPath_.clear();
            return fail(errno, std::strerror(errno));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            lockPath_.clear();
            if (error == EWOULDBLOCK)
                return fail(EBUSY, "another run is writing this file");
            return fail(error, std::strerror(error));
        }
        // The holder before us may have removed the lock file as we opened it: only a lock on the
        // file that still has the name counts.
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && ::lstat(lockPath_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            lockFd_ = fd;
            return true;
        }
        ::close(fd);
    }
    lockPath_.clear();
    return fail(EBUSY, "another run is writing this file");
}

void OutputFile::unlock()
{
    if (lockFd_ < 0)
        return;
    ::unlink(lockPath_.c_str());
    ::close(lockFd_);
    lockFd_ = -1;
    lockPath_.clear();
}
