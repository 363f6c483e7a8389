// convert/IN/OUT: a voice-like signal converted from a file's rate to a card's rate, pulled in
// card-sized pieces as the engine pulls it.
#include "RateConverter.h"
#include "VoiceSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPull = 1024;

// An endless input: the signal over and over.
struct LoopSource {
    std::vector<float> signal;
    std::size_t position = 0;

    static int read(void* self, float* buffer, int frames)
    {
        auto* s = static_cast<LoopSource*>(self);
        for (int i = 0; i < frames; ++i) {
            buffer[i] = s->signal[s->position];
            s->position = (s->position + 1) % s->signal.size();
        }
        return frames;
    }
};

void convert(benchmark::State& state)
{
    const int in = static_cast<int>(state.range(0));
    const int out = static_cast<int>(state.range(1));
    LoopSource source{VoiceSignal::make(in, in * 2)};
    RateConverter converter(in, out, kPull);
    if (!converter.start(&LoopSource::read, &source)) {
        state.SkipWithError(converter.error().c_str());
        return;
    }
    std::vector<float> piece(kPull);
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter.pull(piece.data(), kPull));
        benchmark::ClobberMemory();
    }
    // Seconds of audio converted per second: how many times faster than real time.
    const double audioSeconds = static_cast<double>(state.iterations()) * kPull / out;
    state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(convert)
    ->Args({16000, 48000})
    ->Args({8000, 48000})
    ->Args({22050, 48000})
    ->Args({44100, 48000})
    ->Args({16000, 44100})
    ->Args({48000, 44100})
    ->Unit(benchmark::kMicrosecond);
