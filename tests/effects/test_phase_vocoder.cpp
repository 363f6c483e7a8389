// Phase Vocoder: moving tones, the silent start, the decay to silence, no output limit, in-place
// calls, long runs, and the same samples from every vector kernel.
#include "CpuFeatures.h"
#include "PhaseVocoder.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace toneprobe;

namespace {

// Takes a by value and appends b, so the result is a followed by b and neither argument is
// changed.
std::vector<float> join(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(PhaseVocoder, MovesToneByTheFactor)
{
    const int n = 256;
    const int fs = 8000;
    for (const ToneMove& c : {ToneMove{2.0f, 500.0, 1000.0}, ToneMove{0.5f, 1000.0, 500.0}, ToneMove{1.0f, 700.0, 700.0}}) {
        PhaseVocoder effect(n, fs);
        const std::vector<float> out = run(effect, sine(c.inHz, fs, 80 * n, 0.3f), n, c.factor);
        EXPECT_EQ(peakFrequency(out, 20 * n, 40 * n, fs, 10.0), c.outHz) << "factor " << c.factor;
        // At factor 1 the input and output tone are the same frequency, so only the peak is
        // checked there.
        if (c.factor != 1.0f) {
            EXPECT_LT(level(out, 20 * n, 40 * n, c.inHz, fs), 1e-3 * level(out, 20 * n, 40 * n, c.outHz, fs))
                << "factor " << c.factor;
        }
    }
}

TEST(PhaseVocoder, StartsWithHalfAWindowLessTwoFramesOfSilence)
{
    for (int n : {128, 256, 512, 1024}) {
        // For n = 256 this is 96 samples that must be exactly zero. At least one of the following
        // 16 samples must be positive, so the silent stretch ends where the count says and not
        // later.
        const int silent = n / 2 - 32;
        const std::vector<float> in = sine(300.0, 8000, 2 * n, 0.5f);
        PhaseVocoder effect(n, 8000);
        std::vector<float> out = run(effect, in, n, 1.0f);
        for (int i = 0; i < silent; ++i)
            ASSERT_EQ(out[i], 0.0f) << "N " << n << " i " << i;
        EXPECT_GT(*std::max_element(out.begin() + silent, out.begin() + silent + 16), 0.0f) << "N " << n;

        // Reset keeps the oscillators, so the first frame after the silent stretch may already sound.
        effect.reset();
        // The same input again after reset must give the same silent stretch, whatever the kept
        // oscillators hold.
        out = run(effect, in, n, 1.0f);
        for (int i = 0; i < silent; ++i)
            ASSERT_EQ(out[i], 0.0f) << "after reset, N " << n << " i " << i;
        EXPECT_GT(*std::max_element(out.begin() + silent, out.begin() + silent + 16), 0.0f) << "N " << n;
    }
}

TEST(PhaseVocoder, SilenceAfterSoundDecaysToExactZeroWithinAFrame)
{
    const int n = 256;
    const int fs = 8000;
    for (float factor : {0.5f, 1.0f, 2.0f}) {
        PhaseVocoder effect(n, fs);
        // 6n samples of sine and then 2n of noise. For n = 256, quiet is 2048, the index where the
        // appended silence begins.
        const std::vector<float> sound = join(sine(440.0, fs, 6 * n, 0.4f), noise(2 * n, 0.3f, 11));
        const int quiet = static_cast<int>(sound.size());
        const std::vector<float> out = run(effect, join(sound, std::vector<float>(4 * n, 0.0f)), n, factor);
        // The window holds sound until N silent samples have come in; the frame that follows ramps down.
        const auto rampBegin = out.begin() + quiet + n - 16;
        // At least one of the last 16 samples before quiet + n must still be positive, so the
        // output does not reach zero early.
        EXPECT_GT(*std::max_element(rampBegin, rampBegin + 16), 0.0f) << factor;
        // Every sample from quiet + n to the end, 3n of the 4n silent samples, must be exactly
        // zero and not merely small.
        for (int i = quiet + n; i < static_cast<int>(out.size()); ++i)
            ASSERT_EQ(out[i], 0.0f) << "factor " << factor << " sample " << i - quiet << " of the silence";
    }
}

TEST(PhaseVocoder, LoudInputIsNotLimited)
{
    const int n = 256;
    const int fs = 8000;
    PhaseVocoder effect(n, fs);
    // A full-scale tone at factor 2. A peak above 1 shows this effect has no clamp, unlike the
    // others, which stop at 0.85.
    const std::vector<float> out = run(effect, sine(500.0, fs, 40 * n, 1.0f), n, 2.0f);
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 1.0f);
}

TEST(PhaseVocoder, InPlaceEqualsSeparateArrays)
{
    const int n = 512;
    PhaseVocoder a(n, 22050);
    PhaseVocoder b(n, 22050);
    for (int blk = 0; blk < 8; ++blk) {
        std::vector<float> in = noise(n, 0.5f, 60u + blk);
        std::vector<float> out(n);
        const float factor = blk < 4 ? 1.3f : 0.6f;
        a.process(in.data(), out.data(), factor);
        // b writes over in. a ran first and only wrote out, so both effects saw the same block.
        // The factor changes at block 4 to exercise a change mid-run in place.
        b.process(in.data(), in.data(), factor);
        EXPECT_EQ(in, out) << blk;
    }
}

TEST(PhaseVocoder, LongRunBehavesLikeAShortOne)
{
    // Two effects with the same history up to a silence that lasts two blocks in one and many
    // thousands in the other: once sound returns they must give the same samples.
    const int n = 128;
    const int fs = 8000;
    const std::vector<float> before = join(sine(350.0, fs, 8 * n, 0.4f), noise(4 * n, 0.2f, 4));
    const std::vector<float> after = join(sine(620.0, fs, 8 * n, 0.3f), noise(4 * n, 0.3f, 5));
    const std::vector<float> silence(n, 0.0f);
    std::vector<float> scratch(n);

    PhaseVocoder shortRun(n, fs);
    PhaseVocoder longRun(n, fs);
    run(shortRun, before, n, 1.2f);
    run(longRun, before, n, 1.2f);
    // Two blocks of silence against 20000, at the same factor.
    for (int b = 0; b < 2; ++b)
        shortRun.process(silence.data(), scratch.data(), 1.2f);
    for (int b = 0; b < 20000; ++b)
        longRun.process(silence.data(), scratch.data(), 1.2f);

    // Both effects then get the same input at a new factor. Exact equality means nothing in the
    // state that affects the output grows or drifts with the length of the silence.
    const std::vector<float> expected = run(shortRun, after, n, 0.8f);
    EXPECT_EQ(run(longRun, after, n, 0.8f), expected);
    // Guards against the equality passing only because both outputs are silent.
    EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.05f);
}

TEST(PhaseVocoder, EveryKernelGivesTheSameSamples)
{
    // Sizes and rates of every kind, sound that starts, stops, clicks and sinks to tiny values, and a
    // factor that jumps between 0.5 and 2 every few blocks (so the used channels end anywhere in a
    // vector), with a reset half-way.
    struct Case {
        int n;
        int fs;
    };
    // Block lengths from 128 to 1024, each paired with a different rate.
    const Case cases[] = {{128, 8000}, {256, 22050}, {512, 48000}, {1024, 44100}};
    // Indexed by (b / 3) % 8, so the factor changes every three blocks. The 48 blocks pass through
    // all eight factors twice.
    const float factors[] = {1.0f, 0.5f, 2.0f, 1.37f, 0.81f, 1.93f, 1.06f, 0.62f};
    constexpr int kBlocks = 48;
    for (const Case& c : cases) {
        std::vector<float> input;
        for (int b = 0; b < kBlocks; ++b) {
            std::vector<float> block;
            // Six block kinds in turn. Kinds 0 and 1 are half sine and half noise, 2 is silence, 3
            // is clicks every 97 samples, 4 is noise at 1e-30 and 5 is a loud 2000 Hz sine.
            switch (b % 6) {
            case 0:
            case 1:
                // The sine rises 50 Hz per block index, for example 600 Hz at block 6.
                block = join(sine(300.0 + 50.0 * b, c.fs, c.n / 2, 0.6f), noise(c.n / 2, 0.2f, 10u + b));
                break;
            case 2:
                block.assign(c.n, 0.0f);
                break;
            case 3:
                block.assign(c.n, 0.0f);
                for (int i = 0; i < c.n; i += 97)
                    block[i] = 1.0f;
                break;
            case 4:
                block = noise(c.n, 1e-30f, 20u + b);
                break;
            default:
                block = sine(2000.0, c.fs, c.n, 0.9f);
                break;
            }
            input.insert(input.end(), block.begin(), block.end());
        }
        std::vector<std::vector<float>> outputs;
        for (cpufeatures::Level level : cpufeatures::kLevels) {
            cpufeatures::capLevel(level);
            PhaseVocoder effect(c.n, c.fs);
            std::vector<float> out(input.size());
            for (int b = 0; b < kBlocks; ++b) {
                // At block 24, half-way through, so the state left after a reset is compared
                // across kernels too.
                if (b == kBlocks / 2)
                    effect.reset();
                effect.process(input.data() + b * c.n, out.data() + b * c.n, factors[(b / 3) % 8]);
            }
            outputs.push_back(out);
        }
        // Restored before comparing, so later tests run with every kernel allowed.
        cpufeatures::capLevel(cpufeatures::Level::Avx512);
        for (std::size_t l = 1; l < outputs.size(); ++l) {
            // Compares bit patterns through memcmp, so +0 and -0 count as different. The reported
            // level is the position in kLevels, and outputs[0] comes from its first entry.
            const auto differ = std::mismatch(outputs[0].begin(), outputs[0].end(), outputs[l].begin(),
                                              [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; });
            EXPECT_EQ(differ.first, outputs[0].end())
                << "n " << c.n << " fs " << c.fs << " level " << l << ": first difference at sample "
                << (differ.first - outputs[0].begin());
        }
        // Guards against all kernels agreeing only because the output is silent.
        EXPECT_GT(*std::max_element(outputs[0].begin(), outputs[0].end()), 0.05f);
    }
}
