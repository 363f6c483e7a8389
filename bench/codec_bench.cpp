// codec/FORMAT/EFFECT: a file-to-file pass through AudioFiles: 10 s of voice at 44.1 kHz decoded,
// run through Time Pitch Shift (EFFECT 1) or passed through (0), and encoded into the same format.
// rtf is seconds of audio per second of CPU time; FLAC against 16-bit WAVE shows what the codec
// costs beside the effect.
#include "AudioFiles.h"
#include "BenchStrength.h"
#include "EffectProcessor.h"
#include "VoiceSignal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;

struct Format {
    const char* name;
    SinkFormat::Container container;
    SinkFormat::Sample sample;
};

const Format kFormats[] = {
    {"wave16", SinkFormat::Container::Wave, SinkFormat::Sample::Pcm16},
    {"flac16", SinkFormat::Container::Flac, SinkFormat::Sample::Pcm16},
    {"flac24", SinkFormat::Container::Flac, SinkFormat::Sample::Pcm24},
    {"mp3", SinkFormat::Container::Mp3, SinkFormat::Sample::Pcm16},
};

// The process id, the direction and the format name go into the path, so concurrent runs get
// separate files in /tmp, and so do each format's input and output.
std::string scratchPath(const char* what, const Format& format)
{
    return "/tmp/trevalin-codec-bench-" + std::to_string(::getpid()) + "-" + what + "-" + format.name;
}

std::unique_ptr<AudioSink> sinkFor(const std::string& path, const Format& format)
{
    SinkFormat sinkFormat;
    sinkFormat.container = format.container;
    sinkFormat.sample = format.sample;
    sinkFormat.rate = kRate;
    std::string reason;
    int systemError = 0;
    // reason and systemError are dropped here; callers only learn whether a sink came back.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return AudioFiles::openSink(fd, sinkFormat, reason, systemError);
}

void codec(benchmark::State& state)
{
    const Format& format = kFormats[state.range(0)];
    const bool withEffect = state.range(1) != 0;
    const std::string source = scratchPath("in", format);
    const std::string destination = scratchPath("out", format);
    {
        auto sink = sinkFor(source, format);
        std::vector<float> voice = VoiceSignal::make(kRate, kRate * kSeconds);
        if (!sink || !sink->write(voice.data(), static_cast<int>(voice.size())) || !sink->close()) {
            state.SkipWithError("the source file could not be written");
            return;
        }
    }

    // Kind 0 runs at benchStrength(0) with 1024 requested; the processor is primed before timing,
    // so its setup is not counted.
    EffectProcessor processor;
    processor.setKind(0);
    processor.configure(1024, kRate);
    processor.setFactorFromSlider(benchStrength(0));
    processor.prime();
    // Reads use the processor's own block size, which may differ from the 1024 requested.
    const int n = processor.blockSize();
    std::vector<float> in(n);
    std::vector<float> out(n);

    for (auto _ : state) {
        SourceError error;
        // Both files are opened inside the timed loop, so each iteration pays for a full decode of
        // the source and a fresh encode of the destination, which sinkFor truncates.
        auto reader = AudioFiles::openSource(source, {}, error);
        auto writer = sinkFor(destination, format);
        if (!reader || !writer) {
            state.SkipWithError("the files could not be opened");
            break;
        }
        int got = 0;
        while ((got = reader->read(in.data(), n)) > 0) {
            // A short last read is zero-padded so the processor always gets a full block; only the
            // got samples are written back.
            std::fill(in.begin() + got, in.end(), 0.0f);
            if (withEffect)
                processor.processBlock(in.data(), out.data(), false);
            else
                out = in;
            writer->write(out.data(), got);
        }
        writer->close();
    }
    std::remove(source.c_str());
    std::remove(destination.c_str());
    // Each iteration handles kSeconds of audio, and kIsRate divides by the elapsed time: 20
    // iterations in 4 s give an rtf of 200 / 4 = 50.
    const double audioSeconds = static_cast<double>(state.iterations()) * kSeconds;
    state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

// Every format both with and without the effect: the four formats give eight runs, with the format
// index first to match range(0).
void formatsAndEffect(benchmark::internal::Benchmark* b)
{
    for (int f = 0; f < static_cast<int>(std::size(kFormats)); ++f)
        for (int effect : {0, 1})
            b->Args({f, effect});
    b->ArgNames({"format", "effect"});
}

}  // namespace

BENCHMARK(codec)->Apply(formatsAndEffect)->Unit(benchmark::kMillisecond);
