// StreamRun: the start sequences of the card runs, and what keeps a running stream going.
#include "StreamRun.h"

#include "AudioApi.h"
#include "BackendFactory.h"
#include "AudioFiles.h"
#include "EffectProcessor.h"
#include "EffectCatalogue.h"
#include "PipeWireBackend.h"
#include "PipeWireNodes.h"
#include "ResampledSource.h"
#include "RtAudioBackend.h"
#include "SourceFailure.h"
#include "StreamRouting.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Beyond the periods a backend may still run after the end of a run.
constexpr long long kDrainMarginNs = 50'000'000;
// How long a stream that went silent is given to be closed by the audio library's own thread.
constexpr long long kLibraryCloseNs = 200'000'000;
constexpr int kLibraryCloseStepMs = 10;
// How often a recording's header sizes are brought up to date on disk.
constexpr long long kHeaderRefreshNs = 1'000'000'000;
// A change of bypass or effect during a run crosses over in 10 ms: no click, and no audible gap.
constexpr int kCrossfadesPerSecond = 100;

long long steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

StreamRun::StreamRun(Owner& owner, RunReport& report)
    : owner_(owner)
    , report_(report)
{
}

StreamRun::~StreamRun()
{
    close();
}

bool StreamRun::isJack() const
{
    return routing_ && config_.api == AudioApi::UnixJack;
}

bool StreamRun::setOutputToMicrophone(bool on)
{
    config_.outputToMicrophone = on;
    if (!on || config_.api != AudioApi::PipeWire) {
        voice_.reset();
        return !on;
    }
    if (backend_)
        return true;  // a run holds it
    if (!voice_)
        voice_ = std::make_unique<PipeWireBackend>();
    StreamRequest voiceRequest = request(false);
    voiceRequest.rate = config_.rate;
    if (voice_->publishVoice(voiceRequest))
        return true;
    report_.libraryError = voice_->error();
    voice_.reset();
    return false;
}

bool StreamRun::voiceHasListeners() const
{
    if (!config_.outputToMicrophone || (!voice_ && !backend_))
        return false;
    PipeWireNodes nodes;
    return nodes.list() && nodes.readersOf(PipeWireBackend::kVoiceNodeName) > 0;
}

bool StreamRun::start(const RunPlan& plan)
{
    close();
    reportedXruns_ = 0;
    bool ok = false;
    switch (plan.mode()) {
    case RunPlan::Mode::CardToCard:
        ok = config_.rate > 0 && startStream(config_.rate, true);
        break;
    case RunPlan::Mode::FileToCard:
        // The card keeps its own rate; the file is converted to it as it is read.
        ok = openSource(plan.input) && startStream(config_.rate > 0 ? config_.rate : source_->rate(), false);
        break;
    case RunPlan::Mode::CardToFile:
        sampleRate_ = config_.rate;
        blockInUse_ = static_cast<unsigned>(config_.blockSize);
        ok = openRecording(plan.output, sampleRate_) && startStream(sampleRate_, true);
        break;
    case RunPlan::Mode::FileToFile:
        break;
    }
    if (!ok) {
        recording_.discard();
        close();
        return false;
    }
    const long long now = steadyNowNs();
    watchdog_.arm(session_.periods(), now);
    headerRefreshedAt_ = now;
    return true;
}

bool StreamRun::openSource(const std::string& path)
{
    int rate = 0;
    const RunError error = openCardSource(path, rate);
    if (!error) {
        sampleRate_ = rate;
        return true;
    }
    report_.fail(error);
    source_.reset();
    return false;
}

RunError StreamRun::checkSource(const std::string& path, int& rate)
{
    const RunError error = openCardSource(path, rate);
    source_.reset();
    return error;
}

RunError StreamRun::openCardSource(const std::string& path, int& rate)
{
    source_.reset();
    RunError error;
    SourceError why;
    source_ = AudioFiles::openSource(path, AudioFiles::SourceOptions(), why);
    if (!source_)
        return SourceFailure::of(path, why);
    rate = source_->rate();
    if (!AudioApi::acceptsRate(config_.api, rate))
        error.set(RunCodes::RateNotSupported, std::to_string(rate) + " Hz");
    return error;
}

bool StreamRun::openRecording(const std::string& path, int rate)
{
    report_.outputKept.store(false, std::memory_order_release);
    const auto container = SinkFormat::fromPath(path);
    if (!container) {
        report_.fail(RunCodes::OutputNotWave);
        return false;
    }
    SinkFormat format;
    format.container = *container;
    format.rate = rate;
    RunError error;
    // A recording to a new name is written under that name, so that a crash leaves it there; an
    // existing file is replaced only by a complete one.
    if (recording_.open(path, OutputFile::Placement::InPlaceIfNew, format, error))
        return true;
    report_.fail(error);
    return false;
}

bool StreamRun::prepare(int rate)
{
    StreamSession::Setup setup;
    if (source_ && source_->rate() != rate) {
        auto converted = std::make_unique<ResampledSource>(std::move(source_), rate, kQueueLength);
        const bool started = converted->start();
        source_ = std::move(converted);
        if (!started) {
            report_.libraryError = source_->error().detail;
            report_.fail(RunCodes::StreamOpenFailed);
            return false;
        }
    }
    if (source_) {
        setup.progressBase = source_->progressBase();
        setup.progressPerFrame = source_->progressPerFrame();
    }
    // The processor refuses what it does not offer, whatever set it: the run does not start.
    if (!processor_->configure(config_.blockSize, rate)) {
        report_.fail(EffectProcessor::offersSampleRate(rate) ? RunCodes::BadBlockLength : RunCodes::RateNotSupported);
        return false;
    }
    sampleRate_ = rate;
    session_.setGain(session_.targetGain());
    blockInUse_ = static_cast<unsigned>(processor_->blockSize());
    setGainStep(std::max(static_cast<unsigned>(config_.blockSize), blockInUse_));
    setup.processor = processor_;
    setup.disk = &disk_;
    setup.tap = tap_;
    setup.inputFromFile = source_ != nullptr;
    setup.outputToFile = recording_.isOpen();
    setup.captureChannels = static_cast<int>(config_.inputChannels);
    setup.playbackChannels = static_cast<int>(playbackChannels());
    setup.unityPlayback = config_.outputToMicrophone;
    setup.crossfade = rate / kCrossfadesPerSecond;
    // Whatever period the server chooses, now or later in the run, fits in the queues.
    sizeQueuesFor(static_cast<int>(AudioBackend::kMaxPeriod));
    if (!session_.begin(setup)) {
        report_.fail(RunCodes::BadBlockLength);
        return false;
    }
    processor_->prime();
    report_.recordingOverflowed.store(false, std::memory_order_relaxed);
    if ((setup.inputFromFile || setup.outputToFile) && !disk_.start(source_.get(), recording_.sink())) {
        report_.fail(RunCodes::StreamOpenFailed, RunError::threadFailure());
        return false;
    }
    return true;
}

void StreamRun::sizeQueuesFor(int period)
{
    // A run may change its effect, and with it its block: the queues hold the longest.
    int block = 0;
    if (processor_)
        for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind)
            block = std::max(block, EffectProcessor::blockLengthFor(kind, config_.blockSize, processor_->sampleRate()));
    session_.sizeQueues(period, block);
}

void StreamRun::setGainStep(unsigned period)
{
    session_.setGainStep(static_cast<float>(period) * 1000.0f / (kRampTime * static_cast<float>(sampleRate_)));
}

bool StreamRun::startStream(int rate, bool withInput)
{
    if (!processor_) {
        report_.fail(RunCodes::BadBlockLength);
        return false;
    }
    return prepare(rate) && openAndStart(withInput);
}

bool StreamRun::openAndStart(bool withInput)
{
    if (!openStream(withInput)) {
        report_.fail(RunCodes::StreamOpenFailed);
        return false;
    }
    // One ramp step per period that the library actually chose.
    setGainStep(blockInUse_);
    session_.setRunState(StreamSession::Running);
    if (!backend_->start()) {
        report_.libraryError = backend_->error();
        report_.fail(RunCodes::StreamStartFailed);
        return false;
    }
    if (isJack())
        routing_->streamStarted([this] { return session_.runState() != StreamSession::Stopped; });
    return true;
}

StreamRequest StreamRun::requestFor(const StreamConfig& config)
{
    StreamRequest request;
    request.inputDevice = config.inputDevice;
    request.outputDevice = config.outputDevice;
    request.inputName = config.inputName;
    request.outputName = config.outputName;
    request.inputChannels = config.inputChannels;
    request.outputChannels = config.outputChannels;
    request.rate = config.rate;
    request.period = static_cast<unsigned>(config.blockSize);
    request.bufferCount = config.bufferCount;
    return request;
}

StreamRequest StreamRun::request(bool withInput) const
{
    StreamRequest request = requestFor(config_);
    request.outputAsSource = config_.outputToMicrophone;
    request.monitor = config_.monitor;
    request.outputChannels = playbackChannels();
    request.withInput = withInput;
    request.rate = sampleRate_;
    request.period = std::max(static_cast<unsigned>(config_.blockSize), blockInUse_);
    return request;
}

bool StreamRun::openStream(bool withInput)
{
    streamWithInput_ = withInput;
    if (config_.outputToMicrophone && voice_)
        backend_ = std::move(voice_);
    else
        backend_ = makeBackend(config_.api);
    if (!backend_) {
        report_.libraryError = "RtAudio was built without this audio API";
        return false;
    }
    StreamRequest streamRequest = request(withInput);
    const std::string devices = std::to_string(config_.inputDevice) + "/" + std::to_string(config_.outputDevice) +
                                "/" + (withInput ? "1" : "0");
    // Ports are connected by name, by the routing, wherever it reaches the server.
    streamRequest.autoConnect = !isJack() || routing_->streamOpening(devices);
    if (!backend_->open(streamRequest, session_)) {
        report_.libraryError = backend_->error();
        return false;
    }
    blockInUse_ = backend_->period();
    return true;
}

std::unique_ptr<AudioBackend> StreamRun::makeBackend(unsigned api)
{
    std::unique_ptr<AudioBackend> backend = BackendFactory::create(api);
    if (auto* rtAudio = dynamic_cast<RtAudioBackend*>(backend.get()); rtAudio && isJack())
        rtAudio->setServerPeriod([this] { return routing_->serverPeriod(); });
    return backend;
}

bool StreamRun::probe(const StreamConfig& config)
{
    if (session_.runState() != StreamSession::Stopped)
        return false;
    close();
    bool ok = false;
    backend_ = BackendFactory::create(config.api);
    if (backend_) {
        StreamRequest request = requestFor(config);
        request.autoConnect = true;
        ok = backend_->open(request, session_);
        if (!ok)
            report_.libraryError = backend_->error();
    }
    close();
    return ok;
}

void StreamRun::stop()
{
    if (routing_)
        routing_->remember();
    session_.setRunState(StreamSession::Stopped);
}

void StreamRun::close()
{
    destroyStream();
    disk_.stop();
    session_.setRunState(StreamSession::Stopped);
    source_.reset();
    finishRecording(nullptr);
}

StreamRun::Events StreamRun::tick()
{
    Events events;
    followPeriodChange(events);
    watchDevices(events);
    flush(events);
    watchStream(events);
    const long long now = steadyNowNs();
    if (recording_.isOpen() && now - headerRefreshedAt_ >= kHeaderRefreshNs) {
        recording_.sink()->refresh();
        headerRefreshedAt_ = now;
    }
    return events;
}

StreamRun::Events StreamRun::watch()
{
    Events events;
    watchStream(events);
    return events;
}

void StreamRun::flush(Events& events)
{
    // A stream whose period the server has changed may have been dropped from the graph already,
    // its connections with it: the routing recorded before the change is the user's.
    if (routing_ && (!backend_ || backend_->periodChangedTo() == 0))
        routing_->remember(true);
    if (const unsigned xruns = session_.xruns(); xruns != reportedXruns_) {
        reportedXruns_ = xruns;
        events.xrunsChanged = true;
        events.xruns = xruns;
    }
    const unsigned pending = pending_.exchange(0, std::memory_order_acq_rel);
    if (pending & PendingProgress) {
        events.progressed = true;
        events.progress = pendingProgress_.load(std::memory_order_relaxed);
    }
    if (pending & PendingError)
        events.failed = true;
    if (pending & PendingStop) {
        watchdog_.disarm();
        // The callback has ended the run: the disk thread writes what it still holds, then the
        // writer's final header stands, and the file gets its name.
        closeFiles(&events);
        // The voice source stays, silent, for the programs that record it.
        if (config_.outputToMicrophone)
            destroyStream();
        events.ended = true;
    }
}

void StreamRun::watchStream(Events& events)
{
    if (!watchdog_.stalled(session_.periods(), steadyNowNs()))
        return;
    // A period change stops the callbacks too; it is followed, not taken for a dead server.
    if (backend_ && backend_->periodChangedTo() != 0)
        return;
    const StreamSession::Gate gate = session_.takeOver();
    if (gate == StreamSession::Gate::Open)
        endSilentRun(events, RunCodes::ServerLost, RunReport::Cause::NoAudio, std::string());
    else if (gate == StreamSession::Gate::Closed)
        watchdog_.disarm();  // the callback has ended the run itself
    // Still inside: one callback has run all this time; it ends, or a later look takes over.
}

// The stream delivers no more periods (its server died, its device went away): the run ends here,
// on the owning thread, as the callback would have ended it, and says why.
void StreamRun::endSilentRun(Events& events, int code, RunReport::Cause cause, const std::string& detail)
{
    watchdog_.disarm();
    flush(events);
    session_.setRunState(StreamSession::Stopped);
    closeFiles(&events);
    abandonStream();
    if (report_.code.load() == RunCodes::NoError) {
        report_.fail(code, detail);
        report_.cause = cause;
        events.failed = true;
    }
    events.ended = true;
    events.letGo = true;
}

void StreamRun::watchDevices(Events& events)
{
    auto* pipeWire = dynamic_cast<PipeWireBackend*>(backend_.get());
    if (!pipeWire || !pipeWire->deviceLost() || session_.runState() == StreamSession::Stopped)
        return;
    // The callback may be inside a period: the next look takes over.
    if (session_.takeOver() != StreamSession::Gate::Open)
        return;
    const std::string input = streamWithInput_ ? config_.inputName : std::string();
    const std::string output = config_.outputToMicrophone && !config_.monitor ? std::string() : config_.outputName;
    const std::string named = input.empty() || output.empty() ? input + output : input + " / " + output;
    endSilentRun(events, RunCodes::DeviceLost, RunReport::Cause::DeviceGone, named);
}

void StreamRun::abandonStream()
{
    if (!backend_)
        return;
    // RtAudio's JACK backend closes the stream of a server that went away from a thread of its
    // own: let it finish rather than close the stream a second time beside it.
    const long long deadline = steadyNowNs() + kLibraryCloseNs;
    while (backend_->isOpen() && steadyNowNs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(kLibraryCloseStepMs));
    // Aborting does not wait for the periods a stop would drain, which will never come.
    backend_->abort();
    streamEndedAt_.store(0);
    destroyStream();
}

// The server changed its period and the stream cannot follow it: the stream is opened again at
// the new period and the run goes on. The live output has a gap, counted as an xrun; a recording
// loses nothing it had taken in, and the disk thread keeps writing meanwhile.
void StreamRun::followPeriodChange(Events& events)
{
    if (!backend_ || session_.runState() == StreamSession::Stopped)
        return;
    const unsigned to = backend_->periodChangedTo();
    if (to == 0)
        return;
    const unsigned from = blockInUse_;
    backend_->abort();
    destroyStreamKeepingRun();
    if (!openStream(streamWithInput_) || !backend_->start()) {
        const std::string cause = backend_ ? backend_->error() : report_.libraryError;
        session_.takeOver();
        endSilentRun(events, RunCodes::StreamStartFailed, RunReport::Cause::None,
                     "The sound server's period changed from " + std::to_string(from) + " to " + std::to_string(to) +
                         " frames, and the stream could not be opened again at it: " + cause);
        return;
    }
    session_.xrun();
    setGainStep(blockInUse_);
    if (isJack())
        routing_->streamStarted([this] { return session_.runState() != StreamSession::Stopped; });
    watchdog_.arm(session_.periods(), steadyNowNs());
}

void StreamRun::destroyStream()
{
    session_.close();
    if (!backend_) {
        if (routing_)
            routing_->streamClosed();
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

void StreamRun::destroyStreamKeepingRun()
{
    if (routing_)
        routing_->streamClosed();
    // The voice source outlives the run while the microphone is the destination.
    if (auto* pipeWire = dynamic_cast<PipeWireBackend*>(backend_.get());
        pipeWire && config_.outputToMicrophone && pipeWire->publishesVoice()) {
        pipeWire->keepVoiceOnly();
        backend_.release();
        voice_.reset(pipeWire);
        return;
    }
    if (backend_)
        backend_->close();
    backend_.reset();
}

void StreamRun::closeFiles(Events* events)
{
    disk_.stop();
    source_.reset();
    finishRecording(events);
}

// A recording from the card cannot be made again: whatever reached the disk stays, under its name
// if it can have it, else where it was written.
void StreamRun::finishRecording(Events* events)
{
    if (!recording_.isOpen())
        return;
    RunError error;
    if (!recording_.close(error) && report_.code.load() != RunCodes::OutputUnwritable) {
        report_.code.store(RunCodes::OutputUnwritable);
        report_.systemError.store(error.systemError, std::memory_order_release);
        if (events)
            events->failed = true;
    }
    if (recording_.commit(replaceOutput_, error)) {
        report_.outputKept.store(true, std::memory_order_release);
        return;
    }
    const std::string destination = recording_.file().destination();
    const std::string kept = recording_.file().writingPath();
    recording_.keep();
    report_.fail(RunCodes::OutputUnwritable, destination + ": " + error.detail + ". The recording is kept as " + kept + ".");
    if (events)
        events->failed = true;
}

void StreamRun::sessionProgress(float fraction)
{
    pendingProgress_.store(fraction, std::memory_order_relaxed);
    pending_.fetch_or(PendingProgress, std::memory_order_release);
}

void StreamRun::sessionFailed(StreamSession::Failure failure)
{
    switch (failure) {
    case StreamSession::Failure::PeriodTooLong:
        report_.code.store(RunCodes::BadBlockLength);
        break;
    case StreamSession::Failure::RecordingOverflowed:
        report_.recordingOverflowed.store(true, std::memory_order_release);
        report_.code.store(RunCodes::OutputUnwritable);
        break;
    case StreamSession::Failure::RecordingWriteFailed:
        report_.code.store(RunCodes::OutputUnwritable);
        if (AudioSink* sink = recording_.sink())
            report_.systemError.store(sink->systemError(), std::memory_order_release);
        break;
    }
    pending_.fetch_or(PendingError, std::memory_order_release);
}

// The files are closed by the owning thread once the disk thread has written the last samples.
void StreamRun::sessionEnded()
{
    streamEndedAt_.store(steadyNowNs(), std::memory_order_release);
    owner_.streamLetGo();
    pending_.fetch_or(PendingStop, std::memory_order_release);
}
