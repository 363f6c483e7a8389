// SourceBytes: the bytes of a source for the decoders that read through callbacks: a regular file,
// or a stream read once in order (standard input). A stream keeps its first bytes so that a
// decoder can look back into its header, and so that a second decoder can start over when the
// first one does not take the content.
#pragma once

#include "SourceError.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class SourceBytes {
public:
    SourceBytes() = default;
    ~SourceBytes();
    SourceBytes(const SourceBytes&) = delete;
    SourceBytes& operator=(const SourceBytes&) = delete;

    // A regular file, opened here and closed with this object; false with error set (a FIFO or
    // a folder is refused at once rather than waited on).
    bool openFile(const char* path, SourceError& error);
    // A stream the caller opened and keeps; it is never closed here.
    void openStream(std::FILE* stream);

    // Up to n bytes from the current position; 0 at the end, -1 when reading failed.
    long long read(void* to, long long n);
    // Moves like fseek and returns the new position, or -1 where a stream cannot go: back past
    // the bytes it kept, forward past what it may keep, or to its end before that is known.
    long long seek(long long offset, int whence);
    long long tell() const { return position_; }
    // The file's size; for a stream -1 until its end has been read.
    long long size() const { return size_; }
    bool seekable() const { return file_ != nullptr && owned_; }
    // The system's error number of the last failed read, 0 if none.
    int readError() const { return readError_; }

    // The first bytes, for telling formats apart; the position goes back to the start.
    std::vector<unsigned char> peek(std::size_t n);

    // A stdio stream that reads these bytes from the current position on, for readers written
    // on stdio; it is closed by the caller before this object goes. Null when stdio cannot make
    // one.
    std::FILE* asStdioStream();

    // How much of a stream's start is kept for looking back.
    static constexpr long long kKeptBytes = 4LL << 20;

private:
    long long readStream(unsigned char* to, long long n);

    std::FILE* file_ = nullptr;
    bool owned_ = false;
    long long size_ = -1;
    long long position_ = 0;
    // A stream: its first bytes, and how many it has given so far.
    std::vector<unsigned char> kept_;
    long long consumed_ = 0;
    bool ended_ = false;
    int readError_ = 0;
};
