/*
 * Maps an AudioApi number to a backend: PipeWire's own, else an RtAudio one when RtAudioApi
 * translates the number, else null.
 */
#include "BackendFactory.h"

#include "AudioApi.h"
#include "PipeWireBackend.h"
#include "RtAudioApi.h"
#include "RtAudioBackend.h"

std::unique_ptr<AudioBackend> BackendFactory::create(unsigned api)
{
    if (api == AudioApi::PipeWire)
        return std::make_unique<PipeWireBackend>();
    RtAudio::Api rtApi;
    if (RtAudioApi::toRtAudio(api, rtApi))
        return std::make_unique<RtAudioBackend>(rtApi);
    return nullptr;
}
