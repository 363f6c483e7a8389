// AudioApi: maps the settings file's audio API numbers onto this build's RtAudio enumeration.
#pragma once

#include <RtAudio.h>

class AudioApi {
public:
    // API numbers of the settings file.
    enum Number : unsigned {
        Unspecified = 0,
        LinuxAlsa = 1,
        LinuxOss = 2,
        UnixJack = 3,
        MacosxCore = 4,
        WindowsAsio = 5,
        WindowsDs = 6,
        RtaudioDummy = 7,
        Count = 8
    };

    // RtAudio's own value for the number; false when the number is unknown or this build of
    // RtAudio lacks the API (RtAudio would silently open another one).
    static bool toRtAudio(unsigned number, RtAudio::Api& api);
    // Whether an input file of this rate may be processed under the API.
    static bool acceptsFileRate(unsigned number, int rate);
};
