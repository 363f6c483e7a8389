// FfmpegSource: FFmpeg's demuxers and decoders behind the source seam.
#include "FfmpegSource.h"

#include "FfmpegLibrary.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// Size of the buffer through which FFmpeg's custom I/O reads the source's bytes.
constexpr int kIoBufferBytes = 64 * 1024;
// Passed to av_max_alloc below: 64 MiB, the largest single block FFmpeg may allocate.
constexpr std::size_t kLargestAllocation = 64u << 20;

// Read callback for FFmpeg's custom I/O: a negative count from the bytes becomes EIO, and zero
// becomes AVERROR_EOF, which FFmpeg takes as the end of input.
int readBytes(void* self, std::uint8_t* to, int n)
{
    const long long got = static_cast<SourceBytes*>(self)->read(to, n);
    if (got < 0)
        return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

// Seek callback: AVSEEK_SIZE asks for the total size rather than a move, refused with ENOSYS when
// the size is unknown; AVSEEK_FORCE is masked off so the bytes get a plain SEEK_SET, SEEK_CUR or
// SEEK_END.
std::int64_t seekBytes(void* self, std::int64_t offset, int whence)
{
    auto* bytes = static_cast<SourceBytes*>(self);
    if (whence & AVSEEK_SIZE)
        return bytes->size() >= 0 ? bytes->size() : AVERROR(ENOSYS);
    const long long at = bytes->seek(offset, whence & ~AVSEEK_FORCE);
    return at >= 0 ? at : AVERROR(EIO);
}

// Where a frame's samples lie and how they are coded, found once per frame.
struct FrameLayout {
    AVSampleFormat packed;  // the sample type, planar or not
    int size;               // bytes per sample
    bool planar;
    int channels;
};

// One sample of a frame in full scale, whatever FFmpeg's sample format.
float sampleAt(const AVFrame* frame, const FrameLayout& layout, int channel, int index)
{
    // Planar data keeps each channel in its own plane; interleaved data keeps one plane of whole
    // frames. For interleaved 16-bit stereo, channel 1 of sample 3 lies at (3 x 2 + 1) x 2 = 14
    // bytes.
    const std::uint8_t* at = layout.planar
        ? frame->extended_data[channel] + static_cast<std::size_t>(index) * layout.size
        : frame->extended_data[0] + (static_cast<std::size_t>(index) * layout.channels + channel) * layout.size;
    // Switching on the packed format lets each planar format share the case of its interleaved
    // twin.
    switch (layout.packed) {
    // Unsigned 8-bit is offset by 128: 0 gives -1.0, 128 gives 0.0 and 255 gives 0.9921875.
    case AV_SAMPLE_FMT_U8:
        return (static_cast<float>(*at) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16: {
        std::int16_t v;
        // memcpy reads the bytes whatever their alignment.
        std::memcpy(&v, at, sizeof v);
        return static_cast<float>(v) / 32768.0f;
    }
    case AV_SAMPLE_FMT_S32: {
        std::int32_t v;
        std::memcpy(&v, at, sizeof v);
        // Divided in double so the full 32-bit range keeps its precision; the most negative value
        // maps to exactly -1.0.
        return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
    case AV_SAMPLE_FMT_S64: {
        std::int64_t v;
        std::memcpy(&v, at, sizeof v);
        return static_cast<float>(static_cast<double>(v) / 9223372036854775808.0);
    }
    case AV_SAMPLE_FMT_FLT: {
        float v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case AV_SAMPLE_FMT_DBL: {
        double v;
        std::memcpy(&v, at, sizeof v);
        return static_cast<float>(v);
    }
    // Any other sample format is read as silence.
    default:
        return 0.0f;
    }
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string errorText(const FfmpegLibrary& ff, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff.av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// A null ff_ means open never got the libraries, so nothing was allocated. The free calls take the
// pointer's address and null it.
FfmpegSource::~FfmpegSource()
{
    if (!ff_)
        return;
    ff_->av_frame_free(&frame_);
    ff_->av_packet_free(&packet_);
    ff_->avcodec_free_context(&codec_);
    ff_->avformat_close_input(&format_);
    if (io_) {
        // FFmpeg may replace the I/O buffer it was given, so the one the context holds now is
        // freed, before the context itself.
        ff_->av_freep(&io_->buffer);
        ff_->avio_context_free(&io_);
    }
}

bool FfmpegSource::open(std::shared_ptr<SourceBytes> bytes, bool mix)
{
    ff_ = FfmpegLibrary::get();
    if (!ff_) {
        error_.kind = SourceError::Kind::System;
        error_.systemError = ELIBACC;
        error_.detail = FfmpegLibrary::failure();
        return false;
    }
    // The quiet log level and the allocation cap are process-wide; they are set once, by the first
    // open that finds the libraries.
    static std::once_flag setUp;
    std::call_once(setUp, [this] {
        // The libraries' own lines on standard error would repeat what the error says.
        ff_->av_log_set_level(AV_LOG_QUIET);
        // A header's size field is believed by some demuxers: a 70-byte WAVE whose LIST chunk
        // says 4 GiB had a gigabyte cleared before it was refused. No audio needs a block this big.
        ff_->av_max_alloc(kLargestAllocation);
    });

    bytes_ = std::move(bytes);
    mix_ = mix;
    // The bytes are read from their start, wherever an earlier reader left them.
    bytes_->seek(0, SEEK_SET);
    auto* buffer = static_cast<unsigned char*>(ff_->av_malloc(kIoBufferBytes));
    if (buffer)
        io_ = ff_->avio_alloc_context(buffer, kIoBufferBytes, 0, bytes_.get(), readBytes, nullptr, seekBytes);
    format_ = ff_->avformat_alloc_context();
    packet_ = ff_->av_packet_alloc();
    frame_ = ff_->av_frame_alloc();
    // Whatever was allocated before a failure is freed by the destructor; only a buffer no context
    // took is freed here.
    if (!io_ || !format_ || !packet_ || !frame_) {
        if (!io_)
            ff_->av_free(buffer);
        return refuse(SourceError::Kind::System, {});
    }
    // A source that cannot seek is marked so to FFmpeg, which then only reads forward.
    io_->seekable = bytes_->seekable() ? AVIO_SEEKABLE_NORMAL : 0;
    format_->pb = io_;
    // Marks pb as the caller's, so closing the input leaves the I/O context to the destructor.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // No name: the demuxer is chosen by the content alone.
    if (ff_->avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0)
        return refuse(SourceError::Kind::NotAudio, {});
    if (ff_->avformat_find_stream_info(format_, nullptr) < 0)
        return refuse(SourceError::Kind::NotAudio, {});

    const AVCodec* decoder = nullptr;
    stream_ = ff_->av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    // The container has an audio stream, but this build has no decoder for it.
    if (stream_ == AVERROR_DECODER_NOT_FOUND) {
        // A codec FFmpeg knows by name but cannot decode; one it does not know at all is no audio
        // this build reads.
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVCodecParameters* codec = format_->streams[i]->codecpar;
            if (codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->codec_id != AV_CODEC_ID_NONE)
                return refuse(SourceError::Kind::Codec, ff_->avcodec_get_name(codec->codec_id));
        }
        return refuse(SourceError::Kind::NotAudio, {});
    }
    // Also covers a container with no audio stream at all.
    if (stream_ < 0 || !decoder)
        return refuse(SourceError::Kind::NotAudio, {});
    AVStream* stream = format_->streams[stream_];
    codec_ = ff_->avcodec_alloc_context3(decoder);
    // Failing to allocate the decoder context, or to copy the stream's parameters into it, is
    // reported as out of memory.
    if (!codec_ || ff_->avcodec_parameters_to_context(codec_, stream->codecpar) < 0)
        return refuse(SourceError::Kind::System, {});
    // The decoder is there but refuses the stream's parameters (65535 channels, say).
    if (const int result = ff_->avcodec_open2(codec_, decoder, nullptr); result < 0)
        return refuse(SourceError::Kind::Format,
                      std::string(ff_->avcodec_get_name(stream->codecpar->codec_id)) + ": " + errorText(*ff_, result));
    rate_ = codec_->sample_rate;
    channels_ = codec_->ch_layout.nb_channels;
    // A decoder that reports no rate or no channels gives nothing this source can read.
    if (rate_ <= 0 || channels_ <= 0)
        return refuse(SourceError::Kind::NotAudio, {});
    // Everything else in the container is left unread.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != stream_)
            format_->streams[i]->discard = AVDISCARD_ALL;

    // The audio's own length; the container's may include a longer picture.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        duration_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        duration_ = static_cast<double>(format_->duration) / AV_TIME_BASE;

    // For example, a demuxer with long name "X" and the codec "aac" give "X, AAC".
    formatName_ = std::string(format_->iformat->long_name ? format_->iformat->long_name : format_->iformat->name) +
                  ", " + upper(ff_->avcodec_get_name(stream->codecpar->codec_id));

    const std::pair<const char*, std::string AudioTags::*> tags[] = {
        {"title", &AudioTags::title}, {"artist", &AudioTags::artist}, {"album", &AudioTags::album},
        {"date", &AudioTags::date},   {"comment", &AudioTags::comment}};
    for (const auto& [key, field] : tags) {
        // Ogg keeps them with the stream, most containers with the file.
        const AVDictionaryEntry* entry = ff_->av_dict_get(format_->metadata, key, nullptr, 0);
        // A tag on the container wins over the same tag on the stream.
        if (!entry)
            entry = ff_->av_dict_get(stream->metadata, key, nullptr, 0);
        if (entry && entry->value)
            tags_.*field = entry->value;
    }
    return true;
}

// Only System sets systemError (ENOMEM); the other kinds leave it unchanged. Always returns false,
// so open can return its result.
bool FfmpegSource::refuse(SourceError::Kind kind, const std::string& detail)
{
    error_.kind = kind;
    error_.detail = detail;
    if (kind == SourceError::Kind::System)
        error_.systemError = ENOMEM;
    return false;
}

int FfmpegSource::read(float* buffer, int frames)
{
    // Before a successful open there is no decoder, and every read returns 0.
    if (!codec_ || !buffer || frames <= 0)
        return 0;
    int done = 0;
    while (done < frames) {
        // Decodes only when pending_ is used up. After the end or an error the loop stops, and the
        // count may be short of frames.
        if (pendingAt_ == pending_.size() && (ended_ || error_ || !decodeMore()))
            break;
        // Takes what is pending, up to what the caller still wants: with 124 samples left and 500
        // asked for, it copies 124 and decodes more.
        const std::size_t n = std::min(pending_.size() - pendingAt_, static_cast<std::size_t>(frames - done));
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_), n, buffer + done);
        pendingAt_ += n;
        done += static_cast<int>(n);
    }
    framesOut_ += done;
    return done;
}

bool FfmpegSource::decodeMore()
{
    for (;;) {
        // The decoder is drained before it is fed, so every frame it holds is taken before the
        // next packet goes in.
        int result = ff_->avcodec_receive_frame(codec_, frame_);
        if (result == 0) {
            take(frame_);
            ff_->av_frame_unref(frame_);
            // A frame with no samples leaves nothing to return, so decoding goes on.
            if (pending_.empty())
                continue;
            return true;
        }
        // Reached only after the flush at the container's end has been sent and every frame
        // drained.
        if (result == AVERROR_EOF) {
            ended_ = true;
            return false;
        }
        // EAGAIN means the decoder wants another packet; anything else is a decoding failure.
        if (result != AVERROR(EAGAIN)) {
            fail(result);
            return false;
        }
        result = ff_->av_read_frame(format_, packet_);
        if (result == AVERROR_EOF) {
            // The end of the container may be a failed read of the bytes; that is reported rather
            // than taken as the end of the audio.
            if (bytes_->readError() != 0) {
                fail(AVERROR(EIO));
                return false;
            }
            // A null packet flushes the decoder, which then gives up its last frames and finally
            // AVERROR_EOF.
            ff_->avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (result < 0) {
            fail(result);
            return false;
        }
        // Packets of other streams are dropped unread.
        if (packet_->stream_index != stream_) {
            ff_->av_packet_unref(packet_);
            continue;
        }
        result = ff_->avcodec_send_packet(codec_, packet_);
        ff_->av_packet_unref(packet_);
        if (result < 0 && result != AVERROR(EAGAIN)) {
            fail(result);
            return false;
        }
    }
}

void FfmpegSource::take(const AVFrame* frame)
{
    const int channels = frame->ch_layout.nb_channels;
    pending_.clear();
    pendingAt_ = 0;
    // A frame with no channels or no samples leaves pending_ empty.
    if (channels <= 0 || frame->nb_samples <= 0)
        return;
    pending_.resize(static_cast<std::size_t>(frame->nb_samples));
    // Counted as frames come out of the decoder; fail() turns this count into the time where
    // decoding stopped.
    framesDecoded_ += frame->nb_samples;
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const FrameLayout layout{ff_->av_get_packed_sample_fmt(format), ff_->av_get_bytes_per_sample(format),
                             ff_->av_sample_fmt_is_planar(format) != 0, channels};
    for (int i = 0; i < frame->nb_samples; ++i) {
        // Mixing averages the channels: left 0.5 and right -0.1 give 0.2.
        if (mix_) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += sampleAt(frame, layout, c, i);
            pending_[static_cast<std::size_t>(i)] = sum / static_cast<float>(channels);
        } else {
            pending_[static_cast<std::size_t>(i)] = sampleAt(frame, layout, 0, i);
        }
    }
}

void FfmpegSource::fail(int code)
{
    // A read error in the bytes comes before the decoder's code: it is the cause, reported with
    // its system error number.
    if (bytes_->readError() != 0) {
        error_.kind = SourceError::Kind::System;
        error_.systemError = bytes_->readError();
        return;
    }
    error_.kind = SourceError::Kind::Damaged;
    error_.detail = errorText(*ff_, code);
    // Where decoding stopped: 441000 frames decoded at 44100 Hz give 10 seconds.
    error_.seconds = static_cast<double>(framesDecoded_) / rate_;
}

float FfmpegSource::progress() const
{
    // Exactly 1 once the decoder has ended and every decoded sample has been read.
    if (ended_ && pendingAt_ == pending_.size())
        return 1.0f;
    // With a length known: 240000 frames read of 10 seconds at 48000 Hz give 240000 / 480000 =
    // 0.5.
    if (duration_ > 0.0)
        return std::min(1.0f, static_cast<float>(framesOut_) * progressPerFrame());
    // Without a length, the bytes' read position against their size, which runs ahead of the
    // frames returned by what FFmpeg has buffered.
    if (bytes_ && bytes_->size() > 0)
        return std::min(1.0f, static_cast<float>(bytes_->tell()) / static_cast<float>(bytes_->size()));
    return 0.0f;
}

float FfmpegSource::progressPerFrame() const
{
    // One frame's share of the whole length, 1 / (seconds x rate); 0 when the length is unknown.
    return duration_ > 0.0 ? static_cast<float>(1.0 / (duration_ * rate_)) : 0.0f;
}
