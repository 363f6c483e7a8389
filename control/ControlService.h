// ControlService: the voice's remote control on the session bus, for shortcuts, scripts and
// trevalin-cli control: the properties Voice, Effect, Strength, Bypass and State (announced with
// PropertiesChanged) and the methods Play, Pause, Stop, NextVoice and PreviousVoice.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class VoiceControl;

class ControlService : public QObject {
    Q_OBJECT

public:
    static const char* const kServiceName;
    static const char* const kObjectPath;
    static const char* const kInterface;
    // The State property's words, by VoiceControl::State.
    static QString stateName(int state);

    explicit ControlService(VoiceControl& control, QObject* parent = nullptr);
    ~ControlService() override;

    // Takes the name on the session bus; false with error() set when there is no bus, no thread
    // for it, or another program has the name.
    bool start();
    QString error() const { return error_; }
    bool started() const { return started_; }
    // start() failed because another program answers to the name.
    bool nameTaken() const { return nameTaken_; }
    // start() failed because the process limits left no thread for the bus.
    bool noThread() const { return noThread_; }

    // Announces the properties that changed since the last call (callers call it after any change).
    void publish();

    VoiceControl& control() const { return control_; }
    // The next (+1) or previous (-1) voice in the list, from the current one; the first or the last
    // when the settings are no voice's.
    void stepVoice(int step);
    // The properties as they are now.
    QVariantMap properties() const;

private:
    VoiceControl& control_;
    QVariantMap published_;
    bool started_ = false;
    bool nameTaken_ = false;
    bool noThread_ = false;
    QString error_;
};
