// CliRunner: one trevalin-cli invocation: the settings, the effect and the engine, run to the end.
#include "CliRunner.h"
#include "DeviceDirectory.h"
#include "DeviceError.h"

#include "AudioApi.h"
#include "BatchRunner.h"
#include "CardDevices.h"
#include "CliEffect.h"
#include "CliInterrupt.h"
#include "ErrorMessages.h"
#include "FileName.h"
#include "PipeRunner.h"
#include "PipeWireBackend.h"

#include <QCoreApplication>


#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kPollMs = 10;
constexpr int kProgressWidth = 40;

void printLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", FileName::toBytes(text).constData());
}

}  // namespace

CliRunner::CliRunner(const CliOptions& options)
    : options_(options)
{
    // A missing or invalid settings file leaves the defaults; the file is never written.
    settingsLoaded_ = settings_.load();
    if (!settings_.loadWarning().isEmpty())
        printLine(QStringLiteral("trevalin-cli: %1").arg(settings_.loadWarning()));
    engine_.setEffectProcessor(&processor_);
    engine_.setStreamConfig(settings_.streamConfig());
    if (options_.api)
        engine_.setApiNumber(static_cast<unsigned>(*options_.api));
}

bool CliRunner::apiStored() const
{
    return settingsLoaded_ && !settings_.firstExecution;
}

// Only a run that uses the card asks the sound servers which one answers.
void CliRunner::chooseCardApi()
{
    if (options_.api)
        return;
    const bool usable = !AudioApi::displayName(static_cast<unsigned>(settings_.APINumber)).empty();
    if (apiStored() && usable)
        return;
    const unsigned api = DeviceCatalog::desktopApi();
    if (apiStored())
        printLine(tr("trevalin-cli: the settings file's audio API %1 (APINumber=%2) is not in this build; using %3")
                      .arg(settings_.apiName)
                      .arg(settings_.APINumber)
                      .arg(QString::fromStdString(AudioApi::displayName(api))));
    engine_.setApiNumber(api);
}

bool CliRunner::configure()
{
    engine_.setTargetGain(static_cast<float>(options_.volume) / 100.0f);
    const bool cardIn = options_.source.isEmpty();
    const bool cardOut = options_.destination.isEmpty();
    if (!cardIn && !cardOut)
        return true;
    std::unique_ptr<DeviceCatalog> catalog;
    try {
        catalog = DeviceCatalog::forApi(engine_.apiNumber());
    } catch (const DeviceError&) {
        // The stream reports that the API is missing, in the engine's words.
        return true;
    }
    const DeviceDirectory devices(*catalog);
    // The settings file names devices once the options dialog has confirmed some.
    const bool stored = apiStored() && engine_.apiNumber() == static_cast<unsigned>(settings_.APINumber);
    const auto storedInput = stored ? std::optional<std::pair<QString, int>>({settings_.PlayBackDeviceName, settings_.PlayBackDeviceId})
                                    : std::nullopt;
    const auto storedOutput = stored ? std::optional<std::pair<QString, int>>({settings_.RecordDeviceName, settings_.RecordDeviceId})
                                     : std::nullopt;
    // A run from a file still opens the output, and a run from the card the output too; the
    // microphone for other programs is a source of the run's own, played on the output device only
    // by its monitor.
    const bool playsOnOutput = !options_.toMicrophone || options_.monitor;
    CardDevices::Chosen output;
    if (playsOnOutput)
        output = CardDevices::choose(devices, DeviceDirectory::Output, options_.outputDevice, storedOutput);
    std::optional<CardDevices::Chosen> input;
    if (cardIn)
        input = CardDevices::choose(devices, DeviceDirectory::Input, options_.inputDevice, storedInput);
    const QString error = !output.error.isEmpty() ? output.error : input ? input->error : QString();
    if (!error.isEmpty()) {
        printLine(QStringLiteral("trevalin-cli: %1").arg(error));
        return false;
    }
    engine_.setOutputDevice(output.index, output.channels);
    if (input)
        engine_.setInputDevice(input->index, input->channels);
    engine_.setOutputToMicrophone(options_.toMicrophone);
    engine_.setMonitor(options_.monitor);
    // A device named on the command line or in the settings stays the one opened; without either,
    // PipeWire's streams follow the desktop's default device wherever it moves.
    const bool inputNamed = input && (options_.inputDevice || storedInput);
    const bool outputNamed = playsOnOutput && (options_.outputDevice || storedOutput);
    engine_.setDeviceNames(inputNamed ? input->name : QString(), outputNamed ? output.name : QString());
    chooseCardRate(output.index, input ? std::optional<unsigned>(input->index) : std::nullopt);
    return true;
}

void CliRunner::chooseCardRate(unsigned output, std::optional<unsigned> input)
{
    // A settings file gives a rate once the options dialog has confirmed one.
    std::optional<int> wanted = options_.rate;
    if (!wanted && apiStored())
        wanted = settings_.SampleRate;
    const CardDevices::RateChoice choice = CardDevices::chooseRate(engine_.apiNumber(), output, input, wanted);
    if (choice.rate > 0)
        engine_.setCardSampleRate(choice.rate);
    else if (wanted)
        engine_.setCardSampleRate(*wanted);
    if (!choice.fallback || options_.quiet)
        return;
    if (wanted)
        printLine(tr("trevalin-cli: the devices do not run at %1 Hz; using their preferred rate, %2 Hz")
                      .arg(*wanted)
                      .arg(choice.rate));
    else
        printLine(tr("trevalin-cli: using the devices' preferred rate, %1 Hz").arg(choice.rate));
}

int CliRunner::fail(int code)
{
    return fail(code, engine_.errorDetail());
}

int CliRunner::fail(int code, const QString& detail)
{
    // A stop signal that broke a wait (a FIFO's open) is no failure of the run.
    if (CliInterrupt::requested())
        return CliInterrupt::exitStatus();
    const QString message = ErrorMessages::text(code);
    printLine(message.isEmpty() ? ErrorMessages::text(AudioOperations::StreamOpenFailed) : message);
    if (!detail.isEmpty())
        printLine(detail);
    return statusOf(code);
}

int CliRunner::statusOf(int code)
{
    // A destination's name that names no format is the command line's fault; a source that is no
    // audio is found by reading it, as any other fault of a file.
    return code == AudioOperations::OutputMustBeWave ? BadUsage : EngineError;
}

void CliRunner::noteChannels(const CliOptions& options, const QString& name, int channels)
{
    if (channels <= 1 || options.mix || options.quiet)
        return;
    printLine(tr("trevalin-cli: %1 has %2 channels; the first is used (--mix mixes them)").arg(name).arg(channels));
}

FileRun::Ends CliRunner::ends(const CliOptions& options)
{
    FileRun::Ends ends;
    ends.sourceOptions.mix = options.mix;
    if (options.bits)
        ends.format.sample = *options.bits;
    ends.format.container = options.streamFormat;
    return ends;
}

int CliRunner::run()
{
    const CliEffect effect(options_, settings_.BufferSize);
    if (!effect.error().isEmpty()) {
        printLine(QStringLiteral("trevalin-cli: %1\n").arg(effect.error()));
        std::fprintf(stderr, "%s", qPrintable(CliOptions::usage()));
        return BadUsage;
    }
    if (options_.printPreset) {
        std::printf("%s", qPrintable(effect.preset().text()));
        return Done;
    }
    if (options_.isBatch())
        return BatchRunner(options_, settings_, effect).run();
    if (options_.isPipe())
        return PipeRunner(options_, effect).run();
    if (!options_.source.isEmpty() && !options_.destination.isEmpty())
        return runFiles(effect);
    if (options_.source.isEmpty() || options_.destination.isEmpty())
        chooseCardApi();
    if (options_.toMicrophone && engine_.apiNumber() != AudioApi::PipeWire) {
        printLine(QStringLiteral("trevalin-cli: %1").arg(CliOptions::microphoneNeedsPipeWire()));
        return BadUsage;
    }
    if (!configure())
        return EngineError;
    effect.apply(processor_);
    effect.apply(engine_);

    if (!options_.source.isEmpty() && !engine_.setInputFile(options_.source))
        return fail(engine_.errorCode());
    if (!options_.destination.isEmpty() && !engine_.setOutputFile(options_.destination))
        return fail(engine_.errorCode());

    connect(&engine_, &AudioOperations::audioStop, this, &CliRunner::runEnded, Qt::QueuedConnection);
    // A live voice from the card can change as it goes; a file's run stays as it was started.
    if (options_.source.isEmpty())
        control_ = std::make_unique<CardControl>(engine_, processor_, effect, options_.quiet);
    showsProgress_ = !options_.source.isEmpty() && !options_.quiet && isatty(STDERR_FILENO);
    if (showsProgress_)
        connect(&engine_, &AudioOperations::percentageChanged, this, &CliRunner::showProgress,
                Qt::QueuedConnection);

    CliInterrupt::install();
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &CliRunner::poll);
    poll_.start();

    if (!engine_.start())
        return fail(engine_.errorCode());
    if (control_)
        control_->start();
    if (engine_.inputTruncated())
        printLine(tr("trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end")
                      .arg(options_.source));
    noteChannels(options_, options_.source, engine_.inputChannels());
    QCoreApplication::exec();
    CliInterrupt::uninstall();
    if (progressShown_)
        std::fputc('\n', stderr);
    // A glitch the run went through is told, though the run succeeded.
    if (const unsigned xruns = engine_.usesStream() ? engine_.xruns() : 0)
        printLine(xruns == 1 ? tr("trevalin-cli: 1 xrun") : tr("trevalin-cli: %1 xruns").arg(xruns));

    const int status = engine_.errorCode() != AudioOperations::NoError ? fail(engine_.errorCode())
                       : interrupted_                                   ? CliInterrupt::exitStatus()
                                                                        : Done;
    if (options_.toMicrophone && engine_.voiceHasListeners())
        printLine(QStringLiteral("trevalin-cli: %1")
                      .arg(VoiceControl::listenersWarning(QString::fromLatin1(PipeWireBackend::kVoiceDescription))));
    return status;
}

// A file to a file needs neither a sound server nor an event loop: the run goes straight through
// on this thread.
class CliRunner::FileControl : public FileRun::Control {
public:
    FileControl(CliRunner& runner, bool bypass)
        : runner_(runner)
        , bypass_(bypass)
    {
    }
    bool goOn() override { return !CliInterrupt::requested(); }
    bool bypass() const override { return bypass_; }
    void progress(float fraction) override { runner_.showProgress(fraction); }

private:
    CliRunner& runner_;
    const bool bypass_;
};

int CliRunner::runFiles(const CliEffect& effect)
{
    const int refused = AudioOperations::isSameFile(options_.source, options_.destination) ? AudioOperations::SameFile
                        : !AudioOperations::isWritablePath(options_.destination)           ? AudioOperations::OutputMustBeWave
                                                                                           : AudioOperations::NoError;
    if (refused != AudioOperations::NoError)
        return fail(refused, QString());
    effect.apply(processor_);
    FileRun run;
    FileRun::Ends ends = CliRunner::ends(options_);
    ends.input = FileName::toBytes(options_.source).toStdString();
    ends.output = FileName::toBytes(options_.destination).toStdString();
    CliInterrupt::install();
    if (!run.open(processor_, ends, effect.buffer())) {
        CliInterrupt::uninstall();
        return fail(run.error().code, ErrorMessages::detail(run.error()));
    }
    if (run.truncated())
        printLine(tr("trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end")
                      .arg(options_.source));
    noteChannels(options_, options_.source, run.channels());
    showsProgress_ = !options_.quiet && isatty(STDERR_FILENO);
    FileControl control(*this, effect.bypass());
    const FileRun::Outcome outcome = run.run(control);
    CliInterrupt::uninstall();
    if (progressShown_)
        std::fputc('\n', stderr);
    // A signal that came once the output was complete and named stopped nothing.
    if (outcome == FileRun::Outcome::Finished)
        return Done;
    if (CliInterrupt::requested())
        return CliInterrupt::exitStatus();
    return fail(run.error().code, ErrorMessages::detail(run.error()));
}

void CliRunner::runEnded()
{
    if (control_)
        control_->publish();
    QCoreApplication::quit();
}

void CliRunner::poll()
{
    if (CliInterrupt::requested() && !interrupted_) {
        interrupted_ = true;
        engine_.stop();
    }
    // --seconds counts audio, not wall-clock time: a busy machine may run the card late.
    const double frames = options_.seconds * engine_.sampleRate();
    if (options_.source.isEmpty() && options_.seconds > 0.0 && engine_.streamFrames() >= frames)
        engine_.stop();
}

void CliRunner::showProgress(float fraction)
{
    if (!showsProgress_)
        return;
    // The reader reports 0 when it closes; the bar stays where the file ended.
    if (fraction <= 0.0f && progressShown_)
        return;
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
    if (CardDevices::list(options_.api, stdout) > 0)
        return Done;
    printLine(tr("trevalin-cli: no audio devices found. Start a PipeWire session or a JACK server (for example "
                 "\"jackd -d alsa\"), or check that ALSA sees a sound card (\"aplay -l\")."));
    return EngineError;
}
