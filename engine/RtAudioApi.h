// RtAudioApi: an audio API number as this build's RtAudio enumerates it; only the RtAudio side of the
// engine (its backend and catalogues) speaks RtAudio's types.
#pragma once

#include <RtAudio.h>

class RtAudioApi {
public:
    // RtAudio's own value for an AudioApi number; false when the number is unknown, RtAudio does not
    // serve the API (PipeWire), or this build of RtAudio lacks it (RtAudio would silently open
    // another one).
    static bool toRtAudio(unsigned number, RtAudio::Api& api);
};
