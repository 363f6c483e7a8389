// The plot worker on the offscreen platform: stabiliser, hand-off, timer and teardown.
#include "CurveData.h"
#include "DrawPlots.h"

#include <QFrame>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Stands in for the engine: a sound-card run (or not) at a given rate.
class SoundCardRun : public DrawPlots {
public:
    SoundCardRun(QWidget* timeBox, QWidget* specBox) : DrawPlots(timeBox, specBox, nullptr) {}
    bool streaming = true;
    int rate = 44100;
    QSemaphore& feedLock() { return dataLock_; }
    std::atomic<int> workerRuns{0};

protected:
    void run() override
    {
        ++workerRuns;
        DrawPlots::run();
    }
    bool soundCardRunActive() const override { return streaming; }
    int engineSampleRate() const override { return rate; }
};

// A periodic, asymmetric wave: one best alignment per period.
float periodicSample(long n, double period)
{
    const double phase = 6.283185307179586 * static_cast<double>(n) / period;
    return static_cast<float>(0.6 * std::sin(phase) + 0.25 * std::sin(2.0 * phase + 1.0));
}

} // namespace

class TestDrawPlots : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> window;
    QFrame* timeBox = nullptr;
    QFrame* specBox = nullptr;
    std::unique_ptr<SoundCardRun> plots;

    // Feeds count samples of a periodic wave, as the stream callback would.
    void feedWave(long& n, int count, double period, float gain = 1.0f)
    {
        std::vector<float> chunk(count);
        for (int i = 0; i < count; ++i)
            chunk[i] = periodicSample(n++, period);
        plots->feedSamples(count, chunk.data(), gain);
    }

    // Starts a displayed sound-card run with both views shown and one frame on screen.
    void showOneFrame(long& n)
    {
        plots->showViews(true, true);
        plots->startDisplay();
        feedWave(n, 1024, 100.0);
        QTRY_VERIFY(!plots->snapshotReady());
        QVERIFY(!allZero(curveData(timeBox)));
        QVERIFY(!allZero(curveData(specBox)));
    }

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(500, 300);
        timeBox = new QFrame(window.get());
        timeBox->setGeometry(5, 5, 489, 130);
        specBox = new QFrame(window.get());
        specBox->setGeometry(5, 140, 489, 130);
        plots = std::make_unique<SoundCardRun>(timeBox, specBox);
    }

    void cleanup()
    {
        plots.reset();
        window.reset();
    }

    void stabiliserHoldsPeriodicWave_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("period");
        QTest::addColumn<float>("gain");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("stride");
        QTest::newRow("48000 Hz") << 48000 << 160.0 << 0.9f << 500 << 3;
        QTest::newRow("44100 Hz") << 44100 << 147.3 << 0.8f << 500 << 3;
        QTest::newRow("22050 Hz") << 22050 << 73.7 << 1.0f << 250 << 2;
        QTest::newRow("8000 Hz") << 8000 << 53.3 << 0.5f << 125 << 1;
        QTest::newRow("volume 0") << 44100 << 147.3 << 0.0f << 500 << 3;
    }

    // Every frame starts at the first offset whose stride-sampled samples best match the previous
    // frame's (none positive: offset 0), so the shown wave does not drift.
    void stabiliserHoldsPeriodicWave()
    {
        QFETCH(int, rate);
        QFETCH(double, period);
        QFETCH(float, gain);
        QFETCH(int, range);
        QFETCH(int, stride);
        plots->rate = rate;
        plots->showViews(true, true);
        plots->startDisplay();
        QVERIFY(plots->isTimerActive());
        QCOMPARE(plots->specScaleValueKHz(), static_cast<float>(rate) / 2000.0f);
        QCOMPARE(plots->timeScaleValueMs(), 512.0f / static_cast<float>(rate) * 1000.0f);

        std::vector<float> history(1024, 0.0f);  // the cleared ring, then every sample fed
        std::vector<float> reference(100, 0.0f);
        std::vector<double> previous;
        const int chunks[] = {256, 333, 512, 441, 100, 700, 389, 512, 256, 601};
        long n = 0;
        int frame = 0;
        for (int count : chunks) {
            QVERIFY(!plots->snapshotReady());
            for (int i = 0; i < count; ++i)
                history.push_back(periodicSample(n + i, period) * gain);
            feedWave(n, count, period, gain);
            QVERIFY(plots->snapshotReady());
            QTRY_VERIFY(!plots->snapshotReady());

            const float* snap = history.data() + history.size() - 1024;
            float best = 0.0f;
            int offset = 0;
            for (int i = 0; i < range; ++i) {
                float c = 0.0f;
                for (int k = 0; k < 100; ++k)
                    c += reference[k] * snap[i + k * stride];
                if (c > best) {
                    best = c;
                    offset = i;
                }
            }
            if (frame == 0)
                QCOMPARE(offset, 0);
            for (int k = 0; k < 100; ++k)
                reference[k] = snap[offset + k * stride];

            const std::vector<double> shown = curveData(timeBox);
            QCOMPARE(static_cast<int>(shown.size()), 512);
            for (int k = 0; k < 512; ++k)
                QCOMPARE(shown[k], static_cast<double>(snap[offset + k]));
            // Once the ring holds only the wave, consecutive frames stand still: they differ by no
            // more than a one-sample shift of the wave would make.
            const double oneSample = 1.1 * 6.283185307179586 / period * gain;
            if (frame >= 3) {
                for (int k = 0; k < 512; ++k)
                    QVERIFY2(std::fabs(shown[k] - previous[k]) <= oneSample,
                             qPrintable(QString("frame %1, point %2").arg(frame).arg(k)));
            }
            previous = shown;
            ++frame;
        }

        const std::vector<double> spectrum = curveData(specBox);
        QCOMPARE(static_cast<int>(spectrum.size()), 512);
        if (gain == 0.0f) {
            QVERIFY(allZero(previous));
            QVERIFY(allZero(spectrum));
        } else {
            const auto peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
            QVERIFY2(std::fabs(peak + 0.5 - 1024.0 / period) <= 1.0, qPrintable(QString::number(peak)));
            QVERIFY(spectrum[peak] > 80.0);
        }
    }

    // At most one worker run at a time: a tick before afterThread has run starts nothing.
    void tickWhileWorkerInFlightStartsNothing()
    {
        plots->showViews(true, true);
        plots->startDisplay();
        long n = 0;
        feedWave(n, 1024, 100.0);
        QVERIFY(QMetaObject::invokeMethod(plots.get(), "call_timer_timeout"));
        QVERIFY(plots->wait(5000));
        QCOMPARE(plots->workerRuns.load(), 1);
        // The worker has finished but its afterThread is still queued.
        QVERIFY(plots->snapshotReady());
        QVERIFY(QMetaObject::invokeMethod(plots.get(), "call_timer_timeout"));
        QVERIFY(plots->wait(5000));
        QCOMPARE(plots->workerRuns.load(), 1);

        QTRY_VERIFY(!plots->snapshotReady());
        QCOMPARE(plots->workerRuns.load(), 1);
        feedWave(n, 512, 100.0);
        QTRY_COMPARE(plots->workerRuns.load(), 2);
    }

    void hidingBothViewsStopsTimer()
    {
        long n = 0;
        showOneFrame(n);
        plots->showViews(false, false);
        // The timer notices at its next tick.
        QTRY_VERIFY(!plots->isTimerActive());
        feedWave(n, 512, 100.0);
        QTest::qWait(3 * DrawPlots::kFrameIntervalMs);
        QVERIFY(!plots->snapshotReady());

        // Showing a view again during the run restarts it.
        plots->showViews(true, false);
        QVERIFY(plots->isTimerActive());
        feedWave(n, 512, 100.0);
        QTRY_VERIFY(!plots->snapshotReady());
    }

    void runEndClearsDisplays_data()
    {
        QTest::addColumn<bool>("workerInFlight");
        QTest::newRow("idle") << false;
        QTest::newRow("worker in flight") << true;
    }

    void runEndClearsDisplays()
    {
        QFETCH(bool, workerInFlight);
        long n = 0;
        showOneFrame(n);
        if (workerInFlight) {
            feedWave(n, 512, 100.0);
            QVERIFY(QMetaObject::invokeMethod(plots.get(), "call_timer_timeout"));
            QVERIFY(plots->wait(5000));
        }
        plots->stopDisplay();
        QVERIFY(plots->isStopped());
        QTRY_VERIFY(allZero(curveData(timeBox)));
        QVERIFY(allZero(curveData(specBox)));
        QVERIFY(!plots->isTimerActive());
        for (int i = 0; i < PlotFeed::kLength; ++i) {
            QCOMPARE(plots->ring()[i], 0.0f);
            QCOMPARE(plots->snapshot()[i], 0.0f);
        }

        // The next run is displayed again.
        plots->startDisplay();
        QVERIFY(!plots->isStopped());
        QVERIFY(plots->isTimerActive());
        feedWave(n, 1024, 100.0);
        QTRY_VERIFY(!plots->snapshotReady());
        QVERIFY(!allZero(curveData(timeBox)));
    }

    // File-to-file runs never feed the display, so it is not armed for them.
    void runWithoutStreamShowsNothing()
    {
        plots->streaming = false;
        plots->showViews(true, true);
        plots->startDisplay();
        QVERIFY(plots->isStopped());
        QVERIFY(!plots->isTimerActive());
    }

    // Teardown with a feed holding the lock and a worker run whose afterThread never comes.
    void destructionWaitsForFeedAndWorker()
    {
        long n = 0;
        showOneFrame(n);
        feedWave(n, 512, 100.0);
        QVERIFY(QMetaObject::invokeMethod(plots.get(), "call_timer_timeout"));

        QSemaphore& lock = plots->feedLock();
        lock.acquire();
        std::atomic<bool> feedDone{false};
        std::thread feed([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            feedDone.store(true);
            lock.release();
        });
        plots.reset();
        QVERIFY(feedDone.load());
        feed.join();
    }
};

QTEST_MAIN(TestDrawPlots)
#include "test_draw_plots.moc"
