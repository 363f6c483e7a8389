// BatchRunner: trevalin-cli over many WAVE files into one folder, on several workers at once,
// with a line per file and a summary.
#include "BatchRunner.h"
#include "FileName.h"

#include "CliInterrupt.h"
#include "CliOptions.h"
#include "CliRunner.h"

#include "AudioOperations.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <new>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// --jobs is capped at this many workers per core; workerCount also divides the open-file limit,
// less kReservedDescriptors, by kDescriptorsPerWorker and keeps the smaller bound.
constexpr int kWorkersPerCore = 4;
// Each worker holds its source, its output, the output's lock and its thread's event descriptors;
// the rest of the program needs a few of its own.
constexpr long kDescriptorsPerWorker = 8;
constexpr long kReservedDescriptors = 32;

// mkdir -p on the name's own bytes, whatever they are.
bool makeFolders(const QByteArray& path)
{
    // Each prefix that ends just before a '/' is made, then the whole path: "out/a" makes "out",
    // then "out/a". Starting at 1 skips the root of an absolute path, and EEXIST lets existing
    // folders pass.
    for (int at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        if (::mkdir(path.left(at).constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    // mkdir also reports EEXIST for a plain file, so the result is checked to be a folder; errno
    // is set to ENOTDIR so that a false return still explains itself to the caller's strerror.
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return false;
    errno = ENOTDIR;
    return S_ISDIR(info.st_mode);
}

}  // namespace

BatchRunner::BatchRunner(const CliOptions& options, const AppSettings&, const CliEffect& effect)
    : options_(options)
    , effect_(effect)
{
}

QString BatchRunner::outputName(const QString& sourceName) const
{
    // --output-format puts its extension in place of the source's; a source in a format that is
    // read but not written (M4A, AIFF...) becomes a WAVE.
    const bool writable = SinkFormat::fromPath(FileName::toBytes(sourceName).toStdString()).has_value();
    // Example: "talk.flac" stays as it is, while "talk.m4a" becomes "talk.wav"; a name whose only
    // dot is its first character keeps its whole name as the base.
    if (options_.outputFormat.isEmpty() && writable)
        return sourceName;
    const int dot = sourceName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? sourceName.left(dot) : sourceName;
    return base + QLatin1Char('.') + (options_.outputFormat.isEmpty() ? QStringLiteral("wav") : options_.outputFormat);
}

void BatchRunner::planJobs()
{
    // Joined as text: the names' bytes reach the system unchanged.
    const QString dir = options_.outputDir.endsWith(QLatin1Char('/')) ? options_.outputDir
                                                                      : options_.outputDir + QLatin1Char('/');
    // Output names already taken by earlier sources, keyed by the name after outputName, so
    // "a.m4a" and "a.wav" clash on "a.wav".
    QSet<QString> names;
    for (const QString& source : options_.sources) {
        Job job;
        job.source = source;
        const QString name = outputName(QFileInfo(source).fileName());
        job.target = dir + name;
        const auto container = SinkFormat::fromPath(FileName::toBytes(name).toStdString());
        // The first refusal that matches wins; a refused job is still queued, so it is reported as
        // a failure.
        if (AudioOperations::isSameFile(source, job.target))
            job.error = tr("its output would replace it");
        else if (names.contains(name))
            job.error = tr("an earlier source has the same name %1").arg(name);
        else if (container && !options_.bitsRefusal(*container).isEmpty())
            job.error = options_.bitsRefusal(*container);
        // The name is inserted even for refused jobs, so a third source with the same name is
        // refused as well.
        names.insert(name);
        jobs_.push_back(job);
    }
}

int BatchRunner::run()
{
    if (!makeFolders(FileName::toBytes(options_.outputDir))) {
        // errno is read at once, before tr and the formatting can change it.
        const int error = errno;
        std::fprintf(stderr, "%s\n",
                     FileName::toBytes(tr("trevalin-cli: cannot create the folder %1: %2")
                                           .arg(options_.outputDir, QString::fromLocal8Bit(std::strerror(error))))
                         .constData());
        return CliRunner::EngineError;
    }
    planJobs();
    // There are never more workers than jobs; with no jobs none are made, and collect() below
    // returns at once because working_ stays 0.
    const size_t count = std::min(jobs_.size(), static_cast<size_t>(workerCount()));
    for (size_t i = 0; i < count; ++i) {
        try {
            workers_.push_back(std::make_unique<BatchWorker>(options_, effect_));
        } catch (const std::bad_alloc&) {
            // The memory limit takes fewer workers; with none, the run cannot begin at all.
            if (workers_.empty())
                throw;
            if (!options_.quiet)
                std::fprintf(stderr, "trevalin-cli: --jobs %zu lowered to %zu (the memory limit)\n", count,
                             workers_.size());
            break;
        }
    }

    clock_.start();
    CliInterrupt::install();
    std::vector<std::thread> threads;
    {
        // Threads are started under mutex_, so none can take a job, finish and decrement working_
        // before working_ holds the count of threads actually started.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& worker : workers_) {
            try {
                threads.emplace_back(&BatchRunner::work, this, std::ref(*worker), false);
            } catch (const std::system_error&) {
                // The process or memory limits leave no room for more threads: fewer files at once.
                break;
            }
        }
        working_ = threads.size();
    }
    // Without a thread of their own, the files are processed here, one after another.
    if (threads.empty() && !workers_.empty())
        work(*workers_[0], true);
    else
        collect();
    // These are joined only after collect() has seen working_ reach 0, or at once when the calling
    // thread did all the work.
    for (std::thread& thread : threads)
        thread.join();
    CliInterrupt::uninstall();
    interrupted_ = CliInterrupt::requested();

    summarise();
    if (interrupted_)
        return CliInterrupt::exitStatus();
    return failed_ > 0 ? CliRunner::EngineError : CliRunner::Done;
}

int BatchRunner::workerCount() const
{
    const int cores = std::max(1, QThread::idealThreadCount());
    // Zero or a negative --jobs means one worker per core, with no open-file check.
    if (options_.jobs <= 0)
        return cores;
    // More workers than this only share the same cores, each with its own effect's memory.
    int most = cores * kWorkersPerCore;
    QString why = tr("%1 per core").arg(kWorkersPerCore);
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        // Example: a limit of 256 open files gives (256 − 32) / 8 = 28 workers, below the 8 cores
        // × 4 = 32 of an eight-core machine; any limit below 40 still leaves one worker.
        const long fit = (static_cast<long>(files.rlim_cur) - kReservedDescriptors) / kDescriptorsPerWorker;
        if (fit < most) {
            most = static_cast<int>(std::max(1L, fit));
            why = tr("the limit of %1 open files").arg(files.rlim_cur);
        }
    }
    if (options_.jobs <= most)
        return options_.jobs;
    if (!options_.quiet)
        std::fprintf(stderr, "%s\n",
                     tr("trevalin-cli: --jobs %1 lowered to %2 (%3)").arg(options_.jobs).arg(most).arg(why).toLocal8Bit().constData());
    return most;
}

void BatchRunner::work(BatchWorker& worker, bool reporter)
{
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A stop request ends the loop before the next job is taken; jobs never taken are what
            // summarise counts as not started.
            if (CliInterrupt::requested() || next_ >= jobs_.size())
                break;
            // The job is copied and next_ advanced under the lock, then processed without it, so
            // workers run their files in parallel.
            job = jobs_[next_++];
        }
        BatchWorker::Result result;
        if (job.error.isEmpty()) {
            result = worker.process(job.source, job.target);
        } else {
            result.name = job.source;
            result.error = job.error;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        results_.push_back(std::move(result));
        // Workers other than the reporter leave printing to the thread in collect() and wake it
        // for each result.
        if (!reporter) {
            resultReady_.notify_one();
            continue;
        }
        // The lone reporter drains the queue itself, releasing the lock around each print.
        while (!results_.empty()) {
            BatchWorker::Result next = std::move(results_.front());
            results_.pop_front();
            lock.unlock();
            report(next);
            lock.lock();
        }
    }
    if (reporter)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    // working_ falls only as a thread leaves, after its last result has been queued, so collect()
    // sees 0 only when nothing more can come.
    --working_;
    resultReady_.notify_one();
}

void BatchRunner::collect()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Results are checked before working_, so every queued result is reported before collect()
        // returns.
        resultReady_.wait(lock, [this] { return !results_.empty() || working_ == 0; });
        if (results_.empty())
            return;
        BatchWorker::Result next = std::move(results_.front());
        results_.pop_front();
        lock.unlock();
        report(next);
        lock.lock();
    }
}

void BatchRunner::report(const BatchWorker::Result& result)
{
    // The counters are updated only from the one thread that reports, either collect()'s or the
    // lone reporter's, and outside mutex_.
    const QByteArray name = FileName::toBytes(result.name);
    if (result.done) {
        ++done_;
        audioSeconds_ += result.audioSeconds;
        CliRunner::noteChannels(options_, result.name, result.channels);
        printResult(tr("%1: %2 s in %3 s")
                        .arg(result.name)
                        .arg(result.audioSeconds, 0, 'f', 2)
                        .arg(result.seconds, 0, 'f', 2));
    } else if (result.stopped) {
        ++stopped_;
        printResult(tr("%1: stopped").arg(result.name));
    } else {
        ++failed_;
        std::fprintf(stderr, "%s: %s\n", name.constData(), FileName::toBytes(result.error).constData());
    }
}

void BatchRunner::printResult(const QString& line)
{
    // A reader that has gone (| head) takes no more: the rest goes to standard error instead.
    FILE* out = stdoutClosed_ ? stderr : stdout;
    std::fprintf(out, "%s\n", FileName::toBytes(line).constData());
    // fflush fails once the reader has gone. The error is then cleared, later lines go to standard
    // error, and this line is repeated there so it is not lost.
    if (std::fflush(out) != 0 && out == stdout) {
        stdoutClosed_ = true;
        std::clearerr(stdout);
        std::fprintf(stderr, "%s\n", FileName::toBytes(line).constData());
    }
}

void BatchRunner::summarise()
{
    const double seconds = static_cast<double>(clock_.nsecsElapsed()) * 1e-9;
    // Jobs never taken from the queue; processed, refused and stopped jobs all advanced next_.
    const int notStarted = static_cast<int>(jobs_.size() - next_);
    QString counts = (jobs_.size() == 1 ? tr("%1 file: %2 done, %3 failed") : tr("%1 files: %2 done, %3 failed"))
                         .arg(jobs_.size())
                         .arg(done_)
                         .arg(failed_);
    if (stopped_ > 0)
        counts += tr(", %1 stopped").arg(stopped_);
    if (notStarted > 0)
        counts += tr(", %1 not started").arg(notStarted);
    // The rate is 0 when no time has passed; 12 s of audio in 3 s prints 4.0.
    printResult(tr("%1; %2 s of audio in %3 s, %4 s of audio per second")
                    .arg(counts)
                    .arg(audioSeconds_, 0, 'f', 2)
                    .arg(seconds, 0, 'f', 2)
                    .arg(seconds > 0.0 ? audioSeconds_ / seconds : 0.0, 0, 'f', 1));
}
