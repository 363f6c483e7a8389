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
    // The rate at which this container can hold audio of `rate` Hz with no band lost: the rate
    // itself, or for Opus (8, 12, 16, 24, 48 kHz) and MP3 (the MPEG rates from 8 to 48 kHz) the
    // next one up, or their highest. A run converts to it before it writes; the sink refuses others.
    int writableRate() const;
};
