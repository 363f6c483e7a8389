// CardDevices: what trevalin-cli asks the audio library about the sound card: the devices of each
// API for --list-devices, and the rate a run can open on the chosen devices.
#pragma once

#include "DeviceDirectory.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <optional>

class CardDevices {
    Q_DECLARE_TR_FUNCTIONS(CardDevices)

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

    // A device a run opens: the library's number for it now and the channels to open.
    struct Chosen {
        unsigned index = 0;
        unsigned channels = 0;
        QString name;
        QString error;  // why there is none; empty when chosen
    };
    // The device of one side: the one typed on the command line, else the settings file's (by its
    // stored name, or its number in a file from before names were kept), else the API's default.
    static Chosen choose(const DeviceDirectory& devices, DeviceDirectory::Side side, const std::optional<QString>& typed,
                         const std::optional<std::pair<QString, int>>& stored);

    // Prints the devices of the API, or of every API this build has when none is given, grouped
    // by API with the default devices marked; returns how many devices it found.
    static int list(std::optional<int> api, std::FILE* out);
};
