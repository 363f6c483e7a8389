// trevalin-cli on WAVE streams: sox on both sides, standard input read to its end whatever its
// header says, standard output's header for a pipe and for a file, and Ctrl-C while input waits.
#include "CliFiles.h"
#include "CliProcess.h"
#include "TestWave.h"

#include <QtTest>

#include <csignal>
#include <cstdint>

namespace {

constexpr int kFrames = 30011;
constexpr int kRate = 16000;
constexpr int kHeaderBytes = 44;
// What a writer into a pipe stores as its sizes (sox's placeholder).
constexpr std::uint32_t kPlaceholder = 0x7FFFF000u;
const QStringList kEffect = {"--effect", "Warp", "--strength", "60"};

void put32(QByteArray& b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

std::uint32_t get32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

}  // namespace

class TestCliPipe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void soxOnBothSidesGivesTheFileRunSamples();
    void standardInputIsReadToItsEnd_data();
    void standardInputIsReadToItsEnd();
    void standardOutputToAPipeCarriesThePlaceholder();
    void standardOutputToAFileGetsItsSizes();
    void interruptWhileInputWaitsRemovesTheOutput_data();
    void interruptWhileInputWaitsRemovesTheOutput();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
    QByteArray reference_;  // the file-to-file run's output
};

void TestCliPipe::initTestCase()
{
    QVERIFY(TestWave::write(path("in.wav").toStdString(), CliFiles::voice(kFrames, 3), kRate));
    CliProcess cli;
    QCOMPARE(cli.run(kEffect + QStringList{"--quiet", path("in.wav"), path("ref.wav")}), 0);
    reference_ = CliFiles::bytes(path("ref.wav"));
    QCOMPARE(reference_.size(), kHeaderBytes + 2 * kFrames);
}

void TestCliPipe::soxOnBothSidesGivesTheFileRunSamples()
{
    CliProcess cli;
    QCOMPARE(cli.runShell(QStringLiteral("cd '%1' && sox in.wav in.flac && "
                                         "sox in.flac -t wav - 2>/dev/null | $CLI %2 - - | sox -t wav - out.flac && "
                                         "sox out.flac out.wav")
                              .arg(dir_.path(), kEffect.join(' '))),
             0);
    // sox read the stream whole, without a word about its header.
    QVERIFY2(cli.err.isEmpty(), qPrintable(cli.err));
    QCOMPARE(TestWave::read(path("out.wav").toStdString()), TestWave::read(path("ref.wav").toStdString()));
}

void TestCliPipe::standardInputIsReadToItsEnd_data()
{
    QTest::addColumn<std::uint32_t>("dataSize");
    QTest::addColumn<QByteArray>("after");
    // A whole file sent down the pipe may carry tags after its samples; its real size leaves them out.
    QByteArray tags("LIST\x0e\x00\x00\x00INFOISFT\x02\x00\x00\x00x\x00", 22);
    QTest::addColumn<bool>("warned");
    QTest::newRow("exact") << std::uint32_t(2 * kFrames) << QByteArray() << false;
    QTest::newRow("exact, tags after the samples") << std::uint32_t(2 * kFrames) << tags << false;
    QTest::newRow("zero") << std::uint32_t(0) << QByteArray() << false;
    QTest::newRow("pipe placeholder") << kPlaceholder << QByteArray() << false;
    QTest::newRow("all ones") << std::uint32_t(0xFFFFFFFF) << QByteArray() << false;
    // Cut short: read to its end, as a file is, and said.
    QTest::newRow("ends before its size") << std::uint32_t(2 * kFrames + 4000) << QByteArray() << true;
}

void TestCliPipe::standardInputIsReadToItsEnd()
{
    QFETCH(std::uint32_t, dataSize);
    QFETCH(QByteArray, after);
    QFETCH(bool, warned);
    QByteArray stream = CliFiles::bytes(path("in.wav")) + after;
    put32(stream, 40, dataSize);
    put32(stream, 4, static_cast<std::uint32_t>(stream.size() - 8));
    const QString out = path("from-stdin.wav");
    CliProcess cli;
    cli.start(kEffect + QStringList{"-", out});
    cli.process.write(stream);
    cli.process.closeWriteChannel();
    QCOMPARE(cli.finish(), 0);
    QCOMPARE(CliFiles::bytes(out), reference_);
    QVERIFY2(cli.err.contains("warning: standard input ends before its data chunk says") == warned,
             qPrintable(cli.err));
}

void TestCliPipe::standardOutputToAPipeCarriesThePlaceholder()
{
    CliProcess cli;
    cli.start(kEffect + QStringList{path("in.wav"), "-"});
    QVERIFY(cli.process.waitForFinished(60000));
    QCOMPARE(cli.process.exitCode(), 0);
    const QByteArray stream = cli.process.readAllStandardOutput();
    QCOMPARE(stream.size(), reference_.size());
    QCOMPARE(get32(stream, 40), kPlaceholder);
    QCOMPARE(get32(stream, 4), kPlaceholder + 36);
    // All but the two sizes as in the file.
    QCOMPARE(stream.mid(8, 32), reference_.mid(8, 32));
    QCOMPARE(stream.mid(kHeaderBytes), reference_.mid(kHeaderBytes));
}

void TestCliPipe::standardOutputToAFileGetsItsSizes()
{
    const QString out = path("redirected.wav");
    CliProcess cli;
    cli.process.setStandardOutputFile(out);
    QCOMPARE(cli.run(kEffect + QStringList{path("in.wav"), "-"}), 0);
    QCOMPARE(CliFiles::bytes(out), reference_);
}

void TestCliPipe::interruptWhileInputWaitsRemovesTheOutput_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestCliPipe::interruptWhileInputWaitsRemovesTheOutput()
{
    QFETCH(int, signal);
    const QString out = path("waiting.wav");
    CliProcess cli;
    cli.start(kEffect + QStringList{"-", out});
    // Half the stream; the writer then stays silent with its end open.
    const QByteArray stream = CliFiles::bytes(path("in.wav"));
    cli.process.write(stream.left(stream.size() / 2));
    QVERIFY(cli.process.waitForBytesWritten(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(CliFiles::partOf(out)).size() > kHeaderBytes, 20000);
    ::kill(static_cast<pid_t>(cli.process.processId()), signal);
    QCOMPARE(cli.finish(10000), 128 + signal);
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(CliFiles::partOf(out).isEmpty());
}

QTEST_GUILESS_MAIN(TestCliPipe)
#include "test_cli_pipe.moc"
