/*
 * Writes and reads the test WAVE files through WaveStream and checks a written file's raw header
 * against its length on disk. headerSizes reads the little-endian RIFF size at byte 4 and data
 * size at byte 40 of the 44-byte header; sizesMatchFile compares them with the file size to tell a
 * properly closed file from one cut short. quantised reproduces the 16-bit rounding, so tests can
 * predict exactly what read returns for a sample they wrote.
 */
#include "TestWave.h"

#include "WaveStream.h"

#include <algorithm>
#include <cstdio>

bool TestWave::write(const std::string& path, const std::vector<float>& samples, int rate)
{
    WaveStream wave;
    if (!wave.openWrite(path.c_str(), rate))
        return false;
    std::vector<float> copy(samples);
    // An empty vector writes no samples but still closes the file, leaving a header-only WAVE.
    const bool ok = copy.empty() || wave.writeSamples(copy.data(), static_cast<int>(copy.size()));
    // closeWrite runs even after a failed write; either failure makes the result false.
    return wave.closeWrite() && ok;
}

std::vector<float> TestWave::read(const std::string& path, int* rate)
{
    WaveStream wave;
    std::vector<float> samples;
    if (!wave.openRead(path.c_str()))
        return samples;
    if (rate)
        *rate = wave.sampleRate();
    float block[1024];
    for (;;) {
        // Reads until readFrames returns zero or a negative value, which ends the samples without
        // telling end of file from an error.
        const int n = wave.readFrames(block, 1024);
        if (n <= 0)
            break;
        samples.insert(samples.end(), block, block + n);
    }
    return samples;
}

bool TestWave::headerSizes(const std::string& path, unsigned* riffSize, unsigned* dataSize)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char header[44];
    const bool ok = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    if (!ok)
        return false;
    auto le32 = [&](int at) {
        return unsigned(header[at]) | unsigned(header[at + 1]) << 8 | unsigned(header[at + 2]) << 16 |
               unsigned(header[at + 3]) << 24;
    };
    *riffSize = le32(4);
    *dataSize = le32(40);
    return true;
}

bool TestWave::sizesMatchFile(const std::string& path)
{
    unsigned riff = 0;
    unsigned data = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || !headerSizes(path, &riff, &data)) {
        if (f)
            std::fclose(f);
        return false;
    }
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    // For example, 1000 16-bit mono samples give a 2044-byte file, so data must be 2000 and riff
    // 2036; a file under 44 bytes never matches.
    return size >= 44 && data == static_cast<unsigned long>(size - 44) && riff == data + 36;
}

float TestWave::quantised(float v)
{
    v = std::clamp(v, -1.0f, 1.0f);
    // The cast truncates toward zero: 0.5 becomes 16383/32767 and -1.0 becomes -32767/32767.
    return static_cast<float>(static_cast<int>(v * 32767.0f)) * (1.0f / 32767.0f);
}
