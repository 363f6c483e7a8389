/*
 * Looks up RtAudio's value for an AudioApi number in the table above. It accepts the value only if
 * it is UNSPECIFIED or is in the list of APIs this RtAudio build reports as compiled in.
 */
#include "RtAudioApi.h"

#include "AudioApi.h"

#include <algorithm>
#include <vector>

namespace {

// Indexed by AudioApi's number; NUM_APIS for an API that RtAudio does not serve.
const RtAudio::Api kRtAudioApis[AudioApi::kCount] = {
    RtAudio::UNSPECIFIED, RtAudio::LINUX_ALSA, RtAudio::LINUX_OSS,     RtAudio::UNIX_JACK, RtAudio::MACOSX_CORE,
    RtAudio::WINDOWS_ASIO, RtAudio::WINDOWS_DS, RtAudio::RTAUDIO_DUMMY, RtAudio::NUM_APIS,
};

}  // namespace

bool RtAudioApi::toRtAudio(unsigned number, RtAudio::Api& api)
{
    if (number >= AudioApi::kCount)
        return false;
    api = kRtAudioApis[number];
    if (api == RtAudio::NUM_APIS)
        return false;
    // UNSPECIFIED lets RtAudio pick its default API, so it is not checked against the compiled
    // list.
    if (api == RtAudio::UNSPECIFIED)
        return true;
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
}
