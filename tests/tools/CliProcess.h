// CliProcess: runs trevalin-cli with a private settings folder and keeps what it printed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CliProcess {
public:
    CliProcess();

    // Starts the program; run() also waits for it and returns its exit status (-1 if it crashed).
    void start(const QStringList& arguments);
    int run(const QStringList& arguments, int timeoutMs = 60000);
    int finish(int timeoutMs = 60000);

    QProcess process;
    QString out;
    QString err;

private:
    QTemporaryDir config_;
};
