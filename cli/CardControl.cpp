// CardControl: the remote control of a trevalin-cli card run.
#include "CardControl.h"

#include "AudioOperations.h"
#include "CliEffect.h"
#include "EffectCatalogue.h"
#include "EffectProcessor.h"
#include "FileName.h"

#include <cstdio>

CardControl::CardControl(AudioOperations& engine, EffectProcessor& processor, const CliEffect& effect, bool quiet)
    : engine_(engine)
    , processor_(processor)
    , kind_(effect.kind())
    , strength_(effect.strength())
    , quiet_(quiet)
    , service_(*this)
{
    // Voices are loaded once, here; chooseVoice and voice() look them up in this copy.
    voices_.load();
}

// A failed start is reported only when the name is taken or no thread could run; any other failure
// passes silently.
void CardControl::start()
{
    // Without a session bus there is nothing to tell: the run goes on without the control.
    if (!service_.start() && (service_.nameTaken() || service_.noThread()))
        tell(QStringLiteral("no remote control: %1").arg(service_.error()));
}

void CardControl::tell(const QString& text) const
{
    if (!quiet_)
        std::fprintf(stderr, "trevalin-cli: %s\n", FileName::toBytes(text).constData());
}

QString CardControl::voice() const
{
    return voices_.nameOf(kind_, strength_, bypass());
}

bool CardControl::bypass() const
{
    return engine_.bypass();
}

VoiceControl::State CardControl::state() const
{
    return static_cast<State>(engine_.runState());
}

bool CardControl::chooseVoice(const QString& name)
{
    const VoiceStore::Voice* v = voices_.find(name);
    if (!v)
        return false;
    // Bypass is set first. A voice with another effect switches to that effect at the voice's
    // strength; otherwise only the strength changes.
    engine_.setBypass(v->bypass);
    if (v->effect != kind_)
        switchEffect(v->effect, v->strength);
    else
        chooseStrength(v->strength);
    tell(QStringLiteral("voice %1: %2, strength %3%4")
             .arg(v->name, QLatin1String(EffectCatalogue::entry(v->effect).name))
             .arg(v->strength)
             .arg(v->bypass ? QStringLiteral(", bypass") : QString()));
    return true;
}

bool CardControl::chooseEffect(unsigned kind)
{
    if (!EffectCatalogue::contains(kind))
        return false;
    // Choosing the current effect again keeps its strength; a new effect starts at its scale's
    // initial value.
    if (kind != kind_) {
        switchEffect(kind, EffectCatalogue::entry(kind).scale.initial);
        tell(QStringLiteral("effect %1").arg(QLatin1String(EffectCatalogue::entry(kind).name)));
    }
    return true;
}

bool CardControl::chooseStrength(int value)
{
    const SliderScale& scale = EffectCatalogue::entry(kind_).scale;
    // Both ends of the scale are accepted. The scale is the current effect's, so a value that is
    // valid for another effect can be refused.
    if (value < scale.min || value > scale.max)
        return false;
    if (value != strength_)
        tell(QStringLiteral("strength %1").arg(value));
    // The factor is set even when the value is unchanged; only the message is skipped.
    strength_ = value;
    processor_.setFactorFromSlider(value);
    return true;
}

void CardControl::chooseBypass(bool on)
{
    if (on != engine_.bypass())
        tell(on ? QStringLiteral("bypass on") : QStringLiteral("bypass off"));
    engine_.setBypass(on);
}

void CardControl::play()
{
    // play and pause act only from the opposite state, so repeating either one does nothing and
    // tells nothing.
    if (engine_.runState() == Paused) {
        engine_.resume();
        tell(QStringLiteral("running"));
    }
}

void CardControl::pause()
{
    if (engine_.runState() == Running) {
        engine_.pause();
        tell(QStringLiteral("paused"));
    }
}

void CardControl::stop()
{
    engine_.stop();
}

void CardControl::switchEffect(unsigned kind, int strength)
{
    // kind_ and strength_ change first, so voice() names the new choice whichever way the switch
    // is made.
    kind_ = kind;
    strength_ = strength;
    if (engine_.switchEffectLive(kind, strength))
        return;
    // Between runs the processor builds it at once.
    processor_.setKind(kind_);
    // The processor is rebuilt at the block size it was asked for and the rate it already holds;
    // the strength is applied after configure, the same order the benchmarks use.
    processor_.configure(processor_.requestedBlockSize(), processor_.sampleRate());
    processor_.setFactorFromSlider(strength_);
}
