// The stream callback driven directly with given buffers: queueing, pause, end of file, gain ramp.
#include "AudioApi.h"
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "FileSizeLimit.h"
#include "PlotFeed.h"
#include "StreamSession.h"
#include "TestWave.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The rate every test prepares the run at and writes its files at; the gain step in the ramp test
// is derived from it.
constexpr int kRate = 22050;
// The block length each Rig requests; the tests give their periods as fractions and multiples of
// it and check that blockInUse reports it after prepare.
constexpr int kBlock = 512;  // Warp at 22050 Hz with R = 512

// A signal that never repeats a value, so that shifts and gaps show.
float signal(int i)
{
    // Values lie from 0.25 to just under 0.75 and come round again every 997 samples; none is
    // zero, so the tests can take the first non-zero sample as the start of the sound and every
    // zero as silence.
    return 0.25f + 0.5f * static_cast<float>(i % 997) / 997.0f;
}

// Drives AudioOperations' callback directly through its client's processPeriod, with bypass on, so
// that what is played can be compared sample for sample with what went in.
class Rig {
public:
    // The defaults of one capture and two playback channels let channelsDiffer check that every
    // playback channel carries the same samples as the first.
    explicit Rig(int captureChannels = 1, int playbackChannels = 2)
    {
        processor.setKind(EffectKind::Warp);
        engine.setEffectProcessor(&processor);
        engine.setRequestedBlockSize(kBlock);
        engine.setInputDevice(0, static_cast<unsigned>(captureChannels));
        engine.setOutputDevice(0, static_cast<unsigned>(playbackChannels));
        engine.setApiNumber(AudioApi::UnixJack);
        engine.setBypass(true);
        this->captureChannels = captureChannels;
        this->playbackChannels = playbackChannels;
    }

    // One period from the capture side: frames of the running signal on every capture channel.
    int call(int frames, std::vector<float>& played)
    {
        // Interleaved capture buffer: channel 0 carries the running signal, every other channel
        // -0.9, a value the signal never takes, so a sample taken from the wrong channel shows in
        // what is played.
        std::vector<float> in(static_cast<size_t>(frames * captureChannels));
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < captureChannels; ++c)
                in[static_cast<size_t>(i * captureChannels + c)] = c == 0 ? signal(position + i) : -0.9f;
        // Advancing position makes successive calls continue the signal, so the played output can
        // be checked against signal(i) over several periods.
        position += frames;
        return callWith(in.data(), frames, played);
    }

    // Opens the input file and sets the run up as the file-to-card start does.
    bool startFile(const QString& path)
    {
        // Short-circuits at the first step that fails; the run is prepared at the rate of the file
        // that was opened rather than at a card rate.
        return engine.setInputFile(path) && engine.streamRun().openSource(path.toStdString()) &&
               engine.streamRun().prepare(engine.streamRun().sourceRate());
    }

    // One period with no capture buffer (file to sound card).
    int callWith(const float* in, int frames, std::vector<float>& played)
    {
        // Filled with 7.0f, a value neither the signal nor silence takes, so any output sample the
        // callback leaves unwritten stands out.
        std::vector<float> out(static_cast<size_t>(frames * playbackChannels), 7.0f);
        // 1 once the run has ended, as a backend tells its library.
        const int result = engine.streamRun().client().processPeriod(out.data(), in, frames) ? 0 : 1;
        // Only the first playback channel is kept in played; the others are compared with it and
        // any mismatch latches channelsDiffer.
        for (int i = 0; i < frames; ++i) {
            for (int c = 1; c < playbackChannels; ++c)
                if (out[static_cast<size_t>(i * playbackChannels + c)] != out[static_cast<size_t>(i * playbackChannels)])
                    channelsDiffer = true;
            played.push_back(out[static_cast<size_t>(i * playbackChannels)]);
        }
        return result;
    }

    EffectProcessor processor;
    AudioOperations engine;
    int captureChannels;
    int playbackChannels;
    // Index of the next signal sample that call feeds in.
    int position = 0;
    // Latched: once set, it stays true for the rest of the Rig's life.
    bool channelsDiffer = false;
};

// Writes `length` samples of the test signal to a WAVE file; expected receives them as read back.
bool writeSignalFile(const QString& path, int length, std::vector<float>& expected)
{
    std::vector<float> samples(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<size_t>(i)] = signal(i);
    // The file stores quantised samples, so the tests compare playback with what the file reads
    // back as, not with signal itself.
    if (!TestWave::write(path.toStdString(), samples, kRate))
        return false;
    expected = TestWave::read(path.toStdString());
    // False if the read-back length differs, which the callers turn into a failed test before any
    // playback.
    return expected.size() == samples.size();
}

}  // namespace

class TestStreamCallback : public QObject {
    Q_OBJECT

private slots:
    void unofferedSizesAndRatesAreRefused();
    void periodsOfTwoBlocksPlayInOrder();
    void periodsOfHalfABlockStartSilentThenRunWithoutGaps();
    void twoChannelCaptureUsesTheFirstChannel();
    void gainRampReachesTheTargetExactly();
    void pauseHoldsTheFileAndPlaysSilence();
    void endOfFileSilencesTheRestAndEndsOneCallLater();
    void shortPeriodsStillPlayTheWholeFile();
    void fileToCardPlaysTheFileAtAnyPeriod_data();
    void fileToCardPlaysTheFileAtAnyPeriod();
    void zeroBlockLengthIsRefused();
    void plotsReceiveTheNewInputWithTheGain();
    void cardToFileWritesBlocksAndMonitorsThem();
    void failingWriteEndsTheRunAndKeepsTheRecording_data();
    void failingWriteEndsTheRunAndKeepsTheRecording();
};

void TestStreamCallback::unofferedSizesAndRatesAreRefused()
{
    Rig rig;
    QVERIFY(rig.engine.setCardSampleRate(kRate));
    // Zero, negative, odd, too large and the largest int are each refused; the earlier setting of
    // kBlock must survive all of them.
    for (int size : {7, 0, -1, 65536, std::numeric_limits<int>::max()})
        QVERIFY2(!rig.engine.setRequestedBlockSize(size), qPrintable(QString::number(size)));
    for (int rate : {1000, 1000000, 0, -1})
        QVERIFY2(!rig.engine.setCardSampleRate(rate), qPrintable(QString::number(rate)));
    // What was set before stands, and runs.
    QVERIFY(rig.engine.streamRun().prepare(kRate));
    // blockInUse still being 512 after prepare shows that no refused size replaced the requested
    // one.
    QCOMPARE(rig.engine.blockInUse(), kBlock);
    QCOMPARE(rig.engine.effectiveSampleRate(), kRate);
    std::vector<float> played;
    // 0 is the backend's value for "keep running".
    QCOMPARE(rig.call(kBlock, played), 0);
    // A rate that reaches the start sequence straight is refused there too, before any buffer is sized.
    for (int rate : {1000, 1000000}) {
        // A fresh Rig whose prepare is handed the rate directly, bypassing setCardSampleRate's
        // check.
        Rig other;
        QVERIFY(!other.engine.streamRun().prepare(rate));
        QCOMPARE(other.engine.errorCode(), int(AudioOperations::RateNotSupported));
        // The processor keeping 22050 shows that the refused rate never reached it.
        QCOMPARE(other.processor.sampleRate(), 22050);
    }
}

void TestStreamCallback::periodsOfTwoBlocksPlayInOrder()
{
    Rig rig;
    QVERIFY(rig.engine.streamRun().prepare(kRate));
    QCOMPARE(rig.engine.blockInUse(), kBlock);
    QCOMPARE(rig.engine.runState(), int(AudioOperations::Running));
    std::vector<float> played;
    for (int k = 0; k < 3; ++k)
        QCOMPARE(rig.call(2 * kBlock, played), 0);
    QCOMPARE(played.size(), size_t(6 * kBlock));
    for (int i = 0; i < 6 * kBlock; ++i)
        QCOMPARE(played[static_cast<size_t>(i)], signal(i));
    QVERIFY(!rig.channelsDiffer);
}

void TestStreamCallback::periodsOfHalfABlockStartSilentThenRunWithoutGaps()
{
    Rig rig;
    QVERIFY(rig.engine.streamRun().prepare(kRate));
    std::vector<float> played;
    // The first 256 frames do not complete a 512-frame block, so this call can only play silence;
    // its return value is not checked.
    rig.call(kBlock / 2, played);
    for (float v : played)
        QCOMPARE(v, 0.0f);
    played.clear();
    for (int k = 0; k < 9; ++k)
        rig.call(kBlock / 2, played);
    // From the second call on, one period late and continuous.
    for (size_t i = 0; i < played.size(); ++i)
        QCOMPARE(played[i], signal(static_cast<int>(i)));
}

void TestStreamCallback::twoChannelCaptureUsesTheFirstChannel()
{
    // Two capture channels into one playback channel; the second capture channel carries -0.9, so
    // equality with signal below shows that only the first is used.
    Rig rig(2, 1);
    QVERIFY(rig.engine.streamRun().prepare(kRate));
    std::vector<float> played;
    rig.call(kBlock, played);
    rig.call(kBlock, played);
    for (int i = 0; i < 2 * kBlock; ++i)
        QCOMPARE(played[static_cast<size_t>(i)], signal(i));
}

void TestStreamCallback::gainRampReachesTheTargetExactly()
{
    Rig rig;
    // Set before prepare, so the run starts at gain 0 rather than ramping down from an earlier
    // gain.
    rig.engine.setTargetGain(0.0f);
    QVERIFY(rig.engine.streamRun().prepare(kRate));
    QCOMPARE(rig.engine.gain(), 0.0f);
    // The gain moves one step per block, a full swing taking 500 ms: 512 × 1000 / (500 × 22050) ≈
    // 0.04644, so 0 to 1 takes about 21.5 calls and 40 calls finish any leg.
    const float step = kBlock * 1000.0f / (500.0f * kRate);
    // A constant input, so each played sample is 0.5 times the gain in force.
    const std::vector<float> dc(kBlock, 0.5f);

    struct Leg {
        float target;
    } legs[] = {{1.0f}, {0.3f}, {0.3f + 0.5f * step}};
    for (const Leg& leg : legs) {
        rig.engine.setTargetGain(leg.target);
        float previous = rig.engine.gain();
        const bool rising = leg.target > previous;
        for (int k = 0; k < 40; ++k) {
            std::vector<float> played;
            rig.callWith(dc.data(), kBlock, played);
            const float g = rig.engine.gain();
            // The gain never passes the target, from either side.
            QVERIFY(rising ? g <= leg.target : g >= leg.target);
            // Each call moves the gain by exactly one step, unless it lands on the target.
            QVERIFY(qAbs(qAbs(g - previous) - step) < 1e-6f || g == leg.target);
            // The block's last sample carries the gain reached by the end of the call.
            QCOMPARE(played.back(), 0.5f * g);
            previous = g;
        }
        QCOMPARE(rig.engine.gain(), leg.target);
    }
}

void TestStreamCallback::pauseHoldsTheFileAndPlaysSilence()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.wav");
    std::vector<float> samples(10 * kBlock);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = signal(static_cast<int>(i));
    QVERIFY(TestWave::write(path.toStdString(), samples, kRate));
    const std::vector<float> expected = TestWave::read(path.toStdString());

    Rig rig;
    QVERIFY(rig.startFile(path));

    std::vector<float> played;
    // Two blocks of the file play before the pause, so the held position below is 1024 frames.
    rig.callWith(nullptr, 2 * kBlock, played);
    rig.engine.pause();
    // Changing the target while paused: the check below that the gain stays at 1.0 shows that no
    // ramp runs during a pause.
    rig.engine.setTargetGain(0.2f);
    std::vector<float> paused;
    for (int k = 0; k < 3; ++k)
        QCOMPARE(rig.callWith(nullptr, 2 * kBlock, paused), 0);
    for (float v : paused)
        QCOMPARE(v, 0.0f);
    QCOMPARE(rig.engine.gain(), 1.0f);
    // The file position is held where the pause found it.
    QCOMPARE(rig.engine.streamFrames(), 2LL * kBlock);
    // Back to unity before resuming, so the rest of the file plays at full level and can be
    // compared with the file exactly.
    rig.engine.setTargetGain(1.0f);
    rig.engine.resume();
    int calls = 0;
    // Runs until the callback returns 1; ten calls of two blocks are more than the file needs, so
    // the bound catches a run that never ends.
    while (rig.callWith(nullptr, 2 * kBlock, played) == 0)
        QVERIFY(++calls < 10);
    // The file went on from where the pause held it.
    QVERIFY(played.size() >= expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        QCOMPARE(played[i], expected[i]);
    for (size_t i = expected.size(); i < played.size(); ++i)
        QCOMPARE(played[i], 0.0f);
}

void TestStreamCallback::endOfFileSilencesTheRestAndEndsOneCallLater()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.wav");
    // 3.25 blocks, 1664 samples: two calls of 1024 frames cover it and leave 384 samples of
    // silence after it.
    const int length = 3 * kBlock + kBlock / 4;
    std::vector<float> expected;
    QVERIFY(writeSignalFile(path, length, expected));

    Rig rig;
    QVERIFY(rig.startFile(path));
    std::vector<float> played;
    QCOMPARE(rig.callWith(nullptr, 2 * kBlock, played), 0);
    QCOMPARE(rig.callWith(nullptr, 2 * kBlock, played), 0);
    // The run is already Stopped although this call returned 0; the backend learns of the end only
    // on the next call.
    QCOMPARE(rig.engine.runState(), int(AudioOperations::Stopped));
    QCOMPARE(played.size(), size_t(4 * kBlock));
    for (int i = 0; i < length; ++i)
        QCOMPARE(played[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]);
    for (size_t i = length; i < played.size(); ++i)
        QCOMPARE(played[i], 0.0f);
    // The call after the end returns 1, telling the library to stop.
    QCOMPARE(rig.callWith(nullptr, 2 * kBlock, played), 1);
}

void TestStreamCallback::shortPeriodsStillPlayTheWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.wav");
    // 552 samples played 200 frames at a time, so the last block of the file is only partly
    // filled.
    const int length = kBlock + 40;
    std::vector<float> expected;
    QVERIFY(writeSignalFile(path, length, expected));

    Rig rig;
    QVERIFY(rig.startFile(path));
    std::vector<float> played;
    int calls = 0;
    while (rig.callWith(nullptr, 200, played) == 0)
        QVERIFY(++calls < 20);
    // Leading latency and trailing padding are silence; since no file sample is zero, what is left
    // must be the file exactly, with nothing lost or repeated.
    std::vector<float> sound;
    for (float v : played)
        if (v != 0.0f)
            sound.push_back(v);
    QCOMPARE(sound, expected);
}

void TestStreamCallback::fileToCardPlaysTheFileAtAnyPeriod_data()
{
    QTest::addColumn<int>("period");
    // Periods far below the block once made the queues overflow; the rest show nothing is lost.
    for (int period : {kBlock / 8, 100, kBlock / 2, kBlock - 1, kBlock, 3 * kBlock / 2, 2 * kBlock, 4 * kBlock})
        QTest::addRow("%d", period) << period;
}

void TestStreamCallback::fileToCardPlaysTheFileAtAnyPeriod()
{
    QFETCH(int, period);
    QTemporaryDir dir;
    const QString path = dir.filePath("in.wav");
    // 24 blocks and 123 samples, so the last block is only partly filled by the file.
    const int length = 24 * kBlock + 123;
    std::vector<float> expected;
    QVERIFY(writeSignalFile(path, length, expected));

    Rig rig;
    QVERIFY(rig.startFile(path));
    // Queues are sized for this period before its first call, as a run does when it learns the
    // period.
    rig.engine.streamRun().sizeQueuesFor(period);
    std::vector<float> played;
    // With period 100: (12411 + 512) / 100 + 3 = 132 calls at most before the test counts the run
    // as not ending.
    const int calls = (length + kBlock) / period + 3;  // the last block is padded to its end
    int call = 0;
    while (rig.callWith(nullptr, period, played) == 0)
        QVERIFY2(++call <= calls, "the run did not end with the file");
    // Every sample of the file, in order, with nothing before but silence of less than one period.
    const auto first = std::find_if(played.begin(), played.end(), [](float v) { return v != 0.0f; });
    // Any latency before the sound is less than one period.
    QVERIFY(first - played.begin() < period);
    QVERIFY(static_cast<size_t>(played.end() - first) >= expected.size());
    QVERIFY(std::equal(expected.begin(), expected.end(), first));
    // After the file, only silence, including the padding of the last block.
    QVERIFY(std::all_of(first + static_cast<long>(expected.size()), played.end(), [](float v) { return v == 0.0f; }));
    // No error, in particular no queue overflow, was reported during the run.
    QCOMPARE(rig.engine.errorCode(), 0);
}

void TestStreamCallback::zeroBlockLengthIsRefused()
{
    // Without a processor there is no block length: no run begins, and a period that comes anyway
    // plays silence and asks the library to stop.
    struct Quiet : StreamSession::Listener {
        // Counts sessionEnded calls, to check that the listener hears of the end once only.
        int ended = 0;
        void sessionProgress(float) override {}
        void sessionFailed(StreamSession::Failure) override {}
        void sessionEnded() override { ++ended; }
    } listener;
    StreamSession session(listener, AudioOperations::kQueueLength);
    StreamSession::Setup setup;
    setup.playbackChannels = 2;
    // With no processor set, begin refuses and the session stays Stopped.
    QVERIFY(!session.begin(setup));
    QCOMPARE(session.runState(), int(StreamSession::Stopped));
    // 64 output samples for 32 frames on two playback channels, all set to 1.0 so that the
    // silencing shows.
    std::vector<float> out(64, 1.0f);
    std::vector<float> in(32, 0.5f);
    QVERIFY(!session.processPeriod(out.data(), in.data(), 32));
    QVERIFY(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    // The first refused period tells the listener the session has ended.
    QCOMPARE(listener.ended, 1);
    std::fill(out.begin(), out.end(), 1.0f);
    // A second period is silenced again but does not report the end a second time.
    QVERIFY(!session.processPeriod(out.data(), in.data(), 32));
    QVERIFY(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    QCOMPARE(listener.ended, 1);
}

void TestStreamCallback::plotsReceiveTheNewInputWithTheGain()
{
    Rig rig;
    PlotFeed feed;
    feed.setTimeOn(true);
    rig.engine.setPlots(&feed);
    // Set before prepare, so the gain is already 0.5 when the first period arrives.
    rig.engine.setTargetGain(0.5f);
    QVERIFY(rig.engine.streamRun().prepare(kRate));
    std::vector<float> played;
    rig.call(300, played);
    // The plots receive each new input sample once, scaled by the gain.
    QCOMPARE(feed.ringPos(), 300);
    for (int i = 0; i < 300; ++i)
        QCOMPARE(feed.ring()[i], signal(i) * 0.5f);
    rig.engine.pause();
    rig.call(300, played);
    // While paused, the ring position does not move: nothing new reaches the plots.
    QCOMPARE(feed.ringPos(), 300);
}

void TestStreamCallback::cardToFileWritesBlocksAndMonitorsThem()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.wav");
    Rig rig;
    rig.engine.setTargetGain(0.5f);
    QVERIFY(rig.engine.setOutputFile(path));
    // The recording is opened before prepare, as the card-to-file start does.
    QVERIFY(rig.engine.streamRun().openRecording(path.toStdString(), kRate));
    QVERIFY(rig.engine.streamRun().prepare(kRate));
    std::vector<float> played;
    for (int k = 0; k < 7; ++k)
        rig.call(3 * kBlock / 2, played);
    rig.engine.stop();
    // The call after stop returns 1 to end the run.
    QCOMPARE(rig.call(3 * kBlock / 2, played), 1);
    // The disk thread writes behind the callback; the owning thread closes the file.
    rig.engine.settle();

    // Seven periods of 1.5 blocks: ten whole blocks reached the file, without gain.
    const std::vector<float> written = TestWave::read(path.toStdString());
    // Only the ten complete blocks reached the file; the half block left over is not written.
    QCOMPARE(written.size(), size_t(10 * kBlock));
    for (size_t i = 0; i < written.size(); ++i)
        QCOMPARE(written[i], TestWave::quantised(signal(static_cast<int>(i))));
    unsigned riff = 0, data = 0;
    QVERIFY(TestWave::headerSizes(path.toStdString(), &riff, &data));
    // 5120 mono 16-bit samples are 10240 bytes of data; the RIFF size adds the 36 bytes of header
    // after the size field.
    QCOMPARE(data, unsigned(20 * kBlock));
    QCOMPARE(riff, data + 36);
    // The device played what the file received, with the gain, once a whole period was written.
    std::vector<float> sound(played.begin(), played.begin() + 7 * 3 * kBlock / 2);
    size_t first = 0;
    while (first < sound.size() && sound[first] == 0.0f)
        ++first;
    // The monitor is silent for the first period of 768 frames, then plays the input at half level
    // from its first sample.
    QCOMPARE(first, size_t(3 * kBlock / 2));
    for (size_t i = first; i < sound.size(); ++i)
        QCOMPARE(sound[i], signal(static_cast<int>(i - first)) * 0.5f);
}

void TestStreamCallback::failingWriteEndsTheRunAndKeepsTheRecording_data()
{
    QTest::addColumn<bool>("throughLink");
    // A file the run made, cut short by the file size limit: what reached it stays, also when the
    // user named it through a link (the link stays a link).
    QTest::newRow("through a link, over the size limit") << true;
    QTest::newRow("file over the size limit") << false;
}

void TestStreamCallback::failingWriteEndsTheRunAndKeepsTheRecording()
{
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    const QString path = dir.filePath("full.wav");
    // Of rlim_t, the type of a process resource limit; the expected error detail shows writes past
    // it failing with EFBIG.
    constexpr rlim_t kRoom = 64 * 1024;
    const QString target = dir.filePath("target.wav");
    // The link is made before its target exists, so the recording creates target.wav through it.
    if (throughLink)
        QVERIFY(QFile::link(target, path));
    auto limit = std::make_unique<FileSizeLimit>(kRoom);
    QVERIFY(limit->ok);
    Rig rig;
    QVERIFY(rig.engine.setOutputFile(path));
    QVERIFY(rig.engine.streamRun().openRecording(path.toStdString(), kRate));
    QVERIFY(rig.engine.streamRun().prepare(kRate));
    std::vector<float> played;
    int calls = 0;
    while (rig.engine.runState() == AudioOperations::Running && calls < 1000) {
        // A block per call; each call has to keep returning 0 while the run is still Running.
        QCOMPARE(rig.call(kBlock, played), 0);
        ++calls;
        // At the pace of a card, for the disk thread to meet the limit before the ring is full.
        QThread::msleep(1);
    }
    // Waits for the disk thread before the limit is lifted and before the file is examined.
    rig.engine.settle();
    if (limit)
        limit->lift();
    // The run ended on its own within the bound, well before the disk could have filled.
    QVERIFY(calls < 1000);
    QCOMPARE(rig.engine.errorCode(), int(AudioOperations::OutputUnwritable));
    QCOMPARE(rig.engine.errorDetail(), QString::fromLocal8Bit(std::strerror(EFBIG))
                                           + QStringLiteral(". The recording up to that moment is kept."));
    // The run did not replace the link with a file.
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
    // Everything written up to the limit stays in the file, which is exactly 64 KiB.
    QCOMPARE(QFileInfo(path).size(), qint64(kRoom));
    const std::vector<float> kept = TestWave::read(path.toStdString());
    QVERIFY(!kept.empty());
    for (size_t i = 0; i < kept.size(); ++i)
        QCOMPARE(kept[i], TestWave::quantised(signal(static_cast<int>(i))));
    // After the failure, the next period tells the library to stop.
    QCOMPARE(rig.call(kBlock, played), 1);
}

QTEST_GUILESS_MAIN(TestStreamCallback)
#include "test_stream_callback.moc"
