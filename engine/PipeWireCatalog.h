// PipeWireCatalog: the PipeWire session's audio sources and sinks as the options dialog and the
// command line read devices: first "default", which follows the desktop's default source and sink,
// then each node named by its node.name, which is what a choice of that node is stored by.
#pragma once

#include "DeviceCatalog.h"
#include "PipeWireNodes.h"

class PipeWireCatalog : public DeviceCatalog {
public:
    // The rate PipeWire's graph runs at unless configured otherwise; any other rate is converted.
    static constexpr unsigned kGraphRate = 48000;

    // Lists the session's nodes once; throws DeviceError when no session answers.
    PipeWireCatalog();

    unsigned int deviceCount() override;
    DeviceInfo deviceInfo(unsigned int index) override;
    // node.description: what the desktop shows for the node.
    std::string description(unsigned int index) override;

private:
    // The node listed at this number (the defaults' device comes before the nodes).
    const PipeWireNodes::Node& node(unsigned int index) const;
    // Channels of the default node of the side; none when the session names no default.
    unsigned defaultChannels(bool source) const;

    PipeWireNodes nodes_;
};
