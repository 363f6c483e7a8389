// OutputFile: a destination file written safely: locked against a second writer, written under a
// hidden name beside it and put in place only when complete, so an existing file stays whole.
// An existing file with other hard links or extended attributes, or an owner a new file cannot
// take, or in a folder that takes no new file, gets the complete result written through its own
// inode instead, so that it stays the same file.
#pragma once

#include <string>

#include <sys/stat.h>

class OutputFile {
public:
    enum class Placement {
        // Always through a hidden name: the destination changes only at commit().
        Replace,
        // A destination that does not exist yet is written under its own name, so that a crash
        // leaves what was written where the user looks for it; an existing one as with Replace.
        InPlaceIfNew,
    };

    OutputFile() = default;
    // Discards whatever was not committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Takes the destination's lock and creates the file to write; false with error() and reason()
    // set when another run writes the same destination, the destination is not a regular file or
    // not writable by this user, or no file can be made for it.
    bool open(const std::string& destination, Placement placement);
    // The descriptor to write to (owned by the caller from here on), or -1.
    int takeDescriptor();
    // Gives the written file the destination's name; replace false keeps an existing destination
    // (the commit then fails with EEXIST). Releases the lock. False with error() on failure, when
    // the written file is still this object's: discard() or keep() it.
    bool commit(bool replace = true);
    // Leaves the written file where it is, under whatever name it has, and releases the lock.
    void keep();
    // Removes what this run created (never the user's file) and releases the lock.
    void discard();

    // Whether the open descriptor fd is the file at path (another name of it included).
    static bool sameFile(int fd, const std::string& path);

    bool isOpen() const { return state_ == State::Open; }
    // The file being written: the hidden name, or the destination itself.
    const std::string& writingPath() const { return writing_; }
    // The destination that commit() fills (a symbolic link's target when the link leads to a file).
    const std::string& destination() const { return destination_; }
    int error() const { return error_; }
    const char* reason() const { return reason_.c_str(); }

private:
    enum class State { Closed, Open };

    bool fail(int error, const std::string& reason);
    bool lock();
    void unlock();
    bool createHidden(const struct stat* existing);
    // In a folder that takes no lock file, the lock is held on the existing destination.
    bool lockDestination(const std::string& folder, int folderError);
    bool copyIntoDestination();

    State state_ = State::Closed;
    std::string destination_;
    std::string writing_;
    std::string lockPath_;
    int lockFd_ = -1;
    int fd_ = -1;
    bool hidden_ = false;
    bool inPlace_ = false;  // commit() copies into the destination's inode rather than renaming
    int error_ = 0;
    std::string reason_;
};
