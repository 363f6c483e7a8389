// HostRate: the rate the effects run at for a host's sample rate, and how the two relate.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class HostRate {
public:
    explicit HostRate(double hostRate);

    // False for a rate the plugin refuses: not a whole number of hertz from kMinRate to kMaxRate.
    bool accepted() const { return effectRate_ != 0; }
    int hostRate() const { return hostRate_; }
    // The rate the effects run at: the host's own, or one they take that the host's converts to.
    int effectRate() const { return effectRate_; }
    bool converted() const { return accepted() && effectRate_ != hostRate_; }

    static constexpr int kMinRate = 8000;
    static constexpr int kMaxRate = 384000;
    static constexpr int kMaxNativeRate = 48000;
    // The most host frames per effect frame of any converted rate.
    static constexpr int kMaxRatio = kMaxRate / kMaxNativeRate;

private:
    int hostRate_ = 0;
    int effectRate_ = 0;
};
