// trevalin-cli end to end on files: usage errors, engine errors, a bypassed run and Ctrl-C.
#include "CliProcess.h"
#include "ErrorMessages.h"
#include "TestWave.h"

#include <QtTest>

#include <csignal>
#include <cmath>

namespace {

// A sine of step radians per sample under a slow cosine envelope, peak 0.7, so the signal is not
// constant and survives 16-bit storage.
std::vector<float> tone(int frames, float step = 0.05f)
{
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] = 0.7f * std::sin(step * i) * std::cos(0.001f * i);
    return s;
}

}  // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void badUsageExitsWithTwo_data();
    void badUsageExitsWithTwo();
    void engineErrorsExitWithOne_data();
    void engineErrorsExitWithOne();
    void bypassReproducesTheInput();
    void effectRunKeepsTheLength();
    void interruptStopsAndRemovesTheOutput();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void TestCli::initTestCase()
{
    // in.wav holds 20000 frames at 22050 Hz; fast.wav at 48000 Hz feeds the unsupported rate row;
    // full.wav links to /dev/full, where every write fails with no space left.
    QVERIFY(TestWave::write(path("in.wav").toStdString(), tone(20000), 22050));
    QVERIFY(TestWave::write(path("fast.wav").toStdString(), tone(2000), 48000));
    QVERIFY(QFile::link("/dev/full", path("full.wav")));
}

void TestCli::badUsageExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    const QString in = path("in.wav");
    const QString out = path("out.wav");
    QTest::newRow("unknown effect") << QStringList{"--effect", "Chorus", in, out} << "unknown effect";
    QTest::newRow("effect index") << QStringList{"--effect", "7", in, out} << "unknown effect";
    QTest::newRow("Cher strength 0") << QStringList{"--effect", "Cher", "--strength", "0", in, out} << "1..12";
    QTest::newRow("Schroeder strength -1") << QStringList{"--effect", "3", "--strength", "-1", in, out} << "0..100";
    QTest::newRow("Warp strength 101") << QStringList{"--effect", "warp", "--strength", "101", in, out} << "-100..100";
    QTest::newRow("strength text") << QStringList{"--strength", "lots", in, out} << "--strength";
    QTest::newRow("buffer not offered") << QStringList{"--buffer", "300", in, out} << "--buffer";
    QTest::newRow("volume") << QStringList{"--volume", "101", in, out} << "--volume";
    // The rate and seconds rows use the "card" source, where those options are accepted, so only
    // the bad value is refused.
    QTest::newRow("rate") << QStringList{"--rate", "7999", "card", out} << "--rate";
    QTest::newRow("api") << QStringList{"--api", "oss", in, out} << "--api";
    QTest::newRow("seconds negative") << QStringList{"--seconds", "-1", "card", out} << "--seconds";
    QTest::newRow("seconds with a file") << QStringList{"--seconds", "2", in, out} << "card source";
    QTest::newRow("missing value") << QStringList{in, out, "--effect"} << "needs a value";
    QTest::newRow("unknown option") << QStringList{"--loud", in, out} << "unknown option";
    QTest::newRow("one path") << QStringList{in} << "SOURCE";
    QTest::newRow("stream to the card") << QStringList{"-", "card"} << "not the card";
    QTest::newRow("card into a batch") << QStringList{"--output-dir", path("batch"), in, "card"} << "not \"card\"";
    QTest::newRow("stream into a batch") << QStringList{"--output-dir", path("batch"), "-"} << "not \"-\"";
    QTest::newRow("batch without sources") << QStringList{"--output-dir", path("batch")} << "SOURCE files";
    QTest::newRow("jobs without a batch") << QStringList{"--jobs", "2", in, out} << "--output-dir";
    QTest::newRow("no jobs") << QStringList{"--jobs", "0", "--output-dir", path("batch"), in} << "--jobs";
}

// A usage error prints the complaint and the usage line to standard error and never creates
// out.wav.
void TestCli::badUsageExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    CliProcess cli;
    QCOMPARE(cli.run(arguments), 2);
    QVERIFY2(cli.err.contains(complaint), qPrintable(cli.err));
    QVERIFY(cli.err.contains("Usage: trevalin-cli"));
    QVERIFY(!QFileInfo::exists(path("out.wav")));
}

void TestCli::engineErrorsExitWithOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    const QString in = path("in.wav");
    QTest::newRow("input not wave") << QStringList{path("in.mp3"), path("out.wav")} << 7;
    QTest::newRow("output not wave") << QStringList{in, path("out.flac")} << 8;
    // IN.WAV differs from in.wav only in case and is still expected to be refused as the same
    // file.
    QTest::newRow("same file") << QStringList{in, path("IN.WAV")} << 11;
    QTest::newRow("missing input") << QStringList{path("none.wav"), path("out.wav")} << 2;
    QTest::newRow("unsupported rate") << QStringList{path("fast.wav"), path("out.wav")} << 10;
    QTest::newRow("no output folder") << QStringList{in, path("no/out.wav")} << 3;
    QTest::newRow("disk full") << QStringList{in, path("full.wav")} << 3;
    // A card-to-card run of one second, expected to fail with code 4.
    QTest::newRow("API not built in") << QStringList{"--seconds", "1", "card", "card"} << 4;
}

void TestCli::engineErrorsExitWithOne()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    CliProcess cli;
    QCOMPARE(cli.run(arguments), 1);
    QVERIFY2(cli.err.contains(ErrorMessages::text(code)), qPrintable(cli.err));
    // No row may leave out.wav behind.
    QVERIFY(!QFileInfo::exists(path("out.wav")));
    // The full disk's file is gone, not left half written.
    if (arguments.last() == path("full.wav"))
        QVERIFY(!QFileInfo(path("full.wav")).isSymLink());
}

void TestCli::bypassReproducesTheInput()
{
    CliProcess cli;
    const QString out = path("bypass.wav");
    // With --bypass the effect and strength are given but the output must equal the input.
    QCOMPARE(cli.run({"--quiet", "--effect", "Phase Vocoder", "--strength", "80", "--bypass", path("in.wav"), out}), 0);
    const std::vector<float> expected = TestWave::read(path("in.wav").toStdString());
    int rate = 0;
    const std::vector<float> written = TestWave::read(out.toStdString(), &rate);
    QCOMPARE(rate, 22050);
    QCOMPARE(written.size(), expected.size());
    // Allows one 16-bit step (1/32767) plus float slack between the written and the read-back
    // input samples.
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY(std::fabs(written[i] - expected[i]) <= 1.0f / 32767.0f + 1e-7f);
}

void TestCli::effectRunKeepsTheLength()
{
    CliProcess cli;
    const QString out = path("warp.wav");
    // Effect 2 by index at strength -60 with 1024-frame buffers; 20000 frames are not a multiple
    // of 1024, yet every frame must come out.
    QCOMPARE(cli.run({"--effect", "2", "--strength", "-60", "--buffer", "1024", path("in.wav"), out}), 0);
    const std::vector<float> written = TestWave::read(out.toStdString());
    QCOMPARE(written.size(), size_t(20000));
    const std::vector<float> expected = TestWave::read(path("in.wav").toStdString());
    QVERIFY(written != expected);
}

void TestCli::interruptStopsAndRemovesTheOutput()
{
    const QString in = path("long.wav");
    // 60 seconds at 44100 Hz, 2646000 frames, so the run is still busy when the signal arrives.
    QVERIFY(TestWave::write(in.toStdString(), tone(44100 * 60), 44100));
    const QString out = path("long-out.wav");
    CliProcess cli;
    cli.start({"--quiet", "--effect", "Warp", in, out});
    // The output file appearing shows the run is under way before SIGINT is sent.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 20000);
    ::kill(static_cast<pid_t>(cli.process.processId()), SIGINT);
    // 130 is 128 plus SIGINT's number 2, the exit code expected after Ctrl-C.
    QCOMPARE(cli.finish(), 130);
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
