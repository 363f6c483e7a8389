/*
 * Drives one engine run at a time: either a file-to-file run on this object's own thread, or a
 * card stream served by stream_. A run token is taken before a run starts and given back by
 * endRun. So start, checkInputFile, probe, waitForRunEnd and the destructor all wait for the
 * previous run to end. During a stream run the relay timer polls stream_.tick, and tell turns its
 * events into signals. During a file run, FileControl lets the worker loop see pause, stop, bypass
 * and progress.
 */
#include "AudioOperations.h"

#include "AudioApi.h"
#include "EffectProcessor.h"
#include "FileName.h"

#include <cstring>

namespace {

// Period of the stream relay, and also the slice acquireToken waits before it checks a silent
// stream again.
constexpr int kRelayIntervalMs = 10;
// A paused file run checks its state this often, so resuming or stopping it can lag by up to this
// long.
constexpr int kPauseSleepMs = 250;

QString text(const std::string& bytes)
{
    return FileName::fromBytes(bytes.c_str());
}

}  // namespace

// The engine's side of a file-to-file run: pause, stop, bypass and progress.
class AudioOperations::FileControl : public FileRun::Control {
public:
    explicit FileControl(AudioOperations& engine)
        : engine_(engine)
    {
    }
    // Called from the file run's thread between steps: it blocks while Paused, then continues
    // unless the state became Stopped, so a stop issued during a pause ends the run.
    bool goOn() override
    {
        while (engine_.runState() == Paused)
            QThread::msleep(kPauseSleepMs);
        return engine_.runState() != Stopped;
    }
    bool bypass() const override { return engine_.bypass(); }
    void progress(float fraction) override { emit engine_.percentageChanged(fraction); }

private:
    AudioOperations& engine_;
};

// The relay is only connected here; start starts it for successful stream runs and tell stops it
// when the run ends.
AudioOperations::AudioOperations(QObject* parent)
    : QThread(parent)
{
    relay_.setInterval(kRelayIntervalMs);
    connect(&relay_, &QTimer::timeout, this, &AudioOperations::tick);
}

// Marking the run Stopped makes a file run's goOn return false; taking the token then waits for
// the run to end, and QThread::wait joins the worker before the stream is closed.
AudioOperations::~AudioOperations()
{
    stream_.session().setRunState(Stopped);
    acquireToken();
    QThread::wait();
    relay_.stop();
    stream_.close();
    releaseToken();
}

void AudioOperations::setEffectProcessor(EffectProcessor* processor)
{
    effectProcessor_ = processor;
    stream_.setProcessor(processor);
}

void AudioOperations::setStreamConfig(const StreamConfig& config)
{
    // outputToMicrophone is saved and restored around setConfig, so a new configuration never
    // changes it.
    const bool microphone = stream_.config().outputToMicrophone;
    stream_.setConfig(config);
    stream_.config().outputToMicrophone = microphone;
    // The processor offers some rates and blocks only: the ones before stay for the others.
    stream_.config().rate = 22050;
    stream_.config().blockSize = 512;
    // Each setter replaces the defaults just written only when the processor offers the value; a
    // refused rate leaves 22050 and a refused block leaves 512.
    setCardSampleRate(config.rate);
    setRequestedBlockSize(config.blockSize);
}

void AudioOperations::setDeviceNames(const QString& input, const QString& output)
{
    stream_.config().inputName = input.toStdString();
    stream_.config().outputName = output.toStdString();
}

bool AudioOperations::setOutputToMicrophone(bool on)
{
    // A routing object is handed over only for JACK; every other API gets null.
    stream_.setRouting(stream_.config().api == AudioApi::UnixJack ? &routing_ : nullptr);
    return stream_.setOutputToMicrophone(on);
}

bool AudioOperations::switchEffectLive(unsigned kind, int sliderValue)
{
    // Live switching applies only to a stream run that is not stopped; file runs and a missing
    // processor return false.
    if (!effectProcessor_ || !usesStream() || runState() == Stopped)
        return false;
    return effectProcessor_->stageSwitch(kind, sliderValue);
}

bool AudioOperations::setCardSampleRate(int rate)
{
    // A rate the processor does not offer leaves the configured rate unchanged.
    if (!EffectProcessor::offersSampleRate(rate))
        return false;
    stream_.config().rate = rate;
    return true;
}

bool AudioOperations::setRequestedBlockSize(int size)
{
    // A block size the processor does not offer leaves the configured size unchanged.
    if (!EffectProcessor::offersBlockSize(size))
        return false;
    stream_.config().blockSize = size;
    return true;
}

void AudioOperations::setReplaceOutput(bool replace)
{
    stream_.setReplaceOutput(replace);
    replaceOutput_ = replace;
}

bool AudioOperations::isWritablePath(const QString& path)
{
    return RunPlan::isWritablePath(FileName::toBytes(path).toStdString());
}

bool AudioOperations::isSameFile(const QString& a, const QString& b)
{
    return RunPlan::sameFile(FileName::toBytes(a).toStdString(), FileName::toBytes(b).toStdString());
}

bool AudioOperations::setInputFile(const QString& path)
{
    // An empty path is refused silently, with no error code and no signal.
    if (path.isEmpty())
        return false;
    report_.clearCause();
    // The content decides whether a source is audio, once it is read.
    const int refused = isSameFile(path, outputPath_) ? SameFile : NoError;
    if (refused != NoError) {
        report_.code.store(refused);
        emit throwErrorSignal();
        return false;
    }
    inputPath_ = path;
    return true;
}

bool AudioOperations::setOutputFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    report_.clearCause();
    // Sameness with the input is tested first, so a path that is both the input and unwritable
    // reports SameFile.
    const int refused = isSameFile(path, inputPath_) ? SameFile : !isWritablePath(path) ? OutputMustBeWave : NoError;
    if (refused != NoError) {
        report_.code.store(refused);
        emit throwErrorSignal();
        return false;
    }
    outputPath_ = path;
    return true;
}

bool AudioOperations::checkInputFile(bool report)
{
    if (inputPath_.isEmpty())
        return false;
    // Stopping any run and holding the token keeps the check from overlapping a run that uses
    // stream_ or the report.
    stream_.session().setRunState(Stopped);
    acquireToken();
    report_.clear();
    const std::string path = FileName::toBytes(inputPath_).toStdString();
    // File to file no device takes part: the effects alone say which rates run.
    report_.fail(outputPath_.isEmpty() ? stream_.checkSource(path, fileRate_) : FileRun::checkSource(path, fileRate_));
    // The result is read while the token is still held, so no run can overwrite the report in
    // between.
    const bool ok = errorCode() == NoError;
    releaseToken();
    if (!ok && report)
        emit throwErrorSignal();
    return ok;
}

int AudioOperations::effectiveSampleRate() const
{
    const int cardRate = stream_.config().rate;
    // The card's rate applies with no input file, or when an input file plays to the card (no
    // output path) and that rate is positive; otherwise the file's processing rate is used.
    if (inputPath_.isEmpty() || (outputPath_.isEmpty() && cardRate > 0))
        return cardRate;
    return FileRun::processingRate(fileRate_);
}

int AudioOperations::sampleRate() const
{
    return usesStream() ? stream_.sampleRate() : FileRun::processingRate(fileRate_);
}

int AudioOperations::blockInUse() const
{
    return usesStream() ? stream_.blockInUse() : fileBlock_;
}

void AudioOperations::pause()
{
    stream_.session().changeRunState(Running, Paused);
}

void AudioOperations::resume()
{
    stream_.session().changeRunState(Paused, Running);
}

void AudioOperations::stop()
{
    stream_.stop();
}

void AudioOperations::waitForRunEnd()
{
    // Waits until the current run gives the token back, then returns it at once.
    acquireToken();
    releaseToken();
}

RunPlan AudioOperations::plan() const
{
    RunPlan plan;
    plan.input = FileName::toBytes(inputPath_).toStdString();
    plan.output = FileName::toBytes(outputPath_).toStdString();
    plan.stream = stream_.config();
    return plan;
}

bool AudioOperations::start()
{
    // Any run in progress is told to stop and its token awaited; from here the token stays held
    // until this run's endRun.
    stream_.session().setRunState(Stopped);
    acquireToken();
    // What the previous run still had to say reaches the window before this run begins.
    tell(stream_.tick());
    report_.clear();
    inputTruncated_ = false;
    inputChannels_ = 0;

    const RunPlan runPlan = plan();
    bool ok = false;
    // Without a processor the run fails with BadBlockLength and ends at once, which also gives
    // back the token.
    if (!effectProcessor_) {
        report_.fail(BadBlockLength);
        endRun();
    } else if (!runPlan.usesStream()) {
        ok = startFileRun();
    } else {
        usesStream_.store(true, std::memory_order_release);
        stream_.setRouting(runPlan.stream.api == AudioApi::UnixJack ? &routing_ : nullptr);
        ok = stream_.start(runPlan);
        inputTruncated_ = stream_.sourceTruncated();
        inputChannels_ = stream_.sourceChannels();
        if (!ok)
            endRun();
    }

    // Once a run has begun, its own errors are its to report: a short file may already have
    // failed at close by now, and the window must hear of it once.
    if (!ok && errorCode() != NoError)
        emit throwErrorSignal();
    // Only a stream run needs the relay; a file run reports through FileControl and run.
    if (ok && usesStream()) {
        emit xrunsChanged(0);
        relay_.start();
    }
    return ok;
}

bool AudioOperations::startFileRun()
{
    usesStream_.store(false, std::memory_order_release);
    FileRun::Ends ends;
    ends.input = FileName::toBytes(inputPath_).toStdString();
    ends.output = FileName::toBytes(outputPath_).toStdString();
    ends.replace = replaceOutput_;
    // On failure, the file run's error becomes the report and endRun gives back the token.
    if (!fileRun_.open(*effectProcessor_, ends, stream_.config().blockSize)) {
        report_.fail(fileRun_.error());
        endRun();
        return false;
    }
    fileRate_ = fileRun_.rate();
    // The block recorded is the processor's block after open, not the configured size.
    fileBlock_ = effectProcessor_->blockSize();
    inputTruncated_ = fileRun_.truncated();
    inputChannels_ = fileRun_.channels();
    // Running must be set before the thread starts, or its first goOn would see Stopped and end
    // the run at once.
    stream_.session().setRunState(Running);
    // The previous run's thread may still be returning from run() after it gave the token back.
    QThread::wait();
    QThread::start(QThread::InheritPriority);
    // A thread that could not be created (process or memory limits) neither runs nor finishes:
    // the run ends here, its files removed, rather than wait for an end that never comes.
    if (!isRunning() && !isFinished()) {
        report_.fail(StreamOpenFailed, RunError::threadFailure());
        fileRun_.abandon();
        endRun();
        return false;
    }
    return true;
}

// Body of the worker thread started by startFileRun; its endRun gives back the token that start
// took. The output counts as kept only for the Finished outcome.
void AudioOperations::run()
{
    FileControl control(*this);
    const FileRun::Outcome outcome = fileRun_.run(control);
    if (outcome == FileRun::Outcome::Failed) {
        report_.fail(fileRun_.error());
        emit throwErrorSignal();
    }
    report_.outputKept.store(outcome == FileRun::Outcome::Finished, std::memory_order_release);
    emit percentageChanged(0.0f);
    endRun();
}

bool AudioOperations::probe(const StreamConfig& config)
{
    // A probe never runs beside a run: it is refused unless stopped, and holding the token keeps a
    // run from starting during it.
    if (runState() != Stopped)
        return false;
    acquireToken();
    const bool ok = stream_.probe(config);
    releaseToken();
    return ok;
}

void AudioOperations::endRun()
{
    stream_.session().setRunState(Stopped);
    releaseToken();
    emit audioStop();
}

void AudioOperations::tell(const StreamRun::Events& events)
{
    if (events.xrunsChanged)
        emit xrunsChanged(events.xruns);
    if (events.progressed)
        emit percentageChanged(events.progress);
    if (events.failed)
        emit throwErrorSignal();
    // Events of an unfinished run only update the window. An ended run stops the relay and resets
    // progress, and letGo decides whether this side ends the run (releasing the token) or only
    // signals the stop.
    if (!events.ended)
        return;
    relay_.stop();
    emit percentageChanged(0.0f);
    if (events.letGo)
        endRun();
    else
        emit audioStop();
}

void AudioOperations::tick()
{
    tell(stream_.tick());
}

// Flushes pending stream events at once, as one relay tick would.
void AudioOperations::settle()
{
    tick();
}

void AudioOperations::acquireToken()
{
    // A stream that went silent would never give the token back: watch it while waiting.
    while (!runToken_.tryAcquire(1, kRelayIntervalMs))
        tell(stream_.watch());
    // Pairs with releaseToken so that the run's writes are visible here (also to ThreadSanitizer,
    // which cannot see inside QSemaphore).
    tokenHeld_.exchange(true, std::memory_order_acq_rel);
}

void AudioOperations::releaseToken()
{
    // The flag makes a second release without an acquire in between do nothing, so endRun and the
    // destructor can both call this.
    if (tokenHeld_.exchange(false, std::memory_order_acq_rel))
        runToken_.release();
}

QString AudioOperations::libraryError() const
{
    return text(report_.libraryError);
}

QString AudioOperations::errorDetail() const
{
    // Precedence: a recording overflow, then a write error, then a known cause, then the stored
    // detail, and last the library's own words.
    if (report_.recordingOverflowed.load(std::memory_order_acquire))
        return QStringLiteral("The disk did not keep up with the recording for %1 seconds. The recording up to "
                              "that moment is kept.")
            .arg(DiskThread::kSecondsBuffered);
    if (const int error = writeErrno()) {
        const QString cause = QString::fromLocal8Bit(std::strerror(error));
        // Only a write that failed sets the cause; from the card, what it wrote stays.
        if (usesStream())
            return QStringLiteral("%1. The recording up to that moment is kept.").arg(cause);
        return cause;
    }
    switch (report_.cause) {
    case RunReport::Cause::NoAudio:
        return tr("Não chegou áudio durante um segundo: o servidor de som ou o dispositivo desapareceu.");
    case RunReport::Cause::DeviceGone:
        return tr("O dispositivo %1 desapareceu.").arg(text(report_.detail));
    case RunReport::Cause::None:
        break;
    }
    return report_.detail.empty() ? libraryError() : text(report_.detail);
}
