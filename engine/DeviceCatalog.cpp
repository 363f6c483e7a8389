#include "DeviceCatalog.h"

#include "AudioApi.h"
#include "AppSettings.h"
#include "JackPorts.h"
#include "PipeWireCatalog.h"
#include "PipeWireNodes.h"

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
        PipeWireNodes nodes;
        const PipeWireNodes* session = jack_ && nodes.list() ? &nodes : nullptr;
        defaultInput_ = defaultDevice(session, JackPorts::Capture);
        defaultOutput_ = defaultDevice(session, JackPorts::Playback);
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
        if (!defaultInput_.isEmpty())
            info.isDefaultInput = name == defaultInput_;
        if (!defaultOutput_.isEmpty())
            info.isDefaultOutput = name == defaultOutput_;
        return info;
    }

private:
    // The library takes its first device as the default of both sides. Under PipeWire that may be a
    // virtual microphone (a remapped or echo-cancelled source) whose input port feeds it: a stream
    // playing there and recording from it never runs. The defaults are the desktop's own source
    // and sink, by the name PipeWire's JACK gives their nodes (the description); else the first
    // device with physical ports on the side, as a sound card's are.
    QString defaultDevice(const PipeWireNodes* session, JackPorts::Direction direction) const
    {
        if (!jack_)
            return QString();
        if (session) {
            const bool source = direction == JackPorts::Capture;
            const std::string& wanted = source ? session->defaultSource() : session->defaultSink();
            if (const PipeWireNodes::Node* node = wanted.empty() ? nullptr : session->find(wanted, source)) {
                const QString client = QString::fromStdString(node->description);
                if (!JackPorts::ofDevice(jack_, client, direction).isEmpty())
                    return client;
            }
        }
        return JackPorts::firstPhysicalDevice(jack_, direction);
    }

    jack_client_t* jack_ = nullptr;
    QString defaultInput_;
    QString defaultOutput_;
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
