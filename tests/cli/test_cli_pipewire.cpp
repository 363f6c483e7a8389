// trevalin-cli on a PipeWire desktop session: speech played into its microphone is recorded with
// its pitch moved, through PipeWire's ALSA side and through its JACK side (pw-jack).
#include "CliProcess.h"
#include "SpeechFeed.h"
#include "TestWave.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

constexpr int kSessionRate = 48000;
constexpr int kSlider = 50;  // Time Pitch Shift: half an octave up
constexpr double kPitchTolerance = 0.05;
constexpr const char* kSeconds = "4";

// Checks that a recording of the speech holds it with its pitch moved as the slider asks.
void verifyShiftedSpeech(const QString& path, double seconds)
{
    int rate = 0;
    const std::vector<float> recorded = TestWave::read(path.toStdString(), &rate);
    QCOMPARE(rate, kSessionRate);
    const double length = static_cast<double>(recorded.size()) / rate;
    QVERIFY2(length >= seconds && length < seconds + 0.3, qPrintable(QString::number(length)));
    const double expected = std::pow(2.0, kSlider / 100.0);
    const double ratio = SpeechFeed::medianPitch(recorded, rate) / SpeechFeed::speechPitch();
    QVERIFY2(std::abs(ratio / expected - 1.0) < kPitchTolerance,
             qPrintable(QStringLiteral("pitch ratio %1, expected %2").arg(ratio).arg(expected)));
}

}  // namespace

class TestCliPipeWire : public QObject {
    Q_OBJECT

private slots:
    void alsaDefaultRecordsTheMicrophone();
};

void TestCliPipeWire::alsaDefaultRecordsTheMicrophone()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("voz.wav");
    SpeechFeed speech;
    QVERIFY(speech.play());
    CliProcess cli;
    QCOMPARE(cli.run({"--api", "alsa", "--input-device", "0", "--output-device", "0", "--effect",
                      "Time Pitch Shift", "--strength", QString::number(kSlider), "--seconds", kSeconds, "card", out}),
             0);
    QVERIFY2(speech.finish(), qPrintable(speech.errors()));
    verifyShiftedSpeech(out, QString(kSeconds).toDouble());
}

QTEST_GUILESS_MAIN(TestCliPipeWire)
#include "test_cli_pipewire.moc"
