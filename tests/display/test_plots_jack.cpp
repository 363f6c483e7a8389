// The plot worker during a live sound-card run on the test JACK server.
#include "CurveData.h"
#include "DrawPlots.h"
#include "JackRig.h"
#include "TestJackClient.h"

#include <QFrame>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kGain = 0.8f;
// The time plot's peak is expected between 0.9 and 1.01 of kAmplitude * kGain, which is 0.4.
constexpr double kAmplitude = 0.5;

// 441 Hz: exactly 100 samples a period, so the looped second joins without a step.
std::vector<float> tone()
{
    // One second of samples. With 100 samples a period it holds a whole number of periods, 441 at
    // 44100 Hz.
    std::vector<float> s(JackRig::kRate);
    for (int i = 0; i < JackRig::kRate; ++i)
        s[i] = static_cast<float>(kAmplitude * std::sin(6.283185307179586 * i / 100.0));
    return s;
}

double peak(const std::vector<double>& values)
{
    double m = 0.0;
    for (double v : values)
        m = std::max(m, std::fabs(v));
    return m;
}

} // namespace

class TestPlotsJack : public QObject {
    Q_OBJECT

private slots:
    void cardToCardRunFillsBothViews()
    {
        QWidget window;
        auto* timeBox = new QFrame(&window);
        timeBox->setGeometry(5, 5, 489, 130);
        auto* specBox = new QFrame(&window);
        specBox->setGeometry(5, 140, 489, 130);

        JackRig rig;
        AudioOperations& engine = rig.engine;
        engine.setTargetGain(kGain);
        DrawPlots plots(timeBox, specBox, &engine);
        // The engine and the plots are wired to each other before the engine starts.
        engine.setPlots(&plots);

        TestJackClient client(tone());
        QVERIFY(client.isOpen());
        plots.showViews(true, true);
        QVERIFY(engine.start());
        plots.startDisplay();
        QVERIFY(!plots.isStopped());
        QVERIFY(plots.isTimerActive());
        // The spectrum scale ends at 22.05 kHz, half of a 44100 Hz rate.
        QCOMPARE(plots.specScaleValueKHz(), 22.05f);
        QVERIFY(client.connectEngine());

        // The tone arrives scaled by the output gain.
        QTRY_VERIFY_WITH_TIMEOUT(peak(curveData(timeBox)) > 0.9 * kAmplitude * kGain, 5000);
        // QTRY above polls for up to 5000 ms until the tone shows. This upper bound then rules out
        // any extra gain.
        QVERIFY(peak(curveData(timeBox)) <= 1.01 * kAmplitude * kGain);
        const std::vector<double> spectrum = curveData(specBox);
        // Index of the strongest spectrum level. At 44100 Hz over 1024 points, 441 Hz is 10.24 in
        // (k + 0.5) terms.
        const auto top = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
        // 441 Hz lies between levels 9 and 10 ((k + 0.5) * 44100 / 1024 Hz).
        QVERIFY2(top == 9 || top == 10, qPrintable(QString::number(top)));
        QVERIFY(spectrum[top] > 100.0);

        engine.stop();
        // Waits until the rig's log records one stop before the display is stopped.
        QVERIFY(rig.log.waitForStops(1));
        plots.stopDisplay();
        // Polled, because the curves may clear only once the event loop has run.
        QTRY_VERIFY(allZero(curveData(timeBox)));
        QVERIFY(allZero(curveData(specBox)));
        QVERIFY(!plots.isTimerActive());
        QCOMPARE(rig.log.errors, 0);
    }
};

QTEST_MAIN(TestPlotsJack)
#include "test_plots_jack.moc"
