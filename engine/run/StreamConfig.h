// StreamConfig: the sound-card side of a run, in one shape: the audio API, the devices, and the
// stream's rate, block and buffers. The settings file maps its keys onto it.
#pragma once

#include <string>

struct StreamConfig {
    unsigned api = 0;  // the settings file's API number
    unsigned inputDevice = 0;
    unsigned inputChannels = 1;
    unsigned outputDevice = 0;
    unsigned outputChannels = 2;
    // The devices by name, for an API that opens them so (PipeWire's node.name); empty: follow the
    // desktop's default.
    std::string inputName;
    std::string outputName;
    int rate = 22050;
    int blockSize = 512;  // asked for; the effect and the server may choose another
    unsigned bufferCount = 3;
    // PipeWire: the output is the source other programs record from, as from a microphone.
    bool outputToMicrophone = false;
    // With the output to the microphone: the voice also plays on the output device.
    bool monitor = false;
};
