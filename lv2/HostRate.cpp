// HostRate: which host rates run natively and which through a converter.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostRate.h"

#include <cmath>
#include <iterator>

namespace {

struct ConvertedRate {
    int host;
    int effect;
};

// The high rates studios use, each to the nearest rate the effects take that divides it.
constexpr ConvertedRate kConverted[] = {{88200, 44100}, {96000, 48000}, {192000, 48000}};

constexpr bool withinMaxRatio()
{
    for (const ConvertedRate& c : kConverted)
        if (c.host % c.effect != 0 || c.host / c.effect > HostRate::kMaxRatio)
            return false;
    return true;
}
static_assert(withinMaxRatio(), "every converted rate a whole multiple, at most kMaxRatio, of its effect rate");

}  // namespace

HostRate::HostRate(double hostRate)
{
    if (!(hostRate > 0.0) || hostRate != std::floor(hostRate) || hostRate > 1.0e6)
        return;
    hostRate_ = static_cast<int>(hostRate);
    if (hostRate_ >= kMinNativeRate && hostRate_ <= kMaxNativeRate) {
        effectRate_ = hostRate_;
        return;
    }
    for (const ConvertedRate& c : kConverted)
        if (c.host == hostRate_)
            effectRate_ = c.effect;
}
