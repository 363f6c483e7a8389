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

    bool open(const StreamRequest& request, StreamClient& client) override;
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
    bool checkTargets(const StreamRequest& request);
    bool connectStreams(const StreamRequest& request);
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
    std::atomic<bool> xrunSeen_{false};  // to report before the next period
};
