// AudioApi: the audio API numbers as settings and the command line keep them, and which sample rates
// each API processes.
#pragma once

#include <string>

class AudioApi {
public:
    // Files already written rely on this numbering; 0 to 7 are RtAudio's own enumeration.
    enum Number : unsigned {
        Unspecified = 0,
        LinuxAlsa = 1,
        LinuxOss = 2,
        UnixJack = 3,
        MacosxCore = 4,
        WindowsAsio = 5,
        WindowsDs = 6,
        RtaudioDummy = 7,
        PipeWire = 8,  // not RtAudio's: the engine's own PipeWire client
    };
    static constexpr unsigned kCount = 9;

    // The sample rates the engine processes, in increasing order.
    static constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

    // The API's name for people ("PipeWire", "Jack"); empty for one this build cannot open.
    static std::string displayName(unsigned number);
    // Whether a stream or input file of this rate may be processed under the API.
    static bool acceptsRate(unsigned number, int rate);
};
