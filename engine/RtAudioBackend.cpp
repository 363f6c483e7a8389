/*
 * Runs one RtAudio stream behind the AudioBackend interface. open() creates a new RtAudio for the
 * fixed API and opens a float32 stream; RtAudio then calls the static callback each period, which
 * passes the period through deliver() to the StreamClient. start(), stop(), abort() and close()
 * act on that stream. Library errors become text through causeOf(), which prefers a thread failure
 * reported by ThreadProbe. periodChangedTo() compares the server's current period with the one
 * RtAudio granted.
 */
#include "RtAudioBackend.h"

#include "ThreadProbe.h"

namespace {

// Under a process limit the library reports what it could not do (no client, hence no device),
// not why: the limit is then the cause the user can act on.
std::string causeOf(const RtAudioError& e)
{
    const int noThread = ThreadProbe::failure();
    return noThread != 0 ? ThreadProbe::describe(noThread) : e.getMessage();
}

}  // namespace

RtAudioBackend::RtAudioBackend(RtAudio::Api api)
    : api_(api)
{
}

RtAudioBackend::~RtAudioBackend()
{
    close();
}

bool RtAudioBackend::open(const StreamRequest& request, StreamClient& client)
{
    // Any earlier stream is closed first, so a reopen, for example after a server period change,
    // starts from a fresh RtAudio object.
    close();
    client_ = &client;
    try {
        audio_ = std::make_unique<RtAudio>(api_);
        RtAudio::StreamParameters output;
        output.deviceId = request.outputDevice;
        output.nChannels = request.outputChannels;
        output.firstChannel = 0;
        RtAudio::StreamParameters input;
        input.deviceId = request.inputDevice;
        input.nChannels = request.inputChannels;
        input.firstChannel = 0;
        RtAudio::StreamOptions options;
        // Without autoconnect, JACK's ports are left unconnected.
        options.flags = request.autoConnect ? 0 : RTAUDIO_JACK_DONT_CONNECT;
        options.numberOfBuffers = request.bufferCount;
        options.streamName = request.streamName;
        // openStream takes the period by pointer and writes back the buffer size it actually
        // grants; period() and periodChangedTo() read that granted value.
        period_ = request.period;
        audio_->openStream(&output, request.withInput ? &input : nullptr, RTAUDIO_FLOAT32,
                           static_cast<unsigned>(request.rate), &period_, &callback, this, &options);
    } catch (const RtAudioError& e) {
        error_ = causeOf(e);
        // A failed open keeps no RtAudio object, so isOpen() is false and close() returns at once.
        audio_.reset();
        return false;
    }
    return true;
}

bool RtAudioBackend::start()
{
    try {
        audio_->startStream();
    } catch (const RtAudioError& e) {
        error_ = causeOf(e);
        return false;
    }
    return true;
}

void RtAudioBackend::stop()
{
    try {
        // stopStream lets queued output play out, while abortStream below drops it. Both skip a
        // stream that is not running and ignore library errors.
        if (audio_ && audio_->isStreamRunning())
            audio_->stopStream();
    } catch (const RtAudioError&) {
    }
}

void RtAudioBackend::abort()
{
    try {
        if (audio_ && audio_->isStreamRunning())
            audio_->abortStream();
    } catch (const RtAudioError&) {
    }
}

void RtAudioBackend::close()
{
    if (!audio_)
        return;
    try {
        if (audio_->isStreamOpen())
            audio_->closeStream();
    } catch (const RtAudioError&) {
    }
    audio_.reset();
}

bool RtAudioBackend::isOpen() const
{
    return audio_ && audio_->isStreamOpen();
}

bool RtAudioBackend::isRunning() const
{
    return audio_ && audio_->isStreamRunning();
}

unsigned RtAudioBackend::periodChangedTo() const
{
    // 0 means no change: no server-period source is set, no stream is open, the server reports 0,
    // or the server still matches the granted period. For example, granted 256 and server now 512
    // returns 512.
    if (!serverPeriod_ || !isOpen())
        return 0;
    const unsigned now = serverPeriod_();
    return now != 0 && now != period_ ? now : 0;
}

int RtAudioBackend::callback(void* output, void* input, unsigned int frames, double,
                             RtAudioStreamStatus status, void* self)
{
    return deliver(*static_cast<RtAudioBackend*>(self)->client_, output, input, frames, status);
}

int RtAudioBackend::deliver(StreamClient& client, void* output, void* input, unsigned int frames,
                            RtAudioStreamStatus status)
{
    // An overflow or underflow is counted as an xrun, but the period is still processed.
    if (status & (RTAUDIO_INPUT_OVERFLOW | RTAUDIO_OUTPUT_UNDERFLOW))
        client.xrun();
    // For RtAudio, a callback result of 0 means continue and 1 means stop after draining, so a
    // client returning false ends the stream.
    return client.processPeriod(static_cast<float*>(output), static_cast<const float*>(input),
                                static_cast<int>(frames))
               ? 0
               : 1;
}
