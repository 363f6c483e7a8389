// VoicePlugin: reading the control ports and running the audio path in pieces the queues can hold.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "VoicePlugin.h"

#include "EffectCatalogue.h"

#include <algorithm>
#include <cmath>

VoicePlugin::VoicePlugin(unsigned kind, const HostRate& rate)
    : kind_(kind)
    , rate_(rate)
    , strength_(EffectCatalogue::entry(kind).scale.initial)
{
    // The stage takes at most a host block's worth of converted frames, and a converter's pull, at a time.
    const int stagePush = static_cast<int>((static_cast<long long>(kMaxHostBlock) * rate.effectRate() + rate.hostRate() - 1) /
                                           rate.hostRate()) + RateBridge::kInputLead;
    stage_ = std::make_unique<BlockStage>(kind, rate.effectRate(), rate.converted() ? stagePush : kMaxHostBlock,
                                          rate.converted() ? RateBridge::kStageLead : 0);
    if (rate.converted())
        bridge_ = std::make_unique<RateBridge>(*stage_, rate.hostRate(), rate.effectRate(), kMaxHostBlock);
    // The converters allocate what they need lazily on their first start: here, not in run().
    activate();
    if (bridge_ && !bridge_->isValid())
        error_ = "the rate converter could not be set up: " + bridge_->error();
}

void VoicePlugin::connect(uint32_t port, void* data)
{
    if (port < ports_.size())
        ports_[port] = data;
}

void VoicePlugin::activate()
{
    if (bridge_)
        bridge_->start();
    else
        stage_->start();
}

int VoicePlugin::latency() const
{
    return bridge_ ? bridge_->latency() : stage_->delay();
}

float VoicePlugin::control(PluginIds::Port port, float fallback) const
{
    const auto* value = static_cast<const float*>(ports_[port]);
    return value && std::isfinite(*value) ? *value : fallback;
}

void VoicePlugin::readControls()
{
    const SliderScale& scale = EffectCatalogue::entry(kind_).scale;
    // Clamped while still a float: a value beyond int's range would wrap in the conversion and land
    // at the other end of the scale. No number at all (NaN) keeps the strength there is.
    const auto* wanted = static_cast<const float*>(ports_[PluginIds::Strength]);
    const int strength = wanted && !std::isnan(*wanted)
                             ? static_cast<int>(std::lround(std::clamp(*wanted, static_cast<float>(scale.min),
                                                                       static_cast<float>(scale.max))))
                             : strength_;
    if (strength != strength_) {
        strength_ = strength;
        stage_->setStrength(strength);
    }
    bypass_ = control(PluginIds::Enabled, 1.0f) < 0.5f;
    const float request = control(PluginIds::BlockSize, static_cast<float>(stage_->request()));
    stage_->selectRequest(static_cast<int>(std::clamp(request, 0.0f, 1.0e6f)));
}

void VoicePlugin::run(uint32_t n)
{
    readControls();
    const auto* in = static_cast<const float*>(ports_[PluginIds::Input]);
    auto* out = static_cast<float*>(ports_[PluginIds::Output]);
    if (in && out) {
        for (uint32_t done = 0; done < n;) {
            const int piece = static_cast<int>(std::min<uint32_t>(n - done, kMaxHostBlock));
            process(in + done, out + done, piece);
            done += static_cast<uint32_t>(piece);
        }
    }
    if (auto* reported = static_cast<float*>(ports_[PluginIds::Latency]))
        *reported = static_cast<float>(latency());
}

// The whole input is taken before any output is written: hosts may give one buffer for both.
void VoicePlugin::process(const float* in, float* out, int n)
{
    if (bridge_) {
        bridge_->process(in, out, n, bypass_);
        return;
    }
    stage_->push(in, n, bypass_);
    stage_->pop(out, n);
}
