// A disk that stalls during a sound-card run: every file read or write held for 300 ms once a
// second, on a JACK server at 48000 Hz with 128-frame periods. The recording holds the input
// without a sample repeated or missing, and the played file has no gap, beyond the periods that
// the server itself skipped and reported as xruns (a busy machine): a stall in the audio thread
// would lose 300 ms at a time.
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "EngineSignals.h"
#include "JackRig.h"
#include "TestJackClient.h"
#include "TestJackServer.h"
#include "TestWave.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 128;
constexpr int kRunFrames = 3 * kRate + kRate / 2;  // three stalls
constexpr auto kStall = std::chrono::milliseconds(300);
constexpr auto kStallEvery = std::chrono::seconds(1);
// Distinct 16-bit steps, so that every sample tells where in the signal it is.
constexpr int kCounterLength = 65535;
constexpr float kStep = 1.0f / 32767.0f;

// Each sample a distinct 16-bit step, so that every sample tells where in the signal it is.
std::vector<float> counterSignal(int frames)
{
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] = TestWave::quantised(static_cast<float>(i % kCounterLength - kCounterLength / 2) * kStep);
    return s;
}

// Holds the calling thread for kStall once every kStallEvery.
struct StallingDisk {
    void operator()()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < kStallEvery)
            return;
        last = now;
        ++stalls;
        std::this_thread::sleep_for(kStall);
    }
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    int stalls = 0;
};

// From the first sound on, `got` must run through `signal` (looped) one sample after another up to
// its last sound, with no more samples lost, repeated or silent than `allowed` (what the server's
// own xruns account for). An empty text, or what is wrong.
QString continuityProblem(const std::vector<float>& got, const std::vector<float>& signal, size_t allowed)
{
    const auto first = std::find_if(got.begin(), got.end(), [](float v) { return v != 0.0f; });
    if (first == got.end())
        return QStringLiteral("no signal");
    const auto last = std::find_if(got.rbegin(), got.rend(), [](float v) { return v != 0.0f; }).base();
    const size_t end = static_cast<size_t>(last - got.begin());
    const size_t n = signal.size();
    size_t expected = 0;
    size_t lost = 0;
    for (size_t i = static_cast<size_t>(first - got.begin()); i < end; ++i) {
        if (got[i] == signal[expected % n]) {
            ++expected;
            continue;
        }
        if (got[i] == 0.0f) {
            ++lost;  // silence played while the source was late
            continue;
        }
        const auto at = std::find(signal.begin(), signal.end(), got[i]);
        if (at == signal.end())
            return QStringLiteral("sample %1 (%2) is not in the signal").arg(i).arg(got[i]);
        const size_t jump = (static_cast<size_t>(at - signal.begin()) + n - expected % n) % n;
        if (i == static_cast<size_t>(first - got.begin())) {
            expected += jump + 1;  // where the signal was when the run began
            continue;
        }
        // Forward: samples lost; backward: a period the server played again.
        lost += std::min(jump, n - jump);
        expected += jump + 1;
    }
    if (lost > allowed)
        return QStringLiteral("%1 samples lost or silent; the server's xruns explain %2").arg(lost).arg(allowed);
    return QString();
}

}  // namespace

class TestEngineStall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordingKeepsEverySampleThroughStalls();
    void playedFileHasNoGapThroughStalls();

private:
    std::unique_ptr<TestJackServer> server_;
    QTemporaryDir dir_;
};

void TestEngineStall::initTestCase()
{
    server_ = std::make_unique<TestJackServer>(TestJackServer::nameFor("stall"), kRate, kPeriod);
    QVERIFY2(server_->start(), server_->log().c_str());
}

void TestEngineStall::recordingKeepsEverySampleThroughStalls()
{
    JackRig e(kRate);
    StallingDisk disk;
    e.engine.setDiskHook(std::ref(disk));
    const QString file = dir_.filePath("recording.wav");
    QVERIFY(e.engine.setOutputFile(file));
    const std::vector<float> signal = counterSignal(kCounterLength);
    TestJackClient client(signal, 8.0);
    QVERIFY2(e.engine.start(), qPrintable(e.engine.errorDetail()));
    QVERIFY(client.connectEngine());
    client.waitFrames(kRunFrames);
    e.engine.stop();
    QVERIFY(e.log.waitForStops(1));
    QCOMPARE(e.engine.errorCode(), 0);
    QVERIFY(disk.stalls >= 3);
    // The dummy server reports xruns whenever the machine falls behind, whoever is late: told,
    // not asserted. A callback held by the disk would be dropped by the server (or stall the
    // graph for the whole 300 ms), which the checks below would see.
    qInfo("xruns during the run: %d", client.xruns());

    const std::vector<float> written = TestWave::read(file.toStdString());
    QVERIFY(written.size() >= size_t(kRunFrames / 2));
    const QString problem = continuityProblem(written, signal, static_cast<size_t>(client.xruns()) * kPeriod);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestEngineStall::playedFileHasNoGapThroughStalls()
{
    JackRig e(kRate);
    StallingDisk disk;
    e.engine.setDiskHook(std::ref(disk));
    const QString file = dir_.filePath("source.wav");
    // Longer than the disk thread reads ahead at the start, so reads go on during the run.
    const int ahead = DiskThread::kSecondsBuffered * kRate;
    QVERIFY(TestWave::write(file.toStdString(), counterSignal(ahead + kRunFrames + kRate), kRate));
    QVERIFY(e.engine.setInputFile(file));
    TestJackClient client({}, 8.0);
    QVERIFY2(e.engine.start(), qPrintable(e.engine.errorDetail()));
    QVERIFY(client.connectEngine());
    client.waitFrames(kRunFrames);
    e.engine.stop();
    QVERIFY(e.log.waitForStops(1));
    QCOMPARE(e.engine.errorCode(), 0);
    QVERIFY(disk.stalls >= 3);
    qInfo("xruns during the run: %d", client.xruns());

    // What reached the client: the file, sample after sample.
    const std::vector<float> got = client.received(0);
    // One turn of the counter as the file gives it back.
    std::vector<float> turn = TestWave::read(file.toStdString());
    turn.resize(kCounterLength);
    const QString problem = continuityProblem(got, turn, static_cast<size_t>(client.xruns()) * kPeriod);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestEngineStall)
#include "test_engine_stall.moc"
