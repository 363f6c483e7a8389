// PipeRunner: trevalin-cli between WAVE streams: standard input or a file in, standard output or a
// file out, block by block as the engine's file-to-file loop does.
#include "PipeRunner.h"
#include "FileName.h"

#include "AudioOperations.h"
#include "CliEffect.h"
#include "CliInterrupt.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "ErrorMessages.h"
#include "FileRenderer.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's side of the file-to-file loop: the reader and writer streams, and the stop signals.
class StreamIo : public FileRenderer::Io {
public:
    StreamIo(WaveStream& reader, WaveStream& writer, bool bypass)
        : reader_(reader)
        , writer_(writer)
        , bypass_(bypass)
    {
    }
    // Frames past the end of the input come back as silence.
    int read(float* buffer, int frames) override { return reader_.readFrames(buffer, frames); }
    bool write(float* samples, int n) override { return writer_.writeSamples(samples, n); }
    bool goOn() override { return !CliInterrupt::requested(); }
    bool bypass() const override { return bypass_; }

private:
    WaveStream& reader_;
    WaveStream& writer_;
    const bool bypass_;
};

// Standard input or output that the program was started without (<&-, >&-).
bool gStdinClosed = false;
bool gStdoutClosed = false;

bool reserveIfClosed(int fd, int flags)
{
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
        return false;
    // /dev/null holds the number, so that no file the program opens later is taken for the stream.
    const int held = ::open("/dev/null", flags | O_CLOEXEC);
    if (held >= 0 && held != fd)
        ::close(held);
    return true;
}

}  // namespace

void PipeRunner::noteClosedStreams()
{
    gStdinClosed = reserveIfClosed(STDIN_FILENO, O_RDONLY);
    gStdoutClosed = reserveIfClosed(STDOUT_FILENO, O_WRONLY);
}

PipeRunner::PipeRunner(const CliOptions& options, const CliEffect& effect)
    : options_(options)
    , effect_(effect)
{
}

int PipeRunner::fail(int code, const QString& detail)
{
    output_.discard();
    // A stop signal that broke a wait is no failure of the run.
    if (CliInterrupt::requested())
        return CliInterrupt::exitStatus();
    std::fprintf(stderr, "%s\n", FileName::toBytes(ErrorMessages::text(code)).constData());
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", FileName::toBytes(detail).constData());
    return code == AudioOperations::InputNotWave || code == AudioOperations::OutputMustBeWave ? CliRunner::BadUsage
                                                                                                : CliRunner::EngineError;
}

bool PipeRunner::openInput()
{
    if (options_.source == CliOptions::kStream)
        return reader_.openReadStream(stdin);
    return reader_.openRead(FileName::toBytes(options_.source).constData());
}

bool PipeRunner::openOutput(int rate)
{
    if (options_.destination == CliOptions::kStream)
        return writer_.openWriteStream(stdout, rate);
    if (!output_.open(FileName::toBytes(options_.destination).toStdString(), OutputFile::Placement::Replace))
        return false;
    return writer_.openWriteDescriptor(output_.takeDescriptor(), rate);
}

QString PipeRunner::outputFailure() const
{
    if (options_.destination != CliOptions::kStream && !output_.isOpen() && output_.error() != 0)
        return FileName::fromBytes(output_.reason());
    return QString::fromLocal8Bit(writer_.failureReason());
}

int PipeRunner::run()
{
    const int status = process();
    // The stop signals are handled until the last file of the run is closed, removed or named.
    output_.discard();
    CliInterrupt::uninstall();
    return status;
}

int PipeRunner::process()
{
    const bool fromStdin = options_.source == CliOptions::kStream;
    const bool toStdout = options_.destination == CliOptions::kStream;
    // Sound as bytes on a terminal helps nobody; a terminal as the source would wait for a typed WAVE.
    if (toStdout && gStdoutClosed)
        return fail(AudioOperations::OutputUnwritable, QStringLiteral("standard output is closed"));
    if (fromStdin && gStdinClosed)
        return fail(AudioOperations::InputUnreadable, QStringLiteral("standard input is closed"));
    if (toStdout && isatty(STDOUT_FILENO))
        return fail(AudioOperations::OutputUnwritable, tr("standard output is a terminal"));
    if (fromStdin && isatty(STDIN_FILENO))
        return fail(AudioOperations::InputUnreadable, tr("standard input is a terminal"));
    if (!fromStdin && !AudioOperations::isWavePath(options_.source))
        return fail(AudioOperations::InputNotWave);
    if (!toStdout && !AudioOperations::isWavePath(options_.destination))
        return fail(AudioOperations::OutputMustBeWave);

    // A pipe that waits for its other end must not hold Ctrl-C back, from the header on.
    CliInterrupt::install();

    // The same file at both ends would be overwritten while it is read.
    const bool sameFile =
        (fromStdin && !toStdout &&
         OutputFile::sameFile(STDIN_FILENO, FileName::toBytes(options_.destination).toStdString())) ||
        (toStdout && !fromStdin && OutputFile::sameFile(STDOUT_FILENO, FileName::toBytes(options_.source).toStdString()));
    if (sameFile)
        return fail(AudioOperations::SameFile);

    if (!openInput())
        return fail(AudioOperations::InputUnreadable, QString::fromLocal8Bit(reader_.failureReason()));
    const int rate = reader_.sampleRate();
    // No device takes part: the effects alone say which rates run.
    if (!EffectProcessor::offersSampleRate(rate))
        return fail(AudioOperations::FileRateNotSupported, ErrorMessages::fileRateDetail(rate));
    if (!openOutput(rate)) {
        const bool refused = !toStdout && !output_.isOpen() && output_.error() != 0 && output_.error() != EBUSY;
        return fail(refused ? AudioOperations::OutputRefused : AudioOperations::OutputUnwritable, outputFailure());
    }

    // The engine's start of a file-to-file run, then its loop.
    effect_.apply(processor_);
    processor_.configure(effect_.buffer(), rate);
    processor_.prime();
    StreamIo io(reader_, writer_, effect_.bypass());
    const bool written = FileRenderer(processor_.blockSize()).run(processor_, io) != FileRenderer::Outcome::WriteFailed;

    const bool interrupted = CliInterrupt::requested();
    if (reader_.dataTruncated() && !interrupted)
        std::fprintf(stderr, "%s\n",
                     FileName::toBytes(tr("trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end")
                                           .arg(fromStdin ? tr("standard input") : options_.source))
                         .constData());
    reader_.closeRead();
    const bool closed = writer_.closeWrite();
    if (interrupted) {
        output_.discard();
        return CliInterrupt::exitStatus();
    }
    if (!written || !closed) {
        output_.discard();
        const int error = writer_.writeError();
        return fail(AudioOperations::OutputUnwritable, error ? QString::fromLocal8Bit(std::strerror(error)) : QString());
    }
    if (output_.isOpen() && !output_.commit())
        return fail(AudioOperations::OutputUnwritable, FileName::fromBytes(output_.reason()));
    return CliRunner::Done;
}
