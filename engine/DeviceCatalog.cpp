#include "DeviceCatalog.h"

#include "AudioApi.h"
#include "JackPorts.h"
#include "PipeWireCatalog.h"
#include "PipeWireNodes.h"
#include "RtAudioApi.h"

#include <jack/jack.h>

#include <algorithm>

namespace {

// RtAudio's format bits, each with the engine's own.
constexpr struct {
    RtAudioFormat rtAudio;
    DeviceInfo::Format own;
} kFormats[] = {{RTAUDIO_SINT8, DeviceInfo::Int8},     {RTAUDIO_SINT16, DeviceInfo::Int16},
                {RTAUDIO_SINT24, DeviceInfo::Int24},   {RTAUDIO_SINT32, DeviceInfo::Int32},
                {RTAUDIO_FLOAT32, DeviceInfo::Float32}, {RTAUDIO_FLOAT64, DeviceInfo::Float64}};

class RtAudioCatalog : public DeviceCatalog {
public:
    explicit RtAudioCatalog(RtAudio::Api api)
        : audio_(api)
    {
        audio_.showWarnings(false);
    }

    unsigned int deviceCount() override
    {
        try {
            return audio_.getDeviceCount();
        } catch (const RtAudioError& e) {
            throw DeviceError(e.getMessage());
        }
    }
    DeviceInfo deviceInfo(unsigned int index) override
    {
        RtAudio::DeviceInfo library;
        try {
            library = audio_.getDeviceInfo(index);
        } catch (const RtAudioError& e) {
            throw DeviceError(e.getMessage());
        }
        DeviceInfo info;
        info.name = library.name;
        info.probed = library.probed;
        info.inputChannels = library.inputChannels;
        info.outputChannels = library.outputChannels;
        info.duplexChannels = library.duplexChannels;
        info.isDefaultInput = library.isDefaultInput;
        info.isDefaultOutput = library.isDefaultOutput;
        info.sampleRates = library.sampleRates;
        info.preferredSampleRate = library.preferredSampleRate;
        for (const auto& f : kFormats)
            if (library.nativeFormats & f.rtAudio)
                info.nativeFormats |= f.own;
        return info;
    }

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

    DeviceInfo deviceInfo(unsigned int index) override
    {
        DeviceInfo info = RtAudioCatalog::deviceInfo(index);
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
    if (api == AudioApi::PipeWire)
        return std::make_unique<PipeWireCatalog>();
    RtAudio::Api rtApi;
    if (!RtAudioApi::toRtAudio(api, rtApi))
        throw DeviceError("audio API not available in this build");
    try {
        if (rtApi == RtAudio::UNIX_JACK)
            return std::make_unique<JackCatalog>();
        return std::make_unique<RtAudioCatalog>(rtApi);
    } catch (const RtAudioError& e) {
        throw DeviceError(e.getMessage());
    }
}

unsigned DeviceCatalog::desktopApi()
{
    try {
        PipeWireCatalog session;
        return AudioApi::PipeWire;
    } catch (const DeviceError&) {
        // No PipeWire session: a JACK server, if one runs, is the studio's sound system.
    }
    RtAudio::Api jack;
    if (RtAudioApi::toRtAudio(AudioApi::UnixJack, jack)) {
        // The library's complaints about a server that is not there are no news here (RtAudio
        // silences them the same way).
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        jack_status_t status;
        if (jack_client_t* client = jack_client_open("Trevalin-probe", JackNoStartServer, &status)) {
            jack_client_close(client);
            return AudioApi::UnixJack;
        }
    }
    return AudioApi::LinuxAlsa;
}
