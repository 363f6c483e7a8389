// trevalin-cli puts each of the seven effects on real speech, file to file, at both fixture rates.
#include "CliProcess.h"
#include "TestWave.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// Root mean square of the samples; an empty vector gives 0 instead of dividing by zero.
double rms(const std::vector<float>& s)
{
    double sum = 0.0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Reads b at a's length, so b must be at least as long; the test compares sizes before calling it.
double rmsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return rms(d);
}

}  // namespace

class TestCliEffects : public QObject {
    Q_OBJECT

private slots:
    void everyEffectProcessesSpeech_data();
    void everyEffectProcessesSpeech();

private:
    QTemporaryDir dir_;
};

void TestCliEffects::everyEffectProcessesSpeech_data()
{
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("strength");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("rate");
    // Strengths well inside each kind's slider range, away from its neutral setting.
    const struct {
        const char* effect;
        const char* strength;
    } effects[] = {
        {"Time Pitch Shift", "60"}, {"Freq Pitch Shift", "60"}, {"Warp", "-60"}, {"Schroeder", "60"},
        {"Phase Vocoder", "60"},    {"SBB Modulation", "60"},   {"Cher", "3"},
    };
    const struct {
        const char* file;
        int rate;
    } fixtures[] = {{"speech16k.wav", 16000}, {"speech44k.wav", 44100}};
    for (const auto& f : fixtures)
        for (const auto& e : effects)
            QTest::addRow("%s %d", e.effect, f.rate) << e.effect << e.strength << f.file << f.rate;
}

void TestCliEffects::everyEffectProcessesSpeech()
{
    QFETCH(QString, effect);
    QFETCH(QString, strength);
    QFETCH(QString, fixture);
    QFETCH(int, rate);
    // The speech fixtures come from the test data folder given by TREVALIN_TEST_DATA.
    const QString in = QStringLiteral(TREVALIN_TEST_DATA "/speech/") + fixture;
    // Outputs are named after effect and rate, for example "Cher-16000.wav", so no two rows share
    // a file.
    const QString out = dir_.filePath(QStringLiteral("%1-%2.wav").arg(effect).arg(rate));

    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--effect", effect, "--strength", strength, in, out}), 0);
    // With --quiet a successful run must print nothing on standard error.
    QVERIFY2(cli.err.isEmpty(), qPrintable(cli.err));

    int inRate = 0;
    int outRate = 0;
    const std::vector<float> input = TestWave::read(in.toStdString(), &inRate);
    const std::vector<float> output = TestWave::read(out.toStdString(), &outRate);
    QCOMPARE(inRate, rate);
    QCOMPARE(outRate, rate);
    QVERIFY(!input.empty());
    // Every effect must keep the rate and the exact length of its input.
    QCOMPARE(output.size(), input.size());
    // Speech still comes out, changed by the effect.
    const double level = rms(input);
    // For example, with an input RMS of 0.1 the output's RMS must exceed 0.025, and so must the
    // RMS of its difference from the input.
    QVERIFY2(rms(output) > 0.25 * level, qPrintable(QString::number(rms(output) / level)));
    QVERIFY2(rmsDifference(output, input) > 0.25 * level,
             qPrintable(QString::number(rmsDifference(output, input) / level)));
}

QTEST_GUILESS_MAIN(TestCliEffects)
#include "test_cli_effects.moc"
