#include "AudioOperations.h"
#include "FileName.h"

#include "AppSettings.h"
#include "AudioApi.h"
#include "EffectProcessor.h"
#include "FileRenderer.h"
#include "PlotFeed.h"
#include "RateConverter.h"
#include "WaveStream.h"

#include <QFile>
#include <QFileInfo>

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
// Periods RtAudio may still run after a callback has asked it to stop (it drains on its own thread).
constexpr int kDrainPeriods = 8;
constexpr long long kDrainMarginNs = 50'000'000;
// How long a stream that went silent is given to be closed by the audio library's own thread.
constexpr long long kLibraryCloseNs = 200'000'000;
// How often a recording's header sizes are brought up to date on disk.
constexpr long long kHeaderRefreshNs = 1'000'000'000;

// Signals raised on the audio thread go through the relay instead of being emitted there.
thread_local bool tInCallback = false;

struct CallbackScope {
    CallbackScope() { tInCallback = true; }
    ~CallbackScope() { tInCallback = false; }
};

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
    , inputBlock_(new float[kQueueLength]())
    , outputBlock_(new float[kQueueLength]())
{
    relay_.setInterval(kRelayIntervalMs);
    connect(&relay_, &QTimer::timeout, this, &AudioOperations::tick);
}

AudioOperations::~AudioOperations()
{
    runState_.store(Stopped, std::memory_order_release);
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
    setCardSampleRate(settings.SampleRate);
    setRequestedBlockSize(settings.BufferSize);
    bufferCount_ = static_cast<unsigned>(settings.NmrBuffers);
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
    runState_.store(Stopped, std::memory_order_release);
    inputNeedsOpen_ = true;
    acquireToken();
    const int opened = readInput(inputBlock_.get(), 0);
    readInput(nullptr, 0);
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
    int running = Running;
    runState_.compare_exchange_strong(running, Paused, std::memory_order_acq_rel);
}

void AudioOperations::resume()
{
    int paused = Paused;
    runState_.compare_exchange_strong(paused, Running, std::memory_order_acq_rel);
}

void AudioOperations::stop()
{
    routing_.remember();
    runState_.store(Stopped, std::memory_order_release);
}

void AudioOperations::waitForRunEnd()
{
    acquireToken();
    releaseToken();
}

bool AudioOperations::start()
{
    runState_.store(Stopped, std::memory_order_release);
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
        watchdog_.arm(callbackCount_.load(std::memory_order_relaxed), steadyNowNs());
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
    inputNeedsOpen_ = true;
    if (readInput(inputBlock_.get(), static_cast<int>(blockInUse_)) == 0) {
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
    outputNeedsOpen_ = true;
    if (writeOutput(inputBlock_.get(), 0) <= 0) {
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
    inputNeedsOpen_ = true;
    if (readInput(inputBlock_.get(), 0) < 1 || sampleRate_ <= 0) {
        cleanup();
        endRun();
        return false;
    }
    if (!EffectProcessor::offersSampleRate(sampleRate_)) {
        errorCode_.store(RateNotSupported);
        cleanup();
        endRun();
        return false;
    }
    outputNeedsOpen_ = true;
    if (writeOutput(inputBlock_.get(), 0) < 1) {
        cleanup();
        endRun();
        return false;
    }
    effectProcessor_->configure(static_cast<int>(blockInUse_), sampleRate_);
    blockInUse_ = static_cast<unsigned>(effectProcessor_->blockSize());
    effectProcessor_->prime();
    runState_.store(Running, std::memory_order_release);
    // The previous run's thread may still be returning from run() after it gave the token back.
    QThread::wait();
    QThread::start(QThread::InheritPriority);
    return true;
}

bool AudioOperations::prepareStreamRun(int rate)
{
    // Up to here sampleRate_ is the open input file's rate.
    const bool fileToCard = !inputPath_.isEmpty() && outputPath_.isEmpty();
    // The share of the file's bytes behind each frame the run takes, at the run's rate.
    pipe_.progressBase = static_cast<float>(kHeaderBytes) / static_cast<float>(inputFileSize_);
    pipe_.progressPerFrame = static_cast<float>(bytesPerFrame_) * static_cast<float>(sampleRate_) /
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
    gain_.store(targetGain_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    blockInUse_ = static_cast<unsigned>(effectProcessor_->blockSize());
    setGainStep(std::max(static_cast<unsigned>(requestedBlockSize_), blockInUse_));
    streamCallback(nullptr, nullptr, 0, 0.0, 0, this);
    if (errorCode_.load() != NoError)
        return false;
    effectProcessor_->prime();
    recordingOverflowed_.store(false, std::memory_order_relaxed);
    if (pipe_.inputFromFile || pipe_.outputToFile)
        disk_.start(pipe_.inputFromFile ? &AudioOperations::readForDisk : nullptr, this,
                    pipe_.outputToFile ? &AudioOperations::writeForDisk : nullptr, this);
    return true;
}

void AudioOperations::sizeQueuesFor(int period)
{
    // A period's input beside the block it completes, and as much again of processed samples
    // waiting to be played.
    const int needed = 2 * (std::max(period, 0) + std::max(pipe_.block, 0));
    if (needed > queueLength_) {
        inputBlock_.reset(new float[static_cast<size_t>(needed)]());
        outputBlock_.reset(new float[static_cast<size_t>(needed)]());
        queueLength_ = needed;
    }
    pipe_.inputQueue = inputBlock_.get();
    pipe_.outputQueue = outputBlock_.get();
}

void AudioOperations::setGainStep(unsigned period)
{
    gainStep_ = static_cast<float>(period) * 1000.0f / (kRampTime * static_cast<float>(sampleRate_));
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
    // One ramp step per period that the library actually chose, and queues that hold it.
    setGainStep(blockInUse_);
    sizeQueuesFor(static_cast<int>(blockInUse_));
    runState_.store(Running, std::memory_order_release);
    try {
        audio_->startStream();
    } catch (const RtAudioError& e) {
        libraryError_ = QString::fromStdString(e.getMessage());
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

bool AudioOperations::openStream(bool withInput)
{
    RtAudio::Api api;
    if (!AudioApi::toRtAudio(apiNumber_, api)) {
        libraryError_ = QStringLiteral("RtAudio was built without this audio API");
        return false;
    }
    try {
        audio_ = std::make_unique<RtAudio>(api);
        RtAudio::StreamParameters output;
        output.deviceId = outputDeviceId_;
        output.nChannels = outputChannels_;
        output.firstChannel = 0;
        RtAudio::StreamParameters input;
        input.deviceId = inputDeviceId_;
        input.nChannels = inputChannels_;
        input.firstChannel = 0;
        RtAudio::StreamOptions options;
        options.flags = 0;
        options.numberOfBuffers = bufferCount_;
        options.streamName = JackRouting::kClientName;
        const QString devices = QStringLiteral("%1/%2/%3").arg(inputDeviceId_).arg(outputDeviceId_).arg(withInput);
        if (apiNumber_ == AppSettings::ApiUnixJack && !routing_.streamOpening(devices))
            options.flags |= RTAUDIO_JACK_DONT_CONNECT;
        blockInUse_ = std::max(static_cast<unsigned>(requestedBlockSize_), blockInUse_);
        audio_->openStream(&output, withInput ? &input : nullptr, RTAUDIO_FLOAT32,
                           static_cast<unsigned>(sampleRate_), &blockInUse_, &streamCallback, this,
                           &options);
    } catch (const RtAudioError& e) {
        libraryError_ = QString::fromStdString(e.getMessage());
        return false;
    }
    return true;
}

bool AudioOperations::probeDevices(unsigned outputDevice, unsigned outputChannels,
                                   unsigned inputDevice, unsigned inputChannels, int rate,
                                   unsigned bufferFrames, unsigned bufferCount, unsigned api)
{
    if (runState() != Stopped)
        return false;
    acquireToken();
    cleanup();
    RtAudio::Api rtApi;
    bool ok = AudioApi::toRtAudio(api, rtApi);
    if (ok) {
        try {
            audio_ = std::make_unique<RtAudio>(rtApi);
            RtAudio::StreamParameters output;
            output.deviceId = outputDevice;
            output.nChannels = outputChannels;
            RtAudio::StreamParameters input;
            input.deviceId = inputDevice;
            input.nChannels = inputChannels;
            RtAudio::StreamOptions options;
            options.flags = 0;
            options.numberOfBuffers = bufferCount;
            options.streamName = JackRouting::kClientName;
            unsigned frames = bufferFrames;
            audio_->openStream(&output, &input, RTAUDIO_FLOAT32, static_cast<unsigned>(rate), &frames,
                               &streamCallback, this, &options);
        } catch (const RtAudioError&) {
            ok = false;
        }
    }
    cleanup();
    releaseToken();
    return ok;
}

int AudioOperations::readInput(float* buffer, int frames)
{
    if (!buffer) {
        closeReader();
        emitProgress(0.0f);
        return 0;
    }
    if (inputNeedsOpen_) {
        inputNeedsOpen_ = false;
        inputOpen_ = true;
        reader_.reset();
        if (!isWavePath(inputPath_)) {
            errorCode_.store(InputNotWave);
            return readInput(nullptr, 0);
        }
        inputConsumed_ = 0;
        inputTruncated_ = false;
        inputFileSize_ = std::max<long long>(1, QFileInfo(inputPath_).size());
        reader_ = std::make_unique<WaveStream>();
        const QByteArray path = FileName::toBytes(inputPath_);
        if (!reader_->openRead(path.constData()) || reader_->sampleRate() == 0) {
            errorCode_.store(InputUnreadable);
            errorDetail_ = QString::fromLocal8Bit(reader_->failureReason());
            return readInput(nullptr, 0);
        }
        inputTruncated_ = reader_->dataTruncated();
        inputConsumed_ += kHeaderBytes;
        sampleRate_ = reader_->sampleRate();
        bytesPerFrame_ = reader_->channels() * reader_->bitsPerSample() / 8;
        if (!AudioApi::acceptsRate(apiNumber_, sampleRate_)) {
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
    if (r <= 0)
        return readInput(nullptr, 0);
    inputConsumed_ += static_cast<long long>(r) * bytesPerFrame_;
    emitProgress(static_cast<float>(inputConsumed_) / static_cast<float>(inputFileSize_));
    return r;
}

int AudioOperations::writeOutput(float* buffer, int samples)
{
    if (!buffer) {
        closeWriter();
        outputNeedsOpen_ = true;
        return 0;
    }
    if (outputNeedsOpen_) {
        writer_.reset();
        outputOpen_ = true;
        outputNeedsOpen_ = false;
        if (!isWavePath(outputPath_)) {
            errorCode_.store(OutputNotWave);
            return writeOutput(nullptr, 0);
        }
        writer_ = std::make_unique<WaveStream>();
        // A recording to a new name is written under that name, so a crash leaves it there; an
        // existing file is replaced only by a complete one.
        const auto placement = usesStream() ? OutputFile::Placement::InPlaceIfNew : OutputFile::Placement::Replace;
        finishOutput();
        outputKept_.store(false, std::memory_order_release);
        if (!output_.open(FileName::toBytes(outputPath_).toStdString(), placement)) {
            errorCode_.store(OutputUnwritable);
            errorDetail_ = QString::fromLocal8Bit(output_.reason());
            return writeOutput(nullptr, 0);
        }
        if (!writer_->openWriteDescriptor(output_.takeDescriptor(), sampleRate_)) {
            errorCode_.store(OutputUnwritable);
            errorDetail_ = QString::fromLocal8Bit(writer_->failureReason());
            output_.discard();
            return writeOutput(nullptr, 0);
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
    writeOutput(nullptr, 0);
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
    runState_.store(Stopped, std::memory_order_release);
    closeReader();
    emitProgress(0.0f);
    closeWriter();
    headerRefresher_.detach();
    outputNeedsOpen_ = true;
}

void AudioOperations::endRun()
{
    runState_.store(Stopped, std::memory_order_release);
    releaseToken();
    emitStop();
}

void AudioOperations::destroyStream()
{
    routing_.streamClosed();
    if (!audio_)
        return;
    const long long endedAt = streamEndedAt_.exchange(0);
    if (endedAt != 0 && sampleRate_ > 0) {
        const long long drainNs =
            kDrainPeriods * static_cast<long long>(blockInUse_) * 1'000'000'000LL / sampleRate_ + kDrainMarginNs;
        const long long remaining = endedAt + drainNs - steadyNowNs();
        if (remaining > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
    }
    try {
        if (audio_->isStreamOpen())
            audio_->closeStream();
    } catch (const RtAudioError&) {
    }
    audio_.reset();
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
    // Renaming is disk work: the audio thread leaves it to the owning thread.
    if (!tInCallback)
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
                           .arg(outputPath_, QString::fromLocal8Bit(output_.reason()),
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
        readInput(nullptr, 0);
        discardOutput();
        writeOutput(nullptr, 0);
    } else {
        cleanup();
    }
    endRun();
}

void AudioOperations::emitProgress(float fraction)
{
    if (tReadingAhead)
        return;
    if (tInCallback) {
        pendingProgress_.store(fraction, std::memory_order_relaxed);
        pending_.fetch_or(PendingProgress, std::memory_order_release);
    } else {
        emit percentageChanged(fraction);
    }
}

void AudioOperations::emitError()
{
    if (tInCallback)
        pending_.fetch_or(PendingError, std::memory_order_release);
    else
        emit throwErrorSignal();
}

void AudioOperations::emitStop()
{
    if (tInCallback)
        pending_.fetch_or(PendingStop, std::memory_order_release);
    else
        emit audioStop();
}

void AudioOperations::flushPending()
{
    routing_.remember(true);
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
        emit audioStop();
    }
}

void AudioOperations::tick()
{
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
    if (!watchdog_.stalled(callbackCount_.load(std::memory_order_relaxed), steadyNowNs()))
        return;
    int gate = GateOpen;
    if (gate_.compare_exchange_strong(gate, GateClosed, std::memory_order_acq_rel))
        endSilentRun();
    else if (gate == GateClosed)
        watchdog_.disarm();  // the callback has ended the run itself
    // Still inside: one callback has run all this time; it ends, or a later look takes over.
}

// The stream delivers no more periods (its server died, its device went away): the run ends here,
// on the owning thread, as the callback would have ended it, and says why.
void AudioOperations::endSilentRun()
{
    watchdog_.disarm();
    flushPending();
    runState_.store(Stopped, std::memory_order_release);
    closeFiles();
    headerRefresher_.detach();
    abandonStream();
    relay_.stop();
    if (errorCode_.load() == NoError) {
        errorCode_.store(StreamStartFailed);
        errorDetail_ = QStringLiteral("The audio stream stopped: no audio came for a second "
                                      "(the sound server or the device has gone away).");
        emit throwErrorSignal();
    }
    endRun();
}

void AudioOperations::abandonStream()
{
    if (!audio_)
        return;
    // RtAudio's JACK backend closes the stream of a server that went away from a thread of its
    // own: let it finish rather than close the stream a second time beside it.
    const long long deadline = steadyNowNs() + kLibraryCloseNs;
    while (audio_->isStreamOpen() && steadyNowNs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(kRelayIntervalMs));
    try {
        // Aborting does not wait for the periods a stop would drain, which will never come.
        if (audio_->isStreamRunning())
            audio_->abortStream();
    } catch (const RtAudioError&) {
    }
    streamEndedAt_.store(0);
    destroyStream();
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

int AudioOperations::streamCallback(void* outputBuffer, void* inputBuffer, unsigned int frames,
                                    double, RtAudioStreamStatus, void* userData)
{
    auto* self = static_cast<AudioOperations*>(userData);
    if (!outputBuffer && !inputBuffer) {
        if (frames == 0)
            return self->initPipeline();
        if (frames == ~0u) {
            self->runState_.store(Stopped, std::memory_order_release);
            return 1;
        }
    }
    int open = GateOpen;
    if (!self->gate_.compare_exchange_strong(open, GateInside, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
        // The run is over; the library may still play this period's buffer.
        if (outputBuffer)
            std::fill_n(static_cast<float*>(outputBuffer), frames * static_cast<unsigned>(self->pipe_.playbackChannels),
                        0.0f);
        return 1;
    }
    self->callbackCount_.fetch_add(1, std::memory_order_relaxed);
    int result = 0;
    {
        CallbackScope scope;
        result = self->process(static_cast<float*>(outputBuffer), static_cast<const float*>(inputBuffer),
                               static_cast<int>(frames));
    }
    self->gate_.store(result == 0 ? GateOpen : GateClosed, std::memory_order_release);
    return result;
}

int AudioOperations::initPipeline()
{
    Pipeline& p = pipe_;
    p.block = effectProcessor_ ? effectProcessor_->blockSize() : 0;
    p.inputQueue = inputBlock_.get();
    p.outputQueue = outputBlock_.get();
    if (p.block > 0) {
        std::fill(p.inputQueue, p.inputQueue + p.block, 0.0f);
        std::fill(p.outputQueue, p.outputQueue + p.block, 0.0f);
    }
    p.inputFromFile = !inputPath_.isEmpty();
    p.outputToFile = !outputPath_.isEmpty();
    streamCallback(nullptr, nullptr, ~0u, 0.0, 0, this);
    p.inputFill = 0;
    p.outputFill = 0;
    p.outputUnwritten = 0;
    p.inputEnded = false;
    p.sourceTaken = 0;
    streamFrames_.store(0, std::memory_order_relaxed);
    p.captureChannels = std::max(1, static_cast<int>(inputChannels_));
    p.playbackChannels = std::max(1, static_cast<int>(outputChannels_));
    if (p.block > 0)
        runState_.store(Running, std::memory_order_release);
    else
        errorCode_.store(BadBlockLength);
    gate_.store(GateOpen, std::memory_order_release);
    return 1;
}

int AudioOperations::process(float* output, const float* input, int frames)
{
    Pipeline& p = pipe_;
    const int n = p.block;
    const int state = runState();
    const int outputSamples = frames * p.playbackChannels;
    if (state == Stopped || n <= 0) {
        // The library may still play this period's buffer.
        std::fill(output, output + outputSamples, 0.0f);
        endRunFromCallback();
        return 1;
    }
    if (state == Paused) {
        std::fill(output, output + outputSamples, 0.0f);
        return 0;
    }
    // Both queues must hold a period plus the blocks in flight; the library may change the
    // period after the start.
    if (2 * (frames + n) > queueLength_) {
        std::fill(output, output + outputSamples, 0.0f);
        errorCode_.store(BadBlockLength);
        emitError();
        runState_.store(Stopped, std::memory_order_release);
        return 0;
    }

    rampGain();
    const float gain = gain_.load(std::memory_order_relaxed);
    streamFrames_.fetch_add(frames, std::memory_order_relaxed);

    const int start = p.inputFill;
    if (p.inputFromFile) {
        if (!p.inputEnded)
            gatherFromFile(frames);
    } else {
        float* queue = p.inputQueue + p.inputFill;
        for (int i = 0; i < frames; ++i)
            queue[i] = input ? input[i * p.captureChannels] : 0.0f;
        p.inputFill += frames;
    }
    if (plots_ && p.inputFill > start)
        plots_->feedSamples(p.inputFill - start, p.inputQueue + start, gain);

    int consumed = 0;
    const bool bypassOn = bypass();
    while (p.inputFill >= n) {
        effectProcessor_->processBlock(p.inputQueue + consumed, p.outputQueue + p.outputFill, bypassOn);
        consumed += n;
        p.outputFill += n;
        p.inputFill -= n;
        if (p.outputToFile)
            p.outputUnwritten += n;
    }

    // The file gets whole blocks without gain, through the disk thread; the device then plays
    // what the file received.
    while (p.outputUnwritten >= n) {
        const float* block = p.outputQueue + p.outputFill - p.outputUnwritten;
        if (!disk_.push(block, n) || disk_.sinkFailed()) {
            recordingFailed();
            std::fill(output, output + outputSamples, 0.0f);
            return 0;
        }
        p.outputUnwritten -= n;
    }

    playQueue(output, frames, gain);

    if (p.inputFill > 0 && consumed > 0)
        std::memmove(p.inputQueue, p.inputQueue + consumed, sizeof(float) * static_cast<size_t>(p.inputFill));
    return 0;
}

void AudioOperations::rampGain()
{
    float gain = gain_.load(std::memory_order_relaxed);
    const float target = targetGain_.load(std::memory_order_relaxed);
    if (target > gain)
        gain += std::min(gainStep_, target - gain);
    if (gain > target)
        gain -= std::min(gainStep_, gain - target);
    gain_.store(gain, std::memory_order_relaxed);
}

void AudioOperations::gatherFromFile(int frames)
{
    Pipeline& p = pipe_;
    const int n = p.block;
    // Only what this period needs beyond what is queued, processed or not: with periods shorter
    // than a block, reading up to a period of unprocessed input every call would pile up blocks
    // faster than the device plays them.
    while (p.inputFill + p.outputFill - p.outputUnwritten < frames) {
        // Whether the source has ended first: then what the ring holds is all there is.
        const bool ended = disk_.sourceEnded();
        if (disk_.available() >= n) {
            p.inputFill += disk_.pull(p.inputQueue + p.inputFill, n);
            p.sourceTaken += n;
            emitProgress(p.progressBase + static_cast<float>(p.sourceTaken) * p.progressPerFrame);
            continue;
        }
        // The disk is late: this period plays what is queued and the rest comes later.
        if (!ended)
            return;
        // End of the file: the last samples are padded to a whole block so that they are
        // processed and played before the run ends.
        p.inputFill += disk_.pull(p.inputQueue + p.inputFill, n);
        const int padded = (p.inputFill + n - 1) / n * n;
        std::fill(p.inputQueue + p.inputFill, p.inputQueue + padded, 0.0f);
        p.inputFill = padded;
        p.inputEnded = true;
        return;
    }
}

void AudioOperations::playQueue(float* output, int frames, float gain)
{
    Pipeline& p = pipe_;
    const int playable = p.outputFill - p.outputUnwritten;
    int count = 0;
    if (playable >= frames)
        count = frames;
    else if (p.inputEnded)
        count = playable;
    const int channels = p.playbackChannels;
    for (int i = 0; i < count; ++i) {
        const float v = p.outputQueue[i] * gain;
        for (int c = 0; c < channels; ++c)
            output[i * channels + c] = v;
    }
    std::fill(output + count * channels, output + frames * channels, 0.0f);
    if (count > 0) {
        p.outputFill -= count;
        std::memmove(p.outputQueue, p.outputQueue + count, sizeof(float) * static_cast<size_t>(p.outputFill));
    }
    // After the input file's last samples have been played, the next period ends the run.
    if (p.inputEnded && p.outputFill - p.outputUnwritten == 0)
        runState_.store(Stopped, std::memory_order_release);
}

// The files are closed by the owning thread once the disk thread has written the last samples.
void AudioOperations::endRunFromCallback()
{
    streamCallback(nullptr, nullptr, ~0u, 0.0, 0, this);
    streamEndedAt_.store(steadyNowNs(), std::memory_order_release);
    endRun();
}

void AudioOperations::recordingFailed()
{
    if (!disk_.sinkFailed())
        recordingOverflowed_.store(true, std::memory_order_release);
    errorCode_.store(OutputUnwritable);
    emitError();
    runState_.store(Stopped, std::memory_order_release);
}

void AudioOperations::closeFiles()
{
    disk_.stop();
    readInput(nullptr, 0);
    closeWriter();
    outputNeedsOpen_ = true;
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
