// ControlAdaptor: the D-Bus face of ControlService: what the bus reads, writes and calls goes to
// the VoiceControl of the program, and the service announces the result.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class ControlService;

class ControlAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "pt.kestrun.Trevalin")
    Q_PROPERTY(QString Voice READ voice WRITE setVoice)
    Q_PROPERTY(QString Effect READ effect WRITE setEffect)
    Q_PROPERTY(int Strength READ strength WRITE setStrength)
    Q_PROPERTY(bool Bypass READ bypass WRITE setBypass)
    Q_PROPERTY(QString State READ state)
    // For clients that check a value before they set it.
    Q_PROPERTY(QStringList Voices READ voices)
    Q_PROPERTY(QStringList Effects READ effects)
    Q_PROPERTY(int StrengthMinimum READ strengthMinimum)
    Q_PROPERTY(int StrengthMaximum READ strengthMaximum)

public:
    explicit ControlAdaptor(ControlService* service);

    QString voice() const;
    void setVoice(const QString& name);
    QString effect() const;
    void setEffect(const QString& name);
    int strength() const;
    void setStrength(int value);
    bool bypass() const;
    void setBypass(bool on);
    QString state() const;
    QStringList voices() const;
    QStringList effects() const;
    int strengthMinimum() const;
    int strengthMaximum() const;

public slots:
    void Play();
    void Pause();
    void Stop();
    void NextVoice();
    void PreviousVoice();

private:
    ControlService* service_;
};
