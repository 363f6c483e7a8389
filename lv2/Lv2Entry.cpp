// Lv2Entry: the C interface LV2 hosts load: one descriptor per effect of the catalogue.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EffectCatalogue.h"
#include "HostRate.h"
#include "PluginIds.h"
#include "VoicePlugin.h"

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/log/logger.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// The host's log when it offers one (with the URID map the log needs), otherwise standard error.
LV2_Log_Logger hostLogger(const LV2_Feature* const* features)
{
    LV2_URID_Map* map = nullptr;
    LV2_Log_Log* log = nullptr;
    for (int i = 0; features && features[i]; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<LV2_URID_Map*>(features[i]->data);
        else if (std::strcmp(features[i]->URI, LV2_LOG__log) == 0)
            log = static_cast<LV2_Log_Log*>(features[i]->data);
    }
    LV2_Log_Logger logger;
    lv2_log_logger_init(&logger, map, map ? log : nullptr);
    return logger;
}

// Some hosts read the format with printf-like code of their own that does not take every conversion
// (Audacity's log crashed on them): the text is made here and handed over as the format itself, with
// nothing to convert; a % of its own is written %%.
void logError(LV2_Log_Logger& logger, unsigned kind, const std::string& reason)
{
    const std::string text = PluginIds::kNamePrefix + std::string(EffectCatalogue::entry(kind).name) + ": " + reason + "\n";
    std::string format;
    for (const char c : text)
        format += c == '%' ? std::string("%%") : std::string(1, c);
    lv2_log_error(&logger, format.c_str());
}

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char*, const LV2_Feature* const* features)
{
    const unsigned kind = PluginIds::kindOfUri(descriptor->URI);
    const HostRate hostRate(rate);
    LV2_Log_Logger logger = hostLogger(features);
    if (!hostRate.accepted()) {
        char reason[160];
        std::snprintf(reason, sizeof reason, "the sample rate %g Hz is not supported; use a whole number of Hz from %d to %d",
                      rate, HostRate::kMinRate, HostRate::kMaxRate);
        logError(logger, kind, reason);
        return nullptr;
    }
    auto* plugin = new (std::nothrow) VoicePlugin(kind, hostRate);
    if (plugin && !plugin->error().empty()) {
        logError(logger, kind, plugin->error());
        delete plugin;
        plugin = nullptr;
    }
    return plugin;
}

void connectPort(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<VoicePlugin*>(instance)->connect(port, data);
}

void activate(LV2_Handle instance)
{
    static_cast<VoicePlugin*>(instance)->activate();
}

void run(LV2_Handle instance, uint32_t n)
{
    static_cast<VoicePlugin*>(instance)->run(n);
}

void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle instance)
{
    delete static_cast<VoicePlugin*>(instance);
}

const void* extensionData(const char*)
{
    return nullptr;
}

struct Descriptors {
    std::array<std::string, EffectCatalogue::kindCount> uris;
    std::array<LV2_Descriptor, EffectCatalogue::kindCount> descriptors;

    Descriptors()
    {
        for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
            uris[kind] = PluginIds::uri(kind);
            descriptors[kind] = {uris[kind].c_str(), instantiate, connectPort, activate, run, deactivate, cleanup,
                                 extensionData};
        }
    }
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    static const Descriptors all;
    return index < EffectCatalogue::kindCount ? &all.descriptors[index] : nullptr;
}
