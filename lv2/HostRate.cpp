// HostRate: which host rates run natively and which through a converter.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostRate.h"

#include <cmath>

HostRate::HostRate(double hostRate)
{
    if (!(hostRate >= kMinRate && hostRate <= kMaxRate) || hostRate != std::floor(hostRate))
        return;
    hostRate_ = static_cast<int>(hostRate);
    if (hostRate_ <= kMaxNativeRate) {
        effectRate_ = hostRate_;
        return;
    }
    // The highest rate the effects take that divides the host's (88.2, 176.4 and 352.8 kHz to 44.1 kHz,
    // 96, 192 and 384 kHz to 48 kHz): the converters then keep an exact count of frames either side.
    for (int divisor = 2; divisor <= kMaxRatio; ++divisor) {
        if (hostRate_ % divisor == 0 && hostRate_ / divisor <= kMaxNativeRate) {
            effectRate_ = hostRate_ / divisor;
            return;
        }
    }
    // A rate with no such divisor converts to the highest rate the effects take.
    effectRate_ = kMaxNativeRate;
}
