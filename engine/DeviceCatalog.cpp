#include "DeviceCatalog.h"

#include "AudioApi.h"
#include "AppSettings.h"
#include "JackPorts.h"
#include "PipeWireCatalog.h"

#include <jack/jack.h>

#include <algorithm>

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

protected:
    RtAudio audio_;
};

// The library counts a JACK device's channels over every port whose name merely contains the
// device's, monitor ports included; a device's channels are its own ports of each side.
class JackCatalog : public RtAudioCatalog {
public:
    JackCatalog()
        : RtAudioCatalog(RtAudio::UNIX_JACK)
    {
        jack_status_t status;
        jack_ = jack_client_open("Trevalin-devices", JackNoStartServer, &status);
    }
    ~JackCatalog() override
    {
        if (jack_)
            jack_client_close(jack_);
    }

    RtAudio::DeviceInfo deviceInfo(unsigned int index) override
    {
        RtAudio::DeviceInfo info = audio_.getDeviceInfo(index);
        if (!jack_ || !info.probed)
            return info;
        const QString name = QString::fromStdString(info.name);
        info.inputChannels = static_cast<unsigned>(JackPorts::ofDevice(jack_, name, JackPorts::Capture).size());
        info.outputChannels = static_cast<unsigned>(JackPorts::ofDevice(jack_, name, JackPorts::Playback).size());
        info.duplexChannels = info.inputChannels > 0 && info.outputChannels > 0
                                  ? std::min(info.inputChannels, info.outputChannels)
                                  : 0;
        return info;
    }

private:
    jack_client_t* jack_ = nullptr;
};

}  // namespace

std::unique_ptr<DeviceCatalog> DeviceCatalog::forApi(unsigned api)
{
    if (api == AppSettings::ApiPipeWire)
        return std::make_unique<PipeWireCatalog>();
    RtAudio::Api rtApi;
    if (!AudioApi::toRtAudio(api, rtApi))
        throw RtAudioError("audio API not available in this build", RtAudioError::INVALID_USE);
    if (rtApi == RtAudio::UNIX_JACK)
        return std::make_unique<JackCatalog>();
    return std::make_unique<RtAudioCatalog>(rtApi);
}

unsigned DeviceCatalog::desktopApi()
{
    try {
        PipeWireCatalog session;
        return AppSettings::ApiPipeWire;
    } catch (const RtAudioError&) {
        // No PipeWire session: a JACK server, if one runs, is the studio's sound system.
    }
    RtAudio::Api jack;
    if (AudioApi::toRtAudio(AppSettings::ApiUnixJack, jack)) {
        // The library's complaints about a server that is not there are no news here (RtAudio
        // silences them the same way).
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        jack_status_t status;
        if (jack_client_t* client = jack_client_open("Trevalin-probe", JackNoStartServer, &status)) {
            jack_client_close(client);
            return AppSettings::ApiUnixJack;
        }
    }
    return AppSettings::ApiLinuxAlsa;
}
