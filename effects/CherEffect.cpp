/*
 * Snaps the voice's pitch to a scale: the grain shifter analyses each block, and when it reports a
 * pitch the current and previous periods are quantised and the synthesis spacing glides between
 * them over the block.
 */
#include "CherEffect.h"

#include <cmath>

CherEffect::CherEffect(int blockSize, int sampleRate)
    : shifter_(blockSize, sampleRate)
{
}

void CherEffect::reset()
{
    shifter_.reset();
}

float CherEffect::quantisedFrequency(int period, float steps) const
{
    const float ln2 = std::log(2.0f);
    // Example: fs 44100 and period 100 give 441 Hz and a ratio of 1.00227. At 12 steps,
    // ln(ratio)*12/ln2 is 0.039, which rounds to step 0, so the result is 440 Hz.
    const float ratio = static_cast<float>(shifter_.sampleRate()) / static_cast<float>(period) / anchorFrequency;
    const float octaves = std::log(ratio);
    const float step = std::floor(octaves * (steps / ln2) + 0.5f);
    return anchorFrequency * std::exp(step * ln2 / steps);
}

void CherEffect::process(const float* in, float* out, float factor)
{
    // Grains always span the analysis period: only the synthesis spacing follows the scale.
    if (shifter_.analyse(in, 1.0f)) {
        const PitchTracker& t = shifter_.tracker();
        const float fs = static_cast<float>(shifter_.sampleRate());
        const float ps1 = fs / quantisedFrequency(t.period(), factor);
        // With no voiced previous block there is nothing to glide from, so the spacing stays
        // constant.
        if (t.prevVoiced()) {
            const float ps0 = fs / quantisedFrequency(t.prevPeriod(), factor);
            shifter_.synthesise(ps0, ps1, (ps1 - ps0) / static_cast<float>(shifter_.blockSize()));
        } else {
            shifter_.synthesise(ps1, ps1, 0.0f);
        }
    }
    // finish runs on every call, so a block is written out even when no pitch was found.
    shifter_.finish(out);
}
