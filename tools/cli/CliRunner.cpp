/*
 * Runs one trevalin-cli job: the engine is set up from the loaded settings and the options,
 * started, and driven by the Qt event loop until its audioStop quits the loop, and the outcome
 * becomes the exit code. A stop signal only records its number; a 10 ms timer sees it and stops
 * the engine, so the handler never touches the engine. The handlers return to their defaults once
 * the loop ends.
 */
#include "CliRunner.h"

#include "AudioApi.h"
#include "ErrorMessages.h"

#include <QCoreApplication>

#include <RtAudio.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kPollMs = 10;
constexpr int kProgressWidth = 40;

// Ctrl-C, a closed terminal and a polite kill all end a run the same way.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Zero until a stop signal arrives, then that signal's number, which becomes part of the exit
// status.
volatile std::sig_atomic_t gInterrupted = 0;

// Resetting to the default lets a second signal of the same kind end the process at once.
void onInterrupt(int signal)
{
    gInterrupted = signal;
    // A second one ends the program at once.
    std::signal(signal, SIG_DFL);
}

void catchStopSignals(void (*handler)(int))
{
    for (int signal : kStopSignals)
        std::signal(signal, handler);
}

void printLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

// The processor is attached before the settings are applied, and --api is set after them so the
// option wins over the file.
CliRunner::CliRunner(const CliOptions& options)
    : options_(options)
{
    // A missing or invalid settings file leaves the defaults; the file is never written.
    settings_.load();
    engine_.setEffectProcessor(&processor_);
    engine_.applySettings(settings_);
    if (options_.api)
        engine_.setApiNumber(static_cast<unsigned>(*options_.api));
}

void CliRunner::configure()
{
    if (options_.inputDevice)
        engine_.setInputDevice(static_cast<unsigned>(*options_.inputDevice),
                               static_cast<unsigned>(settings_.PlayBackDeviceChannels));
    if (options_.outputDevice)
        engine_.setOutputDevice(static_cast<unsigned>(*options_.outputDevice),
                                static_cast<unsigned>(settings_.RecordDeviceChannels));
    if (options_.rate)
        engine_.setCardSampleRate(*options_.rate);
    if (options_.buffer)
        engine_.setRequestedBlockSize(*options_.buffer);
    // --volume is a percentage: 50 becomes a gain of 0.5.
    engine_.setTargetGain(static_cast<float>(options_.volume) / 100.0f);
    engine_.setBypass(options_.bypass);
}

int CliRunner::fail(int code)
{
    const QString message = ErrorMessages::text(code);
    // A code without text of its own prints the stream-open message instead.
    printLine(message.isEmpty() ? ErrorMessages::text(AudioOperations::StreamOpenFailed) : message);
    if (!engine_.errorDetail().isEmpty())
        printLine(engine_.errorDetail());
    return EngineError;
}

int CliRunner::run()
{
    configure();
    processor_.setKind(options_.effect);
    // Configured for kMaxSampleRate because the run's rate is known only once it starts.
    processor_.configure(options_.buffer.value_or(settings_.BufferSize), AppSettings::kMaxSampleRate);
    const int strength = options_.strength.value_or(processor_.sliderInitial());
    if (options_.strength) {
        if (strength < processor_.sliderMin() || strength > processor_.sliderMax()) {
            printLine(QStringLiteral("trevalin-cli: --strength: %1 is outside %2..%3 for %4\n")
                          .arg(strength)
                          .arg(processor_.sliderMin())
                          .arg(processor_.sliderMax())
                          .arg(QLatin1String(CliOptions::kEffectNames[options_.effect])));
            std::fprintf(stderr, "%s", qPrintable(CliOptions::usage()));
            return BadUsage;
        }
    }
    // The rate is known only when the run starts: the engine's configure then recomputes the factor
    // from this slider value at the run's rate.
    processor_.setFactorFromSlider(strength);

    if (!options_.source.isEmpty() && !engine_.setInputFile(options_.source))
        return fail(engine_.errorCode());
    if (!options_.destination.isEmpty() && !engine_.setOutputFile(options_.destination))
        return fail(engine_.errorCode());

    // Queued, so the quit goes through the event loop: an audioStop sent before exec starts still
    // ends the loop once exec runs.
    connect(&engine_, &AudioOperations::audioStop, QCoreApplication::instance(), &QCoreApplication::quit,
            Qt::QueuedConnection);
    // The bar rewrites its line with a carriage return, so it shows only for a file source,
    // without --quiet, when standard error is a terminal.
    if (!options_.source.isEmpty() && !options_.quiet && isatty(STDERR_FILENO))
        connect(&engine_, &AudioOperations::percentageChanged, this, &CliRunner::showProgress,
                Qt::QueuedConnection);

    catchStopSignals(onInterrupt);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &CliRunner::poll);
    poll_.start();

    if (!engine_.start())
        return fail(engine_.errorCode());
    if (engine_.inputTruncated())
        printLine(QStringLiteral("trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end")
                      .arg(options_.source));
    QCoreApplication::exec();
    catchStopSignals(SIG_DFL);
    if (progressShown_)
        std::fputc('\n', stderr);

    if (engine_.errorCode() != AudioOperations::NoError)
        return fail(engine_.errorCode());
    // An engine error found above takes precedence; otherwise SIGTERM (15) gives kSignalExitBase +
    // 15.
    return interrupted_ ? kSignalExitBase + static_cast<int>(gInterrupted) : Done;
}

void CliRunner::poll()
{
    // interrupted_ makes the stop happen once, however often poll runs before the loop quits.
    if (gInterrupted && !interrupted_) {
        interrupted_ = true;
        engine_.stop();
    }
    // --seconds counts audio, not wall-clock time: a busy machine may run the card late.
    const double frames = options_.seconds * engine_.sampleRate();
    // Only a run without a source file stops on --seconds: 2.5 s at 48000 Hz stops after 120000
    // frames.
    if (options_.source.isEmpty() && options_.seconds > 0.0 && engine_.streamFrames() >= frames)
        engine_.stop();
}

void CliRunner::showProgress(float fraction)
{
    // The reader reports 0 when it closes; the bar stays where the file ended.
    if (fraction <= 0.0f && progressShown_)
        return;
    // Redrawn only when the rounded percent changes: 0.404 gives 40% and int(16.16 + 0.5) = 16 '#'
    // followed by 24 '.'.
    const int percent = static_cast<int>(fraction * 100.0f + 0.5f);
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    const int filled = static_cast<int>(fraction * kProgressWidth + 0.5f);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kProgressWidth - filled, QLatin1Char('.'));
    std::fprintf(stderr, "\r[%s] %3d%%", bar.toLatin1().constData(), percent);
    std::fflush(stderr);
    progressShown_ = true;
}

int CliRunner::listDevices()
{
    RtAudio::Api api;
    if (!AudioApi::toRtAudio(engine_.apiNumber(), api))
        return fail(AudioOperations::StreamOpenFailed);
    try {
        RtAudio audio(api);
        const unsigned count = audio.getDeviceCount();
        for (unsigned i = 0; i < count; ++i) {
            const RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
            std::printf("%u: %s (in %u, out %u)\n", i, info.name.c_str(), info.inputChannels, info.outputChannels);
        }
    } catch (const RtAudioError& e) {
        printLine(QString::fromStdString(e.getMessage()));
        return EngineError;
    }
    return Done;
}
