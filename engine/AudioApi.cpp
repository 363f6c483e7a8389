#include "AudioApi.h"

#include "AppSettings.h"

#include <algorithm>
#include <vector>

namespace {

// ASIO drivers run only at the professional rates.
constexpr int kAsioMinRate = 44100;

// Indexed by the settings file's API number; NUM_APIS for an API that RtAudio does not serve.
const RtAudio::Api kRtAudioApis[AppSettings::kApiCount] = {
    RtAudio::UNSPECIFIED, RtAudio::LINUX_ALSA, RtAudio::LINUX_OSS,     RtAudio::UNIX_JACK, RtAudio::MACOSX_CORE,
    RtAudio::WINDOWS_ASIO, RtAudio::WINDOWS_DS, RtAudio::RTAUDIO_DUMMY, RtAudio::NUM_APIS,
};

}  // namespace

bool AudioApi::toRtAudio(unsigned number, RtAudio::Api& api)
{
    if (number >= AppSettings::kApiCount)
        return false;
    api = kRtAudioApis[number];
    if (api == RtAudio::NUM_APIS)
        return false;
    if (api == RtAudio::UNSPECIFIED)
        return true;
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
}

std::string AudioApi::displayName(unsigned number)
{
    if (number == AppSettings::ApiPipeWire)
        return "PipeWire";
    RtAudio::Api api;
    return toRtAudio(number, api) ? RtAudio::getApiDisplayName(api) : std::string();
}

bool AudioApi::acceptsRate(unsigned number, int rate)
{
    const bool listed = std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates);
    // Every other API, one not built in included, takes the listed rates: a file-to-file run
    // never opens it, and a card run reports the API's own refusal.
    if (number == AppSettings::ApiWindowsAsio)
        return listed && rate >= kAsioMinRate;
    return listed;
}
