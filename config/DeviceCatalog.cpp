/*
 * Builds the device catalogue for a stored API number: forApi maps the number to RtAudio's API and
 * wraps an RtAudio object whose device queries the catalogue passes straight through.
 */
#include "DeviceCatalog.h"

#include "AudioApi.h"

namespace {

class RtAudioCatalog : public DeviceCatalog {
public:
    explicit RtAudioCatalog(RtAudio::Api api)
        : audio_(api)
    {
        audio_.showWarnings(false);
    }

    unsigned int deviceCount() override { return audio_.getDeviceCount(); }
    RtAudio::DeviceInfo deviceInfo(unsigned int index) override { return audio_.getDeviceInfo(index); }

private:
    RtAudio audio_;
};

}  // namespace

std::unique_ptr<DeviceCatalog> DeviceCatalog::forApi(unsigned api)
{
    RtAudio::Api rtApi;
    // A number with no RtAudio API in this build throws RtAudioError with INVALID_USE.
    if (!AudioApi::toRtAudio(api, rtApi))
        throw RtAudioError("audio API not available in this build", RtAudioError::INVALID_USE);
    return std::make_unique<RtAudioCatalog>(rtApi);
}
