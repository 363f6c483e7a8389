// PipeWireCatalog: a node becomes a device with channels on its one side, at every rate the engine
// processes (the stream converts to the graph's rate).
#include "PipeWireCatalog.h"

#include "AudioApi.h"

PipeWireCatalog::PipeWireCatalog()
{
    if (!nodes_.list())
        throw DeviceError(nodes_.error());
}

namespace {

// The defaults' device, listed first.
constexpr unsigned kDefaultIndex = 0;

}  // namespace

unsigned int PipeWireCatalog::deviceCount()
{
    return static_cast<unsigned>(nodes_.nodes().size()) + 1;
}

const PipeWireNodes::Node& PipeWireCatalog::node(unsigned int index) const
{
    if (index == kDefaultIndex || index > nodes_.nodes().size())
        throw DeviceError("no PipeWire node has this number");
    return nodes_.nodes()[index - 1];
}

unsigned PipeWireCatalog::defaultChannels(bool source) const
{
    const PipeWireNodes::Node* n = nodes_.find(source ? nodes_.defaultSource() : nodes_.defaultSink(), source);
    return n ? n->channels : 0;
}

DeviceInfo PipeWireCatalog::deviceInfo(unsigned int index)
{
    DeviceInfo info;
    info.probed = true;
    info.sampleRates.assign(std::begin(AudioApi::kRates), std::end(AudioApi::kRates));
    info.preferredSampleRate = kGraphRate;
    info.nativeFormats = DeviceInfo::Float32;
    if (index == kDefaultIndex) {
        // Listed first and marked default on both sides, so that it is what a first choice proposes:
        // the desktop's devices, followed wherever the user moves them.
        info.name = PipeWireNodes::kDefaultName;
        info.inputChannels = defaultChannels(true);
        info.outputChannels = defaultChannels(false);
        info.isDefaultInput = info.inputChannels > 0;
        info.isDefaultOutput = info.outputChannels > 0;
        return info;
    }
    const PipeWireNodes::Node& n = node(index);
    info.name = n.name;
    if (n.source) {
        info.inputChannels = n.channels;
        info.isDefaultInput = n.name == nodes_.defaultSource();
    } else {
        info.outputChannels = n.channels;
        info.isDefaultOutput = n.name == nodes_.defaultSink();
    }
    return info;
}

std::string PipeWireCatalog::description(unsigned int index)
{
    return index == kDefaultIndex ? PipeWireNodes::kDefaultName : node(index).description;
}
