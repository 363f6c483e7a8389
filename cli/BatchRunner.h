// BatchRunner: trevalin-cli over many WAVE files into one folder, on several workers at once,
// with a line per file and a summary.
#pragma once

#include "BatchWorker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class AppSettings;
class CliEffect;
class CliOptions;

class BatchRunner : public QObject {
    Q_OBJECT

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
    void startNext(BatchWorker* worker);
    void onFinished(BatchWorker* worker, const BatchWorker::Result& result);
    void poll();
    void report(const BatchWorker::Result& result);
    void summarise();
    // A line on standard output, or on standard error once nobody reads standard output.
    void printResult(const QString& line);
    // --jobs, within what the cores and the open-file limit allow; says so when it lowers it.
    int workerCount() const;

    const CliOptions& options_;
    const AppSettings& settings_;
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
    QTimer poll_;  // Ctrl-C
    QEventLoop loop_;
};
