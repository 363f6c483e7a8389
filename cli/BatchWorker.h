// BatchWorker: one engine and effect processor that take a batch's files one after another.
#pragma once

#include "AudioOperations.h"
#include "EffectProcessor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class AppSettings;
class CliEffect;
class CliOptions;

class BatchWorker : public QObject {
    Q_OBJECT

public:
    struct Result {
        QString name;
        bool done = false;
        bool stopped = false;       // by Ctrl-C, its output removed
        double audioSeconds = 0.0;
        double seconds = 0.0;       // time taken
        QString error;
    };

    BatchWorker(const CliOptions& options, const AppSettings& settings, const CliEffect& effect);

    // Processes source into target (which the engine writes under a hidden name until it is
    // complete); finished() follows, also when the file cannot be started.
    void process(const QString& source, const QString& target);
    // Ends the current file at its next block and removes what it had written.
    void stop();
    bool isBusy() const { return busy_; }

signals:
    void finished(BatchWorker* worker, const BatchWorker::Result& result);

private:
    void onStopped();
    void finishWithError(const QString& error);
    QString engineError() const;
    QString existsError() const;

    const bool force_;
    EffectProcessor processor_;
    AudioOperations engine_;
    bool busy_ = false;
    bool stopRequested_ = false;
    QString name_;
    QString target_;
    QElapsedTimer clock_;
};
