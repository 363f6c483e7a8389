// AudioApi: maps the settings file's audio API numbers onto this build's RtAudio enumeration, and
// says which sample rates each API processes.
#pragma once

#include <RtAudio.h>

#include <string>

class AudioApi {
public:
    // The sample rates the engine processes, in increasing order.
    static constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

    // RtAudio's own value for a settings-file number (AppSettings::Api); false when the number is
    // unknown, RtAudio does not serve the API (PipeWire), or this build of RtAudio lacks it
    // (RtAudio would silently open another one).
    static bool toRtAudio(unsigned number, RtAudio::Api& api);
    // The API's name for people ("PipeWire", "Jack"); empty for one this build cannot open.
    static std::string displayName(unsigned number);
    // Whether a stream or input file of this rate may be processed under the API.
    static bool acceptsRate(unsigned number, int rate);
};
