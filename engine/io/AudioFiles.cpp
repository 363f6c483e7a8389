// AudioFiles: the factory of sources and sinks.
#include "AudioFiles.h"

#include "FfmpegSource.h"
#include "SndfileSink.h"
#include "SndfileSource.h"
#include "SourceBytes.h"
#include "WaveSink.h"
#include "WaveSource.h"

#include <cstring>

namespace {

// Enough of a file's start to find a WAVE's format chunk behind the usual chunks before it.
constexpr std::size_t kSniffBytes = 4096;

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool isRiffWave(const std::vector<unsigned char>& start)
{
    return start.size() >= 12 && std::memcmp(start.data(), "RIFF", 4) == 0 &&
           std::memcmp(start.data() + 8, "WAVE", 4) == 0;
}

// Whether a RIFF WAVE start looks like the 8- or 16-bit PCM the project's reader takes: its format
// chunk (when it lies in the start) says PCM or extensible, in 8 or 16 bits. The project's reader
// decides in the end; this only spares it the files it would refuse, and their notices.
bool looksLikeProjectWave(const std::vector<unsigned char>& start)
{
    std::size_t at = 12;
    while (at + 8 <= start.size()) {
        const std::uint32_t size = le32(start.data() + at + 4);
        if (std::memcmp(start.data() + at, "fmt ", 4) == 0) {
            if (at + 8 + 16 > start.size())
                return true;
            const unsigned char* fmt = start.data() + at + 8;
            const unsigned format = fmt[0] | fmt[1] << 8;
            const unsigned bits = fmt[14] | fmt[15] << 8;
            return (format == 1 || format == 0xFFFE) && (bits == 8 || bits == 16);
        }
        if (std::memcmp(start.data() + at, "data", 4) == 0)
            return true;
        at += 8 + static_cast<std::size_t>(size) + (size & 1u);
    }
    return true;
}

// Whether every chunk of a RIFF WAVE before its sample data ends inside the file. libsndfile 1.2.0
// spins for ever on a LIST chunk before the samples whose size runs past the end (found by the
// fuzzer); such a file is broken anyway, and the project's reader and FFmpeg still get to refuse it.
// A stream of unknown length cannot be checked.
bool chunksFitBeforeData(SourceBytes& bytes)
{
    const long long size = bytes.size();
    if (size < 0)
        return true;
    long long at = 12;
    unsigned char header[8];
    while (at + 8 <= size) {
        if (bytes.seek(at, SEEK_SET) != at || bytes.read(header, 8) != 8)
            return false;
        if (std::memcmp(header, "data", 4) == 0)
            return true;
        const long long end = at + 8 + le32(header + 4);
        if (end > size)
            return false;
        at = end + (end & 1);
    }
    return true;
}

std::unique_ptr<SndfileSource> trySndfile(const std::shared_ptr<SourceBytes>& bytes, bool mix)
{
    auto source = std::make_unique<SndfileSource>();
    return source->open(bytes, mix) ? std::move(source) : nullptr;
}

// FFmpeg's reason is kept when it found a container but could not decode it.
std::unique_ptr<AudioSource> tryFfmpeg(const std::shared_ptr<SourceBytes>& bytes, bool mix, SourceError& error)
{
    auto source = std::make_unique<FfmpegSource>();
    if (source->open(bytes, mix))
        return source;
    error = source->error();
    return nullptr;
}

// The project's WAVE reader on the file, or on the stream's bytes from their start.
std::unique_ptr<AudioSource> tryWave(const char* path, const std::shared_ptr<SourceBytes>& bytes, SourceError& error)
{
    auto source = std::make_unique<WaveSource>();
    if (path ? source->open(path) : source->openBytes(bytes))
        return source;
    error = source->error();
    return nullptr;
}

// Every reader in turn, the project's own first for the WAVE it reads: the first that takes the
// content reads it. A RIFF WAVE no reader takes keeps the project reader's reason.
std::unique_ptr<AudioSource> openBytes(const char* path, const std::shared_ptr<SourceBytes>& bytes, bool mix,
                                       SourceError& error)
{
    const std::vector<unsigned char> start = bytes->peek(kSniffBytes);
    if (start.empty()) {
        error.kind = SourceError::Kind::NotAudio;
        return nullptr;
    }
    if (isRiffWave(start)) {
        SourceError waveError;
        std::unique_ptr<AudioSource> source;
        const bool projectFirst = looksLikeProjectWave(start);
        if (projectFirst)
            source = tryWave(path, bytes, waveError);
        if (!source && chunksFitBeforeData(*bytes))
            source = trySndfile(bytes, mix);
        if (!source && !projectFirst)
            source = tryWave(path, bytes, waveError);
        SourceError ffmpegError;
        if (!source)
            source = tryFfmpeg(bytes, mix, ffmpegError);
        if (!source)
            error = ffmpegError.kind == SourceError::Kind::Codec ? ffmpegError : waveError;
        return source;
    }
    std::unique_ptr<SndfileSource> sndfile = trySndfile(bytes, mix);
    if (sndfile && sndfile->readsToTheEnd())
        return sndfile;
    // MPEG audio reads to its end through FFmpeg; libsndfile stays the fallback.
    SourceError ffmpegError;
    if (auto source = tryFfmpeg(bytes, mix, ffmpegError))
        return source;
    if (sndfile && (sndfile = trySndfile(bytes, mix)))
        return sndfile;
    error = ffmpegError;
    return nullptr;
}

// The 16-bit WAVE the project's writer has always made; libsndfile writes every other.
bool isProjectWave(const SinkFormat& format)
{
    return format.container == SinkFormat::Container::Wave && format.sample == SinkFormat::Sample::Pcm16;
}

std::unique_ptr<AudioSink> opened(std::unique_ptr<AudioSink> sink, bool ok, std::string& reason, int& systemError)
{
    if (ok)
        return sink;
    reason = sink->reason();
    systemError = sink->systemError();
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioSource> AudioFiles::openSource(const std::string& path, const SourceOptions& options,
                                                    SourceError& error)
{
    auto bytes = std::make_shared<SourceBytes>();
    if (!bytes->openFile(path.c_str(), error))
        return nullptr;
    return openBytes(path.c_str(), bytes, options.mix, error);
}

std::unique_ptr<AudioSource> AudioFiles::openStreamSource(std::FILE* stream, const SourceOptions& options,
                                                          SourceError& error)
{
    auto bytes = std::make_shared<SourceBytes>();
    bytes->openStream(stream);
    return openBytes(nullptr, bytes, options.mix, error);
}

std::unique_ptr<AudioSink> AudioFiles::openSink(int fd, const SinkFormat& format, std::string& reason, int& systemError)
{
    if (isProjectWave(format)) {
        auto sink = std::make_unique<WaveSink>();
        const bool ok = sink->open(fd, format.rate);
        return opened(std::move(sink), ok, reason, systemError);
    }
    auto sink = std::make_unique<SndfileSink>();
    const bool ok = sink->open(fd, format);
    return opened(std::move(sink), ok, reason, systemError);
}

std::unique_ptr<AudioSink> AudioFiles::openStreamSink(std::FILE* stream, const SinkFormat& format, std::string& reason,
                                                      int& systemError)
{
    if (isProjectWave(format)) {
        auto sink = std::make_unique<WaveSink>();
        const bool ok = sink->openStream(stream, format.rate);
        return opened(std::move(sink), ok, reason, systemError);
    }
    auto sink = std::make_unique<SndfileSink>();
    const bool ok = sink->openStream(stream, format);
    return opened(std::move(sink), ok, reason, systemError);
}
