// HostRate: the rate the effects run at for a host's sample rate, and how the two relate.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class HostRate {
public:
    explicit HostRate(double hostRate);

    // False for a rate the plugin refuses: neither one the effects take nor a whole multiple it
    // converts from.
    bool accepted() const { return effectRate_ != 0; }
    int hostRate() const { return hostRate_; }
    // The rate the effects run at: the host's own, or the nearest they take when converted.
    int effectRate() const { return effectRate_; }
    // Host frames per effect frame: 1 when the effects run at the host's rate.
    int ratio() const { return accepted() ? hostRate_ / effectRate_ : 0; }
    bool converted() const { return ratio() > 1; }

    static constexpr int kMinNativeRate = 8000;
    static constexpr int kMaxNativeRate = 48000;
    // The most host frames per effect frame of any converted rate.
    static constexpr int kMaxRatio = 4;

private:
    int hostRate_ = 0;
    int effectRate_ = 0;
};
