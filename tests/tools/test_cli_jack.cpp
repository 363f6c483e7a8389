// trevalin-cli recording from the card of the test JACK server.
#include "CliProcess.h"
#include "TestWave.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCliJack : public QObject {
    Q_OBJECT

private slots:
    void cardToFileRecordsTheRequestedLength();
};

// Runs against the test JACK server the environment names; device 0 on both sides is that server's
// card.
void TestCliJack::cardToFileRecordsTheRequestedLength()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("rec.wav");
    CliProcess cli;
    QCOMPARE(cli.run({"--api", "jack", "--rate", "44100", "--buffer", "256", "--effect", "Freq Pitch Shift",
                      "--input-device", "0", "--output-device", "0", "--seconds", "1.5", "card", out}),
             0);
    int rate = 0;
    const std::vector<float> written = TestWave::read(out.toStdString(), &rate);
    QCOMPARE(rate, 44100);
    const double seconds = static_cast<double>(written.size()) / rate;
    // 1.5 s at 44100 Hz is 66150 frames at least; up to 1.7 s allows for the buffers already on
    // their way when recording stops.
    QVERIFY2(seconds >= 1.5 && seconds < 1.7, qPrintable(QString::number(seconds)));
    unsigned riff = 0;
    unsigned data = 0;
    QVERIFY(TestWave::headerSizes(out.toStdString(), &riff, &data));
    // 16-bit mono stores 2 bytes per frame, and the RIFF size counts the 36 header bytes after it
    // plus the data.
    QCOMPARE(size_t(data), written.size() * 2);
    QCOMPARE(riff, data + 36);
}

QTEST_GUILESS_MAIN(TestCliJack)
#include "test_cli_jack.moc"
