// AudioBackend: one audio API's stream as the engine uses it: opened for a request, started, and
// calling its client once per period, on the API's own thread, with whatever frame count the
// period has. RtAudio (ALSA, JACK) and PipeWire sit behind it.
#pragma once

#include <memory>
#include <string>

// The side the stream calls: the engine's real-time pipeline.
class StreamClient {
public:
    // Audio thread, once per period. output: interleaved playback of outputChannels per frame;
    // input: interleaved capture of inputChannels per frame, null for a stream without input.
    // frames: any count up to the backend's maxPeriod(). Returns false once the run has ended: the
    // output then holds silence and the backend stops calling.
    virtual bool processPeriod(float* output, const float* input, int frames) = 0;
    // Audio thread: the API reported an input overflow or an output underflow before this period.
    virtual void xrun() = 0;
    // Audio thread: the gain at which a monitor plays the output (which itself may leave at unity).
    virtual float monitorGain() const { return 1.0f; }

protected:
    ~StreamClient() = default;
};

// What a stream is opened for. RtAudio's APIs find devices by number, PipeWire by node name.
struct StreamRequest {
    unsigned inputDevice = 0;
    unsigned outputDevice = 0;
    std::string inputName;   // empty: the API's default
    std::string outputName;  // empty: the API's default
    unsigned inputChannels = 1;
    unsigned outputChannels = 2;
    bool withInput = true;
    int rate = 48000;
    unsigned period = 512;  // asked for; the stream may choose another
    unsigned bufferCount = 3;
    // JACK: let the library wire the ports by device number (else the engine connects them by name).
    bool autoConnect = false;
    // PipeWire: the output is no playback but a source node other programs record from, as from a
    // microphone ("trevalin-voice"); outputName is then the monitor's.
    bool outputAsSource = false;
    // With outputAsSource: the voice also plays on outputName (empty: the desktop's default sink),
    // so that the user hears it.
    bool monitor = false;
    std::string streamName = "Trevalin";
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Opens the stream; false with error() set when the API refuses. period() is then the period
    // the API chose.
    virtual bool open(const StreamRequest& request, StreamClient& client) = 0;
    virtual bool start() = 0;
    // Stops once the queued periods have played.
    virtual void stop() = 0;
    // Stops at once, without waiting for periods that may never come (a server that went away).
    virtual void abort() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isRunning() const = 0;
    virtual unsigned period() const = 0;
    // The API's period has changed since the stream was opened, and the stream cannot follow it:
    // reopening it goes on at the new period. Zero when the period holds; else the new period when
    // known, or 1 when only the change is known.
    virtual unsigned periodChangedTo() const = 0;
    // The API's own words for the last failure.
    virtual std::string error() const = 0;
    // Periods the API may still run after the client has said the run is over (a library that
    // drains on its own thread); the stream is closed once they have passed.
    virtual unsigned periodsAfterEnd() const { return 0; }

    // The largest period any backend calls its client with; the engine's queues hold it.
    static constexpr unsigned kMaxPeriod = 8192;

};
