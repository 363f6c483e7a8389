/*
 * Runs the trevalin-cli program built at TREVALIN_CLI as a child process whose XDG_CONFIG_HOME
 * points at a temporary folder of its own, so runs neither read nor change the user's settings.
 * start launches it; finish waits, kills it after the timeout and collects its standard output and
 * error.
 */
#include "CliProcess.h"

#include <QProcessEnvironment>

CliProcess::CliProcess()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
    process.setProcessEnvironment(env);
}

void CliProcess::start(const QStringList& arguments)
{
    process.start(QStringLiteral(TREVALIN_CLI), arguments);
    process.waitForStarted();
}

int CliProcess::finish(int timeoutMs)
{
    // On timeout the program is killed, and the second wait reaps it so its output can be read and
    // it counts as crashed.
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished();
    out = QString::fromLocal8Bit(process.readAllStandardOutput());
    err = QString::fromLocal8Bit(process.readAllStandardError());
    // A crashed or killed program gives -1, which no test expects as an exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int CliProcess::run(const QStringList& arguments, int timeoutMs)
{
    start(arguments);
    return finish(timeoutMs);
}
