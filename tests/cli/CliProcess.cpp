/*
 * Starts trevalin-cli as a child process whose settings folder is a private temporary one and
 * whose messages are asked for in English, and collects what it prints. start() and finish() are
 * separate so that a test can act on the running program, through waitForOutput() or a signal,
 * before it ends; run() and runShell() do both. out grows across waitForOutput() and finish(),
 * while err is taken whole at finish().
 */
#include "CliProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTranslator>

void CliProcess::speakEnglish()
{
    // Static so that the translator outlives the call; the isEmpty() check loads and installs it
    // only once per process.
    static QTranslator english;
    if (english.isEmpty() && english.load(QStringLiteral(":translations/translations/trevalin_en")))
        QCoreApplication::installTranslator(&english);
}

CliProcess::CliProcess()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program's settings are read and written under the temporary folder, never the user's.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
    // The messages in English, as the tests compare them (see speakEnglish()).
    env.remove(QStringLiteral("LC_ALL"));
    // LC_ALL and LANGUAGE would both win over LC_MESSAGES, so both are removed.
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("en_US.UTF-8"));
    process.setProcessEnvironment(env);
}

void CliProcess::start(const QStringList& arguments)
{
    out.clear();
    err.clear();
    process.start(QStringLiteral(TREVALIN_CLI), arguments);
    process.waitForStarted();
}

int CliProcess::finish(int timeoutMs)
{
    // On timeout the program is killed. The second wait lets it end, so the status and output read
    // below are final.
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished();
    // Appended, because waitForOutput() may already have taken part of standard output.
    out += QString::fromLocal8Bit(process.readAllStandardOutput());
    err = QString::fromLocal8Bit(process.readAllStandardError());
    // A crash or a kill gives CrashExit and so -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int CliProcess::run(const QStringList& arguments, int timeoutMs)
{
    start(arguments);
    return finish(timeoutMs);
}

int CliProcess::runShell(const QString& script, int timeoutMs)
{
    QProcessEnvironment env = process.processEnvironment();
    env.insert(QStringLiteral("CLI"), QStringLiteral(TREVALIN_CLI));
    process.setProcessEnvironment(env);
    out.clear();
    err.clear();
    // pipefail makes a failing $CLI fail the whole pipeline, not only when it is the last command.
    process.start(QStringLiteral("bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), script});
    process.waitForStarted();
    return finish(timeoutMs);
}

bool CliProcess::waitForOutput(const QString& text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!out.contains(text)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        // Polls in 50 ms steps; returns false as soon as the program has exited without printing
        // the text.
        process.waitForReadyRead(50);
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    return true;
}
