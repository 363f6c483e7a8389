// WaveStream: reads PCM WAVE files as float frames and writes float samples as 16-bit mono WAVE.
#include "WaveStream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHeaderBytes = WaveStream::kHeaderBytes;
constexpr int kRiffPreambleBytes = 12;  // "RIFF", size, "WAVE"
constexpr int kChunkHeaderBytes = 8;
constexpr std::uint32_t kFmtPcmBytes = 16;
constexpr std::uint32_t kFmtExtensibleBytes = 40;
constexpr unsigned kFormatPcm = 1;
constexpr unsigned kFormatExtensible = 0xFFFE;
// Sub-format GUID of integer PCM in a WAVE_FORMAT_EXTENSIBLE header, as stored in the file.
constexpr unsigned char kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr int kSubFormatOffset = 24;
// A RIFF file cannot describe more than this many bytes after its first eight.
constexpr std::uint64_t kRiffLimit = 0xFFFFFFFFu;
// Sizes in the header of a stream that cannot be rewound: the placeholder sox writes to a pipe,
// which sox, ffmpeg and libsndfile take as "read to the end" without a warning.
constexpr std::uint32_t kStreamDataSize = 0x7FFFF000u;
constexpr std::uint32_t kStreamRiffSize = kStreamDataSize + (kHeaderBytes - 8);
// A stream whose data size is a placeholder is read up to its end.
constexpr std::uint64_t kToTheEnd = ~std::uint64_t(0);
// Chunks before the sample data of a stream are read past in pieces of this size.
constexpr std::size_t kSkipPieceBytes = 4096;

// The end of a file is searched this far back for the chunks that follow sample data of size 0.
constexpr std::uint64_t kTrailingChunksWindow = 1 << 20;
// Chunks a writer puts after the samples.
const char* const kTrailingChunkIds[] = {"LIST", "id3 ", "ID3 ", "cue ", "smpl", "bext", "inst", "acid", "fact"};

std::atomic<bool> gFormatNotice{true};

// stdio's default buffer costs a system call every few blocks; this one every few dozen.
constexpr std::size_t kFileBufferBytes = 64 * 1024;

constexpr float kScale16 = 1.0f / 32767.0f;
constexpr float kScale8 = 1.0f / 127.0f;
constexpr float kFullScale16 = 32767.0f;

unsigned le16(const unsigned char* p)
{
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void putLe16(unsigned char* p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void putLe32(unsigned char* p, std::uint32_t v)
{
    putLe16(p, v & 0xFFFFu);
    putLe16(p + 2, v >> 16);
}

bool writeHeader(std::FILE* file, int sampleRate, std::uint32_t riffSize, std::uint32_t dataSize)
{
    unsigned char h[kHeaderBytes];
    WaveStream::encodeHeader(h, sampleRate, riffSize, dataSize);
    return std::fwrite(h, 1, kHeaderBytes, file) == kHeaderBytes;
}

// Opens without waiting (a FIFO would block until its other end opens), then makes the descriptor
// blocking again for stdio; -1 with errno set on failure.
int openNonBlocking(const char* path, int flags)
{
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

void WaveStream::encodeHeader(unsigned char* h, int sampleRate, std::uint32_t riffSize, std::uint32_t dataSize)
{
    const std::uint32_t rate = static_cast<std::uint32_t>(sampleRate);
    std::memcpy(h, "RIFF", 4);
    putLe32(h + 4, riffSize);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLe32(h + 16, kFmtPcmBytes);
    putLe16(h + 20, kFormatPcm);
    putLe16(h + 22, 1);
    putLe32(h + 24, rate);
    putLe32(h + 28, 2 * rate);
    putLe16(h + 32, 2);
    putLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putLe32(h + 40, dataSize);
}

WaveStream::~WaveStream()
{
    if (writeFile_)
        closeWrite();
    if (readFile_)
        closeRead();
}

bool WaveStream::openRead(const char* path)
{
    if (!path)
        return false;
    if (readFile_)
        closeRead();
    reason_[0] = '\0';
    dataTruncated_ = false;
    readToEnd_ = false;
    const int fd = openNonBlocking(path, O_RDONLY);
    if (fd < 0) {
        refuseErrno(errno);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuse("not a regular file");
        return false;
    }
    readFile_ = ::fdopen(fd, "rb");
    if (!readFile_) {
        ::close(fd);
        refuseErrno(errno);
        return false;
    }
    ownsReadFile_ = true;
    bufferFile(readFile_, readFileBuffer_);
    if (findSampleData(true))
        return true;
    if (!reason_[0])
        refuse("no format and sample data chunks that can be read");
    std::fclose(readFile_);
    readFile_ = nullptr;
    readFileBuffer_.reset();
    forgetReadHeader();
    return false;
}

bool WaveStream::openReadStream(std::FILE* stream)
{
    if (!stream)
        return false;
    if (readFile_)
        closeRead();
    reason_[0] = '\0';
    dataTruncated_ = false;
    readToEnd_ = false;
    readFile_ = stream;
    ownsReadFile_ = false;
    if (findSampleData(false))
        return true;
    if (!reason_[0])
        refuse("the stream ends before its sample data");
    readFile_ = nullptr;
    ownsReadFile_ = true;
    forgetReadHeader();
    return false;
}

// Walks the RIFF chunks to the format and then the sample data, leaving the file at the first
// sample. A file that cannot seek is read through in order instead.
bool WaveStream::findSampleData(bool seekable)
{
    std::uint64_t fileSize = 0;
    if (seekable) {
        if (std::fseek(readFile_, 0, SEEK_END) != 0)
            return false;
        const long end = std::ftell(readFile_);
        if (end < 0 || std::fseek(readFile_, 0, SEEK_SET) != 0)
            return false;
        fileSize = static_cast<std::uint64_t>(end);
    }

    unsigned char preamble[kRiffPreambleBytes];
    if (std::fread(preamble, 1, kRiffPreambleBytes, readFile_) != kRiffPreambleBytes ||
        std::memcmp(preamble, "RIFF", 4) != 0 || std::memcmp(preamble + 8, "WAVE", 4) != 0) {
        refuse("not a RIFF WAVE file");
        return false;
    }

    bool haveFormat = false;
    std::uint64_t pos = kRiffPreambleBytes;
    while (!seekable || pos + kChunkHeaderBytes <= fileSize) {
        unsigned char chunk[kChunkHeaderBytes];
        if ((seekable && std::fseek(readFile_, static_cast<long>(pos), SEEK_SET) != 0) ||
            std::fread(chunk, 1, kChunkHeaderBytes, readFile_) != kChunkHeaderBytes)
            return false;
        const std::uint32_t size = le32(chunk + 4);
        const std::uint64_t body = pos + kChunkHeaderBytes;
        std::uint32_t bodyRead = 0;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < kFmtPcmBytes) {
                refuse("a format chunk of only %u bytes", size);
                return false;
            }
            unsigned char fmt[kFmtExtensibleBytes];
            const std::uint32_t wanted = size < kFmtExtensibleBytes ? size : kFmtExtensibleBytes;
            if (std::fread(fmt, 1, wanted, readFile_) != wanted || !acceptFormat(fmt, size))
                return false;
            haveFormat = true;
            bodyRead = wanted;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                refuse("sample data before the format chunk");
                return false;
            }
            // A writer into a pipe cannot know the size it stores: 0, or the largest sizes (sox's
            // placeholder and up) mean "to the end". Any other size is a real one, from a whole
            // file sent down the pipe: chunks after its samples (tags, markers) are not sound.
            if (!seekable) {
                readToEnd_ = size == 0 || size >= kStreamDataSize;
                readRemaining_ = readToEnd_ ? kToTheEnd : size;
                return true;
            }
            // A writer that never closed its file leaves the size 0 or larger than what was written.
            const std::uint64_t available = fileSize - body;
            dataTruncated_ = size > available;
            readRemaining_ = size == 0 ? sampleDataEnd(body, fileSize) - body : size > available ? available : size;
            return std::fseek(readFile_, static_cast<long>(body), SEEK_SET) == 0;
        }
        const std::uint64_t padded = size + (size & 1u);
        pos = body + padded;
        if (!seekable && !skipBytes(padded - bodyRead))
            return false;
    }
    return false;
}

std::uint64_t WaveStream::sampleDataEnd(std::uint64_t body, std::uint64_t fileSize)
{
    const std::uint64_t from = fileSize - body > kTrailingChunksWindow ? fileSize - kTrailingChunksWindow : body;
    std::vector<unsigned char> tail(static_cast<std::size_t>(fileSize - from));
    if (tail.empty() || std::fseek(readFile_, static_cast<long>(from), SEEK_SET) != 0 ||
        std::fread(tail.data(), 1, tail.size(), readFile_) != tail.size())
        return fileSize;
    // The first place, at an even offset as chunks are, where a known chunk starts a chain of
    // chunks that ends exactly at the end of the file.
    for (std::uint64_t at = from + ((from - body) & 1u); at + kChunkHeaderBytes <= fileSize; at += 2) {
        const unsigned char* id = tail.data() + (at - from);
        const bool known = std::any_of(std::begin(kTrailingChunkIds), std::end(kTrailingChunkIds),
                                       [&](const char* name) { return std::memcmp(id, name, 4) == 0; });
        if (!known)
            continue;
        std::uint64_t next = at;
        while (next + kChunkHeaderBytes <= fileSize) {
            // In 64 bits: a size near 4 GiB must not wrap round to a step of nothing.
            const std::uint64_t size = le32(tail.data() + (next - from) + 4);
            next += kChunkHeaderBytes + size + (size & 1u);
        }
        if (next == fileSize)
            return at;
    }
    return fileSize;
}

void WaveStream::setFormatNotice(bool on)
{
    gFormatNotice.store(on, std::memory_order_relaxed);
}

bool WaveStream::skipBytes(std::uint64_t bytes)
{
    unsigned char piece[kSkipPieceBytes];
    while (bytes > 0) {
        const std::size_t n = bytes < kSkipPieceBytes ? static_cast<std::size_t>(bytes) : kSkipPieceBytes;
        if (std::fread(piece, 1, n, readFile_) != n)
            return false;
        bytes -= n;
    }
    return true;
}

bool WaveStream::acceptFormat(const unsigned char* fmt, std::uint32_t size)
{
    unsigned format = le16(fmt);
    if (format == kFormatExtensible && size >= kFmtExtensibleBytes &&
        std::memcmp(fmt + kSubFormatOffset, kPcmSubFormat, sizeof kPcmSubFormat) == 0)
        format = kFormatPcm;
    if (format != kFormatPcm) {
        if (gFormatNotice.load(std::memory_order_relaxed))
            std::fprintf(stderr, "Formato de audio nao suportado: %i\n", static_cast<int>(format));
        refuse("audio format %u; only PCM (1) is read", format);
        return false;
    }
    const unsigned channels = le16(fmt + 2);
    const std::uint32_t rate = le32(fmt + 4);
    const unsigned bits = le16(fmt + 14);
    if (channels != 1 && channels != 2) {
        refuse("%u channels; only 1 or 2 are read", channels);
        return false;
    }
    if (bits != 8 && bits != 16) {
        refuse("%u bits per sample; only 8 or 16 are read", bits);
        return false;
    }
    if (rate == 0 || rate > static_cast<std::uint32_t>(INT_MAX)) {
        refuse("a sample rate of %u Hz", rate);
        return false;
    }
    readChannels_ = static_cast<int>(channels);
    readRate_ = static_cast<int>(rate);
    readBits_ = static_cast<int>(bits);
    return true;
}

int WaveStream::readFrames(float* out, int n)
{
    if (!readFile_ || !out || n <= 0)
        return 0;
    const std::size_t sampleBytes = static_cast<std::size_t>(readBits_ / 8);
    const std::size_t frameBytes = sampleBytes * static_cast<std::size_t>(readChannels_);
    std::size_t wanted = static_cast<std::size_t>(n) * frameBytes;
    if (wanted > readRemaining_)
        wanted = static_cast<std::size_t>(readRemaining_);

    std::size_t got = 0;
    if (wanted > 0 && ensureBuffer(wanted)) {
        got = std::fread(buffer_.get(), 1, wanted, readFile_);
        // A short read means the file ended early or failed: nothing more will come. A stream with
        // a real data size that ends before it has been cut short, as a file can be.
        if (got < wanted && !readToEnd_)
            dataTruncated_ = true;
        readRemaining_ = got < wanted ? 0 : readRemaining_ - got;
    }
    const int frames = static_cast<int>(got / frameBytes);

    const unsigned char* p = buffer_.get();
    if (sampleBytes == 2) {
        for (int i = 0; i < frames; ++i, p += frameBytes)
            out[i] = static_cast<float>(static_cast<std::int16_t>(le16(p))) * kScale16;
    } else {
        for (int i = 0; i < frames; ++i, p += frameBytes)
            out[i] = static_cast<float>(static_cast<int>(*p) - 128) * kScale8;
    }
    for (int i = frames; i < n; ++i)
        out[i] = 0.0f;
    return frames;
}

bool WaveStream::closeRead()
{
    if (!readFile_)
        return false;
    const bool closed = !ownsReadFile_ || std::fclose(readFile_) == 0;
    readFile_ = nullptr;
    ownsReadFile_ = true;
    readFileBuffer_.reset();
    forgetReadHeader();
    return closed;
}

bool WaveStream::openWrite(const char* path, int sampleRate)
{
    if (writeFile_)
        closeWrite();
    reason_[0] = '\0';
    writeErrno_ = 0;
    createdFile_ = false;
    if (!path || sampleRate <= 0)
        return false;
    // Through a symbolic link too: whether the file it leads to is there yet.
    struct stat existing;
    const bool existed = ::stat(path, &existing) == 0;
    const int fd = openNonBlocking(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) {
        writeErrno_ = errno;
        refuseErrno(errno);
        return false;
    }
    const bool opened = openWriteDescriptor(fd, sampleRate);
    createdFile_ = opened && !existed;
    return opened;
}

bool WaveStream::openWriteDescriptor(int fd, int sampleRate)
{
    if (writeFile_)
        closeWrite();
    reason_[0] = '\0';
    writeErrno_ = 0;
    createdFile_ = false;
    if (fd < 0 || sampleRate <= 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        ::close(fd);
        refuse("not a regular file");
        return false;
    }
    writeFile_ = ::fdopen(fd, "wb");
    if (!writeFile_) {
        writeErrno_ = errno;
        ::close(fd);
        refuseErrno(writeErrno_);
        return false;
    }
    ownsWriteFile_ = true;
    writeRate_ = sampleRate;
    writeDataSize_ = 0;
    if (writeHeader(writeFile_, writeRate_, 0, 0))
        return true;
    writeErrno_ = errno;
    refuseErrno(writeErrno_);
    std::fclose(writeFile_);
    writeFile_ = nullptr;
    writeFileBuffer_.reset();
    return false;
}

bool WaveStream::openWriteStream(std::FILE* stream, int sampleRate)
{
    if (writeFile_)
        closeWrite();
    reason_[0] = '\0';
    writeErrno_ = 0;
    createdFile_ = false;
    if (!stream || sampleRate <= 0)
        return false;
    // Only a regular file not opened for appending can take its header again at the end.
    const int fd = ::fileno(stream);
    struct stat info {};
    const bool rewindable = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                            (::fcntl(fd, F_GETFL) & O_APPEND) == 0;
    writeHeaderAt_ = rewindable ? std::ftell(stream) : -1;
    writeRate_ = sampleRate;
    writeDataSize_ = 0;
    if (writeHeader(stream, writeRate_, kStreamRiffSize, kStreamDataSize)) {
        writeFile_ = stream;
        ownsWriteFile_ = false;
        return true;
    }
    writeErrno_ = errno;
    refuseErrno(writeErrno_);
    return false;
}

bool WaveStream::writeSamples(float* samples, int n)
{
    if (!writeFile_ || n < 0 || (n > 0 && !samples))
        return false;
    for (int i = 0; i < n; ++i) {
        float& v = samples[i];
        if (std::isnan(v))
            v = 0.0f;
        else if (v > 1.0f)
            v = 1.0f;
        else if (v < -1.0f)
            v = -1.0f;
    }
    const std::size_t bytes = 2 * static_cast<std::size_t>(n);
    if (writeDataSize_ + bytes + (kHeaderBytes - 8) > kRiffLimit) {
        writeErrno_ = EFBIG;  // the most a WAVE header can describe
        return false;
    }
    if (!ensureBuffer(bytes))
        return false;
    unsigned char* p = buffer_.get();
    for (int i = 0; i < n; ++i, p += 2)
        putLe16(p, static_cast<std::uint16_t>(static_cast<std::int16_t>(samples[i] * kFullScale16)));
    if (std::fwrite(buffer_.get(), 1, bytes, writeFile_) != bytes) {
        writeErrno_ = errno;
        return false;
    }
    writeDataSize_ += static_cast<std::uint32_t>(bytes);
    return true;
}

bool WaveStream::closeWrite()
{
    if (!writeFile_)
        return false;
    const std::uint32_t riffSize = writeDataSize_ + (kHeaderBytes - 8);
    // A handed-over stream gets its real sizes only where it can be rewound, and is flushed, not closed.
    const long headerAt = ownsWriteFile_ ? 0 : writeHeaderAt_;
    bool ok = headerAt < 0 || (std::fseek(writeFile_, headerAt, SEEK_SET) == 0 &&
                               writeHeader(writeFile_, writeRate_, riffSize, writeDataSize_) &&
                               (ownsWriteFile_ || std::fseek(writeFile_, 0, SEEK_END) == 0));
    if (!ok)
        writeErrno_ = errno;
    if ((ownsWriteFile_ ? std::fclose(writeFile_) : std::fflush(writeFile_)) != 0) {
        writeErrno_ = errno;
        ok = false;
    }
    writeFile_ = nullptr;
    ownsWriteFile_ = true;
    writeFileBuffer_.reset();
    return ok;
}

// Running out of memory is not fatal: the caller reads or writes nothing this time and says so.
bool WaveStream::ensureBuffer(std::size_t bytes)
{
    if (bytes <= bufferCapacity_)
        return true;
    buffer_.reset();
    bufferCapacity_ = 0;
    buffer_.reset(new (std::nothrow) unsigned char[bytes]());
    if (!buffer_) {
        std::fprintf(stderr, "memoria insuficiente\n");
        return false;
    }
    bufferCapacity_ = bytes;
    return true;
}

// Without the memory the file keeps stdio's own buffer.
void WaveStream::bufferFile(std::FILE* file, std::unique_ptr<char[]>& buffer)
{
    buffer.reset(new (std::nothrow) char[kFileBufferBytes]);
    if (buffer)
        std::setvbuf(file, buffer.get(), _IOFBF, kFileBufferBytes);
}

int WaveStream::writeDescriptor() const
{
    return writeFile_ ? ::fileno(writeFile_) : -1;
}

// Keeps the reason in a fixed buffer: a refusal allocates nothing.
void WaveStream::refuse(const char* format, unsigned value)
{
    std::snprintf(reason_, sizeof reason_, format, value);
}

void WaveStream::refuseErrno(int error)
{
    std::snprintf(reason_, sizeof reason_, "%s", std::strerror(error));
}

void WaveStream::forgetReadHeader()
{
    readRate_ = 0;
    readChannels_ = 0;
    readBits_ = 0;
    readRemaining_ = 0;
}
