// lilv's own host, lv2apply, against trevalin-cli over 30 s of speech: every effect, every block size,
// at 44.1 and 48 kHz, the plugin's output with its reported delay taken off equals the file output.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockStage.h"
#include "EffectCatalogue.h"
#include "PitchSignals.h"
#include "PluginIds.h"
#include "Resample.h"
#include "WaveStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kSeconds = 30;  // the Phase Vocoder's phases part after 2 to 3 s when anything differs

std::string scratch(const std::string& name)
{
    // A folder of this process's own: another run of the test beside it must not share its files.
    static const std::string folder = [] {
        std::string pattern = testing::TempDir() + "trevalin-lv2apply-XXXXXX";
        return std::string(::mkdtemp(pattern.data())) + "/";
    }();
    return folder + name;
}

// The long recording repeated to 30 s at the rate, on the 16-bit grid of the file trevalin-cli reads.
std::vector<float> speechAt(int rate)
{
    std::vector<float> once;
    int fs = 0;
    EXPECT_TRUE(pitchtest::readWave16(std::string(TREVALIN_TEST_DATA) + "/speech/long_speech22k.wav", once, fs));
    std::vector<float> speech;
    while (speech.size() < static_cast<size_t>(kSeconds * fs))
        speech.insert(speech.end(), once.begin(), once.end());
    speech.resize(static_cast<size_t>(kSeconds * fs));
    speech = pitchtest::resample(speech, fs, rate);
    for (float& v : speech)
        v = std::clamp(std::round(v * 32767.0f), -32767.0f, 32767.0f);
    return speech;  // in 16-bit steps
}

// A mono WAVE file of the samples as they are: 16-bit PCM steps for trevalin-cli, 32-bit floats for
// lv2apply (which writes its output in the input's format).
template <typename Sample>
bool writeWave(const std::string& path, const std::vector<Sample>& samples, int rate)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    const auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    constexpr uint16_t width = sizeof(Sample);
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * width);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(std::is_floating_point<Sample>::value ? 3 : 1);  // IEEE float or PCM
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * width);
    u16(width);
    u16(8 * width);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    const bool ok = std::fwrite(samples.data(), width, samples.size(), f) == samples.size();
    return std::fclose(f) == 0 && ok;
}

// The data chunk of a float WAVE file, whatever chunks come before it.
std::vector<float> readFloatWave(const std::string& path)
{
    std::vector<float> samples;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return samples;
    char riff[12];
    char chunk[8];
    if (std::fread(riff, 1, 12, f) == 12) {
        while (std::fread(chunk, 1, 8, f) == 8) {
            uint32_t size = 0;
            std::memcpy(&size, chunk + 4, 4);
            if (std::memcmp(chunk, "data", 4) == 0) {
                samples.resize(size / 4);
                samples.resize(std::fread(samples.data(), 4, samples.size(), f));
                break;
            }
            std::fseek(f, size + (size & 1), SEEK_CUR);
        }
    }
    std::fclose(f);
    return samples;
}

// The 16-bit steps of the file trevalin-cli wrote.
std::vector<int> readCliOutput(const std::string& path)
{
    WaveStream wave;
    std::vector<int> steps;
    if (!wave.openRead(path.c_str()))
        return steps;
    std::vector<float> block(4096);
    for (int got; (got = wave.readFrames(block.data(), static_cast<int>(block.size()))) > 0;)
        for (int i = 0; i < got; ++i)
            steps.push_back(static_cast<int>(std::lround(block[i] * 32767.0f)));
    return steps;
}

int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Lv2ApplyAtRate : public ::testing::TestWithParam<int> {};

}  // namespace

// trevalin-cli reads a 16-bit sample s as s / 32767 (its WAVE layer's scale); a host reading the same
// file through libsndfile gives the plugin s / 32768. That level difference alone makes the Phase
// Vocoder's and Freq Pitch Shift's phases part after a few seconds, so lv2apply is given the very
// samples trevalin-cli reads, as a float file.
TEST_P(Lv2ApplyAtRate, GivesTheCommandLinesFileOutputAfterTheReportedDelay)
{
    const int fs = GetParam();
    const std::vector<float> steps = speechAt(fs);
    const std::string input16 = scratch(std::to_string(fs) + "-in.wav");
    const std::string inputFloat = scratch(std::to_string(fs) + "-in-float.wav");
    const std::string fromCli = scratch(std::to_string(fs) + "-cli.wav");
    const std::string fromPlugin = scratch(std::to_string(fs) + "-plugin.wav");
    std::vector<int16_t> pcm(steps.begin(), steps.end());
    ASSERT_TRUE(writeWave(input16, pcm, fs));
    // The samples exactly as the CLI's reader gives them: s times the float nearest 1/32767.
    std::vector<float> read(steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
        read[i] = steps[i] * (1.0f / 32767.0f);
    ASSERT_TRUE(writeWave(inputFloat, read, fs));

    // No settings file of the machine's user takes part.
    const std::string home = scratch(std::to_string(fs) + "-home");
    const std::string environment = "HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/config' ";
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const EffectEntry& e = EffectCatalogue::entry(kind);
        const int slider = e.scale.threeQuarter;
        for (int request : BlockStage::requests()) {
            const std::string what = std::string(e.name) + ", block size " + std::to_string(request);
            const std::string cli = environment + "'" + TREVALIN_CLI + "' --quiet --effect " + std::to_string(kind) +
                                    " --strength " + std::to_string(slider) + " --buffer " + std::to_string(request) +
                                    " '" + input16 + "' '" + fromCli + "'";
            ASSERT_EQ(run(cli), 0) << cli;
            const std::string apply = "LV2_PATH='" + std::string(TREVALIN_LV2_PATH) + "' lv2apply -i '" + inputFloat +
                                      "' -o '" + fromPlugin + "' -c strength " + std::to_string(slider) +
                                      " -c block_size " + std::to_string(request) + " " + PluginIds::uri(kind);
            ASSERT_EQ(run(apply), 0) << apply;

            const std::vector<int> expected = readCliOutput(fromCli);
            const std::vector<float> out = readFloatWave(fromPlugin);
            ASSERT_GE(expected.size(), steps.size()) << what;
            ASSERT_EQ(out.size(), steps.size()) << what;
            // What the plugin reports to its host: the block it gathers and the effect's own lag.
            const int n = e.blockLength(request, fs);
            const size_t delay = static_cast<size_t>(n + e.latency(n));
            // trevalin-cli truncates to its 16-bit grid; the plugin's float gives the same step or,
            // where rounding in the scale lands on the other side of a step, the next one.
            long worstAt = -1;
            int worst = 0;
            for (size_t i = 0; i + delay < out.size(); ++i) {
                const int step = static_cast<int>(std::clamp(out[i + delay], -1.0f, 1.0f) * 32767.0f);
                const int off = std::abs(step - expected[i]);
                if (off > worst) {
                    worst = off;
                    worstAt = static_cast<long>(i);
                }
            }
            EXPECT_LE(worst, 1) << what << " at " << fs << " Hz: " << worst << " steps apart at sample " << worstAt;
        }
    }
    for (const std::string& file : {input16, inputFloat, fromCli, fromPlugin})
        std::remove(file.c_str());
    std::system(("rm -rf '" + home + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(SpeechRates, Lv2ApplyAtRate, ::testing::Values(44100, 48000));
