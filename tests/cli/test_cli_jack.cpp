// trevalin-cli on the card of a test JACK server: a set length, the stop signals, a killed program,
// a server that dies under it, the card's rate found on its own, and the device list.
#include "AudioOperations.h"
#include "CliProcess.h"
#include "ErrorMessages.h"
#include "SpeechFeed.h"
#include "TestJackClient.h"
#include "TestJackServer.h"
#include "TestWave.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <csignal>

namespace {

// What a run said on standard error, less the count of xruns a busy machine may add: that line
// tells the truth about the machine, not about what the test asks.
QStringList saidLines(const QString& err)
{
    static const QRegularExpression xruns(QStringLiteral("^trevalin-cli: \\d+ xruns?$"));
    QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return xruns.match(l).hasMatch(); }),
                lines.end());
    return lines;
}

constexpr int kRate = 44100;

QStringList recordArguments(const QString& out)
{
    return {"--api", "jack", "--rate", "44100", "--buffer", "256", "--effect", "Freq Pitch Shift",
            "--input-device", "0", "--output-device", "0", "card", out};
}

// Seconds of samples the file holds on disk by now.
double secondsOnDisk(const QString& path)
{
    return static_cast<double>(QFileInfo(path).size() - 44) / (2.0 * kRate);
}

}  // namespace

class TestCliJack : public QObject {
    Q_OBJECT

private slots:
    void cardToFileRecordsTheRequestedLength();
    void stopSignalsKeepAValidRecording_data();
    void stopSignalsKeepAValidRecording();
    void killedRecordingOpensUpToItsLastSecond();
    void deadServerEndsTheRecordingWithStatusOne();
    void cardRateFallsBackToTheServerRate_data();
    void cardRateFallsBackToTheServerRate();
    void listsTheServerAmongEveryApi();
    void withoutAnApiOrSettingsTheServerPlays();
    void fileOfSeveralChannelsToTheCardIsNotedOnce();
};

void TestCliJack::cardToFileRecordsTheRequestedLength()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("rec.wav");
    CliProcess cli;
    QCOMPARE(cli.run(QStringList{"--seconds", "1.5"} + recordArguments(out)), 0);
    int rate = 0;
    const std::vector<float> written = TestWave::read(out.toStdString(), &rate);
    QCOMPARE(rate, 44100);
    const double seconds = static_cast<double>(written.size()) / rate;
    QVERIFY2(seconds >= 1.5 && seconds < 1.7, qPrintable(QString::number(seconds)));
    unsigned riff = 0;
    unsigned data = 0;
    QVERIFY(TestWave::headerSizes(out.toStdString(), &riff, &data));
    QCOMPARE(size_t(data), written.size() * 2);
    QCOMPARE(riff, data + 36);
}

void TestCliJack::stopSignalsKeepAValidRecording_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestCliJack::stopSignalsKeepAValidRecording()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString out = dir.filePath("rec.wav");
    CliProcess cli;
    cli.start(recordArguments(out));
    QTRY_VERIFY_WITH_TIMEOUT(secondsOnDisk(out) > 0.3, 20000);
    ::kill(static_cast<pid_t>(cli.process.processId()), signal);
    QCOMPARE(cli.finish(20000), 128 + signal);
    QVERIFY(TestWave::sizesMatchFile(out.toStdString()));
    QVERIFY(static_cast<double>(TestWave::read(out.toStdString()).size()) / kRate > 0.3);
}

void TestCliJack::killedRecordingOpensUpToItsLastSecond()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("rec.wav");
    CliProcess cli;
    cli.start(recordArguments(out));
    QTRY_VERIFY_WITH_TIMEOUT(secondsOnDisk(out) > 2.5, 20000);
    ::kill(static_cast<pid_t>(cli.process.processId()), SIGKILL);
    cli.finish();
    // The header was brought up to date as the recording went: it covers all but its last second.
    unsigned riff = 0;
    unsigned data = 0;
    QVERIFY(TestWave::headerSizes(out.toStdString(), &riff, &data));
    const double onDisk = secondsOnDisk(out);
    const double described = data / (2.0 * kRate);
    QVERIFY2(described <= onDisk && described >= onDisk - 1.2,
             qPrintable(QStringLiteral("%1 s described of %2 s").arg(described).arg(onDisk)));
    QCOMPARE(riff, data + 36);
    QCOMPARE(TestWave::read(out.toStdString()).size(), size_t(data / 2));
}

void TestCliJack::deadServerEndsTheRecordingWithStatusOne()
{
    TestJackServer server(TestJackServer::nameFor("cli-dying"), kRate, 512);
    QVERIFY2(server.start(), server.log().c_str());
    QTemporaryDir dir;
    const QString out = dir.filePath("rec.wav");
    CliProcess cli;
    cli.start(recordArguments(out));
    QTRY_VERIFY_WITH_TIMEOUT(secondsOnDisk(out) > 0.5, 20000);
    server.kill();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(cli.process.waitForFinished(3000));
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(cli.finish(), 1);
    CliProcess::speakEnglish();
    QVERIFY2(cli.err.contains(ErrorMessages::text(AudioOperations::ServerLost)), qPrintable(cli.err));
    QVERIFY(TestWave::sizesMatchFile(out.toStdString()));
    QVERIFY(TestWave::read(out.toStdString()).size() >= size_t(kRate / 2));
}

void TestCliJack::cardRateFallsBackToTheServerRate_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said");

    for (int server : {48000, 44100}) {
        QTest::addRow("fresh account, %d Hz server", server)
            << server << QStringList() << QString("trevalin-cli: using the devices' preferred rate, %1 Hz").arg(server);
        QTest::addRow("rate the %d Hz server refuses", server)
            << server << QStringList({"--rate", "22050"})
            << QString("trevalin-cli: the devices do not run at 22050 Hz; using their preferred rate, %1 Hz").arg(server);
    }
    QTest::newRow("quiet") << 48000 << QStringList({"--rate", "22050", "--quiet"}) << QString();
    QTest::newRow("the server's own rate") << 48000 << QStringList({"--rate", "48000"}) << QString();
}

// The README's example on a fresh account: no settings file, so no rate but the server's own.
void TestCliJack::cardRateFallsBackToTheServerRate()
{
    QFETCH(int, server);
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    TestJackServer jack(TestJackServer::nameFor("cli" + std::to_string(server)), server, 1024);
    QVERIFY2(jack.start(), jack.log().c_str());
    QTemporaryDir dir;
    const QString out = dir.filePath("gravacao.wav");
    CliProcess cli;
    QCOMPARE(cli.run(QStringList({"--api", "jack", "--seconds", "0.5"}) + options + QStringList({"card", out})), 0);
    const QStringList lines = saidLines(cli.err);
    if (said.isEmpty())
        QVERIFY2(lines.isEmpty(), qPrintable(cli.err));
    else
        QCOMPARE(lines, QStringList(said));
    int rate = 0;
    const std::vector<float> written = TestWave::read(out.toStdString(), &rate);
    QCOMPARE(rate, server);
    QVERIFY(written.size() >= size_t(server / 2));
}

void TestCliJack::listsTheServerAmongEveryApi()
{
    CliProcess cli;
    QCOMPARE(cli.run({"--list-devices"}), 0);
    const QStringList lines = cli.out.split('\n', Qt::SkipEmptyParts);
    const int jack = lines.indexOf("Jack (--api jack):");
    QVERIFY2(jack >= 0, qPrintable(cli.out));
    QVERIFY2(lines.value(jack + 1).startsWith("  0: system (in 2, out 2) [default input, default output]"),
             qPrintable(cli.out));
    // ALSA follows as a group of its own, whatever this machine has there.
    QVERIFY2(lines.contains("ALSA (--api alsa):"), qPrintable(cli.out));

    CliProcess jackOnly;
    QCOMPARE(jackOnly.run({"--list-devices", "--api", "jack"}), 0);
    QCOMPARE(jackOnly.out.split('\n', Qt::SkipEmptyParts).first(), QString("Jack (--api jack):"));
    QVERIFY(!jackOnly.out.contains("ALSA"));
}

// `trevalin-cli speech.wav card` on a fresh account of a studio machine (a JACK server, no
// PipeWire): the server is the card, and the speech reaches its ports with the effect on it.
void TestCliJack::withoutAnApiOrSettingsTheServerPlays()
{
    constexpr int kSlider = 50;  // Time Pitch Shift: half an octave up
    TestJackClient listener({}, 8.0);
    QVERIFY(listener.isOpen());
    CliProcess cli;
    QVERIFY(!QFile::exists(cli.settingsFile()));
    cli.start({"--effect", "Time Pitch Shift", "--strength", QString::number(kSlider), SpeechFeed::speechFile(), "card"});
    QVERIFY(listener.connectEngine());
    QCOMPARE(cli.finish(), 0);
    // The server's own rate, as a JACK server has only one.
    QCOMPARE(saidLines(cli.err), QStringList("trevalin-cli: using the devices' preferred rate, 44100 Hz"));
    const double ratio = SpeechFeed::pitchRatio(listener.received(0), listener.sampleRate());
    QVERIFY2(std::abs(ratio / std::pow(2.0, kSlider / 100.0) - 1.0) < 0.05, qPrintable(QString::number(ratio)));
}

// A file played to the card says once, as a file run does, which of its channels the effect takes.
void TestCliJack::fileOfSeveralChannelsToTheCardIsNotedOnce()
{
    QTemporaryDir dir;
    const QString stereo = dir.filePath("stereo.wav");
    QCOMPARE(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", stereo, "synth", "0.3", "sine", "300"}), 0);
    CliProcess cli;
    QCOMPARE(cli.run({"--api", "jack", "--rate", "44100", stereo, "card"}), 0);
    QCOMPARE(cli.err.count(QStringLiteral("trevalin-cli: %1 has 2 channels; the first is used (--mix mixes them)").arg(stereo)), 1);
}

QTEST_GUILESS_MAIN(TestCliJack)
#include "test_cli_jack.moc"
