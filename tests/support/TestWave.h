// TestWave: writes and reads the WAVE files that tests feed to and get from the engine.
#pragma once

#include <string>
#include <vector>

class TestWave {
public:
    // A 16-bit mono file of the samples at rate; false when it cannot be written.
    static bool write(const std::string& path, const std::vector<float>& samples, int rate);
    // The file's first channel as floats (empty when it cannot be read); rate receives its rate.
    static std::vector<float> read(const std::string& path, int* rate = nullptr);
    // The 44-byte header's RIFF and data sizes, as stored in the file.
    static bool headerSizes(const std::string& path, unsigned* riffSize, unsigned* dataSize);
    // The header's sizes describe exactly the samples the file holds, as a properly closed file's do.
    static bool sizesMatchFile(const std::string& path);
    // Samples quantised as the 16-bit writer stores them and the reader gives them back.
    static float quantised(float v);
};
