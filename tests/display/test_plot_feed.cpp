// The plot feed: the ring, the snapshot hand-off, dropped samples and an audio side that never waits.
#include "PlotFeed.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

constexpr int kLength = PlotFeed::kLength;

// Lets the test hold the lock the way the display side does.
class LockablePlotFeed : public PlotFeed {
public:
    // Gives the test the same semaphore the feed tries to take, so it can hold it while a feed
    // runs.
    QSemaphore& lock() { return dataLock_; }
};

// first, first + 1, ... as floats (exact below 2^24).
std::vector<float> ramp(int count, float first = 1.0f)
{
    std::vector<float> v(count);
    for (int i = 0; i < count; ++i)
        v[i] = first + static_cast<float>(i);
    return v;
}

std::vector<float> ringCopy(const PlotFeed& feed)
{
    // A copy in storage order, starting at index 0. It is not the oldest-first order of the
    // snapshot.
    return std::vector<float>(feed.ring(), feed.ring() + kLength);
}

std::vector<float> snapshotCopy(const PlotFeed& feed)
{
    return std::vector<float>(feed.snapshot(), feed.snapshot() + kLength);
}

void feed(PlotFeed& f, const std::vector<float>& samples, float gain = 1.0f)
{
    // The gain is applied per sample: the ring is expected to hold sample times gain.
    f.feedSamples(static_cast<int>(samples.size()), samples.data(), gain);
}

}  // namespace

class TestPlotFeed : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyWithNoRequest();
    void snapshotIsOldestFirst();
    void longFeedKeepsOnlyItsFirst1024();
    void hiddenViewsDropSamples_data();
    void hiddenViewsDropSamples();
    void waitingSnapshotStaysWhileTheRingMoves();
    void volumeZeroGivesZeros();
    void clearKeepsTheWritePosition();
    void feedReturnsAtOnceWhenTheLockIsTaken();
    void feedingAndReadingOnTwoThreads();
};

// With no request outstanding, snapshotReady reads true. It turns false only between
// requestSnapshot and the feed that serves it.
void TestPlotFeed::startsEmptyWithNoRequest()
{
    PlotFeed f;
    QVERIFY(f.snapshotReady());
    QCOMPARE(f.ringPos(), 0);
    QVERIFY(!f.timeOn());
    QVERIFY(!f.specOn());
    QCOMPARE(ringCopy(f), std::vector<float>(kLength, 0.0f));
    QCOMPARE(snapshotCopy(f), std::vector<float>(kLength, 0.0f));
}

void TestPlotFeed::snapshotIsOldestFirst()
{
    PlotFeed f;
    f.setTimeOn(true);
    // 1100 samples in three feeds: the ring has wrapped once.
    feed(f, ramp(600), 0.5f);
    // After 600 + 300 = 900 samples the ring has not wrapped yet. The request below is then served
    // by the 200-sample feed.
    feed(f, ramp(300, 601.0f), 0.5f);
    f.requestSnapshot();
    QVERIFY(!f.snapshotReady());
    feed(f, ramp(200, 901.0f), 0.5f);
    QVERIFY(f.snapshotReady());
    // 1100 samples wrap once, so the position is 1100 - 1024 = 76.
    QCOMPARE(f.ringPos(), 1100 - kLength);

    const std::vector<float> snap = snapshotCopy(f);
    // Oldest first, the snapshot starts at sample 77 (index 1100 - kLength + 1) and ends with
    // sample 1100, which at gain 0.5 is 550.
    for (int i = 0; i < kLength; ++i)
        QCOMPARE(snap[i], (1100 - kLength + 1 + i) * 0.5f);
    QCOMPARE(snap[kLength - 1], 550.0f);
}

void TestPlotFeed::longFeedKeepsOnlyItsFirst1024()
{
    PlotFeed f;
    f.setSpecOn(true);
    feed(f, ramp(100, -100.0f));
    f.requestSnapshot();
    // Only the first 1024 of these 1500 samples are kept, so the position goes from 100 to (100 +
    // 1024) mod 1024 = 100. The snapshot becomes 1..1024, and the earlier -100..-1 are fully
    // overwritten.
    feed(f, ramp(1500));
    QCOMPARE(f.ringPos(), 100);
    const std::vector<float> snap = snapshotCopy(f);
    QCOMPARE(snap, ramp(kLength));
}

void TestPlotFeed::hiddenViewsDropSamples_data()
{
    QTest::addColumn<bool>("timeOn");
    QTest::addColumn<bool>("specOn");
    QTest::addColumn<bool>("shown");
    QTest::newRow("both hidden") << false << false << false;
    QTest::newRow("time plot only") << true << false << true;
    QTest::newRow("spectrum only") << false << true << true;
    QTest::newRow("both shown") << true << true << true;
}

// Ten samples are written first so the ring has known contents. If both views are then off, the
// next feed must leave ring, position and pending request as they were. Otherwise the 50 new
// samples land at 10..59 and ring[59] = 500 + 49.
void TestPlotFeed::hiddenViewsDropSamples()
{
    QFETCH(bool, timeOn);
    QFETCH(bool, specOn);
    QFETCH(bool, shown);
    PlotFeed f;
    f.setTimeOn(true);
    feed(f, ramp(10));
    const std::vector<float> before = ringCopy(f);

    f.setTimeOn(timeOn);
    f.setSpecOn(specOn);
    f.requestSnapshot();
    feed(f, ramp(50, 500.0f));
    QCOMPARE(f.ringPos(), shown ? 60 : 10);
    QCOMPARE(f.snapshotReady(), shown);
    if (!shown)
        QCOMPARE(ringCopy(f), before);
    else
        QCOMPARE(f.ring()[59], 549.0f);
}

// A served snapshot stays fixed while later feeds move the ring, until the next request. 1000 +
// 399 = 1399 lands at index 699, since 300 + 400 = 700 samples have been written.
void TestPlotFeed::waitingSnapshotStaysWhileTheRingMoves()
{
    PlotFeed f;
    f.setTimeOn(true);
    f.requestSnapshot();
    feed(f, ramp(300));
    QVERIFY(f.snapshotReady());
    const std::vector<float> delivered = snapshotCopy(f);
    QCOMPARE(delivered[kLength - 1], 300.0f);

    feed(f, ramp(400, 1000.0f));
    QCOMPARE(f.ringPos(), 700);
    QCOMPARE(f.ring()[699], 1399.0f);
    QCOMPARE(snapshotCopy(f), delivered);

    // The next request picks up everything the ring gathered meanwhile.
    f.requestSnapshot();
    // One new sample serves the new request. The snapshot then ends with it, after the ring's
    // newest old sample, 1399.
    feed(f, ramp(1, 5000.0f));
    QCOMPARE(f.snapshot()[kLength - 1], 5000.0f);
    QCOMPARE(f.snapshot()[kLength - 2], 1399.0f);
}

void TestPlotFeed::volumeZeroGivesZeros()
{
    PlotFeed f;
    f.setTimeOn(true);
    feed(f, ramp(kLength));
    f.requestSnapshot();
    // Values alternate in sign with magnitudes from 0.25 up toward 0.75. A full ring's worth
    // overwrites every slot, so each one must come out as zero at gain 0.
    std::vector<float> loud(kLength);
    for (int i = 0; i < kLength; ++i)
        loud[i] = (i % 2 ? -1.0f : 1.0f) * (0.25f + 0.5f * static_cast<float>(i) / kLength);
    feed(f, loud, 0.0f);
    QCOMPARE(ringCopy(f), std::vector<float>(kLength, 0.0f));
    QCOMPARE(snapshotCopy(f), std::vector<float>(kLength, 0.0f));
}

void TestPlotFeed::clearKeepsTheWritePosition()
{
    PlotFeed f;
    f.setTimeOn(true);
    f.requestSnapshot();
    feed(f, ramp(123));
    // clearData zeroes both buffers but leaves the write position at 123. The next feed then
    // writes at 123 and 124.
    f.clearData();
    QCOMPARE(ringCopy(f), std::vector<float>(kLength, 0.0f));
    QCOMPARE(snapshotCopy(f), std::vector<float>(kLength, 0.0f));
    QCOMPARE(f.ringPos(), 123);

    f.requestSnapshot();
    feed(f, ramp(2, 7.0f));
    QCOMPARE(f.ring()[123], 7.0f);
    // The snapshot ends with 7 and 8 and has zeros before them, because the cleared ring held only
    // zeros.
    QCOMPARE(f.snapshot()[kLength - 1], 8.0f);
    QCOMPARE(f.snapshot()[kLength - 3], 0.0f);
}

void TestPlotFeed::feedReturnsAtOnceWhenTheLockIsTaken()
{
    LockablePlotFeed f;
    f.setTimeOn(true);
    feed(f, ramp(10));
    const std::vector<float> before = ringCopy(f);
    f.requestSnapshot();

    // While the test holds the lock, a feed must return without writing anything and without
    // serving the pending request.
    f.lock().acquire();
    const std::vector<float> samples = ramp(100, 50.0f);
    // On a thread of its own, so that a feed that waited for the lock fails the test instead of hanging it.
    auto done = std::async(std::launch::async, [&] { feed(f, samples); });
    // Thirty seconds is the bound on how long a feed may take to come back.
    const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The lock is released before waiting on the future, so a feed that did block can finish and
    // the test reports a failure instead of hanging.
    f.lock().release();
    done.wait();
    QVERIFY2(returned, "the feed waited for the lock");
    QCOMPARE(ringCopy(f), before);
    QCOMPARE(f.ringPos(), 10);
    QVERIFY(!f.snapshotReady());

    // Once the lock is free again, feeding works as before.
    feed(f, samples);
    // The same 100 samples now land at 10..109 and serve the request that the blocked attempt left
    // pending.
    QCOMPARE(f.ringPos(), 110);
    QVERIFY(f.snapshotReady());
}

void TestPlotFeed::feedingAndReadingOnTwoThreads()
{
    // The feeding thread counts 1, 2, 3 ... (restarting after kTop), in blocks of varying size.
    // Every snapshot must then be a run of zeros (from a clear) followed by consecutive counts.
    constexpr float kTop = 1 << 22;
    // Counts stay below 2^22, so every count and count + 1 is exact in float.
    PlotFeed f;
    f.setTimeOn(true);
    f.setSpecOn(true);
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        std::vector<float> block(kLength + 17);
        float next = 1.0f;
        for (int round = 0; !stop.load(std::memory_order_relaxed); ++round) {
            // Block sizes cycle through 1..kLength + 17 in steps of 37 mod 1041. Some blocks
            // therefore exceed the ring and exercise truncation.
            const int count = 1 + (round * 37) % static_cast<int>(block.size());
            for (int i = 0; i < count; ++i) {
                block[i] = next;
                next = next == kTop ? 1.0f : next + 1.0f;
            }
            // Samples past the first 1024 never reach the ring, so the count restarts there.
            if (count > kLength)
                next = block[kLength - 1] == kTop ? 1.0f : block[kLength - 1] + 1.0f;
            // If count is 1030, only block[0..1023] are stored, so the count has just resumed
            // after block[1023].
            f.feedSamples(count, block.data(), 1.0f);
            std::this_thread::yield();
        }
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int snapshots = 0;
    float lastNewest = 0.0f;
    bool timedOut = false;
    QString fault;
    // Stops at 2000 snapshots or at the first fault. Every 16th snapshot is followed by a clear,
    // which is what produces the leading zeros.
    for (; snapshots < 2000 && fault.isEmpty(); ++snapshots) {
        f.requestSnapshot();
        // Spins until the feeder serves the request, bounded by the 60-second deadline.
        while (!f.snapshotReady() && !timedOut) {
            std::this_thread::yield();
            timedOut = std::chrono::steady_clock::now() > deadline;
        }
        if (timedOut)
            break;
        const float* snap = f.snapshot();
        int i = 0;
        // Skips the leading zeros left by a clear.
        while (i < kLength && snap[i] == 0.0f)
            ++i;
        if (i == kLength)
            fault = QStringLiteral("snapshot %1 holds only zeros").arg(snapshots);
        // ++i starts the comparison one past the first nonzero value. A wrap from kTop back to 1
        // counts as consecutive.
        for (++i; i < kLength && fault.isEmpty(); ++i) {
            const bool follows = snap[i] == snap[i - 1] + 1.0f || (snap[i - 1] == kTop && snap[i] == 1.0f);
            if (!follows)
                fault = QStringLiteral("snapshot %1: %2 then %3 at %4")
                            .arg(snapshots).arg(snap[i - 1]).arg(snap[i]).arg(i);
        }
        // An unchanged newest value means the request was served without any samples newer than
        // the previous snapshot.
        if (snap[kLength - 1] == lastNewest)
            fault = QStringLiteral("snapshot %1 brought no new samples").arg(snapshots);
        lastNewest = snap[kLength - 1];
        if (snapshots % 16 == 15)
            f.clearData();
    }
    // Relaxed ordering is enough because the flag carries no data, and join waits for the feeder
    // to see it.
    stop.store(true, std::memory_order_relaxed);
    feeder.join();
    QVERIFY2(!timedOut, "no snapshot arrived");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(snapshots, 2000);
}

QTEST_GUILESS_MAIN(TestPlotFeed)
#include "test_plot_feed.moc"
