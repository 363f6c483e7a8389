// effect/KIND/RATE/R: one effect processed block by block on a voice-like signal, the slider at 60 (3
// for Cher); slider/KIND/RATE/R/V: the same at slider position V.
#include "BenchStrength.h"
#include "CpuFeatures.h"
#include "EffectProcessor.h"
#include "VoiceSignal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// TREVALIN_LEVEL=base|avx2|avx512 times the kernels that processors of that level run (avx512: the
// widest this processor has, as without it). False, said, for any other value: a typing error would
// otherwise time the widest kernels under the name of another level.
bool capLevelFromEnvironment()
{
    const char* level = std::getenv("TREVALIN_LEVEL");
    if (!level || std::strcmp(level, "avx512") == 0)
        return true;
    if (std::strcmp(level, "base") == 0)
        cpufeatures::capLevel(cpufeatures::Level::Base);
    else if (std::strcmp(level, "avx2") == 0)
        cpufeatures::capLevel(cpufeatures::Level::Avx2);
    else {
        std::fprintf(stderr, "trevalin-bench: TREVALIN_LEVEL=%s is not base, avx2 or avx512\n", level);
        return false;
    }
    return true;
}

void run(benchmark::State& state, int slider)
{
    const unsigned kind = static_cast<unsigned>(state.range(0));
    const int fs = static_cast<int>(state.range(1));
    const int r = static_cast<int>(state.range(2));

    EffectProcessor processor;
    processor.setKind(kind);
    processor.configure(r, fs);
    processor.setFactorFromSlider(slider);
    processor.prime();
    const int n = processor.blockSize();

    const std::vector<float> signal = VoiceSignal::make(fs, fs * 2);
    const int blocks = static_cast<int>(signal.size()) / n;
    std::vector<float> out(n);
    int b = 0;
    for (auto _ : state) {
        processor.processBlock(signal.data() + b * n, out.data(), false);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        b = (b + 1) % blocks;
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * n / fs;
    state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["N"] = n;
}

void effect(benchmark::State& state)
{
    run(state, benchStrength(static_cast<unsigned>(state.range(0))));
}

void slider(benchmark::State& state)
{
    run(state, static_cast<int>(state.range(3)));
}

std::vector<int64_t> everyKind()
{
    std::vector<int64_t> kinds;
    for (unsigned k = 0; k < EffectCatalogue::kindCount; ++k)
        kinds.push_back(k);
    return kinds;
}

}  // namespace

BENCHMARK(effect)
    ->ArgsProduct({everyKind(), {8000, 11025, 16000, 22050, 32000, 44100, 48000}, {128, 256, 512, 1024}});
// The Phase Vocoder synthesises every channel at factors up to 1 and fewer above: the slider's ends.
BENCHMARK(slider)->ArgsProduct({{EffectKind::Vocoder}, {48000}, {1024}, {-100, 0, 100}});

int main(int argc, char** argv)
{
    if (!capLevelFromEnvironment())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
