// The server changes its period in the middle of a run (a program with other latency needs joins
// the graph): the run follows it to its end, the change counts as an xrun, and the recording goes
// on in the user's routing, which the engine makes again on the reopened stream. On the test JACK
// server, whose period is put back afterwards (the JACK tests run one at a time).
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "EngineSignals.h"
#include "JackRig.h"
#include "TestJackClient.h"
#include "TestWave.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = JackRig::kRate;
constexpr int kStretch = kRate;  // frames run at each period
constexpr int kFixturePeriod = 1024;  // the test server's own, put back afterwards

// Runs the event loop (the engine's relay watches the stream there) until the client has recorded
// `frames` more frames.
bool runFor(const TestJackClient& client, int frames)
{
    const int target = client.recorded() + frames;
    QElapsedTimer waited;
    waited.start();
    while (client.recorded() < target && waited.elapsed() < 20000)
        QTest::qWait(10);
    return client.recorded() >= target;
}

bool setServerPeriod(int frames)
{
    return QProcess::execute(QStringLiteral("jack_bufsize"), {QString::number(frames)}) == 0;
}

}  // namespace

class TestEnginePeriodChange : public QObject {
    Q_OBJECT

private slots:
    void recordingFollowsThePeriod();
    void cleanupTestCase() { setServerPeriod(kFixturePeriod); }

private:
    QTemporaryDir dir_;
};

void TestEnginePeriodChange::recordingFollowsThePeriod()
{
    JackRig e;
    const QString file = dir_.filePath("recording.wav");
    QVERIFY(e.engine.setOutputFile(file));
    TestJackClient client(std::vector<float>(1000, 0.5f), 12.0);
    QVERIFY2(e.engine.start(), qPrintable(e.engine.errorDetail()));
    QVERIFY(client.connectEngine());
    // The routing is read a few times a second: let it see the client's connections.
    QVERIFY(runFor(client, kStretch));

    const long long before = e.engine.streamFrames();
    QVERIFY(setServerPeriod(2048));
    QVERIFY(runFor(client, kStretch));
    QVERIFY(setServerPeriod(128));
    QVERIFY(runFor(client, kStretch));
    // Still running, and the engine took input at both new periods.
    QCOMPARE(e.engine.runState(), int(AudioOperations::Running));
    QTRY_VERIFY_WITH_TIMEOUT(e.engine.streamFrames() - before > kStretch, 5000);
    QVERIFY2(e.engine.xruns() >= 2, qPrintable(QString::number(e.engine.xruns())));
    QCOMPARE(e.engine.blockInUse(), 128);

    e.engine.stop();
    QVERIFY(e.log.waitForStops(1));
    QCOMPARE(e.engine.errorCode(), 0);
    QCOMPARE(e.log.errors, 0);

    // The test client's signal went on reaching the recording after each change: the last
    // second holds it (a reopen costs a fraction of a second).
    const std::vector<float> written = TestWave::read(file.toStdString());
    QVERIFY(written.size() >= size_t(2 * kStretch));
    const auto tail = written.end() - kRate / 2;
    const long heard = std::count_if(tail, written.end(), [](float v) { return std::abs(v - 0.5f) < 1e-3f; });
    QVERIFY2(heard > kRate / 4, qPrintable(QString::number(heard)));
}

QTEST_GUILESS_MAIN(TestEnginePeriodChange)
#include "test_engine_period_change.moc"
