// WaveSource: the WAVE reader behind the source seam.
#include "WaveSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// What the reader has consumed before the first sample: the canonical header.
constexpr long long kHeaderBytes = WaveStream::kHeaderBytes;

}  // namespace

bool WaveSource::open(const char* path)
{
    struct stat info;
    // A failed stat or an empty file gives 1, keeping the progress divisor nonzero.
    fileSize_ = ::stat(path, &info) == 0 && info.st_size > 0 ? static_cast<long long>(info.st_size) : 1;
    return opened(reader_.openRead(path));
}

bool WaveSource::openStream(std::FILE* stream)
{
    // 0 marks a stream: both progress shares are then 0.
    fileSize_ = 0;
    return opened(reader_.openReadStream(stream));
}

bool WaveSource::openBytes(std::shared_ptr<SourceBytes> bytes)
{
    bytes_ = std::move(bytes);
    fileSize_ = 0;
    // The stdio view is made only when the bytes go back to their start; otherwise the reader gets
    // no stream and the open fails.
    bytesStream_ = bytes_->seek(0, SEEK_SET) == 0 ? bytes_->asStdioStream() : nullptr;
    return opened(bytesStream_ && reader_.openReadStream(bytesStream_));
}

WaveSource::~WaveSource()
{
    // The reader lets go before the stdio stream it reads from is closed.
    reader_.closeRead();
    if (bytesStream_)
        std::fclose(bytesStream_);
}

bool WaveSource::opened(bool ok)
{
    // The header fields are copied before the check, and an open that reports no rate is refused
    // too.
    framesRead_ = 0;
    rate_ = reader_.sampleRate();
    channels_ = reader_.channels();
    bits_ = reader_.bitsPerSample();
    if (ok && rate_ > 0)
        return true;
    error_.kind = SourceError::Kind::Format;
    error_.detail = reader_.failureReason();
    return false;
}

int WaveSource::read(float* buffer, int frames)
{
    if (!reader_.isReadOpen())
        return 0;
    const int got = reader_.readFrames(buffer, frames);
    if (got <= 0) {
        // The reader is closed at the end or on failure, so later reads return 0 at once; rate_,
        // channels_ and bits_ keep the header.
        reader_.closeRead();
        return 0;
    }
    framesRead_ += got;
    return got;
}

float WaveSource::progress() const
{
    // In floats the last frame's share can add up to a hair above the whole.
    return std::min(1.0f, progressBase() + static_cast<float>(framesRead_) * progressPerFrame());
}

float WaveSource::progressBase() const
{
    return fileSize_ > 0 ? static_cast<float>(kHeaderBytes) / static_cast<float>(fileSize_) : 0.0f;
}

float WaveSource::progressPerFrame() const
{
    // Each frame's share of the file: 16-bit stereo is 4 bytes, so in a file of 1,000,044 bytes
    // each frame adds 4/1000044.
    const int bytesPerFrame = channels_ * bits_ / 8;
    return fileSize_ > 0 ? static_cast<float>(bytesPerFrame) / static_cast<float>(fileSize_) : 0.0f;
}

std::string WaveSource::formatName() const
{
    return "WAVE, " + std::to_string(bits_) + " bits";
}
