// FileRun: one source rendered through the effect into one destination, from start to end on the
// calling thread: the window's file-to-file runs, the command line's single runs, batches and
// pipes alike. What it wrote gets its name only when complete; anything else leaves nothing.
#pragma once

#include "AudioFiles.h"
#include "FileDestination.h"
#include "RunError.h"

#include <cstdio>
#include <memory>
#include <string>

class EffectProcessor;

class FileRun {
public:
    // Whether the run goes on, and what it tells on the way; called on the running thread.
    class Control {
    public:
        // After every block: false stops the run (it may wait meanwhile, as a pause does).
        virtual bool goOn() = 0;
        virtual bool bypass() const = 0;
        // How far the source has been read, 0 to 1.
        virtual void progress(float) {}

    protected:
        ~Control() = default;
    };

    struct Ends {
        // A path, or empty for the stream given.
        std::string input;
        std::FILE* inputStream = nullptr;
        std::string output;
        std::FILE* outputStream = nullptr;
        // Whether a complete output replaces a file made under its name meanwhile.
        bool replace = true;
        AudioFiles::SourceOptions sourceOptions;
        // The destination's samples; the rate is the source's, the container the output's
        // extension names (that of `format` for a stream).
        SinkFormat format;
    };

    enum class Outcome { Finished, Stopped, Failed };

    // Opens the source and the destination and readies the processor at the source's rate for
    // blocks asked of blockSize; false with error() set, and nothing left behind.
    bool open(EffectProcessor& processor, const Ends& ends, int blockSize);
    // Renders the whole source; a finished output gets its name, a stopped or failed one goes.
    Outcome run(Control& control);
    // Lets go of whatever open() took, for a run that never runs.
    void abandon();

    const RunError& error() const { return error_; }
    // The source as open() found it.
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Its data says it holds more than the file does; it is read to its end.
    bool truncated() const { return truncated_; }
    // Samples written at the processing rate.
    long long samplesWritten() const { return written_; }

    // The rate a source at `rate` is processed at: its own, or the nearest the effects run at.
    static int processingRate(int rate);
    // Whether the file at path can be a file-to-file run's source; its rate when it can be read.
    static RunError checkSource(const std::string& path, int& rate);

private:
    class Io;
    bool openSource(const Ends& ends);
    bool openDestination(const Ends& ends);

    EffectProcessor* processor_ = nullptr;
    std::unique_ptr<AudioSource> source_;
    std::string input_;
    FileDestination destination_;
    bool replace_ = true;
    RunError error_;
    long long written_ = 0;
    int rate_ = 0;
    int channels_ = 0;
    bool truncated_ = false;
};
