// FfmpegSource: what libsndfile does not read (M4A/AAC, WebM, the audio track of MP4 or MKV and
// whatever else FFmpeg's libraries decode) as an audio source: the container's best audio stream,
// its first channel or all channels mixed. Its bytes come through callbacks, so the format is found
// from the content alone, never from a name, and a stream reads like a file. Progress is by time.
// Decoding only.
#pragma once

#include "AudioSource.h"
#include "SourceBytes.h"

#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct FfmpegLibrary;

class FfmpegSource : public AudioSource {
public:
    ~FfmpegSource() override;

    // Reads the bytes from their start; false with error() set: NotAudio when no container with
    // an audio stream is found, Codec when this build has no decoder for the stream's codec,
    // System (ELIBACC) when FFmpeg's libraries could not be loaded.
    bool open(std::shared_ptr<SourceBytes> bytes, bool mix);

    int read(float* buffer, int frames) override;
    int rate() const override { return rate_; }
    int channels() const override { return channels_; }
    float progress() const override;
    // By time where the container gives the length, else none (the bytes of a stream whose end
    // is known do not map onto frames).
    float progressPerFrame() const override;
    std::string formatName() const override { return formatName_; }

private:
    // Decodes the next frame into pending_; false at the end or on a failure (error_ set).
    bool decodeMore();
    void take(const AVFrame* frame);
    void fail(int code);
    bool refuse(SourceError::Kind kind, const std::string& detail);

    const FfmpegLibrary* ff_ = nullptr;  // null until the libraries are loaded
    std::shared_ptr<SourceBytes> bytes_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int rate_ = 0;
    int channels_ = 0;
    bool mix_ = false;
    bool ended_ = false;
    double duration_ = 0.0;  // seconds; 0 when the container does not say
    long long framesOut_ = 0;      // given to read()
    long long framesDecoded_ = 0;  // out of the decoder
    std::string formatName_;
    // Decoded mono samples not yet read.
    std::vector<float> pending_;
    std::size_t pendingAt_ = 0;
};
