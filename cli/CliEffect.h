// CliEffect: the effect settings of one trevalin-cli invocation, checked once and given alike to
// every engine and effect processor it runs.
#pragma once

#include "VoicePreset.h"

#include <QCoreApplication>
#include <QString>

class AudioOperations;
class CliOptions;
class EffectProcessor;

class CliEffect {
    Q_DECLARE_TR_FUNCTIONS(CliEffect)

public:
    // settingsBuffer: the BufferSize setting, used when the options name no buffer.
    CliEffect(const CliOptions& options, int settingsBuffer);

    // Empty when the settings can be used; else why not (the strength is outside the effect's range).
    QString error() const { return error_; }

    // The effect's kind and factor; the engine's block size and bypass.
    void apply(EffectProcessor& processor) const;
    void apply(AudioOperations& engine) const;

    unsigned kind() const { return kind_; }
    int strength() const { return strength_; }
    int buffer() const { return buffer_; }
    bool bypass() const { return bypass_; }
    // The settings as a preset file that gives them back exactly.
    VoicePreset preset() const;

private:
    unsigned kind_;
    int strength_;
    int buffer_;
    bool bypass_;
    QString error_;
};
