// trevalin-cli puts each of the seven effects on real speech, file to file, at both fixture rates.
#include "CliProcess.h"
#include "TestWave.h"
#include "ToneProbe.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

double rms(const std::vector<float>& s)
{
    double sum = 0.0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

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
    void sbbShiftFollowsTheFileRate_data();
    void sbbShiftFollowsTheFileRate();
    void fileOutputKeepsTheSourcesTime_data();
    void fileOutputKeepsTheSourcesTime();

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
    const QString in = QStringLiteral(TREVALIN_TEST_DATA "/speech/") + fixture;
    const QString out = dir_.filePath(QStringLiteral("%1-%2.wav").arg(effect).arg(rate));

    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--effect", effect, "--strength", strength, in, out}), 0);
    QVERIFY2(cli.err.isEmpty(), qPrintable(cli.err));

    int inRate = 0;
    int outRate = 0;
    const std::vector<float> input = TestWave::read(in.toStdString(), &inRate);
    const std::vector<float> output = TestWave::read(out.toStdString(), &outRate);
    QCOMPARE(inRate, rate);
    QCOMPARE(outRate, rate);
    QVERIFY(!input.empty());
    // As long as the speech; the reverberation adds its tail of at most two seconds.
    if (effect == QLatin1String("Schroeder")) {
        QVERIFY(output.size() > input.size());
        QVERIFY(output.size() <= input.size() + 2 * static_cast<size_t>(rate));
    } else {
        QCOMPARE(output.size(), input.size());
    }
    // Speech still comes out, changed by the effect.
    const std::vector<float> aligned(output.begin(), output.begin() + static_cast<long>(input.size()));
    const double level = rms(input);
    QVERIFY2(rms(aligned) > 0.25 * level, qPrintable(QString::number(rms(aligned) / level)));
    QVERIFY2(rmsDifference(aligned, input) > 0.25 * level,
             qPrintable(QString::number(rmsDifference(aligned, input) / level)));
}

void TestCliEffects::sbbShiftFollowsTheFileRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("strength");
    for (int rate : {8000, 16000, 22050, 44100})
        for (int strength : {70, -70})
            QTest::addRow("%d Hz, %+d", rate, strength) << rate << strength;
}

void TestCliEffects::sbbShiftFollowsTheFileRate()
{
    QFETCH(int, rate);
    QFETCH(int, strength);
    constexpr double kToneHz = 1000.0;
    constexpr double kToleranceHz = 2.0;
    const QString in = dir_.filePath(QStringLiteral("tone-%1.wav").arg(rate));
    const QString out = dir_.filePath(QStringLiteral("sbb-%1-%2.wav").arg(rate).arg(strength));
    QVERIFY(TestWave::write(in.toStdString(), toneprobe::sine(kToneHz, rate, 2 * rate, 0.5f), rate));

    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--effect", "5", "--strength", QString::number(strength), in, out}), 0);
    QVERIFY2(cli.err.isEmpty(), qPrintable(cli.err));

    // Full deflection is (fs / 10) / 100 oscillator steps of 10 Hz; one step more is always added.
    const int steps = static_cast<int>(std::abs(strength) * (rate / 10) / 100.0 / 100.0);
    const double expected = kToneHz + (strength > 0 ? 1 : -1) * (steps + 1) * 10.0;
    int outRate = 0;
    const std::vector<float> output = TestWave::read(out.toStdString(), &outRate);
    QCOMPARE(outRate, rate);
    // A coarse look over the band any shift of this tone can reach, then a fine one around its peak.
    const int begin = rate / 2;
    const int length = rate;
    const double coarse = toneprobe::peakFrequencyIn(output, begin, length, rate, 400.0, 1600.0, 2.0);
    const double fine = toneprobe::peakFrequencyIn(output, begin, length, rate, coarse - 2.0, coarse + 2.0, 0.05);
    QVERIFY2(std::fabs(fine - expected) <= kToleranceHz,
             qPrintable(QStringLiteral("the tone came out at %1 Hz, not %2 Hz").arg(fine).arg(expected)));
}

void TestCliEffects::fileOutputKeepsTheSourcesTime_data()
{
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("strength");
    QTest::addColumn<int>("tolerance");  // samples the effect spreads a click over
    // Freq Pitch Shift lags two blocks of 512, the most of any kind; Schroeder's dry click is immediate.
    QTest::newRow("Freq Pitch Shift") << "Freq Pitch Shift" << "50" << 128;
    QTest::newRow("Schroeder") << "Schroeder" << "50" << 0;
}

// A click comes out at its own sample, the file as long as the source, and the reverberation's tail
// after it.
void TestCliEffects::fileOutputKeepsTheSourcesTime()
{
    QFETCH(QString, effect);
    QFETCH(QString, strength);
    QFETCH(int, tolerance);
    constexpr int kRate = 16000;
    constexpr size_t kLength = kRate / 2;
    constexpr size_t kClick = 5003;
    const QString in = dir_.filePath(QStringLiteral("click.wav"));
    const QString out = dir_.filePath(QStringLiteral("click-%1.wav").arg(effect));
    std::vector<float> source(kLength, 0.0f);
    source[kClick] = 0.8f;
    QVERIFY(TestWave::write(in.toStdString(), source, kRate));

    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--effect", effect, "--strength", strength, "--buffer", "512", in, out}), 0);
    QVERIFY2(cli.err.isEmpty(), qPrintable(cli.err));
    const std::vector<float> output = TestWave::read(out.toStdString());

    if (effect == QLatin1String("Schroeder")) {
        QVERIFY(output.size() > kLength + static_cast<size_t>(kRate / 10));
        // The tail ends on the last sample the file still holds, not on a run of zeros.
        QVERIFY(output.back() != 0.0f);
        size_t first = 0;
        while (first < output.size() && std::fabs(output[first]) < 0.1f)
            ++first;
        QCOMPARE(first, kClick);
    } else {
        QCOMPARE(output.size(), kLength);
        double moment = 0.0, total = 0.0;
        for (size_t i = 0; i < output.size(); ++i) {
            moment += static_cast<double>(output[i]) * output[i] * static_cast<double>(i);
            total += static_cast<double>(output[i]) * output[i];
        }
        QVERIFY(total > 0.0);
        const double centre = moment / total;
        QVERIFY2(std::fabs(centre - static_cast<double>(kClick)) <= tolerance,
                 qPrintable(QStringLiteral("the click came out at %1, not %2").arg(centre).arg(kClick)));
    }
}

QTEST_GUILESS_MAIN(TestCliEffects)
#include "test_cli_effects.moc"
