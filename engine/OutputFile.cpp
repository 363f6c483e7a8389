// OutputFile: locking, hidden-name creation and the final rename of a destination file.
#include "OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr int kLockAttempts = 8;
constexpr int kMostLinks = 40;
const char* const kHiddenSuffix = ".wav";
const char* const kPartInfix = ".part-XXXXXX";
const char* const kLockSuffix = ".lock";
constexpr long kDefaultNameMax = 255;
constexpr std::size_t kCopyChunk = 1 << 16;
// A label every file carries on some systems: it says nothing the user set on this file.
const char* const kSystemLabel = "security.selinux";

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

// "." + name + tail, within the folder's name limit: a long name is cut (never inside a UTF-8
// character) and a hash of the whole name keeps cut names apart.
std::string hiddenName(const std::string& folder, const std::string& name, const std::string& tail)
{
    long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (most <= 0)
        most = kDefaultNameMax;
    std::string full = "." + name + tail;
    if (static_cast<long>(full.size()) <= most)
        return full;
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    for (const unsigned char c : name)
        hash = (hash ^ c) * 1099511628211ULL;
    char tag[20];
    std::snprintf(tag, sizeof tag, "~%016llx", static_cast<unsigned long long>(hash));
    const std::size_t room = static_cast<std::size_t>(most) - 1 - std::strlen(tag) - tail.size();
    std::size_t cut = std::min(room, name.size());
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return "." + name.substr(0, cut) + tag + tail;
}

// Extended attributes the user (or a program for them) set on the file.
bool hasOwnAttributes(const std::string& path)
{
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0)
        return false;
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < got;) {
        const char* name = names.data() + at;
        if (std::strcmp(name, kSystemLabel) != 0)
            return true;
        at += static_cast<ssize_t>(std::strlen(name)) + 1;
    }
    return false;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Where a file is written when the destination's folder takes no new file.
std::string temporaryFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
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
    inPlace_ = false;
    if (destination.empty())
        return fail(ENOENT, std::strerror(ENOENT));
    destination_ = followLinks(destination);
    struct stat existing;
    const bool exists = ::stat(destination_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(EINVAL, "not a regular file");
    // A file the user could not open for writing stays as it is, as with cp or the shell's ">",
    // although the folder would let a new file take its name.
    if (exists && ::faccessat(AT_FDCWD, destination_.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(errno, destination_ + ": " + std::strerror(errno));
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
            return fail(errno, destination_ + ": " + std::strerror(errno));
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
    std::string pattern = joinPath(folder, hiddenName(folder, name, std::string(kPartInfix) + kHiddenSuffix));
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemps(buffer.data(), static_cast<int>(std::strlen(kHiddenSuffix)), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        // A folder that takes no new file may still hold a file the user can write: the result is
        // made elsewhere and then written into it.
        if (!existing || (error != EACCES && error != EPERM))
            return fail(error, folder + ": " + std::strerror(error));
        pattern = joinPath(temporaryFolder(), std::string(".trevalin") + kPartInfix + kHiddenSuffix);
        buffer.assign(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        fd_ = ::mkostemps(buffer.data(), static_cast<int>(std::strlen(kHiddenSuffix)), O_CLOEXEC);
        if (fd_ < 0)
            return fail(errno, temporaryFolder() + ": " + std::strerror(errno));
        inPlace_ = true;
    }
    writing_ = buffer.data();
    hidden_ = true;
    state_ = State::Open;
    if (!existing) {
        // What a plain create would give it.
        ::fchmod(fd_, kNewFileMode & ~creationMask());
        return true;
    }
    // A file with other names or with attributes of its own is the same file after the run: the
    // result is written through it. So is one whose owner or group a new file cannot take.
    ::fchmod(fd_, existing->st_mode & 07777);
    if (existing->st_nlink > 1 || hasOwnAttributes(destination_) ||
        ::fchown(fd_, existing->st_uid, existing->st_gid) != 0)
        inPlace_ = true;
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
    if (inPlace_) {
        errno = EEXIST;
        moved = replace && copyIntoDestination();
        if (moved)
            ::unlink(writing_.c_str());
    } else if (hidden_) {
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
    }
    if (!moved) {
        // Still this run's: the caller discards it or keeps it under its hidden name.
        error_ = errno;
        reason_ = std::strerror(error_);
        state_ = State::Open;
        return false;
    }
    unlock();
    return true;
}

// The finished file's bytes into the destination's own inode. The space is reserved first, so a
// full disk leaves the destination as it was.
bool OutputFile::copyIntoDestination()
{
    const int from = ::open(writing_.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    const int to = ::open(destination_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat source;
    struct stat target;
    bool ok = to >= 0 && ::fstat(from, &source) == 0 && ::fstat(to, &target) == 0;
    if (ok && !S_ISREG(target.st_mode)) {
        errno = EINVAL;
        ok = false;
    }
    if (ok && ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, source.st_size) != 0 && errno != EOPNOTSUPP)
        ok = false;
    std::vector<char> chunk(kCopyChunk);
    while (ok) {
        const ssize_t n = ::read(from, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(to, chunk.data(), static_cast<std::size_t>(n));
    }
    ok = ok && ::ftruncate(to, source.st_size) == 0;
    const int error = errno;
    ::close(from);
    if (to >= 0 && ::close(to) != 0 && ok)
        return false;
    errno = error;
    return ok;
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
    lockPath_ = joinPath(folder, hiddenName(folder, name, kLockSuffix));
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        // Any user may put a pipe or a device under the name in a shared folder: the open must not
        // wait on it, and only a plain file is a lock.
        const int fd = ::open(lockPath_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            const std::string lockPath = lockPath_;
            lockPath_.clear();
            // A folder that takes no new file: the destination itself is the lock.
            if ((error == EACCES || error == EPERM || error == EROFS) &&
                ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
                return lockDestination(folder, error);
            return fail(error, lockPath + ": " + std::strerror(error));
        }
        struct stat held;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            const std::string lockPath = lockPath_;
            lockPath_.clear();
            return fail(EINVAL, lockPath + ": not a regular file");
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
        struct stat named;
        if (::lstat(lockPath_.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lockFd_ = fd;
            return true;
        }
        ::close(fd);
    }
    lockPath_.clear();
    return fail(EBUSY, "another run is writing this file");
}

bool OutputFile::lockDestination(const std::string& folder, int folderError)
{
    const int fd = ::open(destination_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(folderError, folder + ": " + std::strerror(folderError));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(EBUSY, "another run is writing this file");
    }
    lockFd_ = fd;
    return true;
}

void OutputFile::unlock()
{
    if (lockFd_ < 0)
        return;
    if (!lockPath_.empty())
        ::unlink(lockPath_.c_str());
    ::close(lockFd_);
    lockFd_ = -1;
    lockPath_.clear();
}
