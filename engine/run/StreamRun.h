// StreamRun: a sound-card run: the backend's stream, the real-time session, the disk thread that
// reads a file source ahead and writes a recording behind, the watchdog of a stream gone silent,
// and the stream opened again when the server's period changes. The owner calls tick() often
// (every 10 ms) and tells what it returns.
#pragma once

#include "AudioBackend.h"
#include "AudioSource.h"
#include "DiskThread.h"
#include "FileDestination.h"
#include "RunPlan.h"
#include "RunReport.h"
#include "StreamConfig.h"
#include "StreamSession.h"
#include "StreamWatchdog.h"

#include <atomic>
#include <functional>
#include <memory>

class EffectProcessor;
class InputTap;
class PipeWireBackend;
class StreamRouting;

class StreamRun : private StreamSession::Listener {
public:
    // Any thread, the audio thread included: the run has let go of what it held; the owner's
    // run token is free again.
    class Owner {
    public:
        virtual void streamLetGo() = 0;

    protected:
        ~Owner() = default;
    };

    // What tick() found, for the owner to tell in this order.
    struct Events {
        bool xrunsChanged = false;
        unsigned xruns = 0;
        bool progressed = false;
        float progress = 0.0f;
        bool failed = false;  // the report says why
        bool ended = false;
        bool letGo = false;  // ended here: the owner frees its token
    };

    static constexpr int kQueueLength = 4096;  // the queues' least length
    static constexpr float kRampTime = 500.0f;  // ms for a full-scale gain change
    // The voice goes to other programs as a microphone: one channel.
    static constexpr unsigned kVoiceChannels = 1;

    StreamRun(Owner& owner, RunReport& report);
    ~StreamRun();

    void setConfig(const StreamConfig& config) { config_ = config; }
    const StreamConfig& config() const { return config_; }
    StreamConfig& config() { return config_; }
    void setProcessor(EffectProcessor* processor) { processor_ = processor; }
    void setTap(InputTap* tap) { tap_ = tap; }
    // Null: the API connects its own ports.
    void setRouting(StreamRouting* routing) { routing_ = routing; }
    void setDiskHook(std::function<void()> hook) { disk_.setHook(std::move(hook)); }
    void setReplaceOutput(bool replace) { replaceOutput_ = replace; }

    // PipeWire: publishes the voice source now, carrying silence until a run feeds it, or
    // withdraws it. False when it could not be published (the report's libraryError says why).
    bool setOutputToMicrophone(bool on);
    bool voiceHasListeners() const;

    // Opens what the plan names and starts the stream; false with the report set and everything
    // let go (the owner ends the run).
    bool start(const RunPlan& plan);
    // Opens a file source for a run to the card (the plan's input); false with the report set.
    bool openSource(const std::string& path);
    // Whether the file at path can be played to the card; its rate when it can be read.
    RunError checkSource(const std::string& path, int& rate);
    // Sets the processor, the gain ramp and the session up for a stream at rate, with the source
    // opened before converted to it; the start then opens the stream (tests drive the session).
    bool prepare(int rate);
    // Creates the recording's file (the plan's output) at rate; false with the report set.
    bool openRecording(const std::string& path, int rate);
    // Makes both queues hold what periods of up to `period` frames keep in flight with the run's
    // blocks.
    void sizeQueuesFor(int period);

    // Owning thread: periodic work (period changes, lost devices, the watchdog, the recording's
    // header) and what the audio thread had to say.
    Events tick();
    // The watchdog alone, while the owner waits for the run to let go.
    Events watch();
    void stop();
    // Closes the stream once the library has drained it, and the files with it.
    void close();
    // Whether a stream with these settings can be opened.
    bool probe(const StreamConfig& config);

    StreamSession& session() { return session_; }
    const StreamSession& session() const { return session_; }
    // The client the backend calls (tests call it as a backend would).
    StreamClient& client() { return session_; }
    int sampleRate() const { return sampleRate_; }
    int blockInUse() const { return static_cast<int>(blockInUse_); }
    bool sourceTruncated() const { return source_ && source_->truncated(); }
    // The channels of a file source; 0 without one.
    int sourceChannels() const { return source_ ? source_->channels() : 0; }
    int sourceRate() const { return source_ ? source_->rate() : 0; }

private:
    // Signals raised on the audio thread reach the owner through tick().
    enum Pending : unsigned { PendingProgress = 1, PendingError = 2, PendingStop = 4 };
    void sessionProgress(float fraction) override;
    void sessionFailed(StreamSession::Failure failure) override;
    void sessionEnded() override;

    // Opens source_ at path for the card; the error when it cannot play there.
    RunError openCardSource(const std::string& path, int& rate);
    bool startStream(int rate, bool withInput);
    bool openAndStart(bool withInput);
    bool openStream(bool withInput);
    // The devices and stream of a configuration as an API opens them.
    static StreamRequest requestFor(const StreamConfig& config);
    StreamRequest request(bool withInput) const;
    unsigned playbackChannels() const { return config_.outputToMicrophone ? kVoiceChannels : config_.outputChannels; }
    std::unique_ptr<AudioBackend> makeBackend(unsigned api);
    void setGainStep(unsigned period);
    void flush(Events& events);
    void followPeriodChange(Events& events);
    void watchDevices(Events& events);
    void watchStream(Events& events);
    // Ends a run whose stream delivers nothing any more.
    void endSilentRun(Events& events, int code, RunReport::Cause cause, const std::string& detail);
    void abandonStream();
    void destroyStream();
    // Closes the stream only: the run goes on in another, or the voice stays.
    void destroyStreamKeepingRun();
    // Stops the disk thread once it has written everything, then closes both ends.
    void closeFiles(Events* events);
    void finishRecording(Events* events);
    bool isJack() const;

    Owner& owner_;
    RunReport& report_;
    StreamConfig config_;
    EffectProcessor* processor_ = nullptr;
    InputTap* tap_ = nullptr;
    StreamRouting* routing_ = nullptr;
    std::unique_ptr<AudioBackend> backend_;
    // The voice source between runs (PipeWire), carrying silence; a run to the microphone takes it.
    std::unique_ptr<PipeWireBackend> voice_;
    std::unique_ptr<AudioSource> source_;
    FileDestination recording_;
    bool replaceOutput_ = true;
    bool streamWithInput_ = true;
    unsigned blockInUse_ = 0;
    int sampleRate_ = 0;
    StreamSession session_{*this, kQueueLength};
    DiskThread disk_;
    StreamWatchdog watchdog_;
    // Steady-clock time (ns) at which a callback ended its run; the library still drains after it.
    std::atomic<long long> streamEndedAt_{0};
    std::atomic<unsigned> pending_{0};
    std::atomic<float> pendingProgress_{0.0f};
    unsigned reportedXruns_ = 0;
    long long headerRefreshedAt_ = 0;
};
