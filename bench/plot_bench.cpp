// plots/run/RATE: one plot worker frame (stabiliser and spectrum); core% is its load at 25 frames/s.
#include "DrawPlots.h"
#include "VoiceSignal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFrame>

#include <ctime>
#include <vector>

namespace {

// A worker armed as during a sound-card run at the given rate, with both views shown.
class ArmedPlots : public DrawPlots {
public:
    ArmedPlots(QWidget* timeBox, QWidget* specBox, int rate)
        : DrawPlots(timeBox, specBox, nullptr), rate(rate)
    {
    }
    using DrawPlots::run;

protected:
    bool soundCardRunActive() const override { return true; }
    int engineSampleRate() const override { return rate; }

private:
    int rate;
};

void plotFrame(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    QFrame timeBox;
    timeBox.resize(489, 130);
    QFrame specBox;
    specBox.resize(489, 130);
    ArmedPlots plots(&timeBox, &specBox, rate);
    plots.showViews(true, true);
    plots.startDisplay();

    const std::vector<float> input = VoiceSignal::make(rate, PlotFeed::kLength);
    plots.feedSamples(PlotFeed::kLength, input.data(), 1.0f);

    const std::clock_t begin = std::clock();
    for (auto _ : state) {
        plots.run();
        benchmark::ClobberMemory();
    }
    const double cpuSeconds = static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
    // Percent of one core: 25 frames a second, times 100, times the CPU seconds one frame takes.
    state.counters["core%"] = 2500.0 * cpuSeconds / static_cast<double>(state.iterations());
    plots.stopDisplay();
}

} // namespace

BENCHMARK(plotFrame)->Name("plots/run")->Arg(8000)->Arg(22050)->Arg(44100)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
