// SndfileSource: libsndfile behind the source seam.
#include "SndfileSource.h"

#include <sndfile.h>

#include <algorithm>

namespace {

// Frames converted per call into libsndfile.
constexpr int kChunkFrames = 1024;

// Virtual-IO callbacks for libsndfile; each casts its user pointer back to the SourceBytes that
// open() passes to sf_open_virtual.
sf_count_t bytesLength(void* self)
{
    // A stream's length is unknown: it is given as larger than any it can have, so that sizes in
    // its header are believed, and reading stops where the stream ends.
    const long long size = static_cast<SourceBytes*>(self)->size();
    return size >= 0 ? size : static_cast<sf_count_t>(1) << 50;
}

sf_count_t bytesSeek(sf_count_t offset, int whence, void* self)
{
    return static_cast<SourceBytes*>(self)->seek(offset, whence);
}

sf_count_t bytesRead(void* to, sf_count_t n, void* self)
{
    const long long got = static_cast<SourceBytes*>(self)->read(to, n);
    // A failed read (-1) reaches libsndfile as 0 bytes, which it takes for the end; the error
    // number stays in readError(), which read() checks after a short read.
    return got < 0 ? 0 : got;
}

sf_count_t bytesWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t bytesTell(void* self)
{
    return static_cast<SourceBytes*>(self)->tell();
}

std::string containerName(int format)
{
    // Known containers by major type, with Ogg and MPEG split by their codec subtype; any other
    // type takes libsndfile's own name from its format table, or "audio" when it has none.
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return "WAVE";
    case SF_FORMAT_RF64:
        return "RF64";
    case SF_FORMAT_W64:
        return "Wave64";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_CAF:
        return "CAF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_OGG:
        return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? "Ogg Opus" : "Ogg Vorbis";
    case SF_FORMAT_MPEG:
        return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III ? "MP3" : "MPEG audio";
    default:
        break;
    }
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name)
        return info.name;
    return "audio";
}

std::string sampleName(int format)
{
    // Empty for any subtype not listed, such as a lossy codec's, so formatName() then gives the
    // container alone.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8 bits";
    case SF_FORMAT_PCM_16:
        return "16 bits";
    case SF_FORMAT_PCM_24:
        return "24 bits";
    case SF_FORMAT_PCM_32:
        return "32 bits";
    case SF_FORMAT_FLOAT:
        return "float";
    case SF_FORMAT_DOUBLE:
        return "double";
    default:
        return {};
    }
}

}  // namespace

SndfileSource::~SndfileSource()
{
    if (file_)
        sf_close(file_);
}

bool SndfileSource::open(std::shared_ptr<SourceBytes> bytes, bool mix)
{
    bytes_ = std::move(bytes);
    mix_ = mix;
    // Rewound first, since another reader may have peeked; a stream goes back only within the
    // bytes SourceBytes keeps.
    bytes_->seek(0, SEEK_SET);
    SF_VIRTUAL_IO io{bytesLength, bytesSeek, bytesRead, bytesWrite, bytesTell};
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, bytes_.get());
    // A header with no rate or no channels is refused like an unknown format; with no handle,
    // sf_strerror gives the failed open's error.
    if (!file_ || info.samplerate <= 0 || info.channels <= 0) {
        error_.kind = SourceError::Kind::NotAudio;
        error_.detail = sf_strerror(file_);
        if (file_)
            sf_close(file_);
        file_ = nullptr;
        return false;
    }
    format_ = info.format;
    rate_ = info.samplerate;
    channels_ = info.channels;
    // A stream's unknown length comes back as the largest count.
    frames_ = info.frames > 0 && info.frames < (static_cast<sf_count_t>(1) << 50) ? info.frames : 0;
    // One chunk of interleaved frames: 1024 frames of stereo are 2048 floats.
    interleaved_.assign(static_cast<std::size_t>(kChunkFrames) * static_cast<std::size_t>(channels_), 0.0f);

    // Member pointers let one loop fill each tag; a tag the file lacks leaves its field as it was.
    const std::pair<int, std::string AudioTags::*> tags[] = {
        {SF_STR_TITLE, &AudioTags::title},   {SF_STR_ARTIST, &AudioTags::artist},
        {SF_STR_ALBUM, &AudioTags::album},   {SF_STR_DATE, &AudioTags::date},
        {SF_STR_COMMENT, &AudioTags::comment}};
    for (const auto& [kind, field] : tags)
        if (const char* text = sf_get_string(file_, kind))
            tags_.*field = text;
    return true;
}

int SndfileSource::read(float* buffer, int frames)
{
    // Once error_ is set every further read returns 0, so a damaged or failing source stays ended.
    if (!file_ || !buffer || frames <= 0 || error_)
        return 0;
    int done = 0;
    while (done < frames) {
        // At most one chunk per call keeps interleaved_ from overflowing: 2500 frames go as 1024,
        // 1024 and 452.
        const int want = std::min(kChunkFrames, frames - done);
        const sf_count_t got = sf_readf_float(file_, interleaved_.data(), want);
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = interleaved_.data() + i * channels_;
            if (mix_) {
                float sum = 0.0f;
                for (int c = 0; c < channels_; ++c)
                    sum += frame[c];
                // The mix is the mean of the channels: a stereo frame of 0.5 and -0.1 gives 0.2.
                buffer[done + i] = sum / static_cast<float>(channels_);
            } else {
                buffer[done + i] = frame[0];
            }
        }
        done += static_cast<int>(std::max<sf_count_t>(got, 0));
        framesRead_ += std::max<sf_count_t>(got, 0);
        // A short chunk means the decoder stopped, at the end or on a failure.
        if (got < want)
            break;
    }
    // A short total is sorted here: a read error hidden by bytesRead comes first, then a decoder
    // error; with neither it is a plain end and no error is set.
    if (done < frames) {
        if (bytes_->readError() != 0) {
            error_.kind = SourceError::Kind::System;
            error_.systemError = bytes_->readError();
        } else if (sf_error(file_) != SF_ERR_NO_ERROR) {
            error_.kind = SourceError::Kind::Damaged;
            error_.detail = sf_strerror(file_);
            // The time reached: 66150 frames at 44100 Hz give 1.5 seconds.
            error_.seconds = static_cast<double>(framesRead_) / rate_;
        }
    }
    return done;
}

float SndfileSource::progress() const
{
    // Clamped to 1 against float rounding; with the length unknown the share per frame is 0 and
    // progress stays 0.
    return std::min(1.0f, static_cast<float>(framesRead_) * progressPerFrame());
}

float SndfileSource::progressPerFrame() const
{
    return frames_ > 0 ? static_cast<float>(1.0 / static_cast<double>(frames_)) : 0.0f;
}

std::string SndfileSource::formatName() const
{
    const std::string sample = sampleName(format_);
    const std::string container = containerName(format_);
    // Such as "FLAC, 24 bits", or "Ogg Opus" where the subtype has no sample name.
    return sample.empty() ? container : container + ", " + sample;
}

bool SndfileSource::readsToTheEnd() const
{
    return (format_ & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
}
