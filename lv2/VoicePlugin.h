// VoicePlugin: one instance of an effect's LV2 plugin: its ports, its controls and its audio path,
// at the host's rate or through a rate bridge.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockStage.h"
#include "HostRate.h"
#include "PluginIds.h"
#include "RateBridge.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class VoicePlugin {
public:
    // The largest host block run() hands on in one piece; longer ones go in pieces of this.
    static constexpr int kMaxHostBlock = 8192;

    // Builds everything the instance will ever use; check error() before use.
    VoicePlugin(unsigned kind, const HostRate& rate);

    // Empty when the instance is usable, otherwise why not.
    const std::string& error() const { return error_; }
    void connect(uint32_t port, void* data);
    // A fresh stream: queues of silence, effects primed. Not real-time safe.
    void activate();
    // Real-time safe for any n: no allocation, no lock, no file.
    void run(uint32_t n);
    // Host frames from a sample going in to its coming out.
    int latency() const;

private:
    void readControls();
    void process(const float* in, float* out, int n);
    float control(PluginIds::Port port, float fallback) const;

    unsigned kind_;
    HostRate rate_;
    std::string error_;
    std::unique_ptr<BlockStage> stage_;
    std::unique_ptr<RateBridge> bridge_;  // only when the host's rate is converted
    std::array<void*, PluginIds::PortCount> ports_{};
    int strength_;
    bool bypass_ = false;
};
