// AudioOperations: the processing engine that moves audio from the card or a WAVE file through the
// effect processor to the card or a WAVE file; its run() is the file-to-file loop.
#pragma once

#include "JackRouting.h"

#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QTimer>

#include <RtAudio.h>

#include "AudioBackend.h"
#include "DiskThread.h"
#include "FileRenderer.h"
#include "HeaderRefresher.h"
#include "OutputFile.h"
#include "StreamSession.h"
#include "StreamWatchdog.h"

#include <atomic>
#include <functional>
#include <memory>

class AppOptions;
class PipeWireBackend;
class AppSettings;
class EffectProcessor;
class PlotFeed;
class RateConverter;
class WaveStream;

class AudioOperations : public QThread, private StreamSession::Listener {
    Q_OBJECT

public:
    enum RunState { Stopped = StreamSession::Stopped, Paused = StreamSession::Paused, Running = StreamSession::Running };

    enum Error {
        NoError = 0,
        OutputNotWave = 1,
        InputUnreadable = 2,
        OutputUnwritable = 3,
        StreamOpenFailed = 4,
        StreamStartFailed = 5,
        InvalidFile = 6,
        InputNotWave = 7,
        OutputMustBeWave = 8,
        BadBlockLength = 9,
        RateNotSupported = 10,
        SameFile = 11,
        ServerLost = 12,  // the sound server went away during the run
        DeviceLost = 13,  // a device the user chose went away during the run
        // The destination cannot be written by this user, or no file can be made for it.
        OutputRefused = 14,
        // A file-to-file run's input at a rate the effects do not run at.
        FileRateNotSupported = 15
    };

    static constexpr int kQueueLength = 4096;  // the queues' least length
    static constexpr float kRampTime = 500.0f;  // ms for a full-scale gain change
    // The voice goes to other programs as a microphone: one channel.
    static constexpr unsigned kVoiceChannels = 1;

    explicit AudioOperations(QObject* parent = nullptr);
    // Stops a run and waits until it has ended.
    ~AudioOperations() override;

    void setOptions(AppOptions* options) { options_ = options; }
    AppOptions* options() const { return options_; }
    void setEffectProcessor(EffectProcessor* processor) { effectProcessor_ = processor; }
    // Null: the callback feeds no plots.
    void setPlots(PlotFeed* plots) { plots_ = plots; }

    // Device configuration (GUI thread, between runs): all of it from the settings, or piece by piece.
    void applySettings(const AppSettings& settings);
    void setApiNumber(unsigned api) { apiNumber_ = api; }
    void setInputDevice(unsigned id, unsigned channels) { inputDeviceId_ = id; inputChannels_ = channels; }
    void setOutputDevice(unsigned id, unsigned channels) { outputDeviceId_ = id; outputChannels_ = channels; }
    // The devices by name, for an API that opens them so (PipeWire's node.name); empty: follow the
    // desktop's default.
    void setDeviceNames(const QString& input, const QString& output) { inputName_ = input; outputName_ = output; }
    // PipeWire: the output goes to the source other programs record from, not to a device, as one
    // channel whatever the output device has. The source is published from now on, carrying
    // silence whenever no run feeds it, until the output goes elsewhere: a call that records it
    // never falls back to the real microphone because a run stopped. False when it could not be
    // published (another API, no session); a run then says why.
    bool setOutputToMicrophone(bool on);
    // Whether another program records the voice source now (a call would hear the real
    // microphone if it went).
    bool voiceHasListeners() const;
    // With the output to the microphone: the voice also plays on the output device (by name; the
    // desktop's default sink when none is set), so that the user hears it.
    void setMonitor(bool on) { monitor_ = on; }
    // False, keeping the value before, for a rate or request size the effect processor does not offer.
    bool setCardSampleRate(int rate);
    bool setRequestedBlockSize(int size);
    void setBufferCount(unsigned count) { bufferCount_ = count; }
    unsigned apiNumber() const { return apiNumber_; }

    bool setInputFile(const QString& path);
    bool setOutputFile(const QString& path);
    void clearInputFile() { inputPath_.clear(); }
    void clearOutputFile() { outputPath_.clear(); }
    // Whether a completed output replaces a file that exists under its name by then (else the run
    // fails with EEXIST and the file stays).
    void setReplaceOutput(bool replace) { replaceOutput_ = replace; }
    // The last run's output file got its name (owning thread, once the run has ended).
    bool outputKept() const { return outputKept_.load(std::memory_order_acquire); }
    QString inputPath() const { return inputPath_; }
    QString outputPath() const { return outputPath_; }
    bool checkInputFile(bool report);
    // The rate the effect runs at: the input file's from file to file, else the card's (a file
    // played to the card is converted to the card's rate as it is read).
    int effectiveSampleRate() const;

    // Begins a run in the mode the paths give; waits while an earlier run still holds the token.
    bool start();
    // Whether a full-duplex stream with these parameters can be opened. The names are the devices'
    // for an API that opens them by name (PipeWire's node.name; empty: the desktop's default): a
    // name the API no longer has fails the probe.
    bool probeDevices(unsigned outputDevice, unsigned outputChannels, unsigned inputDevice,
                      unsigned inputChannels, int rate, unsigned bufferFrames, unsigned bufferCount,
                      unsigned api, const QString& inputName = QString(), const QString& outputName = QString());

    // Run control (GUI thread); the running side picks changes up at its next period or block.
    void pause();
    void resume();
    void stop();
    // Waits until the running side has let go of the run (a stopped run ends after its current
    // block or period); at once when no run holds the token.
    void waitForRunEnd();
    void setTargetGain(float gain) { session_.setTargetGain(gain); }
    void setBypass(bool on) { session_.setBypass(on); }
    // GUI thread: during a sound-card run the effect changes at the run's next period, faded over;
    // false between runs and during a file-to-file run, where the caller builds it as always.
    bool switchEffectLive(unsigned kind, int sliderValue);

    int runState() const { return session_.runState(); }
    bool usesStream() const { return usesStream_.load(std::memory_order_acquire); }
    int errorCode() const { return errorCode_.load(std::memory_order_acquire); }
    // The audio library's own words for the last failure to open or start a stream.
    QString libraryError() const { return libraryError_; }
    // The cause of the last error in the audio library's or the system's words: the library's
    // message for a failed stream, the system's reason for a failed create or write, the reason a
    // file's format is refused; empty when unknown.
    QString errorDetail() const;
    // The system's error number of the last failed write, create or rename of the output; 0 if none.
    int writeErrno() const { return writeErrno_.load(std::memory_order_acquire); }
    // The input file's data chunk says it holds more than the file does; it is read to its end.
    bool inputTruncated() const { return inputTruncated_; }
    float gain() const { return session_.gain(); }
    float targetGain() const { return session_.targetGain(); }
    bool bypass() const { return session_.bypass(); }
    int blockInUse() const { return static_cast<int>(blockInUse_); }
    // Frames of input the current stream run has taken in while running: its length in audio time.
    long long streamFrames() const { return session_.frames(); }
    // The current or last stream run's xruns: input overflows, output underflows and changes of the
    // server's period (which the run follows).
    unsigned xruns() const { return session_.xruns(); }
    int sampleRate() const { return sampleRate_; }

    // Sets the effect processor, the gain ramp and the callback's state up for a stream run at
    // rate, with an open input file of another rate converted to it; the start sequences then open
    // the stream (tests drive the callback directly).
    bool prepareStreamRun(int rate);
    // Makes both queues hold what periods of up to `period` frames keep in flight with the run's
    // blocks (a stream run sizes them for the largest period any server uses).
    void sizeQueuesFor(int period);

    // Input file: the first call of a run opens it (1, or 0 with the error code stored); later
    // calls read up to `frames` frames and return how many (0 at the end, which closes it).
    int readInput(float* buffer, int frames);
    // Output file: the first call of a run creates it (the block length, or 0 with the error code
    // stored); later calls append and return `samples`, or 0 when the write failed, which removes
    // the file and reports code 3.
    int writeOutput(float* buffer, int samples);
    // Opens the input file for a new run (what readInput returns on its first call).
    int openInput();
    // Closes the input file, and the progress goes back to 0.
    void closeInput();
    // Creates the output file for a new run (what writeOutput returns on its first call).
    int openOutput();
    // Closes the output file: a complete one gets its name, a recording is kept.
    void closeOutput();
    void cleanup();
    void endRun();
    // Ends a file-to-file run whose thread could not be created.
    void threadFailed();
    static QString threadFailure();
    // Owning thread: finishes what a run that the callback ended left (signals, files), as the
    // relay timer does; for callers that drive the callback themselves.
    void settle();
    // Called on the disk thread before each read of a file source and each write of a recording
    // during a sound-card run (tests hold the disk with it); set between runs.
    void setDiskHook(std::function<void()> hook) { diskHook_ = std::move(hook); }

    static bool isWavePath(const QString& path);
    // The same file under both names: the same spelling, a link to it, or another hard link.
    static bool isSameFile(const QString& a, const QString& b);

    // A period as RtAudio delivers it, handed to the run's session (for callers that drive the
    // pipeline themselves, as the library would).
    static int streamCallback(void* outputBuffer, void* inputBuffer, unsigned int frames,
                              double streamTime, RtAudioStreamStatus status, void* userData);

signals:
    void audioStop();
    void percentageChanged(float fraction);
    void throwErrorSignal();
    // The stream run's xruns so far (0 when a run starts).
    void xrunsChanged(unsigned count);

protected:
    void run() override;

private:
    // Signals raised on the audio thread are handed to the GUI thread by the relay timer.
    enum Pending : unsigned { PendingProgress = 1, PendingError = 2, PendingStop = 4 };
    // The session's word from the audio thread, relayed to the owning thread.
    void sessionProgress(float fraction) override;
    void sessionFailed(StreamSession::Failure failure) override;
    void sessionEnded() override;
    // Owning thread: stops the disk thread once it has written everything, then closes both files.
    void closeFiles();
    static int readForDisk(void* self, float* buffer, int frames);
    static bool writeForDisk(void* self, float* samples, int n);
    void watchStream();
    // Ends a run whose stream delivers nothing any more, with the error code and the cause the
    // user reads.
    void endSilentRun(int code, const QString& why);
    // A device the user named has gone from a PipeWire session: the run ends and says which.
    void watchDevices();
    void abandonStream();
    // Opens the stream again when the server's period has changed under it.
    void followPeriodChange();
    void tick();
    // Removes what the run has written (never a file that was there before) and lets go of it.
    void discardOutput();
    void finishOutput();
    void clearErrorDetail();
    void outputFailed(int error);
    // The file's next frames at the rate of the run: converted when the card runs at another rate.
    int readRunInput(float* buffer, int frames);
    static int readFileInput(void* self, float* buffer, int frames);
    bool prepareConversion(int fileRate, int cardRate);

    bool startCardToCard();
    bool startFileToCard();
    bool startCardToFile();
    bool startFileToFile();
    bool startStreamRun(int rate, bool withInput);
    void setGainStep(unsigned period);
    bool openAndStartStream(bool withInput);
    StreamRequest streamRequest(bool withInput) const;
    // The channels the stream plays: the output device's, or the voice's one to the microphone.
    unsigned playbackChannels() const { return outputToMicrophone_ ? kVoiceChannels : outputChannels_; }
    bool openStream(bool withInput);
    std::unique_ptr<AudioBackend> makeBackend(unsigned api);
    // Closes the stream once the library has drained it, and the run with it.
    void destroyStream();
    // Closes the stream only: the run goes on in another.
    void destroyStreamKeepingRun();
    void closeReader();
    void closeWriter();
    void acquireToken();
    void releaseToken();

    void emitProgress(float fraction);
    void emitError();
    void flushPending();

    AppOptions* options_ = nullptr;
    EffectProcessor* effectProcessor_ = nullptr;
    PlotFeed* plots_ = nullptr;
    std::unique_ptr<AudioBackend> backend_;
    // The voice source between runs (PipeWire), carrying silence; a run to the microphone takes it.
    std::unique_ptr<PipeWireBackend> voice_;
    bool streamWithInput_ = true;
    QSemaphore runToken_{1};
    std::atomic<bool> tokenHeld_{false};
    int requestedBlockSize_ = 512;
    unsigned bufferCount_ = 3;
    unsigned apiNumber_ = 0;
    unsigned inputDeviceId_ = 0;
    unsigned inputChannels_ = 1;
    unsigned outputDeviceId_ = 0;
    unsigned outputChannels_ = 2;
    QString inputName_;
    QString outputName_;
    bool outputToMicrophone_ = false;
    bool monitor_ = false;
    int cardSampleRate_ = 22050;
    unsigned int blockInUse_ = 0;
    int sampleRate_ = 0;
    int bytesPerFrame_ = 0;
    QString inputPath_;
    QString outputPath_;
    bool inputNeedsOpen_ = true;
    bool outputNeedsOpen_ = true;
    std::atomic<bool> usesStream_{true};
    std::atomic<int> errorCode_{0};
    QString libraryError_;
    QString errorDetail_;
    // System error number of a write that failed on the running side (which cannot build texts).
    std::atomic<int> writeErrno_{0};
    bool inputTruncated_ = false;

    std::unique_ptr<WaveStream> reader_;
    // Built and started on the GUI thread when a run starts; kept for the next run at the same rates.
    std::unique_ptr<RateConverter> converter_;
    bool converting_ = false;
    std::unique_ptr<WaveStream> writer_;
    // The file this run writes: locked, and in place only once complete (or as a kept recording).
    OutputFile output_;
    bool replaceOutput_ = true;
    std::atomic<bool> outputKept_{false};
    HeaderRefresher headerRefresher_;
    long long headerRefreshedAt_ = 0;
    bool inputOpen_ = false;
    bool outputOpen_ = false;
    long long inputFileSize_ = 1;
    long long inputConsumed_ = 0;

    class FileIo;
    // The file-to-file loop.
    FileRenderer renderer_{kQueueLength};
    // The real-time pipeline of a sound-card run.
    StreamSession session_{*this, kQueueLength};
    // Reads a file source ahead of the callback and writes a recording behind it.
    DiskThread disk_;
    std::atomic<bool> recordingOverflowed_{false};
    std::function<void()> diskHook_;
    // Steady-clock time (ns) at which a callback ended its run; RtAudio still drains after that.
    std::atomic<long long> streamEndedAt_{0};
    std::atomic<unsigned> pending_{0};
    StreamWatchdog watchdog_;
    std::atomic<float> pendingProgress_{0.0f};
    unsigned reportedXruns_ = 0;
    QTimer relay_;
    JackRouting routing_;
};
