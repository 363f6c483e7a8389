// BatchWorker: one engine and effect processor that take a batch's files one after another.
#include "BatchWorker.h"

#include "AppSettings.h"
#include "CliEffect.h"
#include "CliOptions.h"
#include "ErrorMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kBytesPerSample = 2;

// Moves from to to; without replace an existing to is kept and the move fails with EEXIST.
bool moveFile(const QString& from, const QString& to, bool replace)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (replace)
        return std::rename(a.constData(), b.constData()) == 0;
    if (renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without the flag: look first, accepting the short race.
    if (errno != EINVAL)
        return false;
    if (QFileInfo::exists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(a.constData(), b.constData()) == 0;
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
    connect(&engine_, &AudioOperations::audioStop, this, &BatchWorker::onStopped, Qt::QueuedConnection);
}

void BatchWorker::process(const QString& source, const QString& target)
{
    busy_ = true;
    stopRequested_ = false;
    name_ = source;
    target_ = target;
    const QFileInfo info(target);
    partial_ = info.dir().filePath(QStringLiteral(".%1.part-%2.wav")
                                       .arg(info.fileName())
                                       .arg(QCoreApplication::applicationPid()));
    clock_.start();
    if (!force_ && info.exists()) {
        finishWithError(QStringLiteral("%1 exists (--force replaces it)").arg(target));
        return;
    }
    engine_.clearInputFile();
    engine_.clearOutputFile();
    if (!engine_.setInputFile(source) || !engine_.setOutputFile(partial_)) {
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

void BatchWorker::onStopped()
{
    if (!busy_)
        return;
    busy_ = false;
    Result result;
    result.name = name_;
    const QFileInfo partial(partial_);
    if (engine_.errorCode() != AudioOperations::NoError) {
        QFile::remove(partial_);
        result.error = engineError();
    } else if (!partial.exists()) {
        // Only a stop removes the output of a run without an error.
        result.stopped = stopRequested_;
        if (!stopRequested_)
            result.error = ErrorMessages::text(AudioOperations::OutputUnwritable);
    } else {
        const qint64 samples = (partial.size() - kHeaderBytes) / kBytesPerSample;
        result.audioSeconds = static_cast<double>(samples) / engine_.sampleRate();
        result.error = store();
        result.done = result.error.isEmpty();
    }
    result.seconds = static_cast<double>(clock_.nsecsElapsed()) * 1e-9;
    emit finished(this, result);
}

// Gives the complete output its name; an error text, or empty.
QString BatchWorker::store()
{
    if (moveFile(partial_, target_, force_))
        return QString();
    const int error = errno;
    QFile::remove(partial_);
    if (error == EEXIST)
        return QStringLiteral("%1 exists (--force replaces it)").arg(target_);
    return QStringLiteral("%1: %2").arg(target_, QString::fromLocal8Bit(std::strerror(error)));
}
