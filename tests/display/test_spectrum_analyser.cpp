// Levels of the spectrum view: scale, floor and agreement with a direct odd-frequency DFT.
#include "SpectrumAnalyser.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr int kL = SpectrumAnalyser::kLength;
constexpr int kBins = SpectrumAnalyser::kHalfLength;
constexpr double kTwoPi = 6.283185307179586;

// A sinusoid centred on level k: frequency (k + 0.5) / L cycles per sample.
std::vector<float> binCentreTone(int k, double amplitude)
{
    std::vector<float> x(kL);
    for (int n = 0; n < kL; ++n)
        x[n] = static_cast<float>(amplitude * std::sin(kTwoPi * (k + 0.5) * n / kL + 0.3));
    return x;
}

} // namespace

class TestSpectrumAnalyser : public QObject {
    Q_OBJECT

private slots:
    void fullScaleToneOnBinCentre_data()
    {
        QTest::addColumn<int>("bin");
        QTest::newRow("low") << 3;
        QTest::newRow("middle") << 200;
        QTest::newRow("top") << 508;
    }

    void fullScaleToneOnBinCentre()
    {
        QFETCH(int, bin);
        SpectrumAnalyser analyser;
        const std::vector<float> x = binCentreTone(bin, 1.0);
        analyser.analyse(x.data());
        const float* levels = analyser.levels();
        // A unit-amplitude tone on a level centre reads 114.8 dB, within 0.1. No other level may
        // exceed it.
        QVERIFY2(std::fabs(levels[bin] - 114.8f) < 0.1f, qPrintable(QString::number(levels[bin])));
        for (int k = 0; k < kBins; ++k)
            QVERIFY(levels[k] <= levels[bin]);
        // The sine window keeps leakage far from the tone low.
        QVERIFY(levels[(bin + 100) % kBins] < levels[bin] - 60.0f);
    }

    void silenceReadsZero()
    {
        SpectrumAnalyser analyser;
        const std::vector<float> x(kL, 0.0f);
        analyser.analyse(x.data());
        // Silence gives levels below 0 dB, and those are read as 0.
        for (int k = 0; k < kBins; ++k)
            QCOMPARE(analyser.levels()[k], 0.0f);
    }

    void twentyDecibelsPerDecade()
    {
        SpectrumAnalyser analyser;
        const int bin = 40;
        float previous = 0.0f;
        for (int step = 0; step < 5; ++step) {
            // Amplitudes 1, 0.1 ... 0.0001 should read 114.8, 94.8 ... 34.8 dB. Each step is 20
            // log10 10 = 20 dB lower.
            const double amplitude = std::pow(10.0, -step);
            const std::vector<float> x = binCentreTone(bin, amplitude);
            analyser.analyse(x.data());
            const float level = analyser.levels()[bin];
            QVERIFY2(std::fabs(level - (114.8f - 20.0f * step)) < 0.1f,
                     qPrintable(QString("step %1: %2 dB").arg(step).arg(level)));
            if (step > 0)
                QVERIFY(std::fabs(previous - level - 20.0f) < 0.01f);
            previous = level;
        }
    }

    void levelsClampedToDisplayRange()
    {
        SpectrumAnalyser analyser;
        // Far beyond full scale: the peak is held at 120 dB.
        std::vector<float> x = binCentreTone(100, 30.0);
        analyser.analyse(x.data());
        // Amplitude 30 adds 20 log10 30 ≈ 29.5 dB, about 144.3 in all, which is clamped to 120.
        QCOMPARE(analyser.levels()[100], 120.0f);
        // A tiny DC offset leaves most levels below 0 dB, which read 0.
        x.assign(kL, 1e-7f);
        analyser.analyse(x.data());
        for (int k = 0; k < kBins; ++k)
            QVERIFY(analyser.levels()[k] >= 0.0f && analyser.levels()[k] <= 120.0f);
        // A tiny constant offset puts its energy at the lowest levels. The highest level stays
        // below 0 dB and reads 0.
        QCOMPARE(analyser.levels()[kBins - 1], 0.0f);
    }

    // Every level matches 10 log10 |X[k]|^2 of a direct odd-frequency DFT of the windowed input.
    void matchesDirectTransform()
    {
        std::vector<float> x(kL);
        // A fixed linear congruential sequence. seed >> 8 keeps 24 bits, and dividing by 2^24
        // gives [0, 1), shifted to [-0.5, 0.5).
        unsigned seed = 7u;
        for (int n = 0; n < kL; ++n) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
            x[n] = static_cast<float>(0.4 * std::sin(kTwoPi * 37.2 * n / kL) + 0.2 * noise);
        }
        SpectrumAnalyser analyser;
        analyser.analyse(x.data());

        // The reference repeats the analyser's scaling: the window normalised by its sum, then
        // these factors applied to each sample.
        const double scale = static_cast<double>(kL) * 32767.0 / 1e6;
        std::vector<double> w(kL);
        double sum = 0.0;
        // A sine window, sin(pi (n + 0.5) / L), with sum holding its total for normalisation.
        for (int n = 0; n < kL; ++n)
            sum += w[n] = std::sin((n + 0.5) / kL * kTwoPi / 2.0);
        for (int k = 0; k < kBins; ++k) {
            std::complex<double> X = 0.0;
            for (int n = 0; n < kL; ++n) {
                const double v = w[n] / sum * scale * x[n] * 32767.0;
                X += v * std::polar(1.0, -kTwoPi * n * (k + 0.5) / kL);
            }
            // Level is 10 log10 |X|^2, clamped to the same 0..120 dB range the analyser reports.
            const double expected = std::clamp(10.0 * std::log10(std::norm(X)), 0.0, 120.0);
            QVERIFY2(std::fabs(analyser.levels()[k] - expected) < 0.02,
                     qPrintable(QString("bin %1: %2 vs %3").arg(k).arg(analyser.levels()[k]).arg(expected)));
        }
    }
};

QTEST_APPLESS_MAIN(TestSpectrumAnalyser)
#include "test_spectrum_analyser.moc"
