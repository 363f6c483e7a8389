#include "CliProcess.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

CliProcess::CliProcess()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
    // The messages as the window's source texts have them.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("pt_PT.UTF-8"));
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
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished();
    out += QString::fromLocal8Bit(process.readAllStandardOutput());
    err = QString::fromLocal8Bit(process.readAllStandardError());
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
        process.waitForReadyRead(50);
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    return true;
}
