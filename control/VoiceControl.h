// VoiceControl: what the remote control asks of the program that runs the voice, the window or a
// trevalin-cli card run; each implements it over its own engine and controls.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class VoiceControl {
public:
    enum State { Stopped = 0, Paused = 1, Running = 2 };

    virtual ~VoiceControl() = default;

    // What ending the voice means while a call records it; name: the voice's microphone.
    static QString listenersWarning(const QString& name)
    {
        return QCoreApplication::translate("MainWindow", "Uma chamada está a usar o microfone \"%1\": vai passar a "
                                                         "ouvir o seu próprio microfone.")
            .arg(name);
    }

    virtual QStringList voiceNames() const = 0;
    // The name of the voice the settings are; empty when they are no voice's.
    virtual QString voice() const = 0;
    virtual unsigned effect() const = 0;
    virtual int strength() const = 0;
    virtual bool bypass() const = 0;
    virtual State state() const = 0;

    // Each false, changing nothing, for a voice that does not exist or a value outside the range.
    virtual bool chooseVoice(const QString& name) = 0;
    // The kind's own starting strength comes with it.
    virtual bool chooseEffect(unsigned kind) = 0;
    virtual bool chooseStrength(int value) = 0;
    virtual void chooseBypass(bool on) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
};
