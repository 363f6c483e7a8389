#include "AudioOperations.h"

#include "FileName.h"

#include "AppSettings.h"
#include "AudioApi.h"
#include "DeviceDirectory.h"
#include "EffectProcessor.h"
#include "ErrorMessages.h"
#include "FileRenderer.h"
#include "PipeWireBackend.h"
#include "PipeWireNodes.h"
#include "PlotFeed.h"
#include "RateConverter.h"
#include "RtAudioBackend.h"
#include "WaveStream.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRelayIntervalMs = 10;
constexpr int kPauseSleepMs = 250;
constexpr int kHeaderBytes = 44;
// Beyond the periods a backend may still run after the end of a run.
constexpr long long kDrainMarginNs = 50'000'000;
// How long a stream that went silent is given to be closed by the audio library's own thread.
constexpr long long kLibraryCloseNs = 200'000'000;
// How often a recording's header sizes are brought up to date on disk.
constexpr long long kHeaderRefreshNs = 1'000'000'000;
// A change of bypass or effect during a run crosses over in 10 ms: no click, and no audible gap.
constexpr int kCrossfadesPerSecond = 100;

// Reads for the disk thread run ahead of what is played: the callback reports the progress instead.
thread_local bool tReadingAhead = false;

struct ReadAheadScope {
    ReadAheadScope() { tReadingAhead = true; }
    ~ReadAheadScope() { tReadingAhead = false; }
};

long long steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

AudioOperations::AudioOperations(QObject* parent)
    : QThread(parent)
{
    relay_.setInterval(kRelayIntervalMs);
    connect(&relay_, &QTimer::timeout, this, &AudioOperations::tick);
}

AudioOperations::~AudioOperations()
{
    session_.setRunState(Stopped);
    acquireToken();
    QThread::wait();
    relay_.stop();
    cleanup();
    releaseToken();
}

void AudioOperations::applySettings(const AppSettings& settings)
{
    apiNumber_ = static_cast<unsigned>(settings.APINumber);
    // The settings keep the capture device under PlayBack... and the playback device under Record...
    inputDeviceId_ = static_cast<unsigned>(settings.PlayBackDeviceId);
    inputChannels_ = static_cast<unsigned>(settings.PlayBackDeviceChannels);
    outputDeviceId_ = static_cast<unsigned>(settings.RecordDeviceId);
    outputChannels_ = static_cast<unsigned>(settings.RecordDeviceChannels);
    inputName_ = DeviceDirectory::openedName(settings.PlayBackDeviceName);
    outputName_ = DeviceDirectory::openedName(settings.RecordDeviceName);
    setCardSampleRate(settings.SampleRate);
    setRequestedBlockSize(settings.BufferSize);
    bufferCount_ = static_cast<unsigned>(settings.NmrBuffers);
}

bool AudioOperations::setOutputToMicrophone(bool on)
{
    outputToMicrophone_ = on;
    if (!on || apiNumber_ != AppSettings::ApiPipeWire) {
        voice_.reset();
        return !on;
    }
    if (backend_)
        return true;  // a run holds it
    if (!voice_)
        voice_ = std::make_unique<PipeWireBackend>();
    StreamRequest request = streamRequest(false);
    request.rate = cardSampleRate_;
    if (voice_->publishVoice(request))
        return true;
    libraryError_ = QString::fromStdString(voice_->error());
    voice_.reset();
    return false;
}

bool AudioOperations::voiceHasListeners() const
{
    if (!outputToMicrophone_ || (!voice_ && !backend_))
        return false;
    PipeWireNodes nodes;
    return nodes.list() && nodes.readersOf(PipeWireBackend::kVoiceNodeName) > 0;
}

bool AudioOperations::switchEffectLive(unsigned kind, int sliderValue)
{
    if (!effectProcessor_ || !usesStream() || runState() == Stopped)
        return false;
    return effectProcessor_->stageSwitch(kind, sliderValue);
}

bool AudioOperations::setCardSampleRate(int rate)
{
    if (!EffectProcessor::offersSampleRate(rate))
        return false;
    cardSampleRate_ = rate;
    return true;
}

bool AudioOperations::setRequestedBlockSize(int size)
{
    if (!EffectProcessor::offersBlockSize(size))
        return false;
    requestedBlockSize_ = size;
    return true;
}

bool AudioOperations::isWavePath(const QString& path)
{
    // A plain suffix test: a name with bytes that are no UTF-8 is no valid text for a pattern.
    static const QString suffix = QStringLiteral(".wav");
    return path.size() > suffix.size() && path.endsWith(suffix, Qt::CaseInsensitive);
}

bool AudioOperations::isSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // Another spelling of an existing file (relative path, symlink) is the same file too.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    if (!canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath())
        return true;
    // So is another name of it: a hard link, or the file seen through a bind mount.
    struct stat infoA;
    struct stat infoB;
    return ::stat(FileName::toBytes(a).constData(), &infoA) == 0 &&
           ::stat(FileName::toBytes(b).constData(), &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
           infoA.st_ino == infoB.st_ino;
}

bool AudioOperations::setInputFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    clearErrorDetail();
    if (isSameFile(path, outputPath_)) {
        errorCode_.store(SameFile);
        emit throwErrorSignal();
        return false;
    }
    if (!isWavePath(path)) {
        errorCode_.store(InputNotWave);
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
    clearErrorDetail();
    if (isSameFile(path, inputPath_)) {
        errorCode_.store(SameFile);
        emit throwErrorSignal();
        return false;
    }
    if (!isWavePath(path)) {
        errorCode_.store(OutputMustBeWave);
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
    errorCode_.store(NoError);
    clearErrorDetail();
    session_.setRunState(Stopped);
    inputNeedsOpen_ = true;
    acquireToken();
    const int opened = openInput();
    closeInput();
    const bool ok = opened == 1 && sampleRate_ > 0;
    releaseToken();
    if (!ok && report) {
        if (errorCode_.load() == NoError)
            errorCode_.store(InvalidFile);
        emit throwErrorSignal();
    }
    return ok;
}

int AudioOperations::effectiveSampleRate() const
{
    if (!isWavePath(inputPath_) || (outputPath_.isEmpty() && cardSampleRate_ > 0))
        return cardSampleRate_;
    return sampleRate_;
}

void AudioOperations::pause()
{
    session_.changeRunState(Running, Paused);
}

void AudioOperations::resume()
{
    session_.changeRunState(Paused, Running);
}

void AudioOperations::stop()
{
    routing_.remember();
    session_.setRunState(Stopped);
}

void AudioOperations::waitForRunEnd()
{
    acquireToken();
    releaseToken();
}

bool AudioOperations::start()
{
    session_.setRunState(Stopped);
    acquireToken();
    // What the previous run still had to say reaches the window before this run begins.
    flushPending();
    errorCode_.store(NoError);
    clearErrorDetail();

    bool ok = false;
    if (!effectProcessor_) {
        errorCode_.store(BadBlockLength);
        endRun();
    } else if (inputPath_.isEmpty() && outputPath_.isEmpty()) {
        ok = startCardToCard();
    } else if (outputPath_.isEmpty()) {
        ok = startFileToCard();
    } else if (inputPath_.isEmpty()) {
        ok = startCardToFile();
    } else {
        ok = startFileToFile();
    }

    // Once a run has begun, its own errors are its to report: a short file may already have
    // failed at close by now, and the window must hear of it once.
    if (!ok && errorCode_.load() != NoError)
        emit throwErrorSignal();
    if (ok && usesStream()) {
        reportedXruns_ = 0;
        emit xrunsChanged(0);
        watchdog_.arm(session_.periods(), steadyNowNs());
        headerRefreshedAt_ = steadyNowNs();
        relay_.start();
    }
    return ok;
}

bool AudioOperations::startCardToCard()
{
    cleanup();
    usesStream_.store(true, std::memory_order_release);
    if (cardSampleRate_ < 1) {
        endRun();
        return false;
    }
    return startStreamRun(cardSampleRate_, true);
}

bool AudioOperations::startFileToCard()
{
    cleanup();
    usesStream_.store(true, std::memory_order_release);
    if (openInput() == 0) {
        cleanup();
        endRun();
        return false;
    }
    // The card keeps its own rate; the file is converted to it as it is read.
    return startStreamRun(cardSampleRate_ > 0 ? cardSampleRate_ : sampleRate_, false);
}

bool AudioOperations::prepareConversion(int fileRate, int cardRate)
{
    converting_ = fileRate != cardRate;
    if (!converting_)
        return true;
    if (!converter_ || converter_->inputRate() != fileRate || converter_->outputRate() != cardRate)
        converter_ = std::make_unique<RateConverter>(fileRate, cardRate, kQueueLength);
    // Starting reads the first frames of the file already: the converter looks ahead.
    if (converter_->start(&AudioOperations::readFileInput, this))
        return true;
    libraryError_ = QString::fromStdString(converter_->error());
    converting_ = false;
    return false;
}

int AudioOperations::readFileInput(void* self, float* buffer, int frames)
{
    return static_cast<AudioOperations*>(self)->readInput(buffer, frames);
}

int AudioOperations::readRunInput(float* buffer, int frames)
{
    return converting_ ? converter_->pull(buffer, frames) : readInput(buffer, frames);
}

bool AudioOperations::startCardToFile()
{
    cleanup();
    sampleRate_ = cardSampleRate_;
    usesStream_.store(true, std::memory_order_release);
    blockInUse_ = static_cast<unsigned>(requestedBlockSize_);
    if (openOutput() <= 0) {
        cleanup();
        endRun();
        return false;
    }
    headerRefresher_.attach(writer_->writeDescriptor(), sampleRate_);
    return startStreamRun(sampleRate_, true);
}

bool AudioOperations::startFileToFile()
{
    sampleRate_ = cardSampleRate_;
    usesStream_.store(false, std::memory_order_release);
    blockInUse_ = static_cast<unsigned>(requestedBlockSize_);
    if (openInput() < 1 || sampleRate_ <= 0) {
        cleanup();
        endRun();
        return false;
    }
    if (openOutput() < 1) {
        cleanup();
        endRun();
        return false;
    }
    effectProcessor_->configure(static_cast<int>(blockInUse_), sampleRate_);
    blockInUse_ = static_cast<unsigned>(effectProcessor_->blockSize());
    effectProcessor_->prime();
    session_.setRunState(Running);
    // The previous run's thread may still be returning from run() after it gave the token back.
    QThread::wait();
    QThread::start(QThread::InheritPriority);
    // A thread that could not be created (process or memory limits) neither runs nor finishes:
    // the run ends here, its files removed, rather than wait for an end that never comes.
    if (!isRunning() && !isFinished()) {
        threadFailed();
        return false;
    }
    return true;
}

QString AudioOperations::threadFailure()
{
    // What pthread_create answers when the process or memory limits leave no room.
    return QStringLiteral("A thread could not be started: %1").arg(QString::fromLocal8Bit(std::strerror(EAGAIN)));
}

void AudioOperations::threadFailed()
{
    errorCode_.store(StreamOpenFailed);
    errorDetail_ = threadFailure();
    discardOutput();
    cleanup();
    endRun();
}

bool AudioOperations::prepareStreamRun(int rate)
{
    // Up to here sampleRate_ is the open input file's rate.
    const bool fileToCard = !inputPath_.isEmpty() && outputPath_.isEmpty();
    StreamSession::Setup setup;
    // The share of the file's bytes behind each frame the run takes, at the run's rate.
    setup.progressBase = static_cast<float>(kHeaderBytes) / static_cast<float>(inputFileSize_);
    setup.progressPerFrame = static_cast<float>(bytesPerFrame_) * static_cast<float>(sampleRate_) /
                             (static_cast<float>(rate) * static_cast<float>(inputFileSize_));
    if (!prepareConversion(fileToCard ? sampleRate_ : rate, rate)) {
        errorCode_.store(StreamOpenFailed);
        return false;
    }
    // The processor refuses what it does not offer, whatever set it: the run does not start.
    if (!effectProcessor_->configure(requestedBlockSize_, rate)) {
        errorCode_.store(EffectProcessor::offersSampleRate(rate) ? BadBlockLength : RateNotSupported);
        return false;
    }
    sampleRate_ = rate;
    session_.setGain(session_.targetGain());
    blockInUse_ = static_cast<unsigned>(effectProcessor_->blockSize());
    setGainStep(std::max(static_cast<unsigned>(requestedBlockSize_), blockInUse_));
    setup.processor = effectProcessor_;
    setup.disk = &disk_;
    setup.tap = plots_;
    setup.inputFromFile = !inputPath_.isEmpty();
    setup.outputToFile = !outputPath_.isEmpty();
    setup.captureChannels = static_cast<int>(inputChannels_);
    setup.playbackChannels = static_cast<int>(playbackChannels());
    setup.unityPlayback = outputToMicrophone_;
    setup.crossfade = rate / kCrossfadesPerSecond;
    // Whatever period the server chooses, now or later in the run, fits in the queues.
    sizeQueuesFor(static_cast<int>(AudioBackend::kMaxPeriod));
    if (!session_.begin(setup)) {
        errorCode_.store(BadBlockLength);
        return false;
    }
    effectProcessor_->prime();
    recordingOverflowed_.store(false, std::memory_order_relaxed);
    if ((setup.inputFromFile || setup.outputToFile) &&
        !disk_.start(setup.inputFromFile ? &AudioOperations::readForDisk : nullptr, this,
                     setup.outputToFile ? &AudioOperations::writeForDisk : nullptr, this)) {
        errorCode_.store(StreamOpenFailed);
        errorDetail_ = threadFailure();
        return false;
    }
    return true;
}

void AudioOperations::sizeQueuesFor(int period)
{
    // A run may change its effect, and with it its block: the queues hold the longest.
    int block = 0;
    if (effectProcessor_)
        for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind)
            block = std::max(block, EffectProcessor::blockLengthFor(kind, requestedBlockSize_, effectProcessor_->sampleRate()));
    session_.sizeQueues(period, block);
}

void AudioOperations::setGainStep(unsigned period)
{
    session_.setGainStep(static_cast<float>(period) * 1000.0f / (kRampTime * static_cast<float>(sampleRate_)));
}

bool AudioOperations::startStreamRun(int rate, bool withInput)
{
    if (!prepareStreamRun(rate)) {
        discardOutput();
        cleanup();
        endRun();
        return false;
    }
    return openAndStartStream(withInput);
}

bool AudioOperations::openAndStartStream(bool withInput)
{
    if (!openStream(withInput)) {
        errorCode_.store(StreamOpenFailed);
        // Nothing was recorded: an empty file the run made would only mislead.
        discardOutput();
        cleanup();
        endRun();
        return false;
    }
    // One ramp step per period that the library actually chose.
    setGainStep(blockInUse_);
    session_.setRunState(Running);
    if (!backend_->start()) {
        libraryError_ = QString::fromStdString(backend_->error());
        errorCode_.store(StreamStartFailed);
        discardOutput();
        cleanup();
        endRun();
        return false;
    }
    if (apiNumber_ == AppSettings::ApiUnixJack)
        routing_.streamStarted([this] { return runState() != Stopped; });
    return true;
}

StreamRequest AudioOperations::streamRequest(bool withInput) const
{
    StreamRequest request;
    request.inputDevice = inputDeviceId_;
    request.outputDevice = outputDeviceId_;
    request.inputName = inputName_.toStdString();
    request.outputName = outputName_.toStdString();
    request.outputAsSource = outputToMicrophone_;
    request.monitor = monitor_;
    request.inputChannels = inputChannels_;
    request.outputChannels = playbackChannels();
    request.withInput = withInput;
    request.rate = sampleRate_;
    request.period = std::max(static_cast<unsigned>(requestedBlockSize_), blockInUse_);
    request.bufferCount = bufferCount_;
    request.streamName = JackRouting::kClientName;
    return request;
}

bool AudioOperations::openStream(bool withInput)
{
    streamWithInput_ = withInput;
    if (outputToMicrophone_ && voice_)
        backend_ = std::move(voice_);
    else
        backend_ = makeBackend(apiNumber_);
    if (!backend_) {
        libraryError_ = QStringLiteral("RtAudio was built without this audio API");
        return false;
    }
    StreamRequest request = streamRequest(withInput);
    const QString devices = QStringLiteral("%1/%2/%3").arg(inputDeviceId_).arg(outputDeviceId_).arg(withInput);
    // Ports are connected by name, by the routing, wherever it reaches the server.
    request.autoConnect = apiNumber_ != AppSettings::ApiUnixJack || routing_.streamOpening(devices);
    if (!backend_->open(request, session_)) {
        libraryError_ = QString::fromStdString(backend_->error());
        return false;
    }
    blockInUse_ = backend_->period();
    return true;
}

std::unique_ptr<AudioBackend> AudioOperations::makeBackend(unsigned api)
{
    std::unique_ptr<AudioBackend> backend = AudioBackend::create(api);
    if (auto* rtAudio = dynamic_cast<RtAudioBackend*>(backend.get()); rtAudio && api == AppSettings::ApiUnixJack)
        rtAudio->setServerPeriod([this] { return routing_.serverPeriod(); });
    return backend;
}

bool AudioOperations::probeDevices(unsigned outputDevice, unsigned outputChannels,
                                   unsigned inputDevice, unsigned inputChannels, int rate,
                                   unsigned bufferFrames, unsigned bufferCount, unsigned api,
                                   const QString& inputName, const QString& outputName)
{
    if (runState() != Stopped)
        return false;
    acquireToken();
    cleanup();
    bool ok = false;
    backend_ = AudioBackend::create(api);
    if (backend_) {
        StreamRequest request;
        request.outputDevice = outputDevice;
        request.outputChannels = outputChannels;
        request.inputDevice = inputDevice;
        request.inputChannels = inputChannels;
        request.inputName = inputName.toStdString();
        request.outputName = outputName.toStdString();
        request.rate = rate;
        request.period = bufferFrames;
        request.bufferCount = bufferCount;
        request.streamName = JackRouting::kClientName;
        request.autoConnect = true;
        ok = backend_->open(request, session_);
    }
    cleanup();
    releaseToken();
    return ok;
}

int AudioOperations::openInput()
{
    inputNeedsOpen_ = true;
    float none = 0.0f;
    return readInput(&none, 0);
}

void AudioOperations::closeInput()
{
    closeReader();
    emitProgress(0.0f);
}

int AudioOperations::openOutput()
{
    outputNeedsOpen_ = true;
    float none = 0.0f;
    return writeOutput(&none, 0);
}

void AudioOperations::closeOutput()
{
    closeWriter();
    outputNeedsOpen_ = true;
}

int AudioOperations::readInput(float* buffer, int frames)
{
    if (!buffer)
        return 0;
    if (inputNeedsOpen_) {
        inputNeedsOpen_ = false;
        inputOpen_ = true;
        reader_.reset();
        if (!isWavePath(inputPath_)) {
            errorCode_.store(InputNotWave);
            closeInput();
            return 0;
        }
        inputConsumed_ = 0;
        inputTruncated_ = false;
        inputFileSize_ = std::max<long long>(1, QFileInfo(inputPath_).size());
        reader_ = std::make_unique<WaveStream>();
        const QByteArray path = FileName::toBytes(inputPath_);
        if (!reader_->openRead(path.constData()) || reader_->sampleRate() == 0) {
            errorCode_.store(InputUnreadable);
            errorDetail_ = QString::fromLocal8Bit(reader_->failureReason());
            closeInput();
            return 0;
        }
        inputTruncated_ = reader_->dataTruncated();
        inputConsumed_ += kHeaderBytes;
        sampleRate_ = reader_->sampleRate();
        bytesPerFrame_ = reader_->channels() * reader_->bitsPerSample() / 8;
        // File to file no device takes part: the effects alone say which rates run.
        if (!outputPath_.isEmpty() && !EffectProcessor::offersSampleRate(sampleRate_)) {
            errorCode_.store(FileRateNotSupported);
            errorDetail_ = ErrorMessages::fileRateDetail(sampleRate_);
            return 0;
        }
        if (outputPath_.isEmpty() && !AudioApi::acceptsRate(apiNumber_, sampleRate_)) {
            errorCode_.store(RateNotSupported);
            errorDetail_ = QStringLiteral("%1 Hz").arg(sampleRate_);
            return 0;
        }
        emitProgress(static_cast<float>(inputConsumed_) / static_cast<float>(inputFileSize_));
        return 1;
    }
    if (!inputOpen_ || !reader_)
        return 0;
    const int r = reader_->readFrames(buffer, frames);
    if (r <= 0) {
        closeInput();
        return 0;
    }
    inputConsumed_ += static_cast<long long>(r) * bytesPerFrame_;
    emitProgress(static_cast<float>(inputConsumed_) / static_cast<float>(inputFileSize_));
    return r;
}

int AudioOperations::writeOutput(float* buffer, int samples)
{
    if (!buffer)
        return 0;
    if (outputNeedsOpen_) {
        writer_.reset();
        outputOpen_ = true;
        outputNeedsOpen_ = false;
        if (!isWavePath(outputPath_)) {
            errorCode_.store(OutputNotWave);
            closeOutput();
            return 0;
        }
        writer_ = std::make_unique<WaveStream>();
        // A recording to a new name is written under that name, so a crash leaves it there; an
        // existing file is replaced only by a complete one.
        const auto placement = usesStream() ? OutputFile::Placement::InPlaceIfNew : OutputFile::Placement::Replace;
        finishOutput();
        outputKept_.store(false, std::memory_order_release);
        if (!output_.open(FileName::toBytes(outputPath_).toStdString(), placement)) {
            // Only another run's lock means the file is in use; anything else is the system's refusal.
            errorCode_.store(output_.error() == EBUSY ? OutputUnwritable : OutputRefused);
            errorDetail_ = FileName::fromBytes(output_.reason());
            closeOutput();
            return 0;
        }
        if (!writer_->openWriteDescriptor(output_.takeDescriptor(), sampleRate_)) {
            errorCode_.store(OutputUnwritable);
            errorDetail_ = QString::fromLocal8Bit(writer_->failureReason());
            output_.discard();
            closeOutput();
            return 0;
        }
        return static_cast<int>(blockInUse_);
    }
    if (samples <= 0 || !outputOpen_ || !writer_)
        return 0;
    if (writer_->writeSamples(buffer, samples))
        return samples;
    const int error = writer_->writeError();
    errorCode_.store(OutputUnwritable);  // closing says nothing more
    if (!usesStream())
        discardOutput();
    closeOutput();
    outputFailed(error);
    return 0;
}

// A file made from another file can be made again, so a broken one goes. A recording from the card
// cannot: what reached the disk stays, and the header refresher sets its sizes to it on letting go.
void AudioOperations::outputFailed(int error)
{
    errorCode_.store(OutputUnwritable);
    writeErrno_.store(error, std::memory_order_release);
    if (!usesStream())
        discardOutput();
    emitError();
}

void AudioOperations::cleanup()
{
    destroyStream();
    disk_.stop();
    session_.setRunState(Stopped);
    closeReader();
    emitProgress(0.0f);
    closeWriter();
    headerRefresher_.detach();
    outputNeedsOpen_ = true;
}

void AudioOperations::endRun()
{
    session_.setRunState(Stopped);
    releaseToken();
    emit audioStop();
}

void AudioOperations::destroyStream()
{
    session_.close();
    if (!backend_) {
        routing_.streamClosed();
        return;
    }
    const long long endedAt = streamEndedAt_.exchange(0);
    if (const unsigned periods = backend_->periodsAfterEnd(); periods > 0 && endedAt != 0 && sampleRate_ > 0) {
        const long long drainNs =
            periods * static_cast<long long>(blockInUse_) * 1'000'000'000LL / sampleRate_ + kDrainMarginNs;
        const long long remaining = endedAt + drainNs - steadyNowNs();
        if (remaining > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
    }
    destroyStreamKeepingRun();
}

void AudioOperations::closeReader()
{
    inputOpen_ = false;
    if (reader_) {
        reader_->closeRead();
        reader_.reset();
    }
}

void AudioOperations::closeWriter()
{
    outputOpen_ = false;
    if (!writer_)
        return;
    const bool wasOpen = writer_->isWriteOpen();
    const bool closed = writer_->closeWrite();
    const int error = writer_->writeError();
    writer_.reset();
    // The last buffered samples or the header never reached the disk, unless a failed write has
    // already said so.
    if (wasOpen && !closed && errorCode_.load() != OutputUnwritable)
        outputFailed(error);
    finishOutput();
}

// What is still open was not discarded: a complete file, or a recording, which is kept.
void AudioOperations::finishOutput()
{
    if (!output_.isOpen())
        return;
    if (output_.commit(replaceOutput_)) {
        outputKept_.store(true, std::memory_order_release);
        return;
    }
    if (usesStream()) {
        output_.keep();
        errorDetail_ = QStringLiteral("%1: %2. The recording is kept as %3.")
                           .arg(outputPath_, FileName::fromBytes(output_.reason()),
                                FileName::fromBytes(output_.writingPath().c_str()));
    } else {
        writeErrno_.store(output_.error(), std::memory_order_release);
        output_.discard();
    }
    errorCode_.store(OutputUnwritable);
    emitError();
}

void AudioOperations::acquireToken()
{
    // A stream that went silent would never give the token back: watch it while waiting.
    while (!runToken_.tryAcquire(1, kRelayIntervalMs))
        watchStream();
    // Pairs with releaseToken so that the run's writes are visible here (also to ThreadSanitizer,
    // which cannot see inside QSemaphore).
    tokenHeld_.exchange(true, std::memory_order_acq_rel);
}

void AudioOperations::releaseToken()
{
    if (tokenHeld_.exchange(false, std::memory_order_acq_rel))
        runToken_.release();
}

// The engine's side of a file-to-file run: its reader and writer, pause and stop.
class AudioOperations::FileIo : public FileRenderer::Io {
public:
    explicit FileIo(AudioOperations& engine)
        : engine_(engine)
    {
    }
    int read(float* buffer, int frames) override { return engine_.readInput(buffer, frames); }
    // A failed write has already removed the file and reported the error.
    bool write(float* samples, int n) override { return engine_.writeOutput(samples, n) == n; }
    bool goOn() override
    {
        while (engine_.runState() == Paused)
            QThread::msleep(kPauseSleepMs);
        return engine_.runState() != Stopped;
    }
    bool bypass() const override { return engine_.bypass(); }

private:
    AudioOperations& engine_;
};

void AudioOperations::run()
{
    FileIo io(*this);
    if (renderer_.run(*effectProcessor_, io) == FileRenderer::Outcome::Stopped) {
        closeInput();
        discardOutput();
        closeOutput();
    } else {
        cleanup();
    }
    endRun();
}

void AudioOperations::emitProgress(float fraction)
{
    if (!tReadingAhead)
        emit percentageChanged(fraction);
}

void AudioOperations::emitError()
{
    emit throwErrorSignal();
}

void AudioOperations::flushPending()
{
    // A stream whose period the server has changed may have been dropped from the graph already,
    // its connections with it: the routing recorded before the change is the user's.
    if (!backend_ || backend_->periodChangedTo() == 0)
        routing_.remember(true);
    if (const unsigned xruns = session_.xruns(); xruns != reportedXruns_) {
        reportedXruns_ = xruns;
        emit xrunsChanged(xruns);
    }
    const unsigned pending = pending_.exchange(0, std::memory_order_acq_rel);
    if (pending & PendingProgress)
        emit percentageChanged(pendingProgress_.load(std::memory_order_relaxed));
    if (pending & PendingError)
        emit throwErrorSignal();
    if (pending & PendingStop) {
        watchdog_.disarm();
        // The callback has ended the run: the disk thread writes what it still holds, then the
        // writer's final header stands, and the file gets its name.
        closeFiles();
        headerRefresher_.detach();
        relay_.stop();
        // The voice source stays, silent, for the programs that record it.
        if (outputToMicrophone_)
            destroyStream();
        emit audioStop();
    }
}

void AudioOperations::tick()
{
    followPeriodChange();
    watchDevices();
    flushPending();
    watchStream();
    const long long now = steadyNowNs();
    if (headerRefresher_.attached() && now - headerRefreshedAt_ >= kHeaderRefreshNs) {
        headerRefresher_.refresh();
        headerRefreshedAt_ = now;
    }
}

void AudioOperations::watchStream()
{
    if (!watchdog_.stalled(session_.periods(), steadyNowNs()))
        return;
    // A period change stops the callbacks too; it is followed, not taken for a dead server.
    if (backend_ && backend_->periodChangedTo() != 0)
        return;
    const StreamSession::Gate gate = session_.takeOver();
    if (gate == StreamSession::Gate::Open)
        endSilentRun(ServerLost, tr("Não chegou áudio durante um segundo: o servidor de som ou o dispositivo desapareceu."));
    else if (gate == StreamSession::Gate::Closed)
        watchdog_.disarm();  // the callback has ended the run itself
    // Still inside: one callback has run all this time; it ends, or a later look takes over.
}

// The stream delivers no more periods (its server died, its device went away): the run ends here,
// on the owning thread, as the callback would have ended it, and says why.
void AudioOperations::endSilentRun(int code, const QString& why)
{
    watchdog_.disarm();
    flushPending();
    session_.setRunState(Stopped);
    closeFiles();
    headerRefresher_.detach();
    abandonStream();
    relay_.stop();
    if (errorCode_.load() == NoError) {
        errorCode_.store(code);
        errorDetail_ = why;
        emit throwErrorSignal();
    }
    endRun();
}

void AudioOperations::watchDevices()
{
    auto* pipeWire = dynamic_cast<PipeWireBackend*>(backend_.get());
    if (!pipeWire || !pipeWire->deviceLost() || runState() == Stopped)
        return;
    // The callback may be inside a period: the next look takes over.
    if (session_.takeOver() != StreamSession::Gate::Open)
        return;
    const QString input = streamWithInput_ ? inputName_ : QString();
    const QString output = outputToMicrophone_ && !monitor_ ? QString() : outputName_;
    const QStringList named = QStringList({input, output}).filter(QRegularExpression(QStringLiteral(".")));
    endSilentRun(DeviceLost, tr("O dispositivo %1 desapareceu.").arg(named.join(QStringLiteral(" / "))));
}

void AudioOperations::abandonStream()
{
    if (!backend_)
        return;
    // RtAudio's JACK backend closes the stream of a server that went away from a thread of its
    // own: let it finish rather than close the stream a second time beside it.
    const long long deadline = steadyNowNs() + kLibraryCloseNs;
    while (backend_->isOpen() && steadyNowNs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(kRelayIntervalMs));
    // Aborting does not wait for the periods a stop would drain, which will never come.
    backend_->abort();
    streamEndedAt_.store(0);
    destroyStream();
}

// The server changed its period and the stream cannot follow it: the stream is opened again at
// the new period and the run goes on. The live output has a gap, counted as an xrun; a recording
// loses nothing it had taken in, and the disk thread keeps writing meanwhile.
void AudioOperations::followPeriodChange()
{
    if (!backend_ || runState() == Stopped)
        return;
    const unsigned to = backend_->periodChangedTo();
    if (to == 0)
        return;
    const unsigned from = blockInUse_;
    backend_->abort();
    destroyStreamKeepingRun();
    if (!openStream(streamWithInput_) || !backend_->start()) {
        const QString cause = backend_ ? QString::fromStdString(backend_->error()) : libraryError_;
        session_.takeOver();
        endSilentRun(StreamStartFailed,
                     QStringLiteral("The sound server's period changed from %1 to %2 frames, and the stream "
                                    "could not be opened again at it: %3")
                         .arg(from)
                         .arg(to)
                         .arg(cause));
        return;
    }
    session_.xrun();
    setGainStep(blockInUse_);
    if (apiNumber_ == AppSettings::ApiUnixJack)
        routing_.streamStarted([this] { return runState() != Stopped; });
    watchdog_.arm(session_.periods(), steadyNowNs());
}

void AudioOperations::destroyStreamKeepingRun()
{
    routing_.streamClosed();
    // The voice source outlives the run while the microphone is the destination.
    if (auto* pipeWire = dynamic_cast<PipeWireBackend*>(backend_.get());
        pipeWire && outputToMicrophone_ && pipeWire->publishesVoice()) {
        pipeWire->keepVoiceOnly();
        backend_.release();
        voice_.reset(pipeWire);
        return;
    }
    if (backend_)
        backend_->close();
    backend_.reset();
}

void AudioOperations::clearErrorDetail()
{
    libraryError_.clear();
    errorDetail_.clear();
    writeErrno_.store(0, std::memory_order_relaxed);
    recordingOverflowed_.store(false, std::memory_order_relaxed);
}

void AudioOperations::discardOutput()
{
    output_.discard();
}

QString AudioOperations::errorDetail() const
{
    if (recordingOverflowed_.load(std::memory_order_acquire))
        return QStringLiteral("The disk did not keep up with the recording for %1 seconds. The recording up to "
                              "that moment is kept.")
            .arg(DiskThread::kSecondsBuffered);
    if (const int error = writeErrno_.load(std::memory_order_acquire)) {
        const QString cause = QString::fromLocal8Bit(std::strerror(error));
        // Only a write that failed sets the cause; from the card, what it wrote stays.
        if (usesStream())
            return QStringLiteral("%1. The recording up to that moment is kept.").arg(cause);
        return cause;
    }
    return errorDetail_.isEmpty() ? libraryError_ : errorDetail_;
}

int AudioOperations::streamCallback(void* outputBuffer, void* inputBuffer, unsigned int frames, double,
                                    RtAudioStreamStatus status, void* userData)
{
    return RtAudioBackend::deliver(static_cast<AudioOperations*>(userData)->session_, outputBuffer, inputBuffer,
                                   frames, status);
}

void AudioOperations::sessionProgress(float fraction)
{
    pendingProgress_.store(fraction, std::memory_order_relaxed);
    pending_.fetch_or(PendingProgress, std::memory_order_release);
}

void AudioOperations::sessionFailed(StreamSession::Failure failure)
{
    switch (failure) {
    case StreamSession::Failure::PeriodTooLong:
        errorCode_.store(BadBlockLength);
        break;
    case StreamSession::Failure::RecordingOverflowed:
        recordingOverflowed_.store(true, std::memory_order_release);
        errorCode_.store(OutputUnwritable);
        break;
    case StreamSession::Failure::RecordingWriteFailed:
        errorCode_.store(OutputUnwritable);
        break;
    }
    pending_.fetch_or(PendingError, std::memory_order_release);
}

// The files are closed by the owning thread once the disk thread has written the last samples.
void AudioOperations::sessionEnded()
{
    streamEndedAt_.store(steadyNowNs(), std::memory_order_release);
    releaseToken();
    pending_.fetch_or(PendingStop, std::memory_order_release);
}

void AudioOperations::closeFiles()
{
    disk_.stop();
    closeInput();
    closeOutput();
}

int AudioOperations::readForDisk(void* self, float* buffer, int frames)
{
    auto* engine = static_cast<AudioOperations*>(self);
    if (engine->diskHook_)
        engine->diskHook_();
    ReadAheadScope scope;
    return engine->readRunInput(buffer, frames);
}

bool AudioOperations::writeForDisk(void* self, float* samples, int n)
{
    auto* engine = static_cast<AudioOperations*>(self);
    if (engine->diskHook_)
        engine->diskHook_();
    if (!engine->writer_ || !engine->outputOpen_)
        return false;
    if (engine->writer_->writeSamples(samples, n))
        return true;
    engine->writeErrno_.store(engine->writer_->writeError(), std::memory_order_release);
    return false;
}

void AudioOperations::settle()
{
    flushPending();
}
