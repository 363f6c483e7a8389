// DrawPlots: timer-driven worker runs, the waveform stabiliser and the two Qwt views.
#include "DrawPlots.h"

#include "AudioOperations.h"
#include "escalaFreq.h"
#include "poeImagem.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>

#include <QFrame>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* kInnerPlotImage = ":/image/plots/innerplot.png";
const QColor kGridColour(60, 70, 90, 150);
const QColor kCurveColour(18, 225, 220, 255);
constexpr QwtPlot::Axis kAxes[] = {QwtPlot::yLeft, QwtPlot::xBottom, QwtPlot::yRight, QwtPlot::xTop};

// Stabiliser search per sample rate: more offsets at a coarser stride as the rate grows.
struct SearchSettings {
    int range;
    int stride;
};

SearchSettings searchSettingsFor(float fs)
{
    if (fs < 16000.0f)
        return {125, 1};
    if (fs < 36000.0f)
        return {250, 2};
    return {500, 3};
}

} // namespace

DrawPlots::DrawPlots(QWidget* timeParent, QWidget* specParent, AudioOperations* engine)
    : QThread(nullptr), specParent(specParent), timeParent(timeParent), engine(engine)
{
    for (int i = 0; i < kPoints; ++i)
        xValues[i] = i;
    updateTimer.setInterval(kFrameIntervalMs);
    connect(&updateTimer, &QTimer::timeout, this, &DrawPlots::call_timer_timeout);
    connect(this, &QThread::finished, this, &DrawPlots::afterThread, Qt::QueuedConnection);
    buildPlots();
}

DrawPlots::~DrawPlots()
{
    stopped = true;
    // Feeds that still come drop their samples at once.
    setTimeOn(false);
    setSpecOn(false);
    updateTimer.stop();
    // afterThread runs on this thread and will never come now: wait for the worker itself.
    joinWorker();
    disconnect();
    updateTimer.disconnect();
    // The frames may already have deleted their children (and with them the curves).
    delete timePlot;
    delete specPlot;
    delete specScale;
    delete timeScale;
}

void DrawPlots::buildPlots()
{
    timePlot = makePlot(timeParent, kPoints - 1, (kPoints - 1) * 0.125, -1.0, 1.0, 0.5, timeCurve);
    timeCurve->setRawSamples(xValues.data(), timeValues.data(), kPoints);
    timeScale = makeScale(timeParent, timePlot, &timeScaleValue);

    specPlot = makePlot(specParent, points - 1, (points - 1) * 0.125, 20.0, 120.0, 20.0, specCurve);
    specCurve->setRawSamples(xValues.data(), specValues.data(), points);
    specScale = makeScale(specParent, specPlot, &specScaleValue);

    clearDisplays();
}

QwtPlot* DrawPlots::makePlot(QWidget* parent, double xMax, double xStep, double yMin, double yMax,
                             double yStep, QwtPlotCurve*& curve)
{
    auto* plot = new QwtPlot(parent);
    plot->setGeometry(38, 8, parent->width() - 43, parent->height() - 38);
    plot->plotLayout()->setAlignCanvasToScales(false);
    for (QwtPlot::Axis axis : kAxes)
        plot->plotLayout()->setCanvasMargin(-1, axis);
    plot->setEnabled(false);
    plot->setAutoReplot(false);
    plot->setAutoFillBackground(false);
    plot->setBackgroundRole(QPalette::NoRole);
    {
        poeImagem background(plot, kInnerPlotImage);
    }
    plot->setAxisScale(QwtPlot::yLeft, yMin, yMax, yStep);
    plot->setAxisScale(QwtPlot::yRight, yMin, yMax, yStep);
    plot->setAxisScale(QwtPlot::xTop, 0.0, xMax, xStep);
    plot->setAxisScale(QwtPlot::xBottom, 0.0, xMax, xStep);
    for (QwtPlot::Axis axis : kAxes)
        plot->enableAxis(axis, false);

    auto* grid = new QwtPlotGrid;
    grid->enableX(true);
    grid->enableY(true);
    grid->setMajorPen(kGridColour);
    grid->setZ(0.0);
    grid->attach(plot);

    curve = new QwtPlotCurve;
    curve->setCurveAttribute(QwtPlotCurve::Fitted, true);
    curve->setPen(kCurveColour);
    curve->attach(plot);

    if (auto* canvas = qobject_cast<QFrame*>(plot->canvas()))
        canvas->setLineWidth(1);
    return plot;
}

escalaFreq* DrawPlots::makeScale(QWidget* parent, QwtPlot* plot, float* value)
{
    auto* scale = new escalaFreq(parent, value);
    scale->setGeometry(plot->x() - 4, plot->y() + plot->height() + 5, plot->width() + 4, 10);
    return scale;
}

void DrawPlots::startDisplay()
{
    if (!soundCardRunActive())
        return;
    stopped = false;
    clearDisplays();
    requestSnapshot();
    if (timeOn() || specOn()) {
        applySampleRate();
        if (!updateTimer.isActive())
            updateTimer.start();
    }
}

void DrawPlots::stopDisplay()
{
    stopped = true;
    // With a worker in flight its afterThread clears the views; otherwise nothing else would.
    if (runLock.tryAcquire()) {
        updateTimer.stop();
        clearDisplays();
        runLock.release();
    }
}

void DrawPlots::showViews(bool timeVisible, bool specVisible)
{
    setTimeOn(timeVisible);
    setSpecOn(specVisible);
    if (!timeVisible && !specVisible)
        return;
    applySampleRate();
    if (!stopped && !updateTimer.isActive())
        updateTimer.start();
}

void DrawPlots::applySampleRate()
{
    const float fs = static_cast<float>(engineSampleRate());
    // Without a usable rate there is nothing sensible to label; keep the last scales.
    if (!(fs > 0.0f))
        return;
    specScaleValue = fs / 2000.0f;
    timeScaleValue = static_cast<float>(kPoints) / fs * 1000.0f;
    const SearchSettings search = searchSettingsFor(fs);
    searchRange.store(search.range, std::memory_order_relaxed);
    searchStride.store(search.stride, std::memory_order_relaxed);
    timeScale->update();
    specScale->update();
}

// Only sound-card runs are shown; file-to-file runs never feed the display.
bool DrawPlots::soundCardRunActive() const
{
    return engine != nullptr && engine->runState() != 0 && engine->usesStream();
}

int DrawPlots::engineSampleRate() const
{
    return engine != nullptr ? engine->effectiveSampleRate() : 0;
}

void DrawPlots::call_timer_timeout()
{
    if (!timeOn() && !specOn())
        updateTimer.stop();
    if (snapshotReady() && runLock.tryAcquire())
        start(QThread::LowPriority);
}

void DrawPlots::run()
{
    if (timeOn())
        steadyWaveform(searchRange.load(std::memory_order_relaxed),
                       searchStride.load(std::memory_order_relaxed));
    if (specOn()) {
        analyser.analyse(snapshot());
        std::copy(analyser.levels(), analyser.levels() + points, specFrame.begin());
    }
    framesDone.fetch_add(1, std::memory_order_release);
}

void DrawPlots::joinWorker()
{
    wait();
    framesDone.load(std::memory_order_acquire);
}

// Starts the shown waveform where it best matches the previous one, so a periodic input stands still.
void DrawPlots::steadyWaveform(int range, int stride)
{
    const float* s = snapshot();
    // c(i) for every offset, each summed over k in order; running k outside keeps that order.
    std::array<float, kMaxSearchRange> correlation{};
    for (int k = 0; k < kReferenceLength; ++k) {
        const float r = reference[k];
        const float* row = s + k * stride;
        for (int i = 0; i < range; ++i)
            correlation[i] += r * row[i];
    }
    float best = 0.0f;
    int offset = 0;
    for (int i = 0; i < range; ++i) {
        if (correlation[i] > best) {
            best = correlation[i];
            offset = i;
        }
    }
    for (int k = 0; k < kReferenceLength; ++k)
        reference[k] = s[offset + k * stride];
    for (int k = 0; k < kPoints; ++k)
        timeFrame[k] = s[offset + k];
}

void DrawPlots::afterThread()
{
    joinWorker();
    const bool timeShown = timeOn();
    const bool specShown = specOn();
    if ((!timeShown && !specShown) || stopped) {
        updateTimer.stop();
        clearDisplays();
    } else {
        if (timeShown) {
            timeValues = timeFrame;
            timePlot->replot();
        }
        if (specShown) {
            std::copy(specFrame.begin(), specFrame.begin() + points, specValues.begin());
            specPlot->replot();
        }
    }
    requestSnapshot();
    runLock.release();
}

void DrawPlots::clearDisplays()
{
    // A worker still in flight reads the snapshot and writes the reference: let it finish first.
    joinWorker();
    clearData();
    std::fill(specValues.begin(), specValues.begin() + points, 0.0);
    timeValues.fill(0.0);
    specFrame.fill(0.0);
    timeFrame.fill(0.0);
    reference.fill(0.0f);
    timePlot->replot();
    specPlot->replot();
}
