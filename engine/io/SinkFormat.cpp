// SinkFormat: the container a destination's extension names.
#include "SinkFormat.h"

#include <algorithm>
#include <cctype>

std::optional<SinkFormat::Container> SinkFormat::fromPath(const std::string& path)
{
    const auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.' || dot == 0 || path[dot - 1] == '/')
        return std::nullopt;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "wav")
        return Container::Wave;
    if (extension == "flac")
        return Container::Flac;
    if (extension == "ogg" || extension == "opus")
        return Container::Opus;
    if (extension == "mp3")
        return Container::Mp3;
    return std::nullopt;
}
