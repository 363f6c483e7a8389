// AudioFiles: the one place that knows the file formats: it picks the reader of a source by its
// content and the writer of a destination by the format asked for. A new format touches this
// file's factory and its own reader or writer only.
#pragma once

#include "AudioSink.h"
#include "AudioSource.h"
#include "SinkFormat.h"
#include "SourceError.h"

#include <cstdio>
#include <memory>
#include <string>

class AudioFiles {
public:
    struct SourceOptions {
        // All channels mixed to one, rather than the first channel alone.
        bool mix = false;
    };

    // Opens the file at path; null with error set when it is no audio this build reads.
    static std::unique_ptr<AudioSource> openSource(const std::string& path, const SourceOptions& options,
                                                   SourceError& error);
    // Reads a stream the caller opened (standard input) without seeking; it stays the caller's.
    static std::unique_ptr<AudioSource> openStreamSource(std::FILE* stream, const SourceOptions& options,
                                                         SourceError& error);
    // A writer on a descriptor it owns from here on (closed on failure too); null with reason and
    // systemError set when it cannot be made.
    static std::unique_ptr<AudioSink> openSink(int fd, const SinkFormat& format, std::string& reason, int& systemError);
    // A writer on a stream the caller opened (standard output), which cannot be rewound; it stays
    // the caller's.
    static std::unique_ptr<AudioSink> openStreamSink(std::FILE* stream, const SinkFormat& format, std::string& reason,
                                                     int& systemError);
};
