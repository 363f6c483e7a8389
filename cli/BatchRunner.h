// BatchRunner: trevalin-cli over many WAVE files into one folder, on several workers at once,
// with a line per file and a summary.
#pragma once

#include "BatchWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AppSettings;
class CliEffect;
class CliOptions;

class BatchRunner {
    Q_DECLARE_TR_FUNCTIONS(BatchRunner)

public:
    BatchRunner(const CliOptions& options, const AppSettings& settings, const CliEffect& effect);

    // Processes every source, or stops at Ctrl-C; the exit status.
    int run();

private:
    struct Job {
        QString source;
        QString target;
        QString error;  // refused before it starts
    };

    void planJobs();
    // The name a source's output gets in the output folder.
    QString outputName(const QString& sourceName) const;
    // A worker's thread: the next job, until none is left or a stop signal has come; the
    // reporter prints each result itself, the others hand theirs to collect().
    void work(BatchWorker& worker, bool reporter);
    // Waits for the workers' results and reports each as it comes.
    void collect();
    void report(const BatchWorker::Result& result);
    void summarise();
    // A line on standard output, or on standard error once nobody reads standard output.
    void printResult(const QString& line);
    // --jobs, within what the cores and the open-file limit allow; says so when it lowers it.
    int workerCount() const;

    const CliOptions& options_;
    const CliEffect& effect_;
    std::vector<Job> jobs_;
    size_t next_ = 0;
    std::vector<std::unique_ptr<BatchWorker>> workers_;
    int done_ = 0;
    int failed_ = 0;
    int stopped_ = 0;
    double audioSeconds_ = 0.0;
    bool interrupted_ = false;
    bool stdoutClosed_ = false;
    QElapsedTimer clock_;
    // The jobs handed out and the results not yet reported, shared with the workers' threads.
    std::mutex mutex_;
    std::condition_variable resultReady_;
    std::deque<BatchWorker::Result> results_;
    size_t working_ = 0;
};
