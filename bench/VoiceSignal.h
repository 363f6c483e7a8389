// VoiceSignal: the voice-like test signal that the benchmarks process.
#pragma once

#include <vector>

class VoiceSignal {
public:
    // A 150 Hz tone with seven falling harmonics, gated like syllables, plus a little noise.
    static std::vector<float> make(int fs, int length);
};
