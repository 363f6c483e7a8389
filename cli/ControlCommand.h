// ControlCommand: trevalin-cli control: changes the voice of the running Trevalin (the window or a
// card run) through its remote control on the session bus.
#pragma once

#include <QDBusInterface>
#include <QString>
#include <QStringList>
#include <QVariant>

class ControlCommand {
public:
    enum ExitStatus { Done = 0, NothingRuns = 1, BadUsage = 2 };

    static QString usage();
    // Carries out the command (the arguments after "control") and returns the exit status.
    int run(const QStringList& arguments);

private:
    int fail(int status, const QString& message);
    bool get(const char* property, QVariant& value);
    bool set(const char* property, const QVariant& value);
    bool call(const char* method);
    // Prints the properties, one "name: value" line each.
    int status(const QStringList& names);
    int bypass(const QString& word);
    int voice(const QString& word);
    int effect(const QString& word);
    int strength(const QString& word);

    QDBusInterface* remote_ = nullptr;
};
