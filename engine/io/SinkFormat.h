// SinkFormat: what a destination file is written as.
#pragma once

#include "AudioTags.h"

#include <optional>
#include <string>

struct SinkFormat {
    enum class Container { Wave, Flac, Opus, Mp3 };
    // The sample type of a container that has a choice (WAVE, FLAC take 16 or 24 bits).
    enum class Sample { Pcm16, Pcm24, Float };

    Container container = Container::Wave;
    Sample sample = Sample::Pcm16;
    int rate = 48000;
    AudioTags tags;

    // The container a destination's name asks for (".wav", ".flac", ".ogg"/".opus", ".mp3", any
    // case); none for another extension.
    static std::optional<Container> fromPath(const std::string& path);
};
