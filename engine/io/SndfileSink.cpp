// SndfileSink: libsndfile behind the sink seam.
#include "SndfileSink.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <unistd.h>

namespace {

int sndfileFormat(const SinkFormat& format)
{
    const bool pcm24 = format.sample == SinkFormat::Sample::Pcm24;
    switch (format.container) {
    case SinkFormat::Container::Wave:
        // RF64 that is written as plain WAVE unless it passes 4 GiB.
        return SF_FORMAT_RF64 |
               (format.sample == SinkFormat::Sample::Float ? SF_FORMAT_FLOAT : pcm24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
    case SinkFormat::Container::Flac:
        // FLAC holds integers only: a float run keeps most of its precision in 24 bits.
        return SF_FORMAT_FLAC | (format.sample == SinkFormat::Sample::Pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
    case SinkFormat::Container::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SinkFormat::Container::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

}  // namespace

SndfileSink::~SndfileSink()
{
    close();
}

bool SndfileSink::open(int fd, const SinkFormat& format)
{
    ownedFd_ = fd;
    if (start(fd, format))
        return true;
    ::close(ownedFd_);
    ownedFd_ = -1;
    return false;
}

bool SndfileSink::openStream(std::FILE* stream, const SinkFormat& format)
{
    // What the caller wrote through stdio goes first; from here on libsndfile writes the descriptor.
    if (std::fflush(stream) != 0) {
        systemError_ = errno;
        reason_ = std::strerror(errno);
        return false;
    }
    return start(::fileno(stream), format);
}

bool SndfileSink::start(int fd, const SinkFormat& format)
{
    if (fd < 0) {
        systemError_ = EBADF;
        reason_ = std::strerror(EBADF);
        return false;
    }
    if (format.writableRate() != format.rate) {
        reason_ = "the format cannot hold " + std::to_string(format.rate) + " Hz";
        return false;
    }
    SF_INFO info{};
    info.samplerate = format.rate;
    info.channels = 1;
    info.format = sndfileFormat(format);
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    integerBits_ = subtype == SF_FORMAT_PCM_16 ? 16 : subtype == SF_FORMAT_PCM_24 ? 24 : 0;
    errno = 0;
    // The descriptor stays ours to close, on failure too.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!file_) {
        systemError_ = sf_error(nullptr) == SF_ERR_SYSTEM ? errno : 0;
        reason_ = sf_strerror(nullptr);
        return false;
    }
    if (format.container == SinkFormat::Container::Wave)
        sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    const std::pair<int, const std::string*> tags[] = {
        {SF_STR_TITLE, &format.tags.title}, {SF_STR_ARTIST, &format.tags.artist},
        {SF_STR_ALBUM, &format.tags.album}, {SF_STR_DATE, &format.tags.date},
        {SF_STR_COMMENT, &format.tags.comment}};
    for (const auto& [kind, text] : tags)
        if (!text->empty())
            sf_set_string(file_, kind, text->c_str());
    return true;
}

bool SndfileSink::write(float* samples, int n)
{
    if (!file_ || n < 0)
        return false;
    for (int i = 0; i < n; ++i)
        samples[i] = samples[i] > 1.0f ? 1.0f : samples[i] < -1.0f ? -1.0f : samples[i];
    errno = 0;
    sf_count_t written = 0;
    if (integerBits_ == 0) {
        written = sf_write_float(file_, samples, n);
    } else {
        // Rounded on the scale libsndfile reads integers back with (2^15, 2^23), so that a
        // sample read back lies within half a step of the one written; libsndfile's own float
        // writer scales by 2^15 - 1 and reads by 2^15, a step off near full scale.
        const double scale = static_cast<double>(1 << (integerBits_ - 1));
        const double top = scale - 1.0;
        if (integers_.size() < static_cast<std::size_t>(n))
            integers_.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double q = std::min(top, std::nearbyint(static_cast<double>(samples[i]) * scale));
            integers_[static_cast<std::size_t>(i)] = static_cast<int>(q) * (1 << (32 - integerBits_));
        }
        written = sf_write_int(file_, integers_.data(), n);
    }
    if (written == n)
        return true;
    systemError_ = errno;
    reason_ = sf_strerror(file_);
    return false;
}

bool SndfileSink::close()
{
    bool ok = true;
    if (file_) {
        errno = 0;
        if (sf_close(file_) != 0) {
            systemError_ = errno;
            reason_ = "the file could not be finished";
            ok = false;
        }
        file_ = nullptr;
    }
    if (ownedFd_ >= 0) {
        if (::close(ownedFd_) != 0 && ok) {
            systemError_ = errno;
            reason_ = std::strerror(errno);
            ok = false;
        }
        ownedFd_ = -1;
    }
    return ok;
}
