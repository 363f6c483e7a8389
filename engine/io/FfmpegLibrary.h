// FfmpegLibrary: FFmpeg's libraries, loaded the first time a source needs them rather than with the
// program. Linked, they bring some 150 shared libraries (every codec FFmpeg was built with) and 150 MB
// of address space to every start, and a program that reads WAVE or FLAC under a memory limit
// could not start at all.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/samplefmt.h>
}

#include <string>

// The functions a source calls, each under its own name.
#define TREVALIN_FFMPEG_FUNCTIONS(X)                                                                   \
    X(av_dict_get) X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref)         \
    X(av_free) X(av_freep) X(av_get_bytes_per_sample) X(av_get_packed_sample_fmt) X(av_log_set_level) \
    X(av_malloc) X(av_max_alloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref)               \
    X(av_read_frame) X(av_sample_fmt_is_planar) X(av_strerror) X(avcodec_alloc_context3)              \
    X(avcodec_free_context) X(avcodec_get_name) X(avcodec_open2) X(avcodec_parameters_to_context)     \
    X(avcodec_receive_frame) X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input) \
    X(avformat_find_stream_info) X(avformat_open_input) X(avio_alloc_context) X(avio_context_free)

struct FfmpegLibrary {
#define TREVALIN_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    TREVALIN_FFMPEG_FUNCTIONS(TREVALIN_FFMPEG_MEMBER)
#undef TREVALIN_FFMPEG_MEMBER

    // The libraries, loaded once from any thread; null when they could not be, and failure() then
    // says why in the loader's words.
    static const FfmpegLibrary* get();
    static const std::string& failure();
};
