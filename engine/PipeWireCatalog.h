// PipeWireCatalog: the PipeWire session's audio sources and sinks as the options dialog and the
// command line read devices: each named by its node.name, which is what a choice is stored by.
#pragma once

#include "DeviceCatalog.h"
#include "PipeWireNodes.h"

class PipeWireCatalog : public DeviceCatalog {
public:
    // The rate PipeWire's graph runs at unless configured otherwise; any other rate is converted.
    static constexpr unsigned kGraphRate = 48000;

    // Lists the session's nodes once; throws RtAudioError when no session answers.
    PipeWireCatalog();

    unsigned int deviceCount() override;
    RtAudio::DeviceInfo deviceInfo(unsigned int index) override;
    // node.description: what the desktop shows for the node.
    std::string description(unsigned int index) override;

private:
    const PipeWireNodes::Node& node(unsigned int index) const;

    PipeWireNodes nodes_;
};
