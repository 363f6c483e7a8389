// WaveStream: reads PCM WAVE files as float frames and writes float samples as 16-bit mono WAVE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class WaveStream {
public:
    WaveStream() = default;
    // Closes what is still open; the writer's header is rewritten first.
    ~WaveStream();
    WaveStream(const WaveStream&) = delete;
    WaveStream& operator=(const WaveStream&) = delete;

    // Opens a regular PCM file of 8 or 16 bits and 1 or 2 channels and positions it at its sample
    // data; anything else (a FIFO too) is refused at once, with failureReason() saying why.
    bool openRead(const char* path);
    // Fills out with n frames of the first channel; frames past the end of the data are 0.0.
    // Returns the frames actually read.
    int readFrames(float* out, int n);
    // Reads a stream the caller opened (a pipe, standard input) without seeking: its chunks are
    // walked in order and samples are read up to the data size, or to the end of the stream when
    // the size is a pipe writer's placeholder (0, or 0x7FFFF000 and up). The stream stays open and
    // the caller's after closeRead.
    bool openReadStream(std::FILE* stream);
    bool closeRead();

    // Creates a 16-bit mono file whose header sizes stay 0 until closeWrite; refuses a FIFO or
    // socket at once instead of waiting for a reader.
    bool openWrite(const char* path, int sampleRate);
    // The same on a descriptor opened for writing, which the stream owns from here on (closed on
    // failure too).
    bool openWriteDescriptor(int fd, int sampleRate);
    // Writes to a stream the caller opened (a pipe, standard output). A pipe cannot be rewound, so
    // its header carries the placeholder sizes that stream readers take as "up to the end"; a
    // regular file behind the stream gets its real sizes at closeWrite. The stream stays open.
    bool openWriteStream(std::FILE* stream, int sampleRate);
    // Clips samples to [-1, 1] in place and appends them; false unless all n were written.
    bool writeSamples(float* samples, int n);
    // Stores the final sizes in the header and closes the file.
    bool closeWrite();

    // Header of the file opened for reading; 0 while none is open.
    int sampleRate() const { return readRate_; }
    int channels() const { return readChannels_; }
    int bitsPerSample() const { return readBits_; }

    bool isReadOpen() const { return readFile_ != nullptr; }
    bool isWriteOpen() const { return writeFile_ != nullptr; }

    // Why the last openRead or openWrite failed, in words; empty after a success.
    const char* failureReason() const { return reason_; }
    // The system's error number of the last failed open, write or close of the written file; 0 if none.
    int writeError() const { return writeErrno_; }
    // The open file's data chunk says it holds more than the file does (it is read to its end).
    bool dataTruncated() const { return dataTruncated_; }
    // openWrite made a new file rather than overwriting one that was there.
    bool createdFile() const { return createdFile_; }
    // Descriptor of the file open for writing, or -1; for rewriting its header from elsewhere.
    int writeDescriptor() const;

    // Whether openRead names an unsupported audio format on standard error in the window's own
    // Portuguese line (on by default); a program that says it in another language turns it off.
    static void setFormatNotice(bool on);

    static constexpr int kHeaderBytes = 44;
    // The 44-byte header of a 16-bit mono PCM file with these RIFF and data sizes.
    static void encodeHeader(unsigned char* header, int sampleRate, std::uint32_t riffSize, std::uint32_t dataSize);

private:
    bool findSampleData(bool seekable);
    // Where sample data of unknown size (0) ends in a seekable file: before the chunks that end the
    // file (tags, markers), or at the file's end.
    std::uint64_t sampleDataEnd(std::uint64_t body, std::uint64_t fileSize);
    bool skipBytes(std::uint64_t bytes);
    bool acceptFormat(const unsigned char* fmt, std::uint32_t size);
    bool ensureBuffer(std::size_t bytes);
    void forgetReadHeader();
    void refuse(const char* format, unsigned value = 0);
    void refuseErrno(int error);
    static void bufferFile(std::FILE* file, std::unique_ptr<char[]>& buffer);

    std::FILE* readFile_ = nullptr;
    std::FILE* writeFile_ = nullptr;
    // False for a stream the caller handed over: it is never closed here.
    bool ownsReadFile_ = true;
    bool ownsWriteFile_ = true;

    int readRate_ = 0;
    int readChannels_ = 0;
    int readBits_ = 0;
    // Sample bytes left in the data chunk.
    std::uint64_t readRemaining_ = 0;

    char reason_[96] = {};
    int writeErrno_ = 0;
    bool dataTruncated_ = false;
    // The data size is a pipe writer's placeholder: read to the end of the stream.
    bool readToEnd_ = false;
    bool createdFile_ = false;

    int writeRate_ = 0;
    std::uint32_t writeDataSize_ = 0;
    // Where the header of a handed-over stream starts when its header can be rewritten, else -1.
    long writeHeaderAt_ = 0;

    // stdio buffers of the open files, set when each is opened and freed once it is closed.
    std::unique_ptr<char[]> readFileBuffer_;
    std::unique_ptr<char[]> writeFileBuffer_;

    // Raw sample bytes between the file and the floats; grows on demand, never shrinks.
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t bufferCapacity_ = 0;
};
