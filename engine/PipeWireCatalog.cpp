// PipeWireCatalog: a node becomes a device with channels on its one side, at every rate the engine
// processes (the stream converts to the graph's rate).
#include "PipeWireCatalog.h"

#include "AudioApi.h"

PipeWireCatalog::PipeWireCatalog()
{
    if (!nodes_.list())
        throw RtAudioError(nodes_.error(), RtAudioError::DRIVER_ERROR);
}

unsigned int PipeWireCatalog::deviceCount()
{
    return static_cast<unsigned>(nodes_.nodes().size());
}

const PipeWireNodes::Node& PipeWireCatalog::node(unsigned int index) const
{
    if (index >= nodes_.nodes().size())
        throw RtAudioError("no PipeWire node has this number", RtAudioError::INVALID_USE);
    return nodes_.nodes()[index];
}

RtAudio::DeviceInfo PipeWireCatalog::deviceInfo(unsigned int index)
{
    const PipeWireNodes::Node& n = node(index);
    RtAudio::DeviceInfo info;
    info.probed = true;
    info.name = n.name;
    if (n.source) {
        info.inputChannels = n.channels;
        info.isDefaultInput = n.name == nodes_.defaultSource();
    } else {
        info.outputChannels = n.channels;
        info.isDefaultOutput = n.name == nodes_.defaultSink();
    }
    info.sampleRates.assign(std::begin(AudioApi::kRates), std::end(AudioApi::kRates));
    info.preferredSampleRate = kGraphRate;
    info.nativeFormats = RTAUDIO_FLOAT32;
    return info;
}

std::string PipeWireCatalog::description(unsigned int index)
{
    return node(index).description;
}
