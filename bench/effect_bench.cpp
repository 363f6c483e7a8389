// effect/KIND/RATE/R: one effect processed block by block on a voice-like signal.
#include "EffectProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A 150 Hz voice-like tone with seven falling harmonics, gated like syllables, plus a little noise.
std::vector<float> voiceLike(int fs, int length)
{
    std::vector<float> v(length);
    unsigned seed = 12345u;
    const double twoPi = 6.283185307179586;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / fs;
        double s = 0.0;
        for (int h = 1; h <= 7; ++h)
            s += 0.3 * std::pow(0.8, h) * std::sin(twoPi * 150.0 * h * t);
        const double gate = std::fmod(t, 0.4) < 0.25 ? 1.0 : 0.05;
        seed = seed * 1664525u + 1013904223u;
        const double n = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.02;
        v[i] = static_cast<float>(s * gate + n);
    }
    return v;
}

void effect(benchmark::State& state)
{
    const unsigned kind = static_cast<unsigned>(state.range(0));
    const int fs = static_cast<int>(state.range(1));
    const int r = static_cast<int>(state.range(2));

    EffectProcessor processor;
    processor.setKind(kind);
    processor.configure(r, fs);
    processor.setFactorFromSlider(kind == EffectProcessor::Cher ? 3 : 60);
    processor.prime();
    const int n = processor.blockSize();

    const std::vector<float> signal = voiceLike(fs, fs * 2);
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

}  // namespace

BENCHMARK(effect)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {8000, 11025, 16000, 22050, 32000, 44100}, {128, 256, 512, 1024}});
