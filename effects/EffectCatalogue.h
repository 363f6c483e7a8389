// EffectCatalogue: every voice effect the system offers, one row per kind: its name, its slider, its
// block length, its factor and how to build it. Whatever lists, sizes or builds effects reads it.
#pragma once

#include "Effect.h"

#include <memory>

// Which effect: the row of the catalogue, the index in the window's effect box and on the command line.
enum EffectKind : unsigned { TimePitch, FreqPitch, Warp, Schroeder, Vocoder, Sbb, Cher };

// The effect slider's values: its ends, the three labels between them, where it starts, its step.
struct SliderScale {
    int min;
    int quarter;
    int middle;
    int threeQuarter;
    int max;
    int initial;
    int step;
};

// How the window draws a scale: centred on zero, rising from zero, or one mark per semitone.
enum class ScaleShape { Centred, FromZero, Semitones };

// How long an effect goes on sounding once its input has ended, in samples: at most maxLength, and
// over as soon as it has stayed below the 16-bit grid for quietSpan (the longest its echoes can
// keep away). Both 0 for an effect that stops with its input.
struct EffectTail {
    int maxLength;
    int quietSpan;
};

struct EffectEntry {
    const char* name;  // as the effect box and the command line show it
    SliderScale scale;
    ScaleShape shape;
    // The factor the effect is warmed up with over a block of silence after it is built.
    float primingFactor;
    // Block length N the effect works with for a requested block size R at sample rate fs.
    int (*blockLength)(int requested, int sampleRate);
    // The effect's factor for a slider value, in double precision, at sample rate fs.
    double (*factor)(int slider, int sampleRate);
    std::unique_ptr<Effect> (*make)(int blockLength, int sampleRate);
    // Samples by which the effect's output lags its input at block length N.
    int (*latency)(int blockLength);
    // Its tail at sample rate fs.
    EffectTail (*tail)(int sampleRate);
};

class EffectCatalogue {
public:
    static constexpr unsigned kindCount = 7;

    static bool contains(unsigned kind) { return kind < kindCount; }
    // The row of a kind that the catalogue contains.
    static const EffectEntry& entry(unsigned kind);
};
