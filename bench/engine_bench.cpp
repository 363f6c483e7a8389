// engine/KIND/RATE/R: a file-to-file run through the engine against the effect alone on the same
// samples; overhead_pct is the engine's extra process CPU time (reading, writing, thread, queues),
// from the fastest pass of each, which a busy machine disturbs least.
#include "AudioApi.h"
#include "AudioOperations.h"
#include "BenchStrength.h"
#include "EffectProcessor.h"
#include "VoiceSignal.h"
#include "WaveStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr int kSeconds = 10;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void engine(benchmark::State& state)
{
    const unsigned kind = static_cast<unsigned>(state.range(0));
    const int fs = static_cast<int>(state.range(1));
    const int r = static_cast<int>(state.range(2));

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.wav"));
    const QString out = dir.filePath(QStringLiteral("out.wav"));
    // The effect alone gets the samples as the file holds them.
    std::vector<float> signal = VoiceSignal::make(fs, fs * kSeconds);
    {
        WaveStream writer;
        writer.openWrite(in.toLocal8Bit().constData(), fs);
        writer.writeSamples(signal.data(), static_cast<int>(signal.size()));
        writer.closeWrite();
        WaveStream reader;
        reader.openRead(in.toLocal8Bit().constData());
        reader.readFrames(signal.data(), static_cast<int>(signal.size()));
    }

    EffectProcessor processor;
    processor.setKind(kind);
    processor.setFactorFromSlider(benchStrength(kind));
    AudioOperations audio;
    audio.setEffectProcessor(&processor);
    audio.setApiNumber(AudioApi::UnixJack);
    audio.setRequestedBlockSize(r);
    audio.setCardSampleRate(fs);
    audio.setInputFile(in);
    audio.setOutputFile(out);

    double alone = 1e9;
    double throughEngine = 1e9;
    for (auto _ : state) {
        // The effect alone: the same blocks, padded the same way, from memory to memory.
        const double a0 = processCpuSeconds();
        processor.configure(r, fs);
        processor.prime();
        const int n = processor.blockSize();
        std::vector<float> block(static_cast<size_t>(n));
        std::vector<float> result(static_cast<size_t>(n));
        for (size_t at = 0; at < signal.size(); at += static_cast<size_t>(n)) {
            const size_t count = std::min(signal.size() - at, static_cast<size_t>(n));
            std::copy(signal.begin() + at, signal.begin() + at + count, block.begin());
            std::fill(block.begin() + count, block.end(), 0.0f);
            processor.processBlock(block.data(), result.data(), false);
            benchmark::DoNotOptimize(result.data());
        }
        // Each run writes a new file, as a user's would: overwriting the last pass's output
        // would add the system's freeing of it to the engine's time.
        QFile::remove(out);
        const double a1 = processCpuSeconds();
        audio.start();
        audio.wait();
        const double e1 = processCpuSeconds();
        alone = std::min(alone, a1 - a0);
        throughEngine = std::min(throughEngine, e1 - a1);
        state.SetIterationTime(e1 - a1);
    }
    state.counters["rtf"] = kSeconds / throughEngine;
    state.counters["overhead_pct"] = (throughEngine / alone - 1.0) * 100.0;
}

}  // namespace

BENCHMARK(engine)
    ->ArgsProduct({{EffectKind::TimePitch, EffectKind::Warp, EffectKind::Vocoder, EffectKind::Cher}, {22050, 44100}, {512}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
