// The slider value the benchmarks run an effect at: well off its start, inside its scale.
#pragma once

#include "EffectCatalogue.h"

inline int benchStrength(unsigned kind)
{
    constexpr int kStrong = 60;
    const SliderScale& scale = EffectCatalogue::entry(kind).scale;
    // A scale that ends below it (Cher's semitones) runs at a quarter of its top.
    return scale.max >= kStrong ? kStrong : scale.max / 4;
}
