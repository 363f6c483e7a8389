/*
 * Analyses each input block, synthesises grains spaced by the tracked period divided by the pitch
 * factor when analysis succeeds, then writes output.
 */
#include "TimePitchShift.h"

#include <algorithm>

TimePitchShift::TimePitchShift(int blockSize, int sampleRate)
    : shifter_(blockSize, sampleRate)
{
}

void TimePitchShift::reset()
{
    shifter_.reset();
}

void TimePitchShift::process(const float* in, float* out, float factor)
{
    const float invFactor = 1.0f / factor;
    // Lowering pitch (factor 0.5, invFactor 2) still caps grains at 1.2 periods.
    if (shifter_.analyse(in, std::min(invFactor, maxGrainFactor))) {
        const PitchTracker& t = shifter_.tracker();
        const float ps1 = static_cast<float>(t.period()) * invFactor;
        if (t.prevVoiced()) {
            const float ps0 = static_cast<float>(t.prevPeriod()) * invFactor;
            // Period change per sample, scaled: 100 to 120 over 256 samples at factor 2 gives
            // 0.039.
            const float slope = static_cast<float>(t.period() - t.prevPeriod()) / static_cast<float>(shifter_.blockSize()) * invFactor;
            shifter_.synthesise(ps0, ps1, slope);
        } else {
            shifter_.synthesise(ps1, ps1, 0.0f);
        }
    }
    shifter_.finish(out);
}
