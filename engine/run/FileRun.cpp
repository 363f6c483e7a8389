// FileRun: open, render, and place the output.
#include "FileRun.h"

#include "EffectProcessor.h"
#include "FileRenderer.h"
#include "ResampledSource.h"
#include "SourceFailure.h"

#include <algorithm>
#include <cerrno>

// The run's side of the loop: the source, the destination's sink and the caller's control.
class FileRun::Io : public FileRenderer::Io {
public:
    Io(FileRun& run, Control& control)
        : run_(run)
        , control_(control)
    {
    }
    int read(float* buffer, int frames) override
    {
        // Progress is reported after every read, so the caller's fraction follows the source block
        // by block.
        const int got = run_.source_->read(buffer, frames);
        control_.progress(run_.source_->progress());
        return got;
    }
    bool write(float* samples, int n) override
    {
        // A failed write returns false without counting; run() then takes the cause from the sink.
        if (!run_.destination_.sink()->write(samples, n))
            return false;
        run_.written_ += n;
        return true;
    }
    bool goOn() override { return control_.goOn(); }
    bool bypass() const override { return control_.bypass(); }

private:
    FileRun& run_;
    Control& control_;
};

int FileRun::processingRate(int rate)
{
    // A rate inside the effects' range is kept as it is; one below kMinSampleRate becomes
    // kMinSampleRate, and one above kMaxSampleRate becomes kMaxSampleRate.
    return std::clamp(rate, EffectProcessor::kMinSampleRate, EffectProcessor::kMaxSampleRate);
}

RunError FileRun::checkSource(const std::string& path, int& rate)
{
    // A throwaway run opens only the source; `rate` is set only when the open succeeds and is
    // otherwise left as it was.
    FileRun run;
    Ends ends;
    ends.input = path;
    if (run.openSource(ends))
        rate = run.source_->rate();
    return run.error_;
}

bool FileRun::open(EffectProcessor& processor, const Ends& ends, int blockSize)
{
    processor_ = &processor;
    // Every result is reset, so a reused FileRun reports nothing from an earlier run even when it
    // fails early.
    error_ = RunError();
    written_ = 0;
    rate_ = 0;
    channels_ = 0;
    truncated_ = false;
    replace_ = ends.replace;
    input_ = ends.input;
    if (!openSource(ends))
        return false;
    rate_ = source_->rate();
    channels_ = source_->channels();
    truncated_ = source_->truncated();
    // No device takes part: the effects alone say which rates run. Another rate is converted to
    // the nearest they run at, and the output back to the source's.
    const int rate = processingRate(rate_);
    if (!processor_->configure(blockSize, rate)) {
        error_.set(RunCodes::BadBlockLength);
        abandon();
        return false;
    }
    if (rate != rate_) {
        // The resampler is stored even when start() fails, so that its error can be read and
        // abandon() can release it.
        auto converted = std::make_unique<ResampledSource>(std::move(source_), rate, processor_->blockSize());
        const bool started = converted->start();
        source_ = std::move(converted);
        if (!started) {
            error_.set(RunCodes::InputUnreadable, source_->error().detail);
            abandon();
            return false;
        }
    }
    // The destination is opened at the source's rate, so when the rates differ its sink converts
    // the processing rate back. Either failure releases the source and anything the destination
    // created.
    if (!openDestination(ends) || (rate != rate_ && !destination_.convertFrom(rate, error_))) {
        abandon();
        return false;
    }
    // Primed only once the source and the destination are both ready.
    processor_->prime();
    return true;
}

bool FileRun::openSource(const Ends& ends)
{
    SourceError why;
    // The content decides what a source is, whatever its name.
    source_ = ends.inputStream ? AudioFiles::openStreamSource(ends.inputStream, ends.sourceOptions, why)
                               : AudioFiles::openSource(ends.input, ends.sourceOptions, why);
    if (source_)
        return true;
    error_ = SourceFailure::of(ends.input, why);
    return false;
}

bool FileRun::openDestination(const Ends& ends)
{
    SinkFormat format = ends.format;
    format.rate = rate_;
    format.tags = source_->tags();
    if (ends.outputStream)
        return destination_.openStream(ends.outputStream, format, error_);
    const auto container = SinkFormat::fromPath(ends.output);
    if (!container) {
        // An output whose extension names no container is refused before any file is made.
        error_.set(RunCodes::OutputMustBeWave);
        return false;
    }
    format.container = *container;
    return destination_.open(ends.output, OutputFile::Placement::Replace, format, error_);
}

FileRun::Outcome FileRun::run(Control& control)
{
    Io io(*this, control);
    // The renderer uses the processor's block size, which can differ from the block size asked for
    // in open().
    const FileRenderer::Outcome rendered = FileRenderer(processor_->blockSize()).run(*processor_, io);
    if (rendered == FileRenderer::Outcome::Stopped) {
        abandon();
        return Outcome::Stopped;
    }
    if (rendered == FileRenderer::Outcome::WriteFailed) {
        AudioSink* sink = destination_.sink();
        error_.set(RunCodes::OutputUnwritable, sink->reason());
        error_.systemError = sink->systemError();
        abandon();
        return Outcome::Failed;
    }
    // Read again after rendering, because the source is read all the way to its end.
    truncated_ = source_->truncated();
    // A source that failed on the way ended early: what was written is no complete output.
    if (source_->error()) {
        error_ = SourceFailure::of(input_, source_->error());
        abandon();
        return Outcome::Failed;
    }
    // The source is released before the output is named.
    source_.reset();
    if (!destination_.commit(replace_, error_)) {
        // A failed commit leaves the written file with this object, so it is removed here.
        destination_.discard();
        return Outcome::Failed;
    }
    return Outcome::Finished;
}

void FileRun::abandon()
{
    source_.reset();
    destination_.discard();
}
