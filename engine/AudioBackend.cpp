#include "AudioBackend.h"

#include "AudioApi.h"
#include "RtAudioBackend.h"

std::unique_ptr<AudioBackend> AudioBackend::create(unsigned api)
{
    RtAudio::Api rtApi;
    if (AudioApi::toRtAudio(api, rtApi))
        return std::make_unique<RtAudioBackend>(rtApi);
    return nullptr;
}
