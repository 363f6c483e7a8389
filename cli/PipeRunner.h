// PipeRunner: trevalin-cli between WAVE streams: standard input or a file in, standard output or a
// file out, through the same file run as every other file.
#pragma once

#include "EffectProcessor.h"
#include "FileRun.h"

#include <QCoreApplication>
#include <QString>

class CliEffect;
class CliOptions;

class PipeRunner {
    Q_DECLARE_TR_FUNCTIONS(PipeRunner)

public:
    PipeRunner(const CliOptions& options, const CliEffect& effect);

    // Runs to the end of the input; the exit status.
    int run();
    // At the program's start, before any file is opened: which of standard input and output
    // were closed, their numbers then held by /dev/null.
    static void noteClosedStreams();

private:
    int process();
    int fail(const RunError& error);
    int fail(int code, const QString& detail = QString());

    const CliOptions& options_;
    const CliEffect& effect_;
    EffectProcessor processor_;
    FileRun run_;
};
