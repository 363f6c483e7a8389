#include "AudioApi.h"

#include <algorithm>
#include <vector>

namespace {

const RtAudio::Api kRtAudioApis[AudioApi::Count] = {
    RtAudio::UNSPECIFIED, RtAudio::LINUX_ALSA, RtAudio::LINUX_OSS, RtAudio::UNIX_JACK,
    RtAudio::MACOSX_CORE, RtAudio::WINDOWS_ASIO, RtAudio::WINDOWS_DS, RtAudio::RTAUDIO_DUMMY,
};

const int kFileRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100};

}  // namespace

bool AudioApi::toRtAudio(unsigned number, RtAudio::Api& api)
{
    if (number >= Count)
        return false;
    api = kRtAudioApis[number];
    if (api == RtAudio::UNSPECIFIED)
        return true;
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
}

bool AudioApi::acceptsFileRate(unsigned number, int rate)
{
    const bool listed = std::find(std::begin(kFileRates), std::end(kFileRates), rate) != std::end(kFileRates);
    switch (number) {
    case WindowsAsio: return rate == 44100;
    case LinuxAlsa:
    case UnixJack:
    case WindowsDs: return listed;
    default: return false;
    }
}
