// AudioFiles: the factory of sources and sinks.
#include "AudioFiles.h"

#include "WaveSink.h"
#include "WaveSource.h"

#include <unistd.h>

std::unique_ptr<AudioSource> AudioFiles::openSource(const std::string& path, const SourceOptions&, SourceError& error)
{
    auto source = std::make_unique<WaveSource>();
    if (source->open(path.c_str()))
        return source;
    error = source->error();
    return nullptr;
}

std::unique_ptr<AudioSource> AudioFiles::openStreamSource(std::FILE* stream, const SourceOptions&, SourceError& error)
{
    auto source = std::make_unique<WaveSource>();
    if (source->openStream(stream))
        return source;
    error = source->error();
    return nullptr;
}

std::unique_ptr<AudioSink> AudioFiles::openSink(int fd, const SinkFormat& format, std::string& reason, int& systemError)
{
    auto sink = std::make_unique<WaveSink>();
    if (sink->open(fd, format.rate))
        return sink;
    reason = sink->reason();
    systemError = sink->systemError();
    return nullptr;
}

std::unique_ptr<AudioSink> AudioFiles::openStreamSink(std::FILE* stream, const SinkFormat& format, std::string& reason,
                                                      int& systemError)
{
    auto sink = std::make_unique<WaveSink>();
    if (sink->openStream(stream, format.rate))
        return sink;
    reason = sink->reason();
    systemError = sink->systemError();
    return nullptr;
}
