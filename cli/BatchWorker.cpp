// BatchWorker: one file of a batch, start to end.
#include "BatchWorker.h"

#include "CliEffect.h"
#include "CliInterrupt.h"
#include "StopSignalControl.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "ErrorMessages.h"
#include "FileName.h"

#include <QElapsedTimer>

#include <cerrno>

#include <sys/stat.h>

namespace {

QString engineError(const RunError& error)
{
    // Joins the code's text with any detail and flattens newlines, so each failure stays on one
    // line of the batch's output.
    QString message = ErrorMessages::text(error.code);
    const QString detail = ErrorMessages::detail(error);
    if (!detail.isEmpty())
        message += QStringLiteral(" (%1)").arg(detail);
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return message;
}

}  // namespace

BatchWorker::BatchWorker(const CliOptions& options, const CliEffect& effect)
    : force_(options.force)
    , ends_(CliRunner::ends(options))
    , effect_(effect)
{
    // The effect is set up once per worker; the same processor then serves every file this worker
    // takes.
    effect.apply(processor_);
}

QString BatchWorker::existsError(const QString& target)
{
    return tr("%1 exists (--force replaces it)").arg(target);
}

BatchWorker::Result BatchWorker::process(const QString& source, const QString& target)
{
    QElapsedTimer clock;
    clock.start();
    Result result;
    result.name = source;
    struct stat info;
    // Without --force, an existing target is refused before anything is opened; the time taken
    // still includes this check.
    if (!force_ && ::stat(FileName::toBytes(target).constData(), &info) == 0) {
        result.error = existsError(target);
        return result;
    }
    // A copy of the shared ends for this file, given this file's paths and the replace flag.
    FileRun::Ends ends = ends_;
    ends.input = FileName::toBytes(source).toStdString();
    ends.output = FileName::toBytes(target).toStdString();
    ends.replace = force_;
    StopSignalControl control(effect_.bypass());
    if (!run_.open(processor_, ends, effect_.buffer())) {
        result.error = engineError(run_.error());
    } else {
        result.channels = run_.channels();
        switch (run_.run(control)) {
        case FileRun::Outcome::Finished:
            // Seconds of audio, from the samples written at the run's processing rate.
            result.audioSeconds = static_cast<double>(run_.samplesWritten()) / FileRun::processingRate(run_.rate());
            result.done = true;
            break;
        case FileRun::Outcome::Stopped:
            result.stopped = true;
            break;
        case FileRun::Outcome::Failed:
            // Made meanwhile by somebody else, and kept.
            result.error = run_.error().systemError == EEXIST ? existsError(target) : engineError(run_.error());
            break;
        }
    }
    result.seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    return result;
}
