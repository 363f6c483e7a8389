// Recorded effect outputs: each effect on the spoken fixtures, kept as one hash per output block.
#pragma once

#include "EffectProcessor.h"
#include "PitchSignals.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace golden {

struct Case {
    unsigned kind;
    const char* fixture;  // file in the speech folder
    int rate;
    int requested;  // block size asked for
    bool swings = false;  // the slider moves every few blocks instead of once
};

// Every kind at two rates and two requested block sizes.
inline std::vector<Case> cases()
{
    std::vector<Case> all;
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind)
        for (const auto& f : {std::make_pair("speech16k.wav", 16000), std::make_pair("speech44k.wav", 44100)})
            for (int r : {256, 1024})
                all.push_back(Case{kind, f.first, f.second, r});
    // The Phase Vocoder synthesises fewer channels the higher the factor: a slider that keeps moving
    // brings channels in and out of use.
    all.push_back(Case{EffectKind::Vocoder, "speech16k.wav", 16000, 256, true});
    all.push_back(Case{EffectKind::Vocoder, "speech44k.wav", 44100, 1024, true});
    // Freq Pitch Shift passes its neutral position on the way, and leaves it again.
    all.push_back(Case{EffectKind::FreqPitch, "speech16k.wav", 16000, 256, true});
    all.push_back(Case{EffectKind::FreqPitch, "speech44k.wav", 44100, 1024, true});
    return all;
}

inline std::string caseName(const Case& c)
{
    return "kind" + std::to_string(c.kind) + "_" + std::to_string(c.rate) + "_" + std::to_string(c.requested)
           + (c.swings ? "_swings" : "");
}

// How the test framework names a case in its messages.
inline void PrintTo(const Case& c, std::ostream* os)
{
    *os << caseName(c);
}

// Two slider positions per kind: the first half of the blocks runs at the first, the rest at the
// second, so that a change of factor in mid-stream is covered as well.
inline std::pair<int, int> sliders(unsigned kind)
{
    switch (kind) {
    case EffectKind::Schroeder:
        return {60, 100};
    case EffectKind::Cher:
        return {3, 1};
    default:
        return {60, -75};
    }
}

// The effect's output for the fixture, padded with silence to whole blocks plus one block to flush.
inline bool run(const Case& c, std::vector<float>& out, int& blockSize)
{
    std::vector<float> in;
    int fs = 0;
    if (!pitchtest::readWave16(std::string(TREVALIN_TEST_DATA) + "/speech/" + c.fixture, in, fs) || fs != c.rate)
        return false;
    EffectProcessor p;
    p.setKind(c.kind);
    p.configure(c.requested, c.rate);
    const std::pair<int, int> s = sliders(c.kind);
    p.setFactorFromSlider(s.first);
    p.prime();
    const int n = p.blockSize();
    const size_t blocks = in.size() / n + 2;
    in.resize(blocks * n, 0.0f);
    out.assign(in.size(), 0.0f);
    // Up and down across the whole range, to the ends and back through 0.
    constexpr int kSwings[] = {100, -75, 30, -100, 0, 85, 60, -20};
    constexpr size_t kSwingBlocks = 3;
    for (size_t b = 0; b < blocks; ++b) {
        if (c.swings && b % kSwingBlocks == 0)
            p.setFactorFromSlider(kSwings[(b / kSwingBlocks) % (sizeof kSwings / sizeof kSwings[0])]);
        else if (!c.swings && b == blocks / 2)
            p.setFactorFromSlider(s.second);
        p.processBlock(in.data() + b * n, out.data() + b * n, false);
    }
    blockSize = n;
    return true;
}

// FNV-1a over the samples' bit patterns.
inline uint32_t hash(const float* x, int count)
{
    uint32_t h = 2166136261u;
    for (int i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        for (int b = 0; b < 4; ++b) {
            h ^= (bits >> (8 * b)) & 0xFFu;
            h *= 16777619u;
        }
    }
    return h;
}

inline std::vector<uint32_t> blockHashes(const std::vector<float>& out, int n)
{
    std::vector<uint32_t> hashes;
    for (size_t b = 0; b + n <= out.size(); b += n)
        hashes.push_back(hash(out.data() + b, n));
    return hashes;
}

// One line per case: its name, the block size and the block hashes in hexadecimal.
inline std::string line(const Case& c, int n, const std::vector<uint32_t>& hashes)
{
    std::ostringstream s;
    s << caseName(c) << ' ' << n;
    char hex[10];
    for (uint32_t h : hashes) {
        std::snprintf(hex, sizeof hex, " %08x", h);
        s << hex;
    }
    return s.str();
}

inline std::string recordPath()
{
    return std::string(TREVALIN_TEST_DATA) + "/golden/effect_outputs.txt";
}

}  // namespace golden
