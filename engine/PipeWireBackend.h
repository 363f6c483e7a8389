// PipeWireBackend: the engine's stream as a PipeWire client: a capture stream and a playback stream
// (or the source node other programs record from, with a monitor stream that plays it on a sink)
// whose periods follow the graph's quantum.
#pragma once

#include "AudioBackend.h"
#include "PeriodQueue.h"

#include <atomic>
#include <memory>
#include <string>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_io_position;

class PipeWireBackend : public AudioBackend {
public:
    // The source node a request with outputAsSource publishes, as other programs list it.
    static constexpr const char* kVoiceNodeName = "trevalin-voice";
    static constexpr const char* kVoiceDescription = "Trevalin voice";

    PipeWireBackend();
    ~PipeWireBackend() override;
    PipeWireBackend(const PipeWireBackend&) = delete;
    PipeWireBackend& operator=(const PipeWireBackend&) = delete;

    // With outputAsSource, a voice source this backend already publishes at the request's rate
    // stays: the call programs recording it never see it go.
    bool open(const StreamRequest& request, StreamClient& client) override;
    // The voice source alone, carrying silence until a run opens the backend for it.
    bool publishVoice(const StreamRequest& request);
    // The run is over but the voice source stays, carrying silence: the capture and the monitor
    // close, and the client is let go of.
    void keepVoiceOnly();
    // Whether the voice source is published and its session still there.
    bool publishesVoice() const;
    // A device the request named has gone from the session during the run (the stream does not
    // move to another one).
    bool deviceLost() const { return deviceLost_.load(std::memory_order_relaxed); }
    bool start() override;
    void stop() override;
    void abort() override;
    void close() override;
    bool isOpen() const override { return loop_ != nullptr; }
    bool isRunning() const override { return running_; }
    // The last period the graph ran at; the asked-for one until the stream has run.
    unsigned period() const override { return period_.load(std::memory_order_relaxed); }
    // The streams follow every quantum the graph chooses.
    unsigned periodChangedTo() const override { return 0; }
    std::string error() const override;

private:
    struct Stream;

    bool fail(const std::string& message);
    bool connectSession();
    // Stops the data thread's use of the client and the queues (waits out a period being made),
    // and lets it use them again.
    void detach();
    void attach();
    // ownVoice: the voice source the session lists is this backend's own.
    bool checkTargets(const StreamRequest& request, bool ownVoice);
    bool connectStreams(const StreamRequest& request, bool withVoice);
    bool waitConnected();
    void setActive(bool active);

    // Data thread: the capture stream queues its frames; the playback stream's period takes them
    // and calls the client; the monitor stream plays what the voice source produced.
    void captureProcess();
    void playbackProcess();
    void monitorProcess();

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    std::unique_ptr<Stream> capture_;
    std::unique_ptr<Stream> playback_;
    std::unique_ptr<Stream> monitor_;
    StreamClient* client_ = nullptr;
    unsigned inputChannels_ = 0;
    unsigned outputChannels_ = 0;
    std::unique_ptr<PeriodQueue> input_;
    std::unique_ptr<PeriodQueue> monitored_;  // the voice's frames on their way to the monitor
    std::string error_;  // written with the loop locked
    bool running_ = false;
    std::atomic<unsigned> period_{0};
    std::atomic<bool> ended_{false};     // the client said the run is over
    // Whether the data thread may use the client and the queues: Detached, Attached or Inside.
    std::atomic<int> attached_{0};
    int voiceRate_ = 0;                  // the rate the voice source was published at
    std::atomic<bool> deviceLost_{false};
    std::atomic<float> monitorGain_{1.0f};  // the volume the monitor plays the voice at
    std::atomic<bool> xrunSeen_{false};  // to report before the next period
};
