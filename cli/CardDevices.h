// CardDevices: what trevalin-cli asks the audio library about the sound card: the devices of each
// API for --list-devices, and the rate a run can open on the chosen devices.
#pragma once

#include <cstdio>
#include <optional>

class CardDevices {
public:
    struct RateChoice {
        int rate = 0;           // 0: the devices told nothing usable
        bool fallback = false;  // the devices' own rate replaced the wanted one (or stood in for none)
    };

    // The rate to open under the API on `output` (and `input`, when the card is also the source):
    // `wanted` when both devices run at it, else the devices' preferred rate (a JACK server has
    // exactly one), else the highest rate both offer. Rates outside the engine's table never count.
    static RateChoice chooseRate(unsigned api, unsigned output, std::optional<unsigned> input,
                                 std::optional<int> wanted);

    // Prints the devices of the API, or of every API this build has when none is given, grouped
    // by API with the default devices marked; returns how many devices it found.
    static int list(std::optional<int> api, std::FILE* out);
};
