// CardControl: the remote control of a trevalin-cli card run: voices, effect, strength, bypass and
// the transport from the session bus, applied to the run and told on standard error.
#pragma once

#include "ControlService.h"
#include "VoiceControl.h"
#include "VoiceStore.h"

class AudioOperations;
class CliEffect;
class EffectProcessor;

class CardControl : public VoiceControl {
public:
    CardControl(AudioOperations& engine, EffectProcessor& processor, const CliEffect& effect, bool quiet);

    // Offers the control on the session bus; a line says why not when another program has it.
    void start();
    // Announces what changed in the run by itself (its end).
    void publish() { service_.publish(); }

    QStringList voiceNames() const override { return voices_.names(); }
    QString voice() const override;
    unsigned effect() const override { return kind_; }
    int strength() const override { return strength_; }
    bool bypass() const override;
    State state() const override;
    bool chooseVoice(const QString& name) override;
    bool chooseEffect(unsigned kind) override;
    bool chooseStrength(int value) override;
    void chooseBypass(bool on) override;
    void play() override;
    void pause() override;
    void stop() override;

private:
    // The effect of another kind with its strength, taken by the run at its next period.
    void switchEffect(unsigned kind, int strength);
    void tell(const QString& text) const;

    AudioOperations& engine_;
    EffectProcessor& processor_;
    VoiceStore voices_;
    unsigned kind_;
    int strength_;
    bool quiet_;
    ControlService service_;
};
