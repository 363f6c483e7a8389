// trevalin-cli over the recordings people have: the same voice as FLAC, Ogg Opus, MP3, M4A, 24-bit
// and float WAVE, each made by Debian's sox or ffmpeg; what comes out decodes as the format its
// name says, at the source's rate, as long as the source; and damaged or false files are refused
// with nothing left behind.
#include "CliFiles.h"
#include "CliProcess.h"
#include "ErrorMessages.h"
#include "PitchSignals.h"
#include "TestWave.h"
#include "ToneProbe.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

constexpr int kRate = 48000;
constexpr float kStep = 1.0f / 32767.0f;  // one 16-bit step

// Runs a shell command in dir; its exit status.
int shell(const QString& dir, const QString& command)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("bash", {"-o", "pipefail", "-c", command});
    if (!p.waitForFinished(120000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// What ffprobe says of the first audio stream: codec name and rate.
QString probe(const QString& path, const char* entry)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", QStringLiteral("stream=%1").arg(entry),
                        "-of", "default=nw=1:nk=1", path});
    p.waitForFinished(60000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The first channel of any file ffmpeg reads, as floats at the file's own rate.
std::vector<float> decode(const QString& path)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a:0", "-af", "pan=mono|c0=c0", "-f", "f32le", "-"});
    p.waitForFinished(120000);
    const QByteArray bytes = p.readAllStandardOutput();
    std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

}  // namespace

class TestCliCodecs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFormatThroughTimePitchShift_data();
    void everyFormatThroughTimePitchShift();
    void quietToneKeepsItsPrecision_data();
    void quietToneKeepsItsPrecision();
    void highRateFlacComesOutAtItsRate();
    void mixHalvesAOneSidedTone();
    void batchConvertsAMixedFolderToFlac();
    void hostileFilesAreRefusedCleanly_data();
    void hostileFilesAreRefusedCleanly();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
    std::vector<float> reference_;  // the 16-bit WAVE path's output
};

void TestCliCodecs::initTestCase()
{
    CliProcess::speakEnglish();
    QVERIFY(TestWave::write(path("voice.wav").toStdString(), pitchtest::harmonicTone(150.0, kRate, 2 * kRate), kRate));
    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--effect", "Time Pitch Shift", "--strength", "50", path("voice.wav"), path("ref.wav")}), 0);
    reference_ = TestWave::read(path("ref.wav").toStdString());
    QCOMPARE(reference_.size(), size_t(2 * kRate));
}

void TestCliCodecs::everyFormatThroughTimePitchShift_data()
{
    QTest::addColumn<QString>("make");      // from voice.wav to the source
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("codec");     // ffprobe's name of the output's codec
    QTest::addColumn<bool>("lossless");
    QTest::newRow("FLAC") << "sox voice.wav src.flac" << "src.flac" << QStringList{} << "out.flac" << "flac" << true;
    QTest::newRow("FLAC, 24 bits") << "sox voice.wav src.flac" << "src.flac" << QStringList{"--bits", "24"}
                                   << "out24.flac" << "flac" << true;
    QTest::newRow("Ogg Opus") << "ffmpeg -v error -i voice.wav -c:a libopus src.opus" << "src.opus" << QStringList{}
                              << "out.opus" << "opus" << false;
    QTest::newRow("Ogg Opus named .ogg") << "ffmpeg -v error -i voice.wav -c:a libopus -f ogg src.ogg" << "src.ogg"
                                         << QStringList{} << "out.ogg" << "opus" << false;
    QTest::newRow("MP3") << "ffmpeg -v error -i voice.wav src.mp3" << "src.mp3" << QStringList{} << "out.mp3" << "mp3"
                         << false;
    QTest::newRow("M4A") << "ffmpeg -v error -i voice.wav -c:a aac src.m4a" << "src.m4a" << QStringList{} << "m4a.wav"
                         << "pcm_s16le" << false;
    QTest::newRow("24-bit WAVE") << "sox voice.wav -b 24 src24.wav" << "src24.wav" << QStringList{"--bits", "24"}
                                 << "out24.wav" << "pcm_s24le" << true;
    QTest::newRow("float WAVE") << "sox voice.wav -e floating-point -b 32 srcf.wav" << "srcf.wav"
                                << QStringList{"--bits", "float"} << "outf.wav" << "pcm_f32le" << true;
}

void TestCliCodecs::everyFormatThroughTimePitchShift()
{
    QFETCH(QString, make);
    QFETCH(QString, source);
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(QString, codec);
    QFETCH(bool, lossless);
    QCOMPARE(shell(dir_.path(), make), 0);
    CliProcess cli;
    QCOMPARE(cli.run(QStringList{"--quiet", "--effect", "Time Pitch Shift", "--strength", "50"} + options +
                     QStringList{path(source), path(output)}),
             0);
    QCOMPARE(probe(path(output), "codec_name"), codec);
    QCOMPARE(probe(path(output), "sample_rate"), QString::number(kRate));
    const std::vector<float> out = decode(path(output));
    if (lossless) {
        // The 16-bit path's output, sample for sample, within one 16-bit step.
        QCOMPARE(out.size(), reference_.size());
        float worst = 0.0f;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - reference_[i]));
        QVERIFY2(worst <= 1.01f * kStep, qPrintable(QString::number(worst / kStep)));
    } else {
        // A lossy codec adds its own delay and padding, and its own error: the length within 0.1 s,
        // the moved pitch as the 16-bit path has it.
        QVERIFY2(std::labs(static_cast<long>(out.size()) - static_cast<long>(reference_.size())) < kRate / 10,
                 qPrintable(QString::number(out.size())));
        QVERIFY(std::fabs(CliFiles::pitchOf(out, kRate) / CliFiles::pitchOf(reference_, kRate) - 1.0) < 0.02);
    }
}

void TestCliCodecs::quietToneKeepsItsPrecision_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("bits");
    QTest::newRow("24 bits") << "sox -n -r 48000 -b 24 quiet.wav synth 2 sine 1000 vol 0.00001" << "24";
    QTest::newRow("float") << "sox -n -r 48000 -e floating-point -b 32 quiet.wav synth 2 sine 1000 vol 0.00001"
                           << "float";
}

// A tone at -100 dBFS, below a 16-bit step, goes through a bypassed run into the same precision.
void TestCliCodecs::quietToneKeepsItsPrecision()
{
    QFETCH(QString, make);
    QFETCH(QString, bits);
    QCOMPARE(shell(dir_.path(), make), 0);
    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--bypass", "--bits", bits, path("quiet.wav"), path("quiet-out.wav")}), 0);
    const std::vector<float> out = decode(path("quiet-out.wav"));
    QVERIFY(out.size() >= size_t(kRate));
    const double level = toneprobe::level(out, kRate / 2, kRate / 2, 1000.0, kRate);
    QVERIFY2(std::fabs(level / 1e-5 - 1.0) < 0.1, qPrintable(QString::number(level)));
}

void TestCliCodecs::highRateFlacComesOutAtItsRate()
{
    const int rate = 96000;
    QVERIFY(TestWave::write(path("voice96.wav").toStdString(), pitchtest::harmonicTone(150.0, rate, 2 * rate), rate));
    QCOMPARE(shell(dir_.path(), "sox voice96.wav voice96.flac"), 0);
    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--effect", "Time Pitch Shift", "--strength", "50", path("voice96.flac"),
                      path("out96.flac")}),
             0);
    QCOMPARE(probe(path("out96.flac"), "sample_rate"), QString::number(rate));
    const std::vector<float> out = decode(path("out96.flac"));
    QVERIFY(std::labs(static_cast<long>(out.size()) - 2L * rate) <= 4);
    QVERIFY2(std::fabs(CliFiles::pitchOf(out, rate) / 150.0 - std::sqrt(2.0)) < 0.02, qPrintable(QString::number(CliFiles::pitchOf(out, rate))));
}

// Left a tone, right silence: mixed, the tone is at half its level; else the left alone, whole.
void TestCliCodecs::mixHalvesAOneSidedTone()
{
    QCOMPARE(shell(dir_.path(), "sox -n -r 48000 -b 16 -c 2 sided.flac synth 2 sine 440 sine 440 remix 1 0"), 0);
    CliProcess first;
    QCOMPARE(first.run({"--quiet", "--bypass", path("sided.flac"), path("first.wav")}), 0);
    CliProcess mixed;
    QCOMPARE(mixed.run({"--bypass", "--mix", path("sided.flac"), path("mixed.wav")}), 0);
    QVERIFY2(!mixed.err.contains("channels"), qPrintable(mixed.err));
    const double whole = toneprobe::level(decode(path("first.wav")), kRate / 2, kRate / 2, 440.0, kRate);
    const double half = toneprobe::level(decode(path("mixed.wav")), kRate / 2, kRate / 2, 440.0, kRate);
    QVERIFY2(whole > 0.5, qPrintable(QString::number(whole)));
    QVERIFY2(std::fabs(half / whole - 0.5) < 0.02, qPrintable(QString::number(half / whole)));
}

void TestCliCodecs::batchConvertsAMixedFolderToFlac()
{
    QVERIFY(QDir().mkpath(path("mixed")));
    QCOMPARE(shell(dir_.path(), "sox voice.wav mixed/a.flac && ffmpeg -v error -i voice.wav mixed/b.mp3 && "
                                "ffmpeg -v error -i voice.wav -c:a aac mixed/c.m4a && "
                                "ffmpeg -v error -i voice.wav -c:a libopus mixed/d.opus && cp voice.wav mixed/e.wav"),
             0);
    QStringList sources;
    for (const QString& name : CliFiles::names(path("mixed")))
        sources << path("mixed/" + name);
    CliProcess cli;
    QCOMPARE(cli.run(QStringList{"--quiet", "--bypass", "--output-format", "flac", "--output-dir", path("flacs")} + sources), 0);
    QCOMPARE(CliFiles::names(path("flacs")), (QStringList{"a.flac", "b.flac", "c.flac", "d.flac", "e.flac"}));
    for (const QString& name : CliFiles::names(path("flacs"))) {
        QCOMPARE(probe(path("flacs/" + name), "codec_name"), QString("flac"));
        QVERIFY(std::labs(static_cast<long>(decode(path("flacs/" + name)).size()) - 2L * kRate) < kRate / 10);
    }
}

void TestCliCodecs::hostileFilesAreRefusedCleanly_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("source");
    QTest::newRow("truncated FLAC") << "sox voice.wav whole.flac && head -c 20000 whole.flac > bad.flac" << "bad.flac";
    QTest::newRow("MP3 with garbage frames")
        << "ffmpeg -v error -i voice.wav whole.mp3 && (head -c 2000 whole.mp3; head -c 60000 /dev/urandom) > bad.mp3"
        << "bad.mp3";
    QTest::newRow("zero-length Opus") << ": > bad.opus" << "bad.opus";
    QTest::newRow("text named .mp3") << "for i in $(seq 200); do echo 'not a sound'; done > notes.mp3" << "notes.mp3";
    QTest::newRow("WAVE with a huge fmt chunk")
        << "cp voice.wav huge.wav && printf '\\xff\\xff\\xff\\x7f' | dd of=huge.wav bs=1 seek=16 conv=notrunc status=none"
        << "huge.wav";
}

// A clear message, exit status 1, and nothing left: no output, no hidden part of one.
void TestCliCodecs::hostileFilesAreRefusedCleanly()
{
    QFETCH(QString, make);
    QFETCH(QString, source);
    QCOMPARE(shell(dir_.path(), make), 0);
    const QString out = path("hostile-" + QString(QTest::currentDataTag()).replace(' ', '-') + ".wav");
    CliProcess cli;
    QCOMPARE(cli.run({"--quiet", "--effect", "Time Pitch Shift", "--strength", "50", path(source), out}), 1);
    // The message, then the cause on a line of its own. MP3 decoding may warn on a line before them
    // (libsndfile's MPEG library writes to standard error itself).
    const QStringList lines = cli.err.split('\n');
    int at = lines.indexOf(ErrorMessages::text(2));
    if (at < 0)
        at = lines.indexOf(ErrorMessages::text(7));
    QVERIFY2(at >= 0, qPrintable(cli.err));
    QVERIFY2(at + 1 < lines.size() && !lines[at + 1].trimmed().isEmpty(), qPrintable(cli.err));
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(CliFiles::partOf(out).isEmpty());
}

QTEST_MAIN(TestCliCodecs)
#include "test_cli_codecs.moc"
