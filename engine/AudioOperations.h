// AudioOperations: the processing engine's Qt face for the window and the command line: it keeps
// what the next run is asked to do, starts it (a StreamRun for the card, a FileRun on its own
// thread from file to file), and turns what the run says into signals.
#pragma once

#include "FileRun.h"
#include "JackRouting.h"
#include "RunPlan.h"
#include "RunReport.h"
#include "StreamRun.h"

#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

class EffectProcessor;
class InputTap;

class AudioOperations : public QThread, public RunCodes, private StreamRun::Owner {
    Q_OBJECT

public:
    enum RunState { Stopped = StreamSession::Stopped, Paused = StreamSession::Paused, Running = StreamSession::Running };

    static constexpr int kQueueLength = StreamRun::kQueueLength;
    static constexpr unsigned kVoiceChannels = StreamRun::kVoiceChannels;

    explicit AudioOperations(QObject* parent = nullptr);
    // Stops a run and waits until it has ended.
    ~AudioOperations() override;

    void setEffectProcessor(EffectProcessor* processor);
    // Null: the callback feeds no plots.
    void setPlots(InputTap* tap) { stream_.setTap(tap); }

    // Device configuration (GUI thread, between runs): all of it at once, or piece by piece.
    void setStreamConfig(const StreamConfig& config);
    const StreamConfig& streamConfig() const { return stream_.config(); }
    void setApiNumber(unsigned api) { stream_.config().api = api; }
    void setInputDevice(unsigned id, unsigned channels)
    {
        stream_.config().inputDevice = id;
        stream_.config().inputChannels = channels;
    }
    void setOutputDevice(unsigned id, unsigned channels)
    {
        stream_.config().outputDevice = id;
        stream_.config().outputChannels = channels;
    }
    // The devices by name, for an API that opens them so (PipeWire's node.name); empty: follow the
    // desktop's default.
    void setDeviceNames(const QString& input, const QString& output);
    // PipeWire: the output goes to the source other programs record from, not to a device, as one
    // channel whatever the output device has. The source is published from now on, carrying
    // silence whenever no run feeds it, until the output goes elsewhere: a call that records it
    // never falls back to the real microphone because a run stopped. False when it could not be
    // published (another API, no session); a run then says why.
    bool setOutputToMicrophone(bool on);
    // Whether another program records the voice source now (a call would hear the real
    // microphone if it went).
    bool voiceHasListeners() const { return stream_.voiceHasListeners(); }
    // With the output to the microphone: the voice also plays on the output device (by name; the
    // desktop's default sink when none is set), so that the user hears it.
    void setMonitor(bool on) { stream_.config().monitor = on; }
    // False, keeping the value before, for a rate or request size the effect processor does not offer.
    bool setCardSampleRate(int rate);
    bool setRequestedBlockSize(int size);
    void setBufferCount(unsigned count) { stream_.config().bufferCount = count; }
    unsigned apiNumber() const { return stream_.config().api; }

    bool setInputFile(const QString& path);
    bool setOutputFile(const QString& path);
    void clearInputFile() { inputPath_.clear(); }
    void clearOutputFile() { outputPath_.clear(); }
    // Whether a completed output replaces a file that exists under its name by then (else the run
    // fails with EEXIST and the file stays).
    void setReplaceOutput(bool replace);
    // The last run's output file got its name (owning thread, once the run has ended).
    bool outputKept() const { return report_.outputKept.load(std::memory_order_acquire); }
    QString inputPath() const { return inputPath_; }
    QString outputPath() const { return outputPath_; }
    bool checkInputFile(bool report);
    // The rate the effect runs at: the input file's from file to file, else the card's (a file
    // played to the card is converted to the card's rate as it is read).
    int effectiveSampleRate() const;

    // Begins a run in the mode the paths give; waits while an earlier run still holds the token.
    bool start();
    // Whether a full-duplex stream with these settings can be opened. The names are the devices'
    // for an API that opens them by name (PipeWire's node.name; empty: the desktop's default): a
    // name the API no longer has fails the probe.
    bool probe(const StreamConfig& config);

    // Run control (GUI thread); the running side picks changes up at its next period or block.
    void pause();
    void resume();
    void stop();
    // Waits until the running side has let go of the run (a stopped run ends after its current
    // block or period); at once when no run holds the token.
    void waitForRunEnd();
    void setTargetGain(float gain) { stream_.session().setTargetGain(gain); }
    void setBypass(bool on) { stream_.session().setBypass(on); }
    // GUI thread: during a sound-card run the effect changes at the run's next period, faded over;
    // false between runs and during a file-to-file run, where the caller builds it as always.
    bool switchEffectLive(unsigned kind, int sliderValue);

    int runState() const { return stream_.session().runState(); }
    bool usesStream() const { return usesStream_.load(std::memory_order_acquire); }
    int errorCode() const { return report_.code.load(std::memory_order_acquire); }
    // The audio library's own words for the last failure to open or start a stream.
    QString libraryError() const;
    // The cause of the last error in the audio library's or the system's words: the library's
    // message for a failed stream, the system's reason for a failed create or write, the reason a
    // file's format is refused; empty when unknown.
    QString errorDetail() const;
    // The system's error number of the last failed write, create or rename of the output; 0 if none.
    int writeErrno() const { return report_.systemError.load(std::memory_order_acquire); }
    // The input file's data chunk says it holds more than the file does; it is read to its end.
    bool inputTruncated() const { return inputTruncated_; }
    // The channels of the running run's source file (the effect takes the first); 0 for the card.
    int inputChannels() const { return inputChannels_; }
    float gain() const { return stream_.session().gain(); }
    float targetGain() const { return stream_.session().targetGain(); }
    bool bypass() const { return stream_.session().bypass(); }
    int blockInUse() const;
    // Frames of input the current stream run has taken in while running: its length in audio time.
    long long streamFrames() const { return stream_.session().frames(); }
    // The current or last stream run's xruns: input overflows, output underflows and changes of the
    // server's period (which the run follows).
    unsigned xruns() const { return stream_.session().xruns(); }
    int sampleRate() const;

    // The card side of runs, for callers that drive its session themselves as a backend would.
    StreamRun& streamRun() { return stream_; }
    // Owning thread: tells what a run that the callback ended left (signals, files), as the relay
    // timer does; for callers that drive the session themselves.
    void settle();
    // Closes whatever a stream run left open.
    void cleanup() { stream_.close(); }
    // Called on the disk thread before each read of a file source and each write of a recording
    // during a sound-card run (tests hold the disk with it); set between runs.
    void setDiskHook(std::function<void()> hook) { stream_.setDiskHook(std::move(hook)); }

    static bool isWritablePath(const QString& path);
    // The same file under both names: the same spelling, a link to it, or another hard link.
    static bool isSameFile(const QString& a, const QString& b);

signals:
    void audioStop();
    void percentageChanged(float fraction);
    void throwErrorSignal();
    // The stream run's xruns so far (0 when a run starts).
    void xrunsChanged(unsigned count);

protected:
    // The file-to-file run, on the engine's own thread.
    void run() override;

private:
    class FileControl;
    void streamLetGo() override { releaseToken(); }
    void tell(const StreamRun::Events& events);
    void tick();
    bool startFileRun();
    RunPlan plan() const;
    void endRun();
    void acquireToken();
    void releaseToken();

    EffectProcessor* effectProcessor_ = nullptr;
    RunReport report_;
    // Before the run that uses it: the stream run closes its stream through it when it goes.
    JackRouting routing_;
    StreamRun stream_{*this, report_};
    FileRun fileRun_;
    QSemaphore runToken_{1};
    std::atomic<bool> tokenHeld_{false};
    std::atomic<bool> usesStream_{true};
    QString inputPath_;
    QString outputPath_;
    int fileRate_ = 0;  // the input file's, once it has been read
    int fileBlock_ = 0;
    bool replaceOutput_ = true;
    bool inputTruncated_ = false;
    int inputChannels_ = 0;
    QTimer relay_;
};
