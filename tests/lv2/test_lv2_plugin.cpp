// The Trevalin LV2 plugins in a lilv host: what they describe, that they give the effect processor's
// output sample for sample once their reported delay is taken off, and how they treat host rates.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockStage.h"
#include "EffectCatalogue.h"
#include "EffectProcessor.h"
#include "Lv2Host.h"
#include "Lv2Voice.h"
#include "PitchSignals.h"
#include "PluginIds.h"
#include "Resample.h"
#include "PitchSignals.h"

#include <gtest/gtest.h>

#include <lv2/log/log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every Lv2Host below loads the plugins from this bundle path, fixed at build time.
const std::string kBundle = TREVALIN_LV2_BUNDLE;
// Also checked as the block_size port's default, so a processor configured with it runs like a
// fresh plugin instance.
constexpr int kRequest = 512;     // the plugin's default block size
constexpr double kSeconds = 1.5;  // of speech per run

// The speech recording at the rate, cut to that many seconds.
std::vector<float> speechAt(int rate, double seconds = kSeconds)
{
    std::vector<float> speech;
    int fs = 0;
    // Rates above 16 kHz start from the 44 kHz recording; 16000 Hz and below start from the 16 kHz
    // one.
    const bool high = rate > 16000;
    EXPECT_TRUE(pitchtest::readWave16(std::string(TREVALIN_TEST_DATA) + (high ? "/speech/speech44k.wav" : "/speech/speech16k.wav"),
                                      speech, fs));
    speech = pitchtest::resample(speech, fs, rate);
    // Keeps seconds * rate frames, e.g. 1.5 s at 44100 Hz keeps 66150; a shorter recording is kept
    // whole.
    speech.resize(std::min(speech.size(), static_cast<size_t>(seconds * rate)));
    return speech;
}

// What the effect processor gives, block by block as the command line runs it; the tail that does not
// fill a block is left out.
std::vector<float> processorOutput(unsigned kind, const std::vector<float>& in, int fs, int slider, int& n,
                                   int request = kRequest)
{
    EffectProcessor p;
    p.setKind(kind);
    p.configure(request, fs);
    p.setFactorFromSlider(slider);
    // Kind, configuration, factor and priming all come before any block. n is read afterwards
    // because the length the processor settles on can differ from request.
    p.prime();
    n = p.blockSize();
    // Whole blocks only: 66150 samples with n = 512 give 129 blocks, 66048 samples, and the last
    // 102 are dropped.
    std::vector<float> out(in.size() / n * n);
    for (size_t b = 0; b < out.size(); b += n)
        p.processBlock(in.data() + b, out.data() + b, false);
    return out;
}

// One way for a host to split the stream: at(k) is the frame count of the k-th run call, and name
// labels failure messages.
struct HostBlocks {
    const char* name;
    std::function<int(int)> at;
};

// Lengths that vary from call to call, from one frame to the largest the plugin takes in one piece.
int varyingBlock(int k)
{
    // Cycles through these ten lengths, so k = 12 gives lengths[2] = 4096.
    static const int lengths[] = {1, 37, 4096, 2, 511, 8192, 256, 1000, 3, 8191};
    return lengths[k % std::size(lengths)];
}

// Fixed sizes below, at and above kRequest, plus the varying pattern. Each entry is tried for
// every kind at every rate.
const HostBlocks kHostBlocks[] = {
    {"1", [](int) { return 1; }},       {"37", [](int) { return 37; }},    {"256", [](int) { return 256; }},
    {"4096", [](int) { return 4096; }}, {"varying", varyingBlock},
};

// First index where out, with the delay taken off, leaves expected; -1 when none.
long firstMismatch(const std::vector<float>& out, int delay, const std::vector<float>& expected)
{
    // Only the overlap is compared: out of 66048 with delay 768 against 65500 expected checks
    // 65280 samples. out must be at least delay long, and equality is exact, so any rounding
    // difference counts.
    const size_t count = std::min(expected.size(), out.size() - delay);
    for (size_t i = 0; i < count; ++i)
        if (out[delay + i] != expected[i])
            return static_cast<long>(i);
    return -1;
}

}  // namespace

// The bundle must list one plugin per catalogue kind, named "Trevalin " plus the entry's name. Its
// strength port must carry the slider scale's range and default, and block_size must default to
// kRequest.
TEST(Lv2Bundle, DescribesEveryKindOfTheCatalogueWithItsSlider)
{
    Lv2Host host(kBundle);
    EXPECT_EQ(host.pluginUris().size(), EffectCatalogue::kindCount);
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const EffectEntry& e = EffectCatalogue::entry(kind);
        const LilvPlugin* plugin = host.plugin(PluginIds::uri(kind));
        ASSERT_NE(plugin, nullptr) << e.name;
        LilvNode* name = lilv_plugin_get_name(plugin);
        EXPECT_EQ(std::string(lilv_node_as_string(name)), std::string("Trevalin ") + e.name);
        // lilv_plugin_get_name returns a node the caller owns.
        lilv_node_free(name);
        // lilv fills one value per port index, so the arrays take the port count and are then read
        // at the named port's index.
        std::vector<float> mins(lilv_plugin_get_num_ports(plugin)), maxs(mins.size()), defaults(mins.size());
        lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
        const uint32_t strength = host.portIndex(PluginIds::uri(kind), "strength");
        EXPECT_EQ(mins[strength], e.scale.min) << e.name;
        EXPECT_EQ(maxs[strength], e.scale.max) << e.name;
        EXPECT_EQ(defaults[strength], e.scale.initial) << e.name;
        EXPECT_EQ(defaults[host.portIndex(PluginIds::uri(kind), "block_size")], kRequest) << e.name;
    }
}

// The parameter is the host sample rate given to every voice.
class Lv2AtRate : public ::testing::TestWithParam<int> {};

// What trevalin-cli writes file to file: the processor's output with the effect's own lag taken off.
std::vector<float> aligned(const std::vector<float>& processed, unsigned kind, int n)
{
    const int lag = EffectCatalogue::entry(kind).latency(n);
    // The clamp turns a lag longer than the output into an empty vector rather than a start past
    // the end.
    return std::vector<float>(processed.begin() + std::min<size_t>(lag, processed.size()), processed.end());
}

TEST_P(Lv2AtRate, GivesTheFileOutputAfterItsReportedDelayForAnyHostBlocks)
{
    const int fs = GetParam();
    const std::vector<float> speech = speechAt(fs);
    Lv2Host host(kBundle);
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const EffectEntry& e = EffectCatalogue::entry(kind);
        int n = 0;
        const std::vector<float> expected = processorOutput(kind, speech, fs, e.scale.threeQuarter, n);
        for (const HostBlocks& blocks : kHostBlocks) {
            // A fresh voice for each split pattern, so no buffered audio or state carries from one
            // pattern to the next.
            Lv2Voice voice(host, PluginIds::uri(kind), fs);
            ASSERT_TRUE(voice.valid());
            // The same slider value processorOutput was given, so both sides run at one factor.
            voice.strength = static_cast<float>(e.scale.threeQuarter);
            const std::vector<float> out = voice.process(speech, blocks.at);
            // The plugin adds one whole block of buffering to the effect's lag: n = 512 with a lag
            // of 256 must report 768.
            const int delay = n + e.latency(n);
            ASSERT_EQ(voice.latency(), delay) << e.name << " at " << fs << " Hz: one block and the effect's lag";
            // Only the first n frames must be silent; frames from n up to delay are not checked
            // here.
            EXPECT_TRUE(std::all_of(out.begin(), out.begin() + n, [](float v) { return v == 0.0f; }))
                << e.name << ": silence until the first block is out";
            const std::vector<float> file = aligned(expected, kind, n);
            const long at = firstMismatch(out, delay, file);
            // max keeps both indices in range when at is -1.
            EXPECT_EQ(at, -1) << e.name << " at " << fs << " Hz, host blocks of " << blocks.name << ": sample " << at
                              << " is " << out[delay + std::max(at, 0L)] << ", the file output has "
                              << file[std::max(at, 0L)];
        }
    }
}

// The kinds that follow every phase part from any difference after a few seconds: over 30 s of speech,
// at every block size, the host's way of splitting the stream changes nothing.
TEST(Lv2LongRuns, PhaseFollowingKindsGiveTheFileOutputOver30SecondsAtEveryBlockSize)
{
    constexpr int fs = 44100;
    std::vector<float> once;
    int recorded = 0;
    // The long recording at its own rate, which is stored in recorded.
    ASSERT_TRUE(pitchtest::readWave16(std::string(TREVALIN_TEST_DATA) + "/speech/long_speech22k.wav", once, recorded));
    std::vector<float> speech;
    // Repeats the recording until it covers 30 s at its own rate, then cuts it to exactly 30 *
    // recorded frames, e.g. 661500 at 22050 Hz, before converting to 44100 Hz.
    while (speech.size() < static_cast<size_t>(30 * recorded))
        speech.insert(speech.end(), once.begin(), once.end());
    speech.resize(static_cast<size_t>(30 * recorded));
    speech = pitchtest::resample(speech, recorded, fs);
    Lv2Host host(kBundle);
    for (unsigned kind : {FreqPitch, Vocoder}) {
        const EffectEntry& e = EffectCatalogue::entry(kind);
        // Each request goes both to the processor and to the voice's block_size port, so both run
        // the same block length n.
        for (int request : BlockStage::requests()) {
            int n = 0;
            const std::vector<float> processed = processorOutput(kind, speech, fs, e.scale.threeQuarter, n, request);
            const std::vector<float> file = aligned(processed, kind, n);
            Lv2Voice voice(host, PluginIds::uri(kind), fs);
            voice.strength = static_cast<float>(e.scale.threeQuarter);
            voice.blockSize = static_cast<float>(request);
            const std::vector<float> out = voice.process(speech, varyingBlock);
            // The expected delay is the one block plus lag, as in the per-rate test, now at each
            // requested size.
            const long at = firstMismatch(out, n + e.latency(n), file);
            ASSERT_EQ(voice.latency(), n + e.latency(n)) << e.name << ", block size " << request;
            EXPECT_EQ(at, -1) << e.name << ", block size " << request << ": apart from sample " << at;
        }
    }
}

TEST_P(Lv2AtRate, BypassedGivesTheInputAfterTheSameDelay)
{
    const int fs = GetParam();
    const std::vector<float> speech = speechAt(fs);
    Lv2Host host(kBundle);
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        Lv2Voice voice(host, PluginIds::uri(kind), fs);
        // Strength sits at the scale's end, so any of the effect leaking through while bypassed
        // would change the output.
        voice.enabled = 0.0f;
        voice.strength = static_cast<float>(EffectCatalogue::entry(kind).scale.max);
        const std::vector<float> out = voice.process(speech, varyingBlock);
        // The block_size port is left at its default, so n follows from kRequest without running a
        // processor.
        const int n = EffectProcessor::blockLengthFor(kind, kRequest, fs);
        const int delay = n + EffectCatalogue::entry(kind).latency(n);
        ASSERT_EQ(voice.latency(), delay);
        // Only the input's first size - delay frames are compared: later ones cannot have left the
        // plugin within the run.
        const std::vector<float> head(speech.begin(), speech.end() - delay);
        EXPECT_EQ(firstMismatch(out, delay, head), -1) << EffectCatalogue::entry(kind).name << " at " << fs << " Hz";
    }
}

// Rates at which the effects run without conversion.
INSTANTIATE_TEST_SUITE_P(NativeRates, Lv2AtRate, ::testing::Values(16000, 44100, 48000));

TEST(Lv2Rates, TakesEveryWholeRateFrom8To384kHzAndRefusesOthersWithAPlainMessage)
{
    Lv2Host host(kBundle);
    // One kind stands for all: the rate check is the same for every plugin.
    const std::string uri = PluginIds::uri(TimePitch);
    // Audacity's project rates, and rates with no whole divisor the effects take (converted to 48 kHz).
    for (double rate : {8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 48001.0, 64000.0, 88200.0, 96000.0,
                        100003.0, 176400.0, 192000.0, 352800.0, 384000.0}) {
        LilvInstance* instance = host.instantiate(uri, rate);
        EXPECT_NE(instance, nullptr) << rate << " Hz is taken";
        if (instance)
            lilv_instance_free(instance);
    }
    // Accepted rates, including 48001 and 100003, which run converted, must log nothing.
    EXPECT_TRUE(host.logged().empty());
    // The host's log aborts on any conversion in the format: the message reaches it as plain text.
    for (double rate : {0.0, 4000.0, 7999.0, 44100.5, 384001.0, 768000.0}) {
        // Counting before each attempt makes every refusal add exactly one message.
        const size_t before = host.logged().size();
        EXPECT_EQ(host.instantiate(uri, rate), nullptr) << rate << " Hz is refused";
        ASSERT_EQ(host.logged().size(), before + 1) << rate << " Hz: one message";
        // The pair's first member is the log type's URI, which must be the error type.
        EXPECT_EQ(host.logged().back().first, LV2_LOG__Error);
        EXPECT_NE(host.logged().back().second.find("is not supported"), std::string::npos) << host.logged().back().second;
    }
}

TEST(Lv2Controls, StrengthBeyondTheScaleActsAsItsNearEndAndNoNumberKeepsTheStrength)
{
    constexpr int fs = 44100;
    const std::vector<float> speech = speechAt(fs);
    Lv2Host host(kBundle);
    for (unsigned kind : {TimePitch, Schroeder}) {
        const SliderScale& scale = EffectCatalogue::entry(kind).scale;
        // A fresh voice for each strength keeps the runs independent of one another.
        const auto run = [&](float strength) {
            Lv2Voice voice(host, PluginIds::uri(kind), fs);
            voice.strength = strength;
            return voice.process(speech, varyingBlock);
        };
        const std::vector<float> atMax = run(static_cast<float>(scale.max));
        const std::vector<float> atMin = run(static_cast<float>(scale.min));
        const std::vector<float> atStart = run(static_cast<float>(scale.initial));
        // If max and min gave the same output, the cases below could pass without strength
        // reaching the effect at all.
        ASSERT_NE(atMax, atMin);
        // Values beyond either end must act as that end. NaN must leave the fresh voice at the
        // scale's initial value.
        const struct {
            float strength;
            const std::vector<float>& expected;
            const char* what;
        } cases[] = {{3.0e9f, atMax, "3e9"},
                     {-3.0e9f, atMin, "-3e9"},
                     {1.0e30f, atMax, "1e30"},
                     {std::numeric_limits<float>::infinity(), atMax, "inf"},
                     {std::numeric_limits<float>::quiet_NaN(), atStart, "NaN"}};
        // Whole outputs are compared, sample for sample.
        for (const auto& c : cases)
            EXPECT_EQ(run(c.strength), c.expected) << EffectCatalogue::entry(kind).name << ", strength " << c.what;
    }
}

TEST(Lv2Rates, ChangingTheBlockSizeReportsTheNewDelayAndKeepsTheSoundGoing)
{
    Lv2Host host(kBundle);
    constexpr int fs = 44100;
    const std::vector<float> speech = speechAt(fs);
    Lv2Voice voice(host, PluginIds::uri(FreqPitch), fs);
    voice.enabled = 0.0f;  // the input comes out, delayed by the block length in use and the effect's lag
    std::vector<float> out(speech.size());
    // Every 40 calls of 300 frames (12000 frames) the port moves to the next size: calls 0–39 use
    // 128, 40–79 use 1024, and so on in a cycle.
    const int sizes[] = {128, 1024, 256, 512};
    constexpr int kHostBlock = 300;
    size_t done = 0;
    // Stops before a partial call, so the trailing frames of out stay zero.
    for (int k = 0; done + kHostBlock <= speech.size(); ++k, done += kHostBlock) {
        voice.blockSize = static_cast<float>(sizes[(k / 40) % std::size(sizes)]);
        voice.run(speech.data() + done, out.data() + done, kHostBlock);
        // n follows from the port value this call ran with, so the reported delay must already
        // match the new size.
        const int n = EffectProcessor::blockLengthFor(FreqPitch, static_cast<int>(voice.blockSize), fs);
        const int delay = n + EffectCatalogue::entry(FreqPitch).latency(n);
        ASSERT_EQ(voice.latency(), delay) << "block size " << voice.blockSize;
        // Settled since the last change: the input, delayed by the new block length and lag.
        if (k % 40 == 39) {
            for (size_t i = done + kHostBlock - 1000; i < done + kHostBlock; ++i)
                ASSERT_EQ(out[i], speech[i - delay]) << "block size " << voice.blockSize << ", frame " << i;
        }
    }
}

namespace {

// delay must not exceed out's size.
std::vector<float> delayRemoved(const std::vector<float>& out, int delay)
{
    return std::vector<float>(out.begin() + delay, out.end());
}

}  // namespace

// The parameter is a host rate the effects do not take directly, so the plugin converts to and
// from a rate they take.
class Lv2Converted : public ::testing::TestWithParam<int> {};

TEST_P(Lv2Converted, BypassedGivesTheInputAfterTheReportedDelay)
{
    const int fs = GetParam();
    const std::vector<float> speech = speechAt(fs);
    Lv2Host host(kBundle);
    for (unsigned kind : {TimePitch, Warp}) {
        Lv2Voice voice(host, PluginIds::uri(kind), fs);
        voice.enabled = 0.0f;
        const std::vector<float> out = voice.process(speech, varyingBlock);
        // Read from the plugin rather than computed, since the converters add their own delay.
        const int delay = static_cast<int>(voice.latency());
        // Positive and under half the input, so at least half the speech is compared.
        ASSERT_GT(delay, 0);
        ASSERT_LT(delay, static_cast<int>(speech.size()) / 2);
        // Two conversions and the 16-bit grid: close, but not equal. A delay off by one frame would be
        // far off for speech.
        double error = 0.0, energy = 0.0;
        for (size_t i = 0; i + delay < speech.size(); ++i) {
            error += std::pow(static_cast<double>(out[i + delay]) - speech[i], 2);
            energy += std::pow(static_cast<double>(speech[i]), 2);
        }
        // The error is measured against the input's energy: 0.01 is 1 %, about -40 dB, e.g. an
        // error sum of 1e-5 over an energy of 1 gives 0.0032.
        EXPECT_LT(std::sqrt(error / energy), 0.01) << EffectCatalogue::entry(kind).name << " at " << fs << " Hz";
    }
}

// 48001 Hz has no whole divisor the effects take: it runs at 48 kHz through a converter of uneven ratio.
INSTANTIATE_TEST_SUITE_P(HighRates, Lv2Converted, ::testing::Values(48001, 88200, 96000, 192000, 352800, 384000));

// A host rate and the kinds whose pitch shift is measured at it.
struct ConvertedPitch {
    int rate;
    std::vector<unsigned> kinds;
};

// gtest prints the parameter with this, so failures name the rate rather than raw bytes.
void PrintTo(const ConvertedPitch& p, std::ostream* os)
{
    *os << p.rate << " Hz";
}

class Lv2ConvertedPitch : public ::testing::TestWithParam<ConvertedPitch> {};

TEST_P(Lv2ConvertedPitch, PitchKindsMoveTheVoiceByTheirRatio)
{
    const int fs = GetParam().rate;
    // Both input and output are pitch-tracked at this rate, whatever the host rate.
    constexpr int kAnalysisRate = 8000;
    constexpr size_t kSpeechSeconds = 12;  // of the long recording: enough frames the Phase Vocoder leaves clearly voiced
    std::vector<float> speech;
    int recordedRate = 0;
    ASSERT_TRUE(pitchtest::readWave16(std::string(TREVALIN_TEST_DATA) + "/speech/long_speech22k.wav", speech, recordedRate));
    speech.resize(kSpeechSeconds * recordedRate);
    speech = pitchtest::resample(speech, recordedRate, fs);
    const pitchtest::Analysis a(kAnalysisRate);
    const std::vector<float> analysedIn = pitchtest::resample(speech, fs, kAnalysisRate);
    // Frames whose analysis window plus largest lag fit within the input, with a margin of two
    // samples and then ten fewer frames. The same count is used for the output's track.
    const int frames = static_cast<int>(analysedIn.size() - a.frame - a.maxLag - 2) / a.hop - 10;
    const pitchtest::Track in = pitchtest::pitchTrack(a, analysedIn, 0, frames);
    Lv2Host host(kBundle);
    for (unsigned kind : GetParam().kinds) {
        // The expected ratio is 2^(slider/100): about 1.414 for 50 and 0.707 for -50.
        for (int slider : {50, -50}) {
            Lv2Voice voice(host, PluginIds::uri(kind), fs);
            voice.strength = static_cast<float>(slider);
            std::vector<float> padded(speech);
            // A quarter second of silence, e.g. 24000 frames at 96 kHz, so that once the delay is
            // cut the output still covers every analysed frame.
            padded.resize(speech.size() + fs / 4, 0.0f);
            const std::vector<float> out = voice.process(padded, varyingBlock);
            const std::vector<float> aligned = delayRemoved(out, static_cast<int>(voice.latency()));
            const pitchtest::Track shifted = pitchtest::pitchTrack(a, pitchtest::resample(aligned, fs, kAnalysisRate), 0, frames);
            std::vector<double> before, after;
            // Only frames voiced in both tracks, with frequency above zero, are paired.
            for (int f = 0; f < frames; ++f)
                if (in.frequency[f] > 0.0 && shifted.frequency[f] > 0.0) {
                    before.push_back(in.frequency[f]);
                    after.push_back(shifted.frequency[f]);
                }
            ASSERT_GT(after.size(), 25u) << EffectCatalogue::entry(kind).name << ", slider " << slider;
            // Medians, so a few mis-tracked frames move the ratio little.
            const double ratio = pitchtest::median(after) / pitchtest::median(before);
            // Within 3 %: slider 50 accepts ratios from about 1.372 to 1.457.
            EXPECT_NEAR(ratio / std::pow(2.0, slider / 100.0), 1.0, 0.03)
                << EffectCatalogue::entry(kind).name << ", slider " << slider << ": " << pitchtest::median(before)
                << " Hz became " << pitchtest::median(after) << " Hz";
        }
    }
}

// The three pitch kinds at 96 kHz; at Audacity's highest rates (4 and 8 host frames per effect frame),
// the one the hosts' users pick first.
INSTANTIATE_TEST_SUITE_P(HighRates, Lv2ConvertedPitch,
                         ::testing::Values(ConvertedPitch{96000, {TimePitch, FreqPitch, Vocoder}},
                                           ConvertedPitch{176400, {TimePitch}}, ConvertedPitch{384000, {TimePitch}}),
                         [](const auto& info) { return std::to_string(info.param.rate); });

TEST(Lv2Apply, LilvsOwnHostGivesTheProcessorsOutput)
{
    const std::string input = std::string(TREVALIN_TEST_DATA) + "/speech/speech16k.wav";
    std::vector<float> speech;
    int fs = 0;
    ASSERT_TRUE(pitchtest::readWave16(input, speech, fs));
    const std::string output = testing::TempDir() + "trevalin-lv2apply.wav";
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const int slider = EffectCatalogue::entry(kind).scale.threeQuarter;
        // Paths are single-quoted for the shell, and the strength control gets the three-quarter
        // slider value.
        const std::string command = "LV2_PATH='" + std::string(TREVALIN_LV2_PATH) + "' lv2apply -i '" + input + "' -o '" +
                                    output + "' -c strength " + std::to_string(slider) + " " + PluginIds::uri(kind);
        // std::system returns 0 only when the command exits with status 0.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<float> out;
        int outRate = 0;
        ASSERT_TRUE(pitchtest::readWave16(output, out, outRate));
        // The output must have exactly as many frames as the input.
        ASSERT_EQ(out.size(), speech.size());
        int n = 0;
        const std::vector<float> expected = processorOutput(kind, speech, fs, slider, n);
        // lv2apply writes the input's 16-bit format, scaling full scale to 32767: one step apart at most.
        double worst = 0.0;
        // Offset by n only: expected still holds the effect's own lag, so the plugin's one extra
        // block is all that separates the two. E.g. expected 0.5 maps to 16383.5, and the written
        // sample must lie within one step of it.
        for (size_t i = 0; i < std::min(expected.size(), out.size() - n); ++i)
            worst = std::max(worst, std::fabs(out[n + i] * 32768.0 - std::clamp(expected[i], -1.0f, 1.0f) * 32767.0));
        EXPECT_LE(worst, 1.0) << EffectCatalogue::entry(kind).name;
    }
    // Removed once every kind has run; an ASSERT that stops the test early leaves the file behind.
    std::remove(output.c_str());
}
