// DrawPlots: the plot worker; turns the fed input into the waveform and spectrum views of a run.
#pragma once

#include "PlotFeed.h"
#include "SpectrumAnalyser.h"

#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>

class AudioOperations;
class QWidget;
class QwtPlot;
class QwtPlotCurve;
class escalaFreq;

class DrawPlots : public QThread, public PlotFeed {
    Q_OBJECT

public:
    static constexpr int kPoints = 512;        // points of both curves
    static constexpr int kReferenceLength = 100;
    static constexpr int kMaxSearchRange = 500;
    static constexpr int kFrameIntervalMs = 40;

    // The plots and their scale strips become children of the two frames; engine is not owned.
    DrawPlots(QWidget* timeParent, QWidget* specParent, AudioOperations* engine);
    // Waits for a running worker and for a feed in progress.
    ~DrawPlots() override;

    // After a run has started: arms the display when the run uses the sound card.
    void startDisplay();
    // After a run has ended: the timer stops and the views clear once no worker is in flight.
    void stopDisplay();
    // Which views are shown; rescales when one is, and restarts an idle timer during a run.
    void showViews(bool timeVisible, bool specVisible);
    // Scale values and stabiliser settings for the engine's current sample rate.
    void applySampleRate();

    bool isStopped() const { return stopped; }
    bool isTimerActive() const { return updateTimer.isActive(); }
    float specScaleValueKHz() const { return specScaleValue; }
    float timeScaleValueMs() const { return timeScaleValue; }

protected:
    // Worker thread: computes one frame of both views from the snapshot.
    void run() override;
    // What the display reads from the engine: whether a sound-card run is in progress, and its rate.
    virtual bool soundCardRunActive() const;
    virtual int engineSampleRate() const;

private slots:
    void call_timer_timeout();
    void afterThread();

private:
    void buildPlots();
    QwtPlot* makePlot(QWidget* parent, double xMax, double xStep, double yMin, double yMax, double yStep,
                      QwtPlotCurve*& curve);
    escalaFreq* makeScale(QWidget* parent, QwtPlot* plot, float* value);
    void clearDisplays();
    void steadyWaveform(int range, int stride);
    // Waits for a worker in flight and takes over what it wrote.
    void joinWorker();

    QTimer updateTimer;
    QWidget* specParent;
    QWidget* timeParent;
    QPointer<escalaFreq> timeScale;
    QPointer<escalaFreq> specScale;
    // One permit: taken when a worker run is started, given back by afterThread.
    QSemaphore runLock{1};
    // Bumped by the worker as its last act and read before its results are used: the hand-over in
    // standard C++ terms, which a thread sanitizer can follow (Qt's own signalling it cannot).
    std::atomic<unsigned> framesDone{0};
    SpectrumAnalyser analyser;
    AudioOperations* engine;
    // Every searchStride-th sample of the last displayed waveform.
    std::array<float, kReferenceLength> reference{};
    float specScaleValue = 1.0f;   // Nyquist frequency in kHz
    float timeScaleValue = 1.0f;   // milliseconds the time curve spans
    std::array<double, kPoints> xValues{};
    // What the curves draw: written only on the GUI thread, so a repaint never meets the worker.
    std::array<double, kPoints> specValues{};
    std::array<double, kPoints> timeValues{};
    // The worker's output, copied into the curves' data once it has finished.
    std::array<double, kPoints> specFrame{};
    std::array<double, kPoints> timeFrame{};
    bool stopped = true;
    int points = kPoints;
    std::atomic<int> searchRange{125};
    std::atomic<int> searchStride{1};
    QPointer<QwtPlot> timePlot;
    QPointer<QwtPlot> specPlot;
    QwtPlotCurve* timeCurve = nullptr;
    QwtPlotCurve* specCurve = nullptr;
};
