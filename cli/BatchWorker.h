// BatchWorker: one effect processor that takes a batch's files one after another, each through a
// file run on the calling thread.
#pragma once

#include "EffectProcessor.h"
#include "FileRun.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>

class CliEffect;
class CliOptions;

class BatchWorker {
    Q_DECLARE_TR_FUNCTIONS(BatchWorker)

public:
    struct Result {
        QString name;
        bool done = false;
        bool stopped = false;       // by Ctrl-C, its output removed
        double audioSeconds = 0.0;
        double seconds = 0.0;       // time taken
        int channels = 0;           // the source's
        QString error;
    };

    BatchWorker(const CliOptions& options, const CliEffect& effect);

    // Processes source into target (written under a hidden name until it is complete); a stop
    // signal ends it at its next block and removes what it had written.
    Result process(const QString& source, const QString& target);

    static QString existsError(const QString& target);

private:
    const bool force_;
    // What every file of the batch shares: mixing and the output's samples.
    const FileRun::Ends ends_;
    const CliEffect& effect_;
    EffectProcessor processor_;
    FileRun run_;
};
