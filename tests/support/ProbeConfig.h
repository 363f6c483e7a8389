// ProbeConfig: the stream settings a test probes with: the first devices, two output channels and
// one input channel unless it says otherwise.
#pragma once

#include "StreamConfig.h"

#include <string>

inline StreamConfig probeConfig(unsigned api, int rate, int period, const std::string& input = std::string(),
                                const std::string& output = std::string(), unsigned inputChannels = 1)
{
    StreamConfig config;
    config.api = api;
    config.rate = rate;
    config.blockSize = period;
    config.inputName = input;
    config.outputName = output;
    config.inputChannels = inputChannels;
    return config;
}
