// DeviceInfo: what an audio API's catalogue tells about one of its devices, in the engine's own terms
// whatever the API (RtAudio's, PipeWire's).
#pragma once

#include <string>
#include <vector>

struct DeviceInfo {
    // Sample formats the device takes natively, as bits of nativeFormats.
    enum Format : unsigned {
        Int8 = 0x1,
        Int16 = 0x2,
        Int24 = 0x4,
        Int32 = 0x8,
        Float32 = 0x10,
        Float64 = 0x20,
    };

    std::string name;  // what a choice of the device is stored by
    bool probed = false;  // false: the API could not read the rest
    unsigned inputChannels = 0;
    unsigned outputChannels = 0;
    unsigned duplexChannels = 0;
    bool isDefaultInput = false;
    bool isDefaultOutput = false;
    std::vector<unsigned> sampleRates;
    unsigned preferredSampleRate = 0;
    unsigned nativeFormats = 0;
};
