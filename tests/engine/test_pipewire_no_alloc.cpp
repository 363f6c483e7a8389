// The PipeWire backend's audio thread allocates nothing from one period to the next: counted on that
// thread alone, around the client's calls (the monitor stream runs between them on the same thread),
// while the stream runs on the test PipeWire session and the graph changes its period.
#include "AllocationCounter.h"
#include "CopyClient.h"
#include "PipeWireBackend.h"

#include <QProcess>
#include <QtTest>

#include <atomic>

namespace {

constexpr int kSessionQuantum = 1024;
constexpr int kOtherQuantum = 256;
// The first periods set the thread up (its first touch of the buffers, the library's own start).
constexpr int kWarmUpPeriods = 20;
constexpr int kRunMs = 1500;

// Counts what the audio thread allocates between the end of one call and the start of the next:
// the backend's own work and the library's around it.
class CountingClient : public CopyClient {
public:
    using CopyClient::CopyClient;

    bool processPeriod(float* output, const float* input, int frames) override
    {
        const long entered = threadHeapAllocations();
        if (calls() >= kWarmUpPeriods)
            between_.fetch_add(entered - exited_, std::memory_order_relaxed);
        const bool going = CopyClient::processPeriod(output, input, frames);
        exited_ = threadHeapAllocations();
        return going;
    }
    long allocationsBetweenCalls() const { return between_.load(std::memory_order_relaxed); }

private:
    long exited_ = 0;  // audio thread only
    std::atomic<long> between_{0};
};

void forceQuantum(int frames)
{
    QCOMPARE(QProcess::execute("pw-metadata", {"-n", "settings", "0", "clock.force-quantum", QString::number(frames)}), 0);
}

}  // namespace

class TestPipeWireNoAlloc : public QObject {
    Q_OBJECT

private slots:
    void periodsAllocateNothing_data();
    void periodsAllocateNothing();
};

void TestPipeWireNoAlloc::periodsAllocateNothing_data()
{
    QTest::addColumn<bool>("asSource");
    QTest::addColumn<bool>("withInput");
    QTest::addColumn<bool>("monitor");
    QTest::newRow("card to card") << false << true << false;
    QTest::newRow("card to the voice source") << true << true << false;
    QTest::newRow("card to the voice source and its monitor") << true << true << true;
    QTest::newRow("playback only") << false << false << false;
}

void TestPipeWireNoAlloc::periodsAllocateNothing()
{
    QFETCH(bool, asSource);
    QFETCH(bool, withInput);
    QFETCH(bool, monitor);
    StreamRequest request;
    request.outputAsSource = asSource;
    request.monitor = monitor;
    request.withInput = withInput;
    CountingClient client(withInput ? 1 : 0, request.outputChannels);
    PipeWireBackend backend;
    QVERIFY2(backend.open(request, client), backend.error().c_str());
    QVERIFY(backend.start());
    QTest::qWait(kRunMs);
    forceQuantum(kOtherQuantum);
    QTest::qWait(kRunMs);
    forceQuantum(kSessionQuantum);
    QTest::qWait(kRunMs / 3);
    backend.stop();
    backend.close();
    QVERIFY2(client.calls() > 2 * kWarmUpPeriods, qPrintable(QString::number(client.calls())));
    QVERIFY(client.periodSizes().count(kOtherQuantum));
    QCOMPARE(client.allocationsBetweenCalls(), 0L);
}

QTEST_GUILESS_MAIN(TestPipeWireNoAlloc)
#include "test_pipewire_no_alloc.moc"
