// File-to-file runs, path and file errors, and how starts and destruction wait for a run.
#include "AudioApi.h"
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "EngineSignals.h"
#include "FileSizeLimit.h"
#include "TestWave.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sample rate of the generated inputs and of the card each Rig sets; a source at this rate runs
// without any rate change.
constexpr int kRate = 22050;
// A file limit that lets a WAVE header through and little more.
constexpr rlim_t kRoomForHeader = 144;

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 0.6-amplitude tone at 0.031 rad per sample whose loudness follows a slow sine at 0.0007 rad
// per sample, so it swells and fades like speech and never exceeds 0.6; frame 0 is exactly 0.
std::vector<float> speechLike(int frames)
{
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] = 0.6f * std::sin(0.031f * i) * std::sin(0.0007f * i);
    return s;
}

// Members are destroyed in reverse order: the engine goes first, before the processor it was given
// a pointer to and before the folder its files live in.
class Rig {
public:
    Rig()
    {
        // Every Rig runs the Warp effect at slider 60, so the output differs from the input unless
        // bypass is set.
        processor.setKind(EffectKind::Warp);
        processor.setFactorFromSlider(60);
        engine.setEffectProcessor(&processor);
        engine.setRequestedBlockSize(512);
        engine.setCardSampleRate(kRate);
        engine.setApiNumber(AudioApi::UnixJack);
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes `frames` samples of speechLike into the Rig's own folder; the result of the write is
    // not checked here.
    QString makeInput(int frames, int rate = kRate, const char* name = "in.wav")
    {
        const QString p = path(name);
        TestWave::write(p.toStdString(), speechLike(frames), rate);
        return p;
    }

    QTemporaryDir dir;
    EffectProcessor processor;
    AudioOperations engine;
};

}  // namespace

class TestFileRuns : public QObject {
    Q_OBJECT

private slots:
    void runWritesOneSamplePerInputFrame();
    void bypassReproducesTheInput();
    void stopMidRunLeavesNoOutput();
    void pathErrorsAreReportedAtOnce_data();
    void pathErrorsAreReportedAtOnce();
    void sourceIsCheckedByItsContent();
    void otherNamesOfTheSourceAreTheSameFile_data();
    void otherNamesOfTheSourceAreTheSameFile();
    void fifoSourceIsRefusedWithoutWaiting();
    void failedRecordingStartRemovesOnlyWhatItCreated_data();
    void failedRecordingStartRemovesOnlyWhatItCreated();
    void otherRatesRunFileToFile();
    void missingOutputFolderFailsTheStart();
    void failingWriteMidRunRemovesTheFileAndReports_data();
    void failingWriteMidRunRemovesTheFileAndReports();
    void deviceBehindALinkIsRefused();
    void startWaitsForTheRunningRun();
    void destructionWaitsForTheRun();
    void enginesRunFilesSideBySide();
};

void TestFileRuns::runWritesOneSamplePerInputFrame()
{
    Rig rig;
    // 10000 frames at 22050 Hz, long enough to produce several progress reports.
    QVERIFY(rig.engine.setInputFile(rig.makeInput(10000)));
    QVERIFY(rig.engine.setOutputFile(rig.path("out.wav")));
    EngineSignals log(&rig.engine);
    QVERIFY(rig.engine.start());
    // A file-to-file run opens no audio stream.
    QVERIFY(!rig.engine.usesStream());
    QVERIFY(log.waitForStops(1));
    QCOMPARE(rig.engine.errorCode(), 0);
    QCOMPARE(TestWave::read(rig.path("out.wav").toStdString()).size(), size_t(10000));
    unsigned riff = 0, data = 0;
    QVERIFY(TestWave::headerSizes(rig.path("out.wav").toStdString(), &riff, &data));
    // 20000 bytes of data for 10000 frames: two bytes per frame.
    QCOMPARE(data, 20000u);
    // The header and every frame read: the progress reaches 1.0, then the reader closes at 0.0.
    bool reachedEnd = false;
    // Any report equal to 1.0 counts, wherever it falls in the list.
    for (float f : log.progress)
        reachedEnd = reachedEnd || f == 1.0f;
    QVERIFY(reachedEnd);
    QCOMPARE(log.progress.last(), 0.0f);
    QCOMPARE(log.stops, 1);
}

void TestFileRuns::bypassReproducesTheInput()
{
    Rig rig;
    const QString in = rig.makeInput(7000);
    QVERIFY(rig.engine.setInputFile(in));
    QVERIFY(rig.engine.setOutputFile(rig.path("out.wav")));
    rig.engine.setBypass(true);
    EngineSignals log(&rig.engine);
    QVERIFY(rig.engine.start());
    QVERIFY(log.waitForStops(1));
    const std::vector<float> expected = TestWave::read(in.toStdString());
    const std::vector<float> written = TestWave::read(rig.path("out.wav").toStdString());
    QCOMPARE(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY(std::fabs(written[i] - expected[i]) <= 1.0f / 32767.0f + 1e-7f);
}

void TestFileRuns::stopMidRunLeavesNoOutput()
{
    Rig rig;
    // 400000 frames, so the run is still going when it is paused.
    QVERIFY(rig.engine.setInputFile(rig.makeInput(400000)));
    QVERIFY(rig.engine.setOutputFile(rig.path("out.wav")));
    EngineSignals log(&rig.engine);
    QVERIFY(rig.engine.start());
    rig.engine.pause();
    // Written under a hidden name until it is complete.
    QVERIFY(!QFileInfo::exists(rig.path("out.wav")));
    // QDir::Hidden is needed because the part file's name starts with a dot.
    QCOMPARE(QDir(rig.dir.path()).entryList({".out.wav.part-*.wav"}, QDir::Hidden | QDir::Files).size(), 1);
    rig.engine.stop();
    QVERIFY(log.waitForStops(1));
    // After the stop only the input is left: the part file is removed and no out.wav is made;
    // stopping is not an error, so the code stays 0.
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Hidden | QDir::Files), QStringList{"in.wav"});
    QCOMPARE(rig.engine.errorCode(), 0);
}

void TestFileRuns::pathErrorsAreReportedAtOnce_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("code");
    // A path given as both input and output is refused with 11; an output whose extension is not a
    // known format is refused with 8, even when the name is just ".wav".
    QTest::newRow("same file") << "dir/voz.wav" << "dir/voz.wav" << 11;
    QTest::newRow("output no format's") << "" << "saida.wav.txt" << 8;
    QTest::newRow("output bare extension") << "" << ".wav" << 8;
}

void TestFileRuns::pathErrorsAreReportedAtOnce()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, code);
    Rig rig;
    EngineSignals log(&rig.engine);
    bool accepted = true;
    if (!input.isEmpty())
        accepted = rig.engine.setInputFile(input);
    // setOutputFile comes before `&& accepted` so it runs even when the input was already refused.
    if (!output.isEmpty())
        accepted = rig.engine.setOutputFile(output) && accepted;
    QVERIFY(!accepted);
    QCOMPARE(rig.engine.errorCode(), code);
    // Each row has exactly one refused call, hence one error signal; it is polled because it may
    // arrive through the event loop.
    QTRY_COMPARE(log.errors, 1);
}

// A source's name decides nothing: what it holds is checked once it is read.
void TestFileRuns::sourceIsCheckedByItsContent()
{
    Rig rig;
    EngineSignals log(&rig.engine);
    QFile text(rig.path("voz.mp3"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write(QByteArray("palavras, não som\n").repeated(30)) > 0);
    text.close();
    // Accepted at once: the set call does not look inside the file, and no error is signalled
    // until it is checked.
    QVERIFY(rig.engine.setInputFile(rig.path("voz.mp3")));
    QVERIFY(rig.engine.setOutputFile(rig.path("out.wav")));
    QCOMPARE(log.errors, 0);
    QVERIFY(!rig.engine.checkInputFile(true));
    QVERIFY2(rig.engine.errorCode() == AudioOperations::InputUnreadable ||
                 rig.engine.errorCode() == AudioOperations::InputNotWave,
             qPrintable(QString::number(rig.engine.errorCode())));
    QTRY_COMPARE(log.errors, 1);
    // The failed check also keeps start from creating the output.
    QVERIFY(!rig.engine.start());
    QVERIFY(!QFileInfo::exists(rig.path("out.wav")));

    QVERIFY(QFile::remove(rig.path("voz.mp3")));
    // Same .mp3 name, now holding a real WAVE file: the check passes on content alone.
    rig.makeInput(1000, kRate, "voz.mp3");
    QVERIFY(rig.engine.checkInputFile(false));
}

void TestFileRuns::otherNamesOfTheSourceAreTheSameFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("hard link") << "hard";
    QTest::newRow("symbolic link") << "symbolic";
}

void TestFileRuns::otherNamesOfTheSourceAreTheSameFile()
{
    QFETCH(QString, kind);
    Rig rig;
    const QString in = rig.makeInput(1000);
    const QString other = rig.path("other.wav");
    if (kind == "hard")
        QCOMPARE(::link(qPrintable(in), qPrintable(other)), 0);
    else
        QVERIFY(QFile::link(in, other));
    EngineSignals log(&rig.engine);
    QVERIFY(rig.engine.setInputFile(in));
    // Refused with 11 whichever of the two is set first.
    QVERIFY(!rig.engine.setOutputFile(other));
    QCOMPARE(rig.engine.errorCode(), 11);
    // Clears the input so the other name can be taken as output, for the reverse order.
    rig.engine.clearInputFile();
    QVERIFY(rig.engine.setOutputFile(other));
    QVERIFY(!rig.engine.setInputFile(in));
    QCOMPARE(rig.engine.errorCode(), 11);
    QTRY_COMPARE(log.errors, 2);
    // Neither refusal touched the source: it still holds all 1000 frames.
    QCOMPARE(TestWave::read(in.toStdString()).size(), size_t(1000));
}

void TestFileRuns::fifoSourceIsRefusedWithoutWaiting()
{
    Rig rig;
    const QString fifo = rig.path("pipe.wav");
    QCOMPARE(::mkfifo(qPrintable(fifo), 0600), 0);
    QVERIFY(rig.engine.setInputFile(fifo));
    QVERIFY(rig.engine.setOutputFile(rig.path("out.wav")));
    EngineSignals log(&rig.engine);
    // Opening a FIFO for reading would wait for a writer that never comes.
    QVERIFY(!rig.engine.checkInputFile(true));
    // The check stops at the file type, so it fails with code 2 and never opens the pipe.
    QCOMPARE(rig.engine.errorCode(), 2);
    QCOMPARE(rig.engine.errorDetail(), QStringLiteral("not a regular file"));
    QVERIFY(!rig.engine.start());
    QCOMPARE(rig.engine.errorCode(), 2);
    // The refused start still sends one stop signal.
    QTRY_COMPARE(log.stops, 1);
    QVERIFY(!QFileInfo::exists(rig.path("out.wav")));
}

void TestFileRuns::failedRecordingStartRemovesOnlyWhatItCreated_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("new file") << "nothing";
    QTest::newRow("through a link to a new file") << "link";
    QTest::newRow("over an existing file") << "file";
}

void TestFileRuns::failedRecordingStartRemovesOnlyWhatItCreated()
{
    QFETCH(QString, before);
    Rig rig;
    const QString out = rig.path("rec.wav");
    const QString target = rig.path("target.wav");
    // The link points at target.wav, which does not exist yet.
    if (before == "link")
        QVERIFY(QFile::link(target, out));
    else if (before == "file")
        QVERIFY(TestWave::write(out.toStdString(), speechLike(100), kRate));
    // An audio API this build lacks: the stream cannot open after the file was made.
    rig.engine.setApiNumber(99);
    QVERIFY(rig.engine.setOutputFile(out));
    QVERIFY(!rig.engine.start());
    // Code 4: the recording file was made, then the stream failed to open.
    QCOMPARE(rig.engine.errorCode(), 4);
    QVERIFY(!rig.engine.errorDetail().isEmpty());
    if (before == "nothing") {
        QVERIFY(!QFileInfo::exists(out));
    } else if (before == "link") {
        // The link the test made stays, while the file created through it is removed again.
        QVERIFY(QFileInfo(out).isSymLink());
        QVERIFY(!QFileInfo::exists(target));
    } else {
        // A file that was there before the start is left in place.
        QVERIFY(QFileInfo::exists(out));
    }
}

void TestFileRuns::otherRatesRunFileToFile()
{
    Rig rig;
    QVERIFY(rig.engine.setInputFile(rig.makeInput(1000, 96000)));
    QVERIFY(rig.engine.setOutputFile(rig.path("out.wav")));
    EngineSignals log(&rig.engine);
    // File to file no device takes part: a rate the effects do not run at is processed at the
    // nearest one they do, and the output is written back at the source's.
    QVERIFY(rig.engine.checkInputFile(true));
    // 96000 Hz is processed at 48000 Hz.
    QCOMPARE(rig.engine.effectiveSampleRate(), 48000);
    QVERIFY(rig.engine.start());
    QVERIFY(log.waitForStops(1));
    QCOMPARE(rig.engine.errorCode(), int(AudioOperations::NoError));
    QCOMPARE(log.errors, 0);
    int rate = 0;
    QCOMPARE(TestWave::read(rig.path("out.wav").toStdString(), &rate).size(), size_t(1000));
    // Same frame count and the source's rate in the written file, despite processing at 48000 Hz.
    QCOMPARE(rate, 96000);

    // 22050 Hz to a file runs under every API, ASIO's table included (a file-to-file run opens none);
    // to the card, ASIO's table refuses it.
    const struct {
        unsigned api;
        bool toCard;
    } apis[] = {{5, false}, {6, true}, {3, true}, {2, true}, {99, true}};
    QVERIFY(rig.engine.setInputFile(rig.makeInput(1000, 22050, "b.wav")));
    Rig card;
    // Each Rig has its own folder, so the two "b.wav" files do not clash.
    QVERIFY(card.engine.setInputFile(card.makeInput(1000, 22050, "b.wav")));
    for (const auto& c : apis) {
        rig.engine.setApiNumber(c.api);
        QVERIFY2(rig.engine.checkInputFile(false), qPrintable(QString::number(c.api)));
        card.engine.setApiNumber(c.api);
        QCOMPARE(card.engine.checkInputFile(false), c.toCard);
    }
}

void TestFileRuns::missingOutputFolderFailsTheStart()
{
    Rig rig;
    QVERIFY(rig.engine.setInputFile(rig.makeInput(1000)));
    // Accepted when set: the missing folder is only found when start creates the file.
    QVERIFY(rig.engine.setOutputFile(rig.path("nowhere/out.wav")));
    EngineSignals log(&rig.engine);
    QVERIFY(!rig.engine.start());
    // The refusal sends both an error and a stop signal.
    QCOMPARE(rig.engine.errorCode(), int(AudioOperations::OutputRefused));
    QTRY_COMPARE(log.errors, 1);
    QTRY_COMPARE(log.stops, 1);
    // The token came back: the next start runs.
    QVERIFY(rig.engine.setOutputFile(rig.path("out.wav")));
    QVERIFY(rig.engine.start());
    QVERIFY(log.waitForStops(1));
}

void TestFileRuns::failingWriteMidRunRemovesTheFileAndReports_data()
{
    QTest::addColumn<int>("frames");
    // 10000 frames overflow the write buffer, so a write fails while the run goes on.
    QTest::newRow("fails while writing") << 10000;
    // A short output fits the write buffer: only the final flush at close fails.
    QTest::newRow("fails at close") << 1000;
}

void TestFileRuns::failingWriteMidRunRemovesTheFileAndReports()
{
    QFETCH(int, frames);
    Rig rig;
    const QString out = rig.path("full.wav");
    // The existing output is written before the limit is set, so it is whole at 100 frames.
    QVERIFY(TestWave::write(out.toStdString(), speechLike(100), kRate));
    const QByteArray before = readAll(out);
    QVERIFY(rig.engine.setInputFile(rig.makeInput(frames)));
    QVERIFY(rig.engine.setOutputFile(out));
    EngineSignals log(&rig.engine);
    {
        // As on a full disk: the header fits, the samples do not.
        FileSizeLimit limit(kRoomForHeader);
        QVERIFY(limit.ok);
        QVERIFY(rig.engine.start());
        QVERIFY(log.waitForStops(1));
    }
    // Code 3 with EFBIG as the detail: the error a write past the process's file-size limit
    // reports.
    QCOMPARE(rig.engine.errorCode(), 3);
    QTRY_COMPARE(log.errors, 1);
    QCOMPARE(rig.engine.errorDetail(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    // The file that was there stays whole, and nothing of the run is left beside it.
    QCOMPARE(readAll(out), before);
    // No part file is left beside the original.
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Hidden | QDir::Files), (QStringList{"full.wav", "in.wav"}));
}

void TestFileRuns::deviceBehindALinkIsRefused()
{
    Rig rig;
    const QString out = rig.path("full.wav");
    // The link points at a character device, not a regular file.
    QVERIFY(QFile::link("/dev/full", out));
    QVERIFY(rig.engine.setInputFile(rig.makeInput(1000)));
    QVERIFY(rig.engine.setOutputFile(out));
    // Refused at start, before anything is written through the link.
    QVERIFY(!rig.engine.start());
    QCOMPARE(rig.engine.errorCode(), int(AudioOperations::OutputRefused));
    QCOMPARE(rig.engine.errorDetail(), QStringLiteral("not a regular file"));
    // Neither the link nor the device it points to is removed.
    QVERIFY(QFileInfo(out).isSymLink());
    QVERIFY(QFileInfo::exists("/dev/full"));
}

void TestFileRuns::startWaitsForTheRunningRun()
{
    Rig rig;
    QVERIFY(rig.engine.setInputFile(rig.makeInput(400000)));
    QVERIFY(rig.engine.setOutputFile(rig.path("first.wav")));
    EngineSignals log(&rig.engine);
    QVERIFY(rig.engine.start());
    // Pausing keeps the first run alive while the second start is made.
    rig.engine.pause();

    // The new start stops the paused run and waits until it has given the token back.
    QVERIFY(rig.engine.setOutputFile(rig.path("second.wav")));
    QVERIFY(rig.engine.start());
    // The stopped first run removed its partial output before the second start returned.
    QVERIFY(!QFileInfo::exists(rig.path("first.wav")));
    // The first run's stop plus the second's; 60 s allows for the full 400000 frames of the second
    // run.
    QVERIFY(log.waitForStops(2, 60000));
    QCOMPARE(TestWave::read(rig.path("second.wav").toStdString()).size(), size_t(400000));
}

void TestFileRuns::destructionWaitsForTheRun()
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.wav");
    const QString out = dir.filePath("out.wav");
    QVERIFY(TestWave::write(in.toStdString(), speechLike(400000), kRate));
    EffectProcessor processor;
    processor.setKind(EffectKind::Warp);
    // On the heap so it can be deleted mid-run; unlike a Rig it gets no card rate or block size,
    // since a file run does not use them.
    auto* engine = new AudioOperations;
    engine->setEffectProcessor(&processor);
    engine->setApiNumber(AudioApi::UnixJack);
    QVERIFY(engine->setInputFile(in));
    QVERIFY(engine->setOutputFile(out));
    QVERIFY(engine->start());
    engine->pause();
    // The paused run is still in progress when the engine is deleted.
    delete engine;
    // The stopped run removed its output before the engine went away.
    QVERIFY(!QFileInfo::exists(out));
}

// Engines with their own effect processors share nothing: running at once, each writes what it
// writes alone (under ThreadSanitizer too).
void TestFileRuns::enginesRunFilesSideBySide()
{
    constexpr int kEngines = 3;
    // Each Rig has its own folder and processor, so the same file names never clash.
    Rig rigs[kEngines];
    // Declared after the rigs, so each log is destroyed before the engine it watches; kept across
    // both passes, so the second run is its second stop.
    std::unique_ptr<EngineSignals> logs[kEngines];
    std::vector<QByteArray> alone;
    for (int i = 0; i < kEngines; ++i) {
        Rig& rig = rigs[i];
        // Sliders -40, 0 and 40 and inputs of 30000, 31000 and 32000 frames give each engine
        // different output.
        rig.processor.setFactorFromSlider(-40 + 40 * i);
        QVERIFY(rig.engine.setInputFile(rig.makeInput(30000 + 1000 * i)));
        QVERIFY(rig.engine.setOutputFile(rig.path("alone.wav")));
        logs[i] = std::make_unique<EngineSignals>(&rig.engine);
        QVERIFY(rig.engine.start());
        // The first pass runs each engine alone, one after another, to record the bytes it writes
        // when nothing else runs.
        QVERIFY(logs[i]->waitForStops(1));
        QFile f(rig.path("alone.wav"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        alone.push_back(f.readAll());
        rig.engine.clearOutputFile();
        QVERIFY(rig.engine.setOutputFile(rig.path("together.wav")));
    }
    for (Rig& rig : rigs)
        QVERIFY(rig.engine.start());
    for (int i = 0; i < kEngines; ++i) {
        QVERIFY(logs[i]->waitForStops(2));
        QCOMPARE(rigs[i].engine.errorCode(), 0);
        QFile f(rigs[i].path("together.wav"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte-for-byte equal to the engine's output when it ran alone.
        QCOMPARE(f.readAll(), alone[static_cast<size_t>(i)]);
    }
}

// No GUI application is made; the event loop still lets the QTRY macros and signals run.
QTEST_GUILESS_MAIN(TestFileRuns)
#include "test_file_runs.moc"
