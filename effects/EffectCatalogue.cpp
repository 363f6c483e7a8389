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

// The lags, as measured with clicks, tone bursts and speech: the grain shifters and the warp's chain
// give each block out one block later; Freq Pitch Shift's frames are two blocks long and come out
// whole; the vocoder's oscillators follow its analysis window's centre, half a block back; SBB
// Modulation waits for its Hilbert filter's centre tap; the reverberator's dry path is immediate.
int oneBlock(int n)
{
    return n;
}

int oneFrame(int n)
{
    return 2 * n;
}

int halfBlock(int n)
{
    return n / 2;
}

int hilbertCentre(int)
{
    return SbbModulation::filterDelay;
}

int immediate(int)
{
    return 0;
}

EffectTail noTail(int)
{
    return {0, 0};
}

// As long as the longest reverberation time the slider gives, by which time the tail has fallen
// 60 dB; silent stretches are waited out as long as an echo takes through the longest comb and both
// all-passes.
EffectTail reverbTail(int fs)
{
    return {static_cast<int>(SchroederEffect::maxReverbTime * fs), SchroederEffect::longestEchoFor(fs)};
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
     make<TimePitchShift>, oneBlock, noTail},
    {"Freq Pitch Shift", kCentred, ScaleShape::Centred, 1.0f, requestedBlock, frequencyRatio, make<FreqPitchShift>,
     oneFrame, noTail},
    {"Warp", kCentred, ScaleShape::Centred, 0.0f, warpBlock, warpCoefficient, makeWarp, oneBlock, noTail},
    {"Schroeder", kFromZero, ScaleShape::FromZero, 0.0f, requestedBlock, reverbTime, make<SchroederEffect>, immediate,
     reverbTail},
    {"Phase Vocoder", kCentred, ScaleShape::Centred, 1.0f, vocoderBlock, frequencyRatio, make<PhaseVocoder>, halfBlock,
     noTail},
    {"SBB Modulation", kCentred, ScaleShape::Centred, 0.0f, requestedBlock, shiftSteps, make<SbbModulation>,
     hilbertCentre, noTail},
    // Silence is never voiced, so priming never evaluates the quantiser at factor 0.
    {"Cher", kSemitones, ScaleShape::Semitones, 0.0f, pitchSynchronousBlock, stepsPerOctave, make<CherEffect>,
     oneBlock, noTail},
};
static_assert(std::size(kEntries) == EffectCatalogue::kindCount, "one row per kind");

}  // namespace

const EffectEntry& EffectCatalogue::entry(unsigned kind)
{
    return kEntries[kind];
}
