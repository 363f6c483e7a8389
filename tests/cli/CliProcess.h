// CliProcess: runs trevalin-cli with a private settings folder and keeps what it printed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CliProcess {
public:
    CliProcess();
    // The program speaks English to the tests: this process's texts of the engine (ErrorMessages)
    // then read as the program prints them.
    static void speakEnglish();

    // Starts the program; run() also waits for it and returns its exit status (-1 if it crashed).
    void start(const QStringList& arguments);
    int run(const QStringList& arguments, int timeoutMs = 60000);
    int finish(int timeoutMs = 60000);
    // Runs a bash pipeline (with pipefail) in which $CLI is the program; its exit status.
    int runShell(const QString& script, int timeoutMs = 60000);
    // Waits until what the program has printed on standard output so far contains text.
    bool waitForOutput(const QString& text, int timeoutMs = 60000);

    // The settings file the program reads, in the private folder (it need not exist).
    QString settingsFile() const { return config_.filePath(QStringLiteral("Kestrun Research/Trevalin/Config.ini")); }

    QProcess process;
    QString out;
    QString err;

private:
    QTemporaryDir config_;
};
