// BatchWorker: one engine and effect processor that take a batch's files one after another.
#include "BatchWorker.h"

#include "AppSettings.h"
#include "CliEffect.h"
#include "CliOptions.h"
#include "ErrorMessages.h"
#include "FileName.h"

#include <cerrno>

#include <sys/stat.h>

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kBytesPerSample = 2;

// The size of the file at path, or -1 when there is none.
qint64 fileSize(const QString& path)
{
    struct stat info;
    return ::stat(FileName::toBytes(path).constData(), &info) == 0 ? static_cast<qint64>(info.st_size) : -1;
}

}  // namespace

BatchWorker::BatchWorker(const CliOptions& options, const AppSettings& settings, const CliEffect& effect)
    : force_(options.force)
{
    engine_.setEffectProcessor(&processor_);
    engine_.applySettings(settings);
    if (options.api)
        engine_.setApiNumber(static_cast<unsigned>(*options.api));
    effect.apply(processor_);
    effect.apply(engine_);
    engine_.setReplaceOutput(force_);
    connect(&engine_, &AudioOperations::audioStop, this, &BatchWorker::onStopped, Qt::QueuedConnection);
}

void BatchWorker::process(const QString& source, const QString& target)
{
    busy_ = true;
    stopRequested_ = false;
    name_ = source;
    target_ = target;
    clock_.start();
    if (!force_ && fileSize(target) >= 0) {
        finishWithError(existsError());
        return;
    }
    engine_.clearInputFile();
    engine_.clearOutputFile();
    // The engine writes under a hidden name and gives the file its name only once it is complete.
    if (!engine_.setInputFile(source) || !engine_.setOutputFile(target)) {
        finishWithError(engineError());
        return;
    }
    // A start that fails ends its run too, and reports through onStopped like a finished one.
    engine_.start();
}

void BatchWorker::stop()
{
    if (!busy_)
        return;
    stopRequested_ = true;
    engine_.stop();
}

void BatchWorker::finishWithError(const QString& error)
{
    // Later, so that a long row of refused files never nests calls.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            busy_ = false;
            Result result;
            result.name = name_;
            result.seconds = static_cast<double>(clock_.nsecsElapsed()) * 1e-9;
            result.error = error;
            emit finished(this, result);
        },
        Qt::QueuedConnection);
}

QString BatchWorker::engineError() const
{
    QString message = ErrorMessages::text(engine_.errorCode());
    if (!engine_.errorDetail().isEmpty())
        message += QStringLiteral(" (%1)").arg(engine_.errorDetail());
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return message;
}

QString BatchWorker::existsError() const
{
    return tr("%1 exists (--force replaces it)").arg(target_);
}

void BatchWorker::onStopped()
{
    if (!busy_)
        return;
    busy_ = false;
    Result result;
    result.name = name_;
    if (engine_.errorCode() != AudioOperations::NoError) {
        // Made meanwhile by somebody else, and kept.
        result.error = engine_.writeErrno() == EEXIST ? existsError() : engineError();
    } else if (!engine_.outputKept()) {
        // Only a stop removes the output of a run without an error.
        result.stopped = stopRequested_;
        if (!stopRequested_)
            result.error = ErrorMessages::text(AudioOperations::OutputUnwritable);
    } else {
        const qint64 samples = (fileSize(target_) - kHeaderBytes) / kBytesPerSample;
        result.audioSeconds = static_cast<double>(samples) / engine_.sampleRate();
        result.done = true;
    }
    result.seconds = static_cast<double>(clock_.nsecsElapsed()) * 1e-9;
    emit finished(this, result);
}
