// libFuzzer entry: the WAVE writer, given any sample values, rate and block sizes, writes a file
// whose header matches its samples and whose samples are the clipped, truncated input.
#include "WaveStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A finding is a crash, so that libFuzzer keeps the input.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::int16_t expected16(float v)
{
    if (std::isnan(v))
        v = 0.0f;
    v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
    return static_cast<std::int16_t>(v * 32767.0f);
}

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Input: a 32-bit rate, a byte that picks the block sizes, then the samples as 32-bit floats.
    if (size < 5)
        return 0;
    std::int32_t rate;
    std::memcpy(&rate, data, 4);
    const unsigned pattern = data[4];
    std::vector<float> samples((size - 5) / 4);
    if (!samples.empty())
        std::memcpy(samples.data(), data + 5, samples.size() * 4);
    const std::vector<float> original = samples;

    static const std::string path = "/tmp/trevalin-wave-writer-fuzz-" + std::to_string(::getpid()) + ".wav";
    std::remove(path.c_str());
    WaveStream writer;
    const bool opened = writer.openWrite(path.c_str(), rate);
    check(opened == (rate > 0));
    if (!opened)
        return 0;

    const int sizes[] = {1, 3, 0, 512, 7, 64, 2, 1024};
    size_t at = 0;
    for (int call = 0; at < samples.size(); ++call) {
        const size_t n = std::min<size_t>(static_cast<size_t>(sizes[(call + pattern) % 8]), samples.size() - at);
        check(writer.writeSamples(samples.data() + at, static_cast<int>(n)));
        // The caller's block holds the clipped values afterwards.
        for (size_t i = at; i < at + n; ++i)
            check(samples[i] >= -1.0f && samples[i] <= 1.0f);
        at += n;
    }
    check(writer.closeWrite());

    std::FILE* f = std::fopen(path.c_str(), "rb");
    check(f != nullptr);
    std::vector<unsigned char> file(44 + 2 * samples.size() + 1);
    const size_t got = std::fread(file.data(), 1, file.size(), f);
    std::fclose(f);
    check(got == 44 + 2 * samples.size());
    check(le32(&file[40]) == 2 * samples.size());
    check(le32(&file[4]) == 2 * samples.size() + 36);
    check(le32(&file[24]) == static_cast<std::uint32_t>(rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<std::int16_t>(file[44 + 2 * i] | file[45 + 2 * i] << 8);
        check(v == expected16(original[i]));
    }

    // And the reader takes back exactly what was written.
    WaveStream reader;
    check(reader.openRead(path.c_str()));
    check(reader.sampleRate() == rate);
    std::vector<float> back(samples.size() + 1);
    const int frames = reader.readFrames(back.data(), static_cast<int>(back.size()));
    check(frames == static_cast<int>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i)
        check(back[i] == static_cast<float>(expected16(original[i])) * (1.0f / 32767.0f));
    reader.closeRead();
    std::remove(path.c_str());
    return 0;
}
