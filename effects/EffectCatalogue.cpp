// EffectCatalogue: the seven effects' rows and the rules that differ from one effect to another.
#include "EffectCatalogue.h"

#include "CherEffect.h"
#include "FreqPitchShift.h"
#include "PhaseVocoder.h"
#include "SbbModulation.h"
#include "SchroederEffect.h"
#include "TimePitchShift.h"
#include "WarpEffect.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The pitch-synchronous effects need a few pitch periods per block, the more the higher the rate.
int pitchSynchronousBlock(int r, int fs)
{
    // Below 8000 Hz no band is defined; the lowest band's rule keeps an effect in place.
    if (fs <= 12000)
        return r < 256 ? 256 : (r >= 1024 ? 512 : r);
    if (fs < 32000)
        return std::max(r, 512);
    return std::max(r, 1024);
}

int requestedBlock(int r, int fs)
{
    return fs >= 22050 && r == 128 ? 256 : r;
}

int warpBlock(int r, int fs)
{
    int n = r;
    if (fs >= 8000 && fs < 44100 && r > 512)
        n = 512;
    if (n == 128)
        n = 256;
    if (fs >= 44100 && r > 256)
        n = 256;
    return n;
}

int vocoderBlock(int r, int fs)
{
    int n = requestedBlock(r, fs);
    if (fs >= 32000 && r >= 1024)
        n = 512;
    return n;
}

// One octave down at one end of the slider, one up at the other.
double frequencyRatio(int v, int)
{
    return std::pow(2.0, v / 100.0);
}

double warpCoefficient(int v, int)
{
    return v * static_cast<double>(WarpEffect::maxWarp) / 100.0;
}

double reverbTime(int v, int)
{
    return v * static_cast<double>(SchroederEffect::maxReverbTime) / 100.0;
}

double shiftSteps(int v, int fs)
{
    return v * static_cast<double>(SbbModulation::maxShiftStepsFor(fs)) / 100.0;
}

// The slider gives the spacing of the scale in semitones.
double stepsPerOctave(int v, int)
{
    return 12.0 / v;
}

template <class E>
std::unique_ptr<Effect> make(int n, int fs)
{
    return std::make_unique<E>(n, fs);
}

// Warp's chain does not depend on the rate.
std::unique_ptr<Effect> makeWarp(int n, int)
{
    return std::make_unique<WarpEffect>(n);
}

constexpr SliderScale kCentred{-100, -50, 0, 50, 100, 0, 25};
constexpr SliderScale kFromZero{0, 25, 50, 75, 100, 0, 25};
// From one semitone to the octave: the steps per octave truncated, their half, and between.
constexpr int kOctave = static_cast<int>(CherEffect::stepsPerOctave);
constexpr int kHalfOctave = static_cast<int>(CherEffect::stepsPerOctave * 0.5f);
constexpr int kLowQuarter = (kHalfOctave - 1) / 2;
constexpr SliderScale kSemitones{1, kLowQuarter, kHalfOctave, kLowQuarter + kHalfOctave, kOctave, 1, 1};

const EffectEntry kEntries[] = {
    {"Time Pitch Shift", kCentred, ScaleShape::Centred, 1.0f, pitchSynchronousBlock, frequencyRatio,
     make<TimePitchShift>},
    {"Freq Pitch Shift", kCentred, ScaleShape::Centred, 1.0f, requestedBlock, frequencyRatio, make<FreqPitchShift>},
    {"Warp", kCentred, ScaleShape::Centred, 0.0f, warpBlock, warpCoefficient, makeWarp},
    {"Schroeder", kFromZero, ScaleShape::FromZero, 0.0f, requestedBlock, reverbTime, make<SchroederEffect>},
    {"Phase Vocoder", kCentred, ScaleShape::Centred, 1.0f, vocoderBlock, frequencyRatio, make<PhaseVocoder>},
    {"SBB Modulation", kCentred, ScaleShape::Centred, 0.0f, requestedBlock, shiftSteps, make<SbbModulation>},
    // Silence is never voiced, so priming never evaluates the quantiser at factor 0.
    {"Cher", kSemitones, ScaleShape::Semitones, 0.0f, pitchSynchronousBlock, stepsPerOctave, make<CherEffect>},
};
static_assert(std::size(kEntries) == EffectCatalogue::kindCount, "one row per kind");

}  // namespace

const EffectEntry& EffectCatalogue::entry(unsigned kind)
{
    return kEntries[kind];
}
