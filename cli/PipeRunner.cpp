// PipeRunner: trevalin-cli between WAVE streams: standard input or a file in, standard output or a
// file out, block by block as the engine's file-to-file loop does.
#include "PipeRunner.h"
#include "FileName.h"

#include "AudioOperations.h"
#include "CliEffect.h"
#include "CliInterrupt.h"
#include "StopSignalControl.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "ErrorMessages.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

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

int PipeRunner::fail(const RunError& error)
{
    return fail(error.code, ErrorMessages::detail(error));
}

int PipeRunner::fail(int code, const QString& detail)
{
    run_.abandon();
    // A stop signal that broke a wait is no failure of the run.
    if (CliInterrupt::requested())
        return CliInterrupt::exitStatus();
    std::fprintf(stderr, "%s\n", FileName::toBytes(ErrorMessages::text(code)).constData());
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", FileName::toBytes(detail).constData());
    return CliRunner::statusOf(code);
}

int PipeRunner::run()
{
    const int status = process();
    // The stop signals are handled until the last file of the run is closed, removed or named.
    run_.abandon();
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
    if (!toStdout && !AudioOperations::isWritablePath(options_.destination))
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

    FileRun::Ends ends = CliRunner::ends(options_);
    if (fromStdin)
        ends.inputStream = stdin;
    else
        ends.input = FileName::toBytes(options_.source).toStdString();
    if (toStdout)
        ends.outputStream = stdout;
    else
        ends.output = FileName::toBytes(options_.destination).toStdString();
    effect_.apply(processor_);
    if (!run_.open(processor_, ends, effect_.buffer()))
        return fail(run_.error());
    CliRunner::noteChannels(options_, fromStdin ? tr("standard input") : options_.source, run_.channels());
    StopSignalControl control(effect_.bypass());
    const FileRun::Outcome outcome = run_.run(control);

    const bool interrupted = CliInterrupt::requested();
    if (run_.truncated() && !interrupted)
        std::fprintf(stderr, "%s\n",
                     FileName::toBytes(tr("trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end")
                                           .arg(fromStdin ? tr("standard input") : options_.source))
                         .constData());
    // A signal that came once the output was complete and named stopped nothing.
    if (outcome == FileRun::Outcome::Finished)
        return CliRunner::Done;
    if (interrupted)
        return CliInterrupt::exitStatus();
    return fail(run_.error());
}
