// The file-to-file loop keeps the source's time: every kind's output starts with the effect of the
// first sample, holds the effect of the last, and the reverberator's tail follows until it is silent.
#include "EffectCatalogue.h"
#include "EffectProcessor.h"
#include "FileRenderer.h"
#include "SchroederEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A source held in memory, read in whatever pieces the loop asks for; the written samples collected.
class MemoryIo : public FileRenderer::Io {
public:
    explicit MemoryIo(const std::vector<float>& source, long bypassFromBlock = -1)
        : source_(source)
        , bypassFromBlock_(bypassFromBlock)
    {
    }
    int read(float* buffer, int frames) override
    {
        const size_t n = std::min(static_cast<size_t>(frames), source_.size() - position_);
        std::copy_n(source_.begin() + static_cast<long>(position_), n, buffer);
        position_ += n;
        return static_cast<int>(n);
    }
    bool write(float* samples, int n) override
    {
        written.insert(written.end(), samples, samples + n);
        return true;
    }
    bool goOn() override
    {
        ++blocks_;
        return true;
    }
    bool bypass() const override { return bypassFromBlock_ >= 0 && blocks_ >= bypassFromBlock_; }

    std::vector<float> written;

private:
    const std::vector<float>& source_;
    size_t position_ = 0;
    long blocks_ = 0;
    const long bypassFromBlock_;
};

struct Setting {
    unsigned kind;
    int slider;
    int rate;
    int request;
};

void setUp(EffectProcessor& p, const Setting& s)
{
    p.setKind(s.kind);
    ASSERT_TRUE(p.configure(s.request, s.rate));
    p.setFactorFromSlider(s.slider);
    p.prime();
}

std::vector<float> render(const Setting& s, const std::vector<float>& source, long bypassFromBlock = -1)
{
    EffectProcessor p;
    setUp(p, s);
    MemoryIo io(source, bypassFromBlock);
    FileRenderer renderer(p.blockSize());
    EXPECT_EQ(renderer.run(p, io), FileRenderer::Outcome::Finished);
    return io.written;
}

// The processor's own output over the source and `extra` samples of silence after it.
std::vector<float> processorOutput(const Setting& s, std::vector<float> source, size_t extra)
{
    EffectProcessor p;
    setUp(p, s);
    const size_t n = static_cast<size_t>(p.blockSize());
    source.resize((source.size() + extra + n - 1) / n * n, 0.0f);
    std::vector<float> out(source.size());
    for (size_t b = 0; b < source.size(); b += n)
        p.processBlock(source.data() + b, out.data() + b, false);
    return out;
}

int blockOf(const Setting& s)
{
    return EffectProcessor::blockLengthFor(s.kind, s.request, s.rate);
}

double energy(const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

// The centre of the energy between from and to.
double centre(const std::vector<float>& x, size_t from, size_t to)
{
    double moment = 0.0, total = 0.0;
    for (size_t i = from; i < std::min(to, x.size()); ++i) {
        const double e = static_cast<double>(x[i]) * x[i];
        moment += e * static_cast<double>(i);
        total += e;
    }
    return total > 0.0 ? moment / total : -1.0;
}

// The rates and requests the kinds are rendered at: small, middle and large blocks.
const int kSettings[][2] = {{8000, 128}, {16000, 512}, {22050, 1024}, {44100, 256}, {44100, 1024}};

// How far each kind spreads what it is given, as a share of the block length and samples on top.
struct Spread {
    double block;
    double samples;
    double within(int n) const { return block * n + samples; }
};

// Where a click comes out, found by the first sample above a tenth of the peak or else the energy's
// centre, and how far from it the effect itself spreads a click and a noise burst.
struct KindCase {
    unsigned kind;
    bool firstHeard;
    Spread click;
    Spread burst;
};

const KindCase kKindCases[] = {
    // The grains move the burst's parts a little apart.
    {TimePitch, false, {0.0, 2.0}, {1.0 / 4, 2.0}},
    // Frames twice the block long, half a block apart: the shifted click spreads over the frame.
    {FreqPitch, false, {1.0 / 4, 2.0}, {1.0 / 4, 2.0}},
    // The warp's all-passes smear the high and low parts apart.
    {Warp, false, {1.0 / 8, 2.0}, {1.0 / 4, 2.0}},
    // The dry click comes first; the reverberation follows it.
    {Schroeder, true, {0.0, 0.0}, {0.0, 8.0}},
    // The oscillator bank spreads what it is given over the analysis window of one block.
    {Vocoder, false, {1.0 / 4, 2.0}, {1.0 / 3, 2.0}},
    {Sbb, false, {0.0, 2.0}, {0.0, 2.0}},
    {Cher, false, {0.0, 2.0}, {1.0 / 4, 2.0}},
};
static_assert(sizeof kKindCases / sizeof kKindCases[0] == EffectCatalogue::kindCount, "one row per kind");

}  // namespace

TEST(FileRenderer, AClickComesOutAtItsSample)
{
    for (const KindCase& c : kKindCases) {
        const SliderScale& scale = EffectCatalogue::entry(c.kind).scale;
        for (const auto& rr : kSettings)
            for (int slider : {scale.quarter, scale.threeQuarter}) {
                const Setting s{c.kind, slider, rr[0], rr[1]};
                SCOPED_TRACE(testing::Message() << EffectCatalogue::entry(c.kind).name << " fs " << s.rate << " R "
                                                << s.request << " slider " << slider);
                const size_t length = static_cast<size_t>(s.rate * 3 / 4);
                const size_t click = static_cast<size_t>(s.rate * 3 / 10 + 37);
                std::vector<float> source(length, 0.0f);
                source[click] = 0.8f;
                const std::vector<float> out = render(s, source);
                if (c.kind != Schroeder) {
                    ASSERT_EQ(out.size(), length);
                }
                double place = -1.0;
                if (c.firstHeard) {
                    const float peak = std::fabs(*std::max_element(out.begin(), out.end(), [](float a, float b) {
                        return std::fabs(a) < std::fabs(b);
                    }));
                    const auto first =
                        std::find_if(out.begin(), out.end(), [&](float v) { return std::fabs(v) > 0.1f * peak; });
                    place = static_cast<double>(first - out.begin());
                } else {
                    place = centre(out, 0, out.size());
                }
                EXPECT_NEAR(place, static_cast<double>(click), c.click.within(blockOf(s)));
            }
    }
}

// A noise burst in the last 100 ms comes out at its place and as whole as the same burst early in the
// file, which has room on both sides.
TEST(FileRenderer, TheLastHundredMillisecondsAreInTheOutput)
{
    for (const KindCase& c : kKindCases) {
        const SliderScale& scale = EffectCatalogue::entry(c.kind).scale;
        for (const auto& rr : kSettings) {
            const Setting s{c.kind, scale.quarter, rr[0], rr[1]};
            SCOPED_TRACE(testing::Message() << EffectCatalogue::entry(c.kind).name << " fs " << s.rate << " R "
                                            << s.request);
            const size_t burst = static_cast<size_t>(s.rate / 10);
            const size_t length = static_cast<size_t>(s.rate) * 8 / 10;
            const size_t early = static_cast<size_t>(s.rate) / 5;
            const size_t late = length - burst;
            std::vector<float> source(length, 0.0f);
            std::mt19937 noise(7);
            std::uniform_real_distribution<float> level(-0.4f, 0.4f);
            for (size_t i = 0; i < burst; ++i) {
                const float v = level(noise);
                source[early + i] = v;
                source[late + i] = v;
            }
            const std::vector<float> out = render(s, source);
            ASSERT_GE(out.size(), length);
            if (c.kind != Schroeder) {
                ASSERT_EQ(out.size(), length);
            }
            // Room for the longest latency and spreading (and the reverberation's first 150 ms).
            const size_t room = static_cast<size_t>(s.rate) * 15 / 100;
            const double reference = energy(out, early - room, early + burst + room);
            ASSERT_GT(reference, 0.0);
            const double ratio = energy(out, late - room, length + room) / reference;
            EXPECT_GT(ratio, 0.8);
            EXPECT_LT(ratio, 1.25);
            const double earlyPlace = centre(out, early - room, early + burst + room) - static_cast<double>(early);
            const double latePlace = centre(out, late - room, length + room) - static_cast<double>(late);
            EXPECT_NEAR(latePlace, earlyPlace, c.burst.within(blockOf(s)));
        }
    }
}

// Every kind at several source lengths: the output is the processor's own, its latency taken off the
// front, as long as the source (shorter ones than the latency too).
TEST(FileRenderer, OutputIsTheProcessorsShiftedByItsLatency)
{
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const Setting s{kind, EffectCatalogue::entry(kind).scale.threeQuarter, 16000, 256};
        EffectProcessor p;
        setUp(p, s);
        const size_t n = static_cast<size_t>(p.blockSize());
        const size_t latency = static_cast<size_t>(p.latency());
        for (size_t length : {size_t(0), size_t(1), n - 1, n, latency + 1, 5 * n + 7}) {
            SCOPED_TRACE(testing::Message() << EffectCatalogue::entry(kind).name << ", " << length << " samples");
            std::vector<float> source(length);
            for (size_t i = 0; i < length; ++i)
                source[i] = static_cast<float>(0.3 * std::sin(0.05 * static_cast<double>(i)) *
                                               std::sin(0.0021 * static_cast<double>(i)));
            const std::vector<float> out = render(s, source);
            const std::vector<float> expected =
                processorOutput(s, source, latency + static_cast<size_t>(p.tail().maxLength));
            ASSERT_GE(out.size(), length);
            if (kind != Schroeder) {
                ASSERT_EQ(out.size(), length);
            }
            for (size_t i = 0; i < length; ++i)
                ASSERT_EQ(out[i], expected[i + latency]) << "sample " << i;
            // The tail's quiet stretches are written as the silence they are on the 16-bit grid.
            for (size_t i = length; i < out.size(); ++i)
                ASSERT_NEAR(out[i], expected[i + latency], FileRenderer::kQuiet) << "sample " << i;
        }
    }
}

// Bypassed from the start the output is the source itself; bypass switched on during the run takes
// over in time, with nothing lost or repeated.
TEST(FileRenderer, BypassKeepsTheSourcesTime)
{
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const Setting s{kind, EffectCatalogue::entry(kind).scale.threeQuarter, 22050, 512};
        SCOPED_TRACE(EffectCatalogue::entry(kind).name);
        std::vector<float> source(static_cast<size_t>(s.rate) / 2);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<float>(0.5 * std::sin(0.031 * static_cast<double>(i)));
        EXPECT_EQ(render(s, source, 0), source);

        constexpr long kSwitchBlock = 7;
        EffectProcessor p;
        setUp(p, s);
        const size_t from = static_cast<size_t>(kSwitchBlock * p.blockSize() - p.latency());
        const std::vector<float> out = render(s, source, kSwitchBlock);
        const std::vector<float> effect = render(s, source);
        ASSERT_GE(out.size(), source.size());
        for (size_t i = 0; i < from; ++i)
            ASSERT_EQ(out[i], effect[i]) << "sample " << i;
        for (size_t i = from; i < source.size(); ++i)
            ASSERT_EQ(out[i], source[i]) << "sample " << i;
    }
}

namespace {

// Where the reverberator's output over the source and silence after it is last heard on the 16-bit
// grid, and how long it stays silent after that.
struct Heard {
    size_t last = 0;
    size_t quietAfter = 0;
};

Heard lastHeard(const std::vector<float>& x, size_t from)
{
    Heard h;
    for (size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i]) >= FileRenderer::kQuiet)
            h.last = i;
    h.quietAfter = x.size() - 1 - h.last;
    return h;
}

std::vector<float> burstAtTheEnd(int rate, double seconds, double amplitude)
{
    const size_t length = static_cast<size_t>(seconds * rate);
    std::vector<float> source(length, 0.0f);
    for (size_t i = length - static_cast<size_t>(rate / 10); i < length; ++i)
        source[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * 300.0 * static_cast<double>(i) / rate));
    return source;
}

}  // namespace

// The tail runs to the last sample the 16-bit grid still holds, sample for sample the reverberator's.
TEST(FileRenderer, ReverbTailEndsWhereItFallsBelowTheGrid)
{
    for (const auto& rr : kSettings) {
        const Setting s{Schroeder, 25, rr[0], rr[1]};  // half a second to fall 60 dB
        SCOPED_TRACE(testing::Message() << "fs " << s.rate << " R " << s.request);
        const std::vector<float> source = burstAtTheEnd(s.rate, 0.5, 0.01);
        const std::vector<float> out = render(s, source);
        const size_t cap = static_cast<size_t>(SchroederEffect::maxReverbTime * s.rate);
        const std::vector<float> expected = processorOutput(s, source, 2 * cap);
        const Heard h = lastHeard(expected, source.size());
        ASSERT_LT(h.last, source.size() + cap) << "the tail must end before the cap for this case";
        ASSERT_GT(h.quietAfter, static_cast<size_t>(SchroederEffect::longestEchoFor(s.rate)));
        ASSERT_EQ(out.size(), h.last + 1);
        EXPECT_GT(out.size(), source.size() + static_cast<size_t>(s.rate / 5));
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], expected[i], FileRenderer::kQuiet) << "sample " << i;
        EXPECT_GE(std::fabs(out.back()), FileRenderer::kQuiet);
    }
}

// At full reverberation a loud ending still rings after two seconds: the tail is cut there.
TEST(FileRenderer, ReverbTailStopsAtItsCap)
{
    const Setting s{Schroeder, 100, 16000, 512};
    const std::vector<float> source = burstAtTheEnd(s.rate, 0.4, 0.5);
    const std::vector<float> out = render(s, source);
    const size_t cap = static_cast<size_t>(SchroederEffect::maxReverbTime * s.rate);
    ASSERT_EQ(out.size(), source.size() + cap);
    EXPECT_GT(energy(out, out.size() - static_cast<size_t>(s.rate / 10), out.size()), 0.0);
}

// A source that ends in a click after silence: the first echo comes only after the shortest comb's
// delay, longer than a block; the silence before it does not end the tail.
TEST(FileRenderer, ReverbTailWaitsForTheFirstEcho)
{
    for (int request : {128, 1024}) {
        const Setting s{Schroeder, 50, 8000, request};
        std::vector<float> source(static_cast<size_t>(s.rate / 2), 0.0f);
        source.back() = 0.9f;
        const std::vector<float> out = render(s, source);
        const size_t firstEcho = source.size() + static_cast<size_t>(SchroederEffect::combDelayFor(0, s.rate));
        ASSERT_GT(out.size(), firstEcho) << "request " << request;
        EXPECT_GT(energy(out, firstEcho - 1, out.size()), 0.0) << "request " << request;
    }
}
