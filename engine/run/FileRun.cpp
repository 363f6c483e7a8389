// FileRun: open, render, and place the output.
#include "FileRun.h"

#include "EffectProcessor.h"
#include "FileRenderer.h"
#include "RunPlan.h"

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
        const int got = run_.source_->read(buffer, frames);
        control_.progress(run_.source_->progress());
        return got;
    }
    bool write(float* samples, int n) override
    {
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

std::string FileRun::rateDetail(int rate)
{
    return std::to_string(rate) + " Hz; the effects run at " + std::to_string(EffectProcessor::kMinSampleRate) +
           " to " + std::to_string(EffectProcessor::kMaxSampleRate) + " Hz";
}

bool FileRun::open(EffectProcessor& processor, const Ends& ends, int blockSize)
{
    processor_ = &processor;
    error_ = RunError();
    written_ = 0;
    rate_ = 0;
    channels_ = 0;
    truncated_ = false;
    replace_ = ends.replace;
    if (!openSource(ends))
        return false;
    const int rate = source_->rate();
    rate_ = rate;
    channels_ = source_->channels();
    truncated_ = source_->truncated();
    // No device takes part: the effects alone say which rates run.
    if (!EffectProcessor::offersSampleRate(rate)) {
        error_.set(RunCodes::FileRateNotSupported, rateDetail(rate));
        abandon();
        return false;
    }
    if (!openDestination(ends)) {
        abandon();
        return false;
    }
    if (!processor_->configure(blockSize, rate)) {
        error_.set(RunCodes::BadBlockLength);
        abandon();
        return false;
    }
    processor_->prime();
    return true;
}

bool FileRun::openSource(const Ends& ends)
{
    SourceError why;
    if (ends.inputStream) {
        source_ = AudioFiles::openStreamSource(ends.inputStream, ends.sourceOptions, why);
    } else if (!RunPlan::isWavePath(ends.input)) {
        error_.set(RunCodes::InputNotWave);
        return false;
    } else {
        source_ = AudioFiles::openSource(ends.input, ends.sourceOptions, why);
    }
    if (source_)
        return true;
    error_.set(RunCodes::InputUnreadable, why.kind == SourceError::Kind::System ? std::string() : why.detail);
    error_.systemError = why.systemError;
    return false;
}

bool FileRun::openDestination(const Ends& ends)
{
    SinkFormat format = ends.format;
    format.rate = source_->rate();
    format.tags = source_->tags();
    if (ends.outputStream)
        return destination_.openStream(ends.outputStream, format, error_);
    if (!RunPlan::isWavePath(ends.output)) {
        error_.set(RunCodes::OutputMustBeWave);
        return false;
    }
    return destination_.open(ends.output, OutputFile::Placement::Replace, format, error_);
}

FileRun::Outcome FileRun::run(Control& control)
{
    Io io(*this, control);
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
    truncated_ = source_->truncated();
    source_.reset();
    if (!destination_.commit(replace_, error_)) {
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
