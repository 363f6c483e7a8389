// StreamSession: the real-time pipeline of a sound-card run, called once per period: the period's
// input (the capture, or a file source that the disk thread reads ahead) into the input queue, the
// effect block by block, whole blocks of a recording handed to the disk thread, the gain ramp and
// playback. It takes no lock, does no file work and allocates nothing once its queues are sized.
#pragma once

#include "AudioBackend.h"

#include <atomic>
#include <memory>

class DiskThread;
class EffectProcessor;
class InputTap;

class StreamSession : public StreamClient {
public:
    enum RunState { Stopped = 0, Paused = 1, Running = 2 };
    // What went wrong on the audio thread, for the owner to report.
    enum class Failure {
        PeriodTooLong,         // a period longer than the queues hold
        RecordingOverflowed,   // the disk stalled for longer than the recording's ring holds
        RecordingWriteFailed,  // the disk thread's write failed
    };

    // What the session tells its owner; called on the audio thread, so it neither blocks nor allocates.
    class Listener {
    public:
        virtual void sessionProgress(float fraction) = 0;
        virtual void sessionFailed(Failure failure) = 0;
        // The run has ended inside the callback: the owner lets go of it.
        virtual void sessionEnded() = 0;

    protected:
        ~Listener() = default;
    };

    struct Setup {
        EffectProcessor* processor = nullptr;
        DiskThread* disk = nullptr;  // reads a file source, writes a recording
        InputTap* tap = nullptr;     // null: the input is shown nowhere
        bool inputFromFile = false;
        bool outputToFile = false;
        int captureChannels = 1;
        int playbackChannels = 1;
        // The file source's progress: base + frames taken x per frame.
        float progressBase = 0.0f;
        float progressPerFrame = 0.0f;
        // The output is the voice other programs record: it leaves at unity gain, and the volume
        // only sets what the user hears of it (the monitor).
        bool unityPlayback = false;
        // Samples over which a change of bypass or of the effect crosses over.
        int crossfade = 0;
    };

    // Who may touch the run's state: the callback while it runs, nobody once the run is over
    // (ended by the callback, or taken over by the owning thread from a stream that went silent).
    enum class Gate { Open, Inside, Closed };

    // Queues of queueLength samples each to begin with.
    StreamSession(Listener& listener, int queueLength);

    // Owning thread, between runs: queues for periods of up to maxPeriod frames with blocks of
    // `block` samples (they only grow).
    void sizeQueues(int maxPeriod, int block);
    // Owning thread, before the stream starts: a new run from the processor's current block
    // length. False, with the state Stopped, when it has none.
    bool begin(const Setup& setup);
    // The ramp's gain change per period.
    void setGainStep(float step) { gainStep_ = step; }

    bool processPeriod(float* output, const float* input, int frames) override;
    void xrun() override { xruns_.fetch_add(1, std::memory_order_relaxed); }
    float monitorGain() const override { return gain(); }

    // Owning thread, for a stream that delivers no more periods: closes the gate unless a period is
    // being processed. Returns the gate as it was (Open: now closed by this call).
    Gate takeOver();
    // Owning thread: the run is over without a callback (it never started, or its stream is gone).
    void close() { gate_.store(Gate::Closed, std::memory_order_release); }

    int runState() const { return runState_.load(std::memory_order_acquire); }
    void setRunState(int state) { runState_.store(state, std::memory_order_release); }
    // Moves from one state to another only if the run is still in the first (pause and resume
    // must not undo an end the callback has just set).
    bool changeRunState(int from, int to)
    {
        return runState_.compare_exchange_strong(from, to, std::memory_order_acq_rel);
    }
    float gain() const { return gain_.load(std::memory_order_relaxed); }
    void setGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
    float targetGain() const { return targetGain_.load(std::memory_order_relaxed); }
    void setTargetGain(float gain) { targetGain_.store(gain, std::memory_order_relaxed); }
    bool bypass() const { return bypass_.load(std::memory_order_relaxed); }
    void setBypass(bool on) { bypass_.store(on, std::memory_order_relaxed); }
    int block() const { return block_; }
    int queueLength() const { return queueLength_; }
    // Frames of input taken in while running: the run's length in audio time.
    long long frames() const { return frames_.load(std::memory_order_relaxed); }
    // Periods processed: the watchdog's sign of life.
    unsigned long long periods() const { return periods_.load(std::memory_order_relaxed); }
    // Input overflows, output underflows and period changes of this run.
    unsigned xruns() const { return xruns_.load(std::memory_order_relaxed); }

private:
    bool process(float* output, const float* input, int frames);
    void rampGain();
    void gatherFromFile(int frames);
    void playQueue(float* output, int frames, float gain, bool fadeOut);
    // Live input: the queues start again empty, as at the start of a run, so that the latency is
    // the run's least again (after a change of period or of effect).
    void restartQueues();
    // A change of effect the processor has staged: made between blocks, faded out and in.
    void switchEffect();
    // The input that follows a restart or a change of effect fades in over the crossfade.
    void fadeIn(float* samples, int count);
    void recordingFailed();

    Listener& listener_;
    Setup setup_;
    std::unique_ptr<float[]> inputQueue_;
    std::unique_ptr<float[]> outputQueue_;
    int queueLength_ = 0;
    int block_ = 0;
    int inputFill_ = 0;
    int outputFill_ = 0;
    int outputUnwritten_ = 0;  // processed samples not yet handed to the disk thread
    bool inputEnded_ = false;
    bool liveInput_ = false;  // the capture, and no recording: the latency may be set back
    int lastFrames_ = 0;      // the period before this one
    int fadedIn_ = 0;         // samples of the crossfade the input has faded in
    long long sourceTaken_ = 0;  // frames of a file source taken from the disk thread
    float gainStep_ = 0.0f;
    std::atomic<int> runState_{Stopped};
    std::atomic<float> gain_{0.0f};
    std::atomic<float> targetGain_{1.0f};
    std::atomic<bool> bypass_{false};
    std::atomic<long long> frames_{0};
    std::atomic<unsigned long long> periods_{0};
    std::atomic<unsigned> xruns_{0};
    std::atomic<Gate> gate_{Gate::Closed};
};
