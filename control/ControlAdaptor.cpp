// ControlAdaptor: the D-Bus face of ControlService.
#include "ControlAdaptor.h"

#include "ControlService.h"
#include "EffectCatalogue.h"
#include "VoiceControl.h"
#include "VoicePreset.h"

// The adaptor is a child of the service, so it lives and dies with it; registering the service
// exports the adaptor's properties and slots.
ControlAdaptor::ControlAdaptor(ControlService* service)
    : QDBusAbstractAdaptor(service)
    , service_(service)
{
}

QString ControlAdaptor::voice() const
{
    return service_->control().voice();
}

void ControlAdaptor::setVoice(const QString& name)
{
    // The choice's result is not reported: a rejected name changes nothing, and publish() then has
    // nothing to announce.
    service_->control().chooseVoice(name);
    service_->publish();
}

QString ControlAdaptor::effect() const
{
    return QString::fromLatin1(VoicePreset::effectName(service_->control().effect()));
}

void ControlAdaptor::setEffect(const QString& name)
{
    unsigned kind = 0;
    // Accepts a name in any letter case or an index; an unknown one leaves the effect as it was.
    if (VoicePreset::effectIndex(name, kind))
        service_->control().chooseEffect(kind);
    service_->publish();
}

int ControlAdaptor::strength() const
{
    return service_->control().strength();
}

void ControlAdaptor::setStrength(int value)
{
    service_->control().chooseStrength(value);
    service_->publish();
}

bool ControlAdaptor::bypass() const
{
    return service_->control().bypass();
}

void ControlAdaptor::setBypass(bool on)
{
    service_->control().chooseBypass(on);
    service_->publish();
}

QString ControlAdaptor::state() const
{
    return ControlService::stateName(service_->control().state());
}

QStringList ControlAdaptor::voices() const
{
    return service_->control().voiceNames();
}

QStringList ControlAdaptor::effects() const
{
    QStringList names;
    for (unsigned k = 0; k < EffectCatalogue::kindCount; ++k)
        names << QString::fromLatin1(VoicePreset::effectName(k));
    return names;
}

int ControlAdaptor::strengthMinimum() const
{
    // The range belongs to the current effect, so a client must read it again after setting
    // Effect.
    return EffectCatalogue::entry(service_->control().effect()).scale.min;
}

int ControlAdaptor::strengthMaximum() const
{
    return EffectCatalogue::entry(service_->control().effect()).scale.max;
}

void ControlAdaptor::Play()
{
    service_->control().play();
    service_->publish();
}

void ControlAdaptor::Pause()
{
    service_->control().pause();
    service_->publish();
}

void ControlAdaptor::Stop()
{
    service_->control().stop();
    service_->publish();
}

void ControlAdaptor::NextVoice()
{
    // stepVoice picks the voice; publish() announces whatever changed as a result.
    service_->stepVoice(1);
    service_->publish();
}

void ControlAdaptor::PreviousVoice()
{
    service_->stepVoice(-1);
    service_->publish();
}
