// CliEffect: the effect settings of one trevalin-cli invocation, checked once and given alike to
// every engine and effect processor it runs.
#include "CliEffect.h"

#include "AppSettings.h"
#include "AudioOperations.h"
#include "CliOptions.h"
#include "EffectCatalogue.h"
#include "EffectProcessor.h"

CliEffect::CliEffect(const CliOptions& options, int settingsBuffer)
    : kind_(options.effect)
    , buffer_(options.buffer.value_or(settingsBuffer))
    , bypass_(options.bypass)
{
    // The slider's range and start value come from the kind's scale.
    const SliderScale& scale = EffectCatalogue::entry(kind_).scale;
    strength_ = options.strength.value_or(scale.initial);
    if (strength_ < scale.min || strength_ > scale.max)
        error_ = tr("%1: %2 is outside %3..%4 for %5")
                     .arg(options.strengthSource)
                     .arg(strength_)
                     .arg(scale.min)
                     .arg(scale.max)
                     .arg(QLatin1String(VoicePreset::effectName(kind_)));
}

void CliEffect::apply(EffectProcessor& processor) const
{
    processor.setKind(kind_);
    processor.configure(buffer_, AppSettings::kMaxSampleRate);
    // The rate is known only when the run starts: the engine's configure then recomputes the factor
    // from this slider value at the run's rate.
    processor.setFactorFromSlider(strength_);
}

void CliEffect::apply(AudioOperations& engine) const
{
    engine.setRequestedBlockSize(buffer_);
    engine.setBypass(bypass_);
}

VoicePreset CliEffect::preset() const
{
    VoicePreset preset;
    preset.effect = kind_;
    preset.strength = strength_;
    preset.bypass = bypass_;
    preset.buffer = buffer_;
    return preset;
}
