// RtAudioBackend: a stream of one of RtAudio's APIs (ALSA, JACK) behind the engine's backend seam.
#pragma once

#include "AudioBackend.h"

#include <RtAudio.h>

#include <atomic>
#include <functional>
#include <memory>

class RtAudioBackend : public AudioBackend {
public:
    // Periods RtAudio may still run after a callback has asked it to stop.
    static constexpr unsigned kDrainPeriods = 8;

    explicit RtAudioBackend(RtAudio::Api api);
    ~RtAudioBackend() override;

    // The server's period as it is now, for an API whose period the server may change while the
    // stream runs (JACK); RtAudio cannot follow such a change, so the stream is then reopened.
    void setServerPeriod(std::function<unsigned()> serverPeriod) { serverPeriod_ = std::move(serverPeriod); }

    bool open(const StreamRequest& request, StreamClient& client) override;
    bool start() override;
    void stop() override;
    void abort() override;
    void close() override;
    bool isOpen() const override;
    bool isRunning() const override;
    unsigned period() const override { return period_; }
    unsigned periodChangedTo() const override;
    std::string error() const override { return error_; }
    // RtAudio drains what it has queued on its own thread after a callback has asked it to stop.
    unsigned periodsAfterEnd() const override { return kDrainPeriods; }

    // One period as RtAudio hands it over, to the client; RtAudio's callback result.
    static int deliver(StreamClient& client, void* output, void* input, unsigned int frames,
                       RtAudioStreamStatus status);

private:
    static int callback(void* output, void* input, unsigned int frames, double streamTime,
                        RtAudioStreamStatus status, void* self);

    RtAudio::Api api_;
    std::unique_ptr<RtAudio> audio_;
    StreamClient* client_ = nullptr;
    unsigned period_ = 0;
    std::string error_;
    std::function<unsigned()> serverPeriod_;
};
