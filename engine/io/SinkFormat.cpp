// SinkFormat: the container a destination's extension names.
#include "SinkFormat.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

std::optional<SinkFormat::Container> SinkFormat::fromPath(const std::string& path)
{
    // The last dot or slash decides: no dot, a slash after the last dot ("a.b/c"), a dot at the
    // very start (".wav") or a dot just after a slash ("dir/.wav") all give no extension.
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

int SinkFormat::writableRate() const
{
    static constexpr std::initializer_list<int> kOpusRates = {8000, 12000, 16000, 24000, 48000};
    static constexpr std::initializer_list<int> kMp3Rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    if (container != Container::Opus && container != Container::Mp3)
        return rate;
    const auto& rates = container == Container::Opus ? kOpusRates : kMp3Rates;
    // lower_bound needs each list ascending and picks the first rate not below the asked one: Opus
    // at 44100 gives 48000, while MP3 at 96000 runs off the end and gets the highest, 48000.
    const auto at = std::lower_bound(rates.begin(), rates.end(), rate);
    return at == rates.end() ? *(rates.end() - 1) : *at;
}
