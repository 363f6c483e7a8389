// FileDestination: placement and format of a run's output.
#include "FileDestination.h"

#include "AudioFiles.h"
#include "ResampledSink.h"

#include <cerrno>

bool FileDestination::open(const std::string& path, OutputFile::Placement placement, const SinkFormat& format,
                           RunError& error)
{
    // Drops any sink and created file from an earlier open, so one object can be opened again
    // without leaking the old output.
    discard();
    format_ = format;
    if (!file_.open(path, placement)) {
        // Only another run's lock means the file is in use; anything else is the system's refusal.
        error.set(file_.error() == EBUSY ? RunCodes::OutputUnwritable : RunCodes::OutputRefused, file_.reason());
        return false;
    }
    std::string reason;
    int systemError = 0;
    // The sink takes over the file's descriptor; if no sink can be made, the error carries the
    // sink's reason and the created file is discarded.
    sink_ = AudioFiles::openSink(file_.takeDescriptor(), format, reason, systemError);
    if (sink_)
        return true;
    error.set(RunCodes::OutputUnwritable, reason);
    file_.discard();
    return false;
}

bool FileDestination::openStream(std::FILE* stream, const SinkFormat& format, RunError& error)
{
    discard();
    format_ = format;
    std::string reason;
    int systemError = 0;
    sink_ = AudioFiles::openStreamSink(stream, format, reason, systemError);
    if (sink_)
        return true;
    error.set(RunCodes::OutputUnwritable, reason);
    return false;
}

bool FileDestination::convertFrom(int rate, RunError& error)
{
    // The current sink moves into the resampler, which takes samples at `rate` and writes them at
    // format_.rate, e.g. 48000 in, 44100 out.
    auto converted = std::make_unique<ResampledSink>(std::move(sink_), rate, format_.rate);
    const bool valid = converted->isValid();
    if (!valid)
        error.set(RunCodes::OutputUnwritable, converted->reason());
    // Kept even when invalid, so that a later close() or discard() still releases it.
    sink_ = std::move(converted);
    return valid;
}

bool FileDestination::close(RunError& error)
{
    if (!sink_)
        return true;
    const bool closed = sink_->close();
    if (!closed) {
        error.set(RunCodes::OutputUnwritable, sink_->reason());
        error.systemError = sink_->systemError();
    }
    // Reset whether or not the close succeeded, so a second close() finds no sink and returns
    // true.
    sink_.reset();
    return closed;
}

bool FileDestination::commit(bool replace, RunError& error)
{
    // The sink is finished before the file is named, so the name only ever points at a complete
    // file.
    if (!close(error))
        return false;
    // A stream destination has no file, so there is nothing to name and the commit succeeds.
    if (!file_.isOpen() || file_.commit(replace))
        return true;
    error.set(RunCodes::OutputUnwritable, file_.reason());
    error.systemError = file_.error();
    return false;
}

void FileDestination::keep()
{
    // Here the close result is ignored: the file is kept or removed either way.
    if (sink_)
        sink_->close();
    sink_.reset();
    if (file_.isOpen())
        file_.keep();
}

void FileDestination::discard()
{
    if (sink_)
        sink_->close();
    sink_.reset();
    file_.discard();
}
