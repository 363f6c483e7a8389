#include "AudioBackend.h"

#include "AppSettings.h"
#include "AudioApi.h"
#include "PipeWireBackend.h"
#include "RtAudioBackend.h"

std::unique_ptr<AudioBackend> AudioBackend::create(unsigned api)
{
    if (api == AppSettings::ApiPipeWire)
        return std::make_unique<PipeWireBackend>();
    RtAudio::Api rtApi;
    if (AudioApi::toRtAudio(api, rtApi))
        return std::make_unique<RtAudioBackend>(rtApi);
    return nullptr;
}
