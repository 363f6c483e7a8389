// trevalin-cli with sources the effects do not take as they are: rates they do not run at, several
// channels, names that are no format's; and the names a batch gives its outputs.
#include "CliFiles.h"
#include "CliProcess.h"
#include "PitchSignals.h"
#include "TestWave.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>

namespace {

// A 16-bit PCM WAVE of several channels, interleaved.
bool writeChannels(const QString& path, const std::vector<std::vector<float>>& channels, int rate)
{
    const quint32 count = static_cast<quint32>(channels.size());
    const quint32 frames = static_cast<quint32>(channels[0].size());
    QByteArray data;
    for (quint32 i = 0; i < frames; ++i)
        for (const auto& c : channels) {
            const qint16 v = static_cast<qint16>(std::lround(std::max(-1.0f, std::min(1.0f, c[i])) * 32767.0f));
            data.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
        }
    auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xff));
        return b;
    };
    QByteArray file = "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(count, 2) + le(rate, 4) +
                      le(rate * count * 2, 4) + le(count * 2, 2) + le(16, 2) + "data" + le(data.size(), 4) + data;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
}

const QString kLine = QStringLiteral("has 2 channels; the first is used (--mix mixes them)");

}  // namespace

class TestCliFormats : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void otherRatesComeOutAtTheSourcesRate_data();
    void otherRatesComeOutAtTheSourcesRate();
    void severalChannelsAreNotedOnce_data();
    void severalChannelsAreNotedOnce();
    void batchOutputsTakeAWrittenExtension();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void TestCliFormats::initTestCase()
{
    CliProcess::speakEnglish();
    const int rate = 22050;
    const std::vector<float> voice = pitchtest::harmonicTone(150.0, rate, rate);
    QVERIFY(writeChannels(path("stereo.wav"), {voice, std::vector<float>(voice.size(), 0.0f)}, rate));
    QVERIFY(TestWave::write(path("mono.wav").toStdString(), voice, rate));
}

void TestCliFormats::otherRatesComeOutAtTheSourcesRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("96000 Hz, above the effects' rates") << 96000;
    QTest::newRow("11025 Hz, one of them") << 11025;
    QTest::newRow("192000 Hz") << 192000;
}

// Processed at the nearest rate the effects run at, written back at the source's: as long as the
// source, and Time Pitch Shift at +50 moves the voice's pitch by 2^(1/2) as at any rate.
void TestCliFormats::otherRatesComeOutAtTheSourcesRate()
{
    QFETCH(int, rate);
    const std::vector<float> voice = pitchtest::harmonicTone(150.0, rate, 2 * rate);
    const QString in = path(QStringLiteral("voice%1.wav").arg(rate));
    const QString out = path(QStringLiteral("out%1.wav").arg(rate));
    QVERIFY(TestWave::write(in.toStdString(), voice, rate));
    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--effect", "Time Pitch Shift", "--strength", "50", in, out}), 0);
    QCOMPARE(cli.err, QString());
    int written = 0;
    const std::vector<float> processed = TestWave::read(out.toStdString(), &written);
    QCOMPARE(written, rate);
    QVERIFY2(std::abs(static_cast<long>(processed.size()) - static_cast<long>(voice.size())) <= 4,
             qPrintable(QString::number(processed.size())));
    const double before = CliFiles::pitchOf(TestWave::read(in.toStdString()), rate);
    const double after = CliFiles::pitchOf(processed, rate);
    QVERIFY2(std::fabs(before - 150.0) < 1.5, qPrintable(QString::number(before)));
    QVERIFY2(std::fabs(after / before - std::sqrt(2.0)) < 0.02, qPrintable(QString::number(after)));
}

void TestCliFormats::severalChannelsAreNotedOnce_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("lines");
    const QString stereo = path("stereo.wav");
    QTest::newRow("file to file") << "$CLI --bypass " + stereo + " " + path("out.wav") << 1;
    QTest::newRow("quiet") << "$CLI --quiet --bypass " + stereo + " " + path("out.wav") << 0;
    QTest::newRow("mixed") << "$CLI --mix --bypass " + stereo + " " + path("out.wav") << 0;
    QTest::newRow("mono") << "$CLI --bypass " + path("mono.wav") + " " + path("out.wav") << 0;
    QTest::newRow("from standard input") << "$CLI --bypass - - < " + stereo + " > " + path("out.wav") << 1;
    QTest::newRow("each file of a batch") << "$CLI --bypass --output-dir " + path("batch") + " " + stereo + " " +
                                                 path("mono.wav")
                                          << 1;
}

// A source of several channels says once which one the effect takes, on standard error.
void TestCliFormats::severalChannelsAreNotedOnce()
{
    QFETCH(QString, script);
    QFETCH(int, lines);
    CliProcess cli;
    QCOMPARE(cli.runShell(script), 0);
    QCOMPARE(cli.err.count(kLine), lines);
    if (lines > 0) {
        const QString name = script.contains(" - - ") ? QStringLiteral("standard input") : path("stereo.wav");
        QVERIFY2(cli.err.contains("trevalin-cli: " + name + " " + kLine), qPrintable(cli.err));
    }
    // The first channel, the voice, whatever was said.
    const QString out = script.contains("--output-dir") ? path("batch/stereo.wav") : path("out.wav");
    const std::vector<float> written = TestWave::read(out.toStdString());
    QVERIFY(!written.empty());
    QVERIFY(std::fabs(CliFiles::pitchOf(written, 22050) - 150.0) < 1.5);
    QFile::remove(path("out.wav"));
}

// Without --output-format a source keeps its name, unless its extension names no format written:
// then it becomes a WAVE; --output-format puts its own in place of every source's.
void TestCliFormats::batchOutputsTakeAWrittenExtension()
{
    QVERIFY(QFile::copy(path("mono.wav"), path("take.wave")));
    QVERIFY(QFile::copy(path("mono.wav"), path("memo.dat")));
    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--bypass", "--output-dir", path("kept"), path("mono.wav"), path("take.wave"),
                      path("memo.dat")}),
             0);
    QCOMPARE(CliFiles::names(path("kept")), (QStringList{"memo.wav", "mono.wav", "take.wav"}));
    for (const QString& name : CliFiles::names(path("kept")))
        QCOMPARE(TestWave::read(path("kept/" + name).toStdString()).size(), size_t(22050));

    CliProcess again;
    QCOMPARE(again.run({"--quiet", "--bypass", "--output-format", ".WAV", "--output-dir", path("renamed"),
                        path("take.wave"), path("memo.dat")}),
             0);
    QCOMPARE(CliFiles::names(path("renamed")), (QStringList{"memo.WAV", "take.WAV"}));

    // Two sources that would get one name: the second is refused, the first done.
    CliProcess twice;
    QCOMPARE(twice.run({"--quiet", "--bypass", "--output-dir", path("twice"), path("mono.wav"), path("memo.dat"),
                        path("mono.wave")}),
             1);
    QVERIFY2(twice.err.contains("same name mono.wav"), qPrintable(twice.err));
}

QTEST_MAIN(TestCliFormats)
#include "test_cli_formats.moc"
