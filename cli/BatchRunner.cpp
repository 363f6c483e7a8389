// BatchRunner: trevalin-cli over many WAVE files into one folder, on several workers at once,
// with a line per file and a summary.
#include "BatchRunner.h"

#include "CliInterrupt.h"
#include "CliOptions.h"
#include "CliRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPollMs = 10;

}  // namespace

BatchRunner::BatchRunner(const CliOptions& options, const AppSettings& settings, const CliEffect& effect)
    : options_(options)
    , settings_(settings)
    , effect_(effect)
{
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &BatchRunner::poll);
}

void BatchRunner::planJobs()
{
    const QDir dir(options_.outputDir);
    QSet<QString> names;
    for (const QString& source : options_.sources) {
        Job job;
        job.source = source;
        const QString name = QFileInfo(source).fileName();
        job.target = dir.filePath(name);
        const QString canonical = QFileInfo(source).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == QFileInfo(job.target).canonicalFilePath())
            job.error = QStringLiteral("its output would replace it");
        else if (names.contains(name))
            job.error = QStringLiteral("an earlier source has the same name %1").arg(name);
        names.insert(name);
        jobs_.push_back(job);
    }
}

int BatchRunner::run()
{
    if (!QDir().mkpath(options_.outputDir)) {
        std::fprintf(stderr, "trevalin-cli: cannot create the folder %s\n", qPrintable(options_.outputDir));
        return CliRunner::EngineError;
    }
    planJobs();
    const int cores = std::max(1, QThread::idealThreadCount());
    const size_t count = std::min(jobs_.size(), static_cast<size_t>(options_.jobs > 0 ? options_.jobs : cores));
    for (size_t i = 0; i < count; ++i) {
        workers_.push_back(std::make_unique<BatchWorker>(options_, settings_, effect_));
        connect(workers_.back().get(), &BatchWorker::finished, this, &BatchRunner::onFinished);
    }

    clock_.start();
    CliInterrupt::install();
    poll_.start();
    for (const auto& worker : workers_)
        startNext(worker.get());
    if (std::any_of(workers_.begin(), workers_.end(), [](const auto& w) { return w->isBusy(); }))
        loop_.exec();
    poll_.stop();
    CliInterrupt::uninstall();

    summarise();
    if (interrupted_)
        return CliInterrupt::exitStatus();
    return failed_ > 0 ? CliRunner::EngineError : CliRunner::Done;
}

void BatchRunner::startNext(BatchWorker* worker)
{
    while (!interrupted_ && next_ < jobs_.size()) {
        const Job& job = jobs_[next_++];
        if (job.error.isEmpty()) {
            worker->process(job.source, job.target);
            return;
        }
        BatchWorker::Result refused;
        refused.name = job.source;
        refused.error = job.error;
        report(refused);
    }
    if (std::none_of(workers_.begin(), workers_.end(), [](const auto& w) { return w->isBusy(); }))
        loop_.quit();
}

void BatchRunner::onFinished(BatchWorker* worker, const BatchWorker::Result& result)
{
    report(result);
    startNext(worker);
}

void BatchRunner::poll()
{
    if (interrupted_ || !CliInterrupt::requested())
        return;
    interrupted_ = true;
    for (const auto& worker : workers_)
        worker->stop();
}

void BatchRunner::report(const BatchWorker::Result& result)
{
    const QByteArray name = result.name.toLocal8Bit();
    if (result.done) {
        ++done_;
        audioSeconds_ += result.audioSeconds;
        std::printf("%s: %.2f s in %.2f s\n", name.constData(), result.audioSeconds, result.seconds);
    } else if (result.stopped) {
        ++stopped_;
        std::printf("%s: stopped\n", name.constData());
    } else {
        ++failed_;
        std::fprintf(stderr, "%s: %s\n", name.constData(), qPrintable(result.error));
    }
    std::fflush(stdout);
}

void BatchRunner::summarise() const
{
    const double seconds = static_cast<double>(clock_.nsecsElapsed()) * 1e-9;
    const int notStarted = static_cast<int>(jobs_.size() - next_);
    QString counts = QStringLiteral("%1 files: %2 done, %3 failed").arg(jobs_.size()).arg(done_).arg(failed_);
    if (stopped_ > 0)
        counts += QStringLiteral(", %1 stopped").arg(stopped_);
    if (notStarted > 0)
        counts += QStringLiteral(", %1 not started").arg(notStarted);
    std::printf("%s; %.2f s of audio in %.2f s, %.1f s of audio per second\n", qPrintable(counts), audioSeconds_,
                seconds, seconds > 0.0 ? audioSeconds_ / seconds : 0.0);
    std::fflush(stdout);
}
