// PipeWireBackend: pw_streams in one node group, so that one driver runs them all in the same
// cycles. The playback stream has no input link, so the graph runs it first in a cycle: it takes
// the frames the capture stream queued in the cycle before, which is what calls the client once
// per period with both sides. A monitor stream plays, on a sink, the frames the voice source produced.
#include "PipeWireBackend.h"

#include "PipeWireLibrary.h"
#include "PipeWireNodes.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/node/io.h>

#include <algorithm>
#include <thread>
#include <unistd.h>

namespace {

// How long a new stream may take to join the session.
constexpr int kConnectSeconds = 5;
// The voice node is a stand-in, never the best choice of source the session could make by itself.
constexpr const char* kVoicePriority = "0";

// Whether the data thread may use the client and the queues.
enum Attachment { Detached = 0, Attached = 1, Inside = 2 };

void setPositions(spa_audio_info_raw& info)
{
    if (info.channels == 1) {
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
        return;
    }
    const uint32_t stereo[] = {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR};
    for (uint32_t c = 0; c < info.channels && c < SPA_AUDIO_MAX_CHANNELS; ++c)
        info.position[c] = c < 2 ? stereo[c] : SPA_AUDIO_CHANNEL_AUX0 + c - 2;
}

// The frames a playback buffer is to hold this period.
uint64_t periodFrames(const pw_buffer& b, const spa_data& d, const spa_io_position* position, unsigned stride)
{
    const uint64_t room = d.maxsize / stride;
    if (b.requested)
        return std::min(room, b.requested);
    return position ? std::min<uint64_t>(room, position->clock.duration) : room;
}

void setChunk(spa_data& d, uint64_t frames, unsigned stride)
{
    d.chunk->offset = 0;
    d.chunk->stride = static_cast<int32_t>(stride);
    d.chunk->size = static_cast<uint32_t>(frames * stride);
}

// A name that is the same for both streams of this backend and differs from every other one's.
std::string groupName(const void* backend)
{
    return "trevalin-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(backend));
}

}  // namespace

struct PipeWireBackend::Stream {
    enum Role { Capture, Playback, Voice, Monitor };

    PipeWireBackend* owner = nullptr;
    Role role = Playback;
    bool pinned = false;  // follows a named device, not the desktop's default
    pw_stream* stream = nullptr;
    spa_hook listener{};
    pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;  // with the loop locked
    std::atomic<spa_io_position*> position{nullptr};

    ~Stream()
    {
        if (stream) {
            spa_hook_remove(&listener);
            pw_stream_destroy(stream);
        }
    }

    static const pw_stream_events& events()
    {
        static const pw_stream_events e = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = [](void* data, pw_stream_state old, pw_stream_state state, const char* error) {
                auto* self = static_cast<Stream*>(data);
                self->state = state;
                // A stream pinned to a device is not moved when the device goes: it is let go of.
                const bool wasUp = old == PW_STREAM_STATE_PAUSED || old == PW_STREAM_STATE_STREAMING;
                const bool down = state == PW_STREAM_STATE_UNCONNECTED || state == PW_STREAM_STATE_ERROR;
                if (self->role != Voice && self->pinned && wasUp && down)
                    self->owner->deviceLost_.store(true, std::memory_order_relaxed);
                if (state == PW_STREAM_STATE_ERROR)
                    self->owner->error_ = std::string("PipeWire: ") + (error ? error : "stream failed");
                pw_thread_loop_signal(self->owner->loop_, false);
            };
            e.io_changed = [](void* data, uint32_t id, void* area, uint32_t size) {
                if (id == SPA_IO_Position)
                    static_cast<Stream*>(data)->position.store(
                        size >= sizeof(spa_io_position) ? static_cast<spa_io_position*>(area) : nullptr);
            };
            e.process = [](void* data) {
                auto* self = static_cast<Stream*>(data);
                switch (self->role) {
                case Capture:
                    self->owner->captureProcess();
                    break;
                case Playback:
                case Voice:
                    self->owner->playbackProcess();
                    break;
                case Monitor:
                    self->owner->monitorProcess();
                    break;
                }
            };
            return e;
        }();
        return e;
    }
};

PipeWireBackend::PipeWireBackend()
{
    PipeWireLibrary::init();
}

PipeWireBackend::~PipeWireBackend()
{
    close();
}

std::string PipeWireBackend::error() const
{
    if (!loop_)
        return error_;
    pw_thread_loop_lock(loop_);
    std::string copy = error_;
    pw_thread_loop_unlock(loop_);
    return copy;
}

bool PipeWireBackend::fail(const std::string& message)
{
    close();
    error_ = message;
    return false;
}

bool PipeWireBackend::open(const StreamRequest& asked, StreamClient& client)
{
    // "default" is no node: the stream goes where the session's default goes.
    StreamRequest request = asked;
    for (std::string* name : {&request.inputName, &request.outputName})
        if (*name == PipeWireNodes::kDefaultName)
            name->clear();
    const bool keepVoice = request.outputAsSource && voiceRate_ == request.rate && publishesVoice();
    if (keepVoice)
        keepVoiceOnly();
    else
        close();
    error_.clear();
    deviceLost_ = false;
    if (!checkTargets(request, keepVoice))
        return false;
    client_ = &client;
    inputChannels_ = request.withInput ? request.inputChannels : 0;
    outputChannels_ = request.outputChannels;
    if (outputChannels_ == 0)
        return fail("a PipeWire stream needs an output channel");
    if (inputChannels_ > 0)
        input_ = std::make_unique<PeriodQueue>(inputChannels_, kMaxPeriod);
    if (request.outputAsSource && request.monitor)
        monitored_ = std::make_unique<PeriodQueue>(outputChannels_, kMaxPeriod);
    period_ = request.period;
    ended_ = false;
    xrunSeen_ = false;

    if (!keepVoice && !connectSession())
        return false;
    pw_thread_loop_lock(loop_);
    const bool connected = connectStreams(request, !keepVoice) && waitConnected();
    pw_thread_loop_unlock(loop_);
    if (!connected) {
        const std::string why = error_.empty() ? std::string("no PipeWire session answers") : error_;
        if (!keepVoice)
            return fail(why);
        // The voice stays for the next run; only this one could not begin.
        keepVoiceOnly();
        error_ = why;
        return false;
    }
    if (request.outputAsSource)
        voiceRate_ = request.rate;
    attach();
    return true;
}

bool PipeWireBackend::publishVoice(const StreamRequest& asked)
{
    StreamRequest request = asked;
    request.withInput = false;
    request.monitor = false;
    request.outputAsSource = true;
    if (voiceRate_ == request.rate && publishesVoice())
        return true;
    close();
    error_.clear();
    if (!checkTargets(request, false))
        return false;
    inputChannels_ = 0;
    outputChannels_ = request.outputChannels;
    period_ = request.period;
    ended_ = true;
    if (!connectSession())
        return false;
    pw_thread_loop_lock(loop_);
    const bool connected = connectStreams(request, true) && waitConnected();
    if (connected)
        pw_stream_set_active(playback_->stream, true);
    pw_thread_loop_unlock(loop_);
    if (!connected)
        return fail(error_.empty() ? std::string("no PipeWire session answers") : error_);
    voiceRate_ = request.rate;
    return true;
}

void PipeWireBackend::keepVoiceOnly()
{
    detach();
    if (loop_) {
        pw_thread_loop_lock(loop_);
        capture_.reset();
        monitor_.reset();
        // Stopping the run may have paused it; the voice carries silence meanwhile.
        if (playback_)
            pw_stream_set_active(playback_->stream, true);
        pw_thread_loop_unlock(loop_);
    }
    input_.reset();
    monitored_.reset();
    client_ = nullptr;
    ended_ = true;
    running_ = false;
}

bool PipeWireBackend::publishesVoice() const
{
    if (!loop_ || !playback_ || playback_->role != Stream::Voice)
        return false;
    pw_thread_loop_lock(loop_);
    const bool up = playback_->state == PW_STREAM_STATE_PAUSED || playback_->state == PW_STREAM_STATE_STREAMING;
    pw_thread_loop_unlock(loop_);
    return up;
}

void PipeWireBackend::detach()
{
    for (;;) {
        int state = attached_.load(std::memory_order_acquire);
        if (state == Detached)
            return;
        if (state == Attached && attached_.compare_exchange_weak(state, Detached, std::memory_order_acq_rel))
            return;
        // The data thread is making a period: it is done within one.
        std::this_thread::yield();
    }
}

void PipeWireBackend::attach()
{
    attached_.store(Attached, std::memory_order_release);
}

bool PipeWireBackend::connectSession()
{
    loop_ = pw_thread_loop_new("trevalin-pipewire", nullptr);
    if (!loop_)
        return fail("PipeWire: cannot create its thread");
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (!context_ || pw_thread_loop_start(loop_) < 0)
        return fail("PipeWire: cannot set up its context");
    pw_thread_loop_lock(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);
    pw_thread_loop_unlock(loop_);
    if (!core_)
        return fail("no PipeWire session answers");
    return true;
}

bool PipeWireBackend::checkTargets(const StreamRequest& request, bool ownVoice)
{
    const bool sinkNamed = (!request.outputAsSource || request.monitor) && !request.outputName.empty();
    const bool named = (request.withInput && !request.inputName.empty()) || sinkNamed;
    if (!named && !request.outputAsSource)
        return true;
    PipeWireNodes nodes;
    if (!nodes.list()) {
        error_ = nodes.error();
        return false;
    }
    if (request.withInput && !request.inputName.empty() && !nodes.find(request.inputName, true)) {
        error_ = "no PipeWire source is named \"" + request.inputName + "\"";
        return false;
    }
    if (sinkNamed && !nodes.find(request.outputName, false)) {
        error_ = "no PipeWire sink is named \"" + request.outputName + "\"";
        return false;
    }
    if (request.outputAsSource && !ownVoice && nodes.find(kVoiceNodeName, true)) {
        error_ = std::string("another program already publishes the source \"") + kVoiceNodeName + "\"";
        return false;
    }
    return true;
}

bool PipeWireBackend::connectStreams(const StreamRequest& request, bool withVoice)
{
    const std::string group = groupName(this);
    const std::string latency = std::to_string(request.period) + "/" + std::to_string(request.rate);
    auto makeStream = [&](Stream::Role role) {
        auto s = std::make_unique<Stream>();
        s->owner = this;
        s->role = role;
        const bool capture = role == Stream::Capture;
        const bool voice = role == Stream::Voice;
        // One group: one driver for all streams. One link group: what the capture takes goes out
        // of the playback, so the session never links the two into a loop, and a stream pinned to
        // the node that is the default at the time stays on it when the default changes.
        pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_APP_NAME,
                                                 request.streamName.c_str(), PW_KEY_NODE_GROUP, group.c_str(),
                                                 PW_KEY_NODE_LINK_GROUP, group.c_str(), PW_KEY_NODE_LATENCY,
                                                 latency.c_str(), nullptr);
        if (voice) {
            pw_properties_set(props, PW_KEY_MEDIA_CLASS, "Audio/Source");
            pw_properties_set(props, PW_KEY_NODE_NAME, kVoiceNodeName);
            pw_properties_set(props, PW_KEY_NODE_DESCRIPTION, kVoiceDescription);
            pw_properties_set(props, PW_KEY_PRIORITY_SESSION, kVoicePriority);
            // Other programs may come and go; the voice keeps time with the capture all along.
            pw_properties_set(props, PW_KEY_NODE_ALWAYS_PROCESS, "true");
        } else {
            const std::string& target = capture ? request.inputName : request.outputName;
            pw_properties_set(props, PW_KEY_MEDIA_CATEGORY, capture ? "Capture" : "Playback");
            const char* suffix = capture ? ".capture" : role == Stream::Monitor ? ".monitor" : ".playback";
            pw_properties_set(props, PW_KEY_NODE_NAME, (request.streamName + suffix).c_str());
            // No target: the session links the stream to the desktop's default and moves it with it.
            // A device named by the user is the one used: when it goes, the run ends, rather than
            // going on with another microphone or speakers that nobody chose.
            if (!target.empty()) {
                pw_properties_set(props, PW_KEY_TARGET_OBJECT, target.c_str());
                pw_properties_set(props, PW_KEY_NODE_DONT_RECONNECT, "true");
                s->pinned = true;
            }
        }
        s->stream = pw_stream_new(core_, request.streamName.c_str(), props);
        if (!s->stream)
            return std::unique_ptr<Stream>();
        pw_stream_add_listener(s->stream, &s->listener, &Stream::events(), s.get());

        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.rate = static_cast<uint32_t>(request.rate);
        info.channels = capture ? inputChannels_ : outputChannels_;
        setPositions(info);
        uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        int flags = PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS | PW_STREAM_FLAG_INACTIVE;
        if (!voice)
            flags |= PW_STREAM_FLAG_AUTOCONNECT;
        if (pw_stream_connect(s->stream, capture ? PW_DIRECTION_INPUT : PW_DIRECTION_OUTPUT, PW_ID_ANY,
                              static_cast<pw_stream_flags>(flags), params, 1) < 0)
            return std::unique_ptr<Stream>();
        return s;
    };
    if (withVoice || !playback_) {
        playback_ = makeStream(request.outputAsSource ? Stream::Voice : Stream::Playback);
        if (!playback_)
            return false;
    }
    if (inputChannels_ > 0) {
        capture_ = makeStream(Stream::Capture);
        if (!capture_)
            return false;
    }
    if (monitored_) {
        monitor_ = makeStream(Stream::Monitor);
        if (!monitor_)
            return false;
    }
    return true;
}

bool PipeWireBackend::waitConnected()
{
    auto joining = [](const std::unique_ptr<Stream>& s) {
        return s && (s->state == PW_STREAM_STATE_UNCONNECTED || s->state == PW_STREAM_STATE_CONNECTING);
    };
    auto failed = [](const std::unique_ptr<Stream>& s) { return s && s->state == PW_STREAM_STATE_ERROR; };
    while (joining(playback_) || joining(capture_) || joining(monitor_)) {
        if (failed(playback_) || failed(capture_) || failed(monitor_) || !error_.empty())
            return false;
        if (pw_thread_loop_timed_wait(loop_, kConnectSeconds) != 0) {
            error_ = "the PipeWire session did not take the stream";
            return false;
        }
    }
    return !failed(playback_) && !failed(capture_) && !failed(monitor_) && error_.empty();
}

void PipeWireBackend::setActive(bool active)
{
    if (!loop_)
        return;
    pw_thread_loop_lock(loop_);
    if (capture_)
        pw_stream_set_active(capture_->stream, active);
    pw_stream_set_active(playback_->stream, active);
    if (monitor_)
        pw_stream_set_active(monitor_->stream, active);
    pw_thread_loop_unlock(loop_);
    running_ = active;
}

bool PipeWireBackend::start()
{
    if (!loop_) {
        error_ = "the PipeWire stream is not open";
        return false;
    }
    setActive(true);
    return true;
}

// The streams hold no periods of their own beyond the one the graph is playing.
void PipeWireBackend::stop()
{
    setActive(false);
}

void PipeWireBackend::abort()
{
    setActive(false);
}

void PipeWireBackend::close()
{
    if (loop_) {
        pw_thread_loop_lock(loop_);
        capture_.reset();
        playback_.reset();
        monitor_.reset();
        if (core_)
            pw_core_disconnect(core_);
        core_ = nullptr;
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_stop(loop_);
        if (context_)
            pw_context_destroy(context_);
        context_ = nullptr;
        pw_thread_loop_destroy(loop_);
        loop_ = nullptr;
    }
    attached_.store(Detached, std::memory_order_release);
    client_ = nullptr;
    voiceRate_ = 0;
    running_ = false;
    input_.reset();
    monitored_.reset();
}

void PipeWireBackend::captureProcess()
{
    pw_buffer* b = pw_stream_dequeue_buffer(capture_->stream);
    if (!b) {
        xrunSeen_.store(true, std::memory_order_relaxed);
        return;
    }
    const spa_data& d = b->buffer->datas[0];
    if (d.data && d.chunk) {
        const uint32_t offset = std::min(d.chunk->offset, d.maxsize);
        const uint32_t bytes = std::min(d.chunk->size, d.maxsize - offset);
        const std::size_t frames = bytes / sizeof(float) / inputChannels_;
        const auto* from = reinterpret_cast<const float*>(static_cast<const uint8_t*>(d.data) + offset);
        if (!input_->push(from, frames))
            xrunSeen_.store(true, std::memory_order_relaxed);
    }
    pw_stream_queue_buffer(capture_->stream, b);
}

void PipeWireBackend::playbackProcess()
{
    pw_buffer* b = pw_stream_dequeue_buffer(playback_->stream);
    if (!b) {
        xrunSeen_.store(true, std::memory_order_relaxed);
        return;
    }
    spa_data& d = b->buffer->datas[0];
    if (!d.data || !d.chunk) {
        pw_stream_queue_buffer(playback_->stream, b);
        return;
    }
    const unsigned stride = sizeof(float) * outputChannels_;
    const uint64_t frames = periodFrames(*b, d, playback_->position.load(std::memory_order_relaxed), stride);
    auto* out = static_cast<float*>(d.data);
    // Between runs the voice source carries silence.
    int attached = Attached;
    const bool inside = attached_.compare_exchange_strong(attached, Inside, std::memory_order_acquire);
    for (uint64_t done = 0; done < frames;) {
        const unsigned n = static_cast<unsigned>(std::min<uint64_t>(frames - done, kMaxPeriod));
        float* to = out + done * outputChannels_;
        if (!inside || ended_.load(std::memory_order_relaxed)) {
            std::fill(to, out + frames * outputChannels_, 0.0f);
            break;
        }
        const float* in = nullptr;
        if (input_) {
            // Capture fell behind (or the graph's period grew): a period of silence lets it catch up.
            const PeriodQueue::Period period = input_->take(n);
            if (period.fellShort)
                xrunSeen_.store(true, std::memory_order_relaxed);
            in = period.samples;
        }
        if (xrunSeen_.exchange(false, std::memory_order_relaxed))
            client_->xrun();
        if (!client_->processPeriod(to, in, static_cast<int>(n)))
            ended_.store(true, std::memory_order_relaxed);
        // A monitor that fell behind only misses what does not fit; the voice goes on. It plays at
        // the volume the user set; the voice leaves at its own level.
        if (monitored_) {
            monitored_->push(to, n);
            monitorGain_.store(client_->monitorGain(), std::memory_order_relaxed);
        }
        done += n;
    }
    if (inside)
        attached_.store(Attached, std::memory_order_release);
    period_.store(static_cast<unsigned>(frames), std::memory_order_relaxed);
    setChunk(d, frames, stride);
    pw_stream_queue_buffer(playback_->stream, b);
}

// Plays what the voice source produced; silence while none waits. Only the user hears the monitor:
// its shortfalls are no xruns of the run.
void PipeWireBackend::monitorProcess()
{
    pw_buffer* b = pw_stream_dequeue_buffer(monitor_->stream);
    if (!b)
        return;
    spa_data& d = b->buffer->datas[0];
    if (d.data && d.chunk) {
        const unsigned stride = sizeof(float) * outputChannels_;
        const uint64_t frames = periodFrames(*b, d, monitor_->position.load(std::memory_order_relaxed), stride);
        auto* out = static_cast<float*>(d.data);
        for (uint64_t done = 0; done < frames;) {
            const unsigned n = static_cast<unsigned>(std::min<uint64_t>(frames - done, kMaxPeriod));
            const PeriodQueue::Period period = monitored_->take(n);
            const float gain = monitorGain_.load(std::memory_order_relaxed);
            std::transform(period.samples, period.samples + std::size_t(n) * outputChannels_,
                           out + done * outputChannels_, [gain](float v) { return v * gain; });
            done += n;
        }
        setChunk(d, frames, stride);
    }
    pw_stream_queue_buffer(monitor_->stream, b);
}
