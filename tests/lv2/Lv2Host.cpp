// Lv2Host: the lilv world of the tests and the features it lends the plugins.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lv2Host.h"

#include <cstdio>
#include <cstdlib>

// Each feature below points at a member of this object and carries `this` as its handle, so the
// host must outlive every instance it creates and must never be copied.
Lv2Host::Lv2Host(const std::string& bundle)
    : world_(lilv_world_new())
{
    // lilv takes a bundle as a directory URI that ends in a slash, so one is added only when it is
    // missing.
    const std::string folder = bundle.back() == '/' ? bundle : bundle + "/";
    LilvNode* uri = lilv_new_file_uri(world_, nullptr, folder.c_str());
    lilv_world_load_bundle(world_, uri);
    lilv_node_free(uri);

    // The static callbacks get `this` back as their handle, which is how they reach `urids_`,
    // `uriOf_` and `logged_`.
    mapFeatureData_ = {this, &Lv2Host::map};
    logFeatureData_ = {this, &Lv2Host::printf, &Lv2Host::vprintf};
    mapFeature_ = {LV2_URID__map, &mapFeatureData_};
    logFeature_ = {LV2_LOG__log, &logFeatureData_};
    features_[0] = &mapFeature_;
    features_[1] = &logFeature_;
    // The null entry ends the list that lilv hands to each plugin at instantiation.
    features_[2] = nullptr;
}

Lv2Host::~Lv2Host()
{
    lilv_world_free(world_);
}

const LilvPlugin* Lv2Host::plugin(const std::string& uri) const
{
    LilvNode* node = lilv_new_uri(world_, uri.c_str());
    // The plugin belongs to the world, so the pointer stays usable while this host lives; it is
    // null for a URI the bundle lacks.
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return p;
}

std::vector<std::string> Lv2Host::pluginUris() const
{
    std::vector<std::string> uris;
    const LilvPlugins* all = lilv_world_get_all_plugins(world_);
    LILV_FOREACH (plugins, i, all)
        uris.emplace_back(lilv_node_as_uri(lilv_plugin_get_uri(lilv_plugins_get(all, i))));
    return uris;
}

LilvInstance* Lv2Host::instantiate(const std::string& uri, double rate)
{
    const LilvPlugin* p = plugin(uri);
    // Null both when the URI names no plugin and when the plugin's instantiate fails, for example
    // for want of a feature.
    return p ? lilv_plugin_instantiate(p, rate, features_) : nullptr;
}

uint32_t Lv2Host::portIndex(const std::string& uri, const char* symbol) const
{
    LilvNode* node = lilv_new_string(world_, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin(uri), node);
    lilv_node_free(node);
    // `UINT32_MAX` stands for a symbol the plugin has no port for.
    return port ? lilv_port_get_index(plugin(uri), port) : UINT32_MAX;
}

LV2_URID Lv2Host::map(LV2_URID_Map_Handle self, const char* uri)
{
    auto* host = static_cast<Lv2Host*>(self);
    const auto found = host->urids_.find(uri);
    if (found != host->urids_.end())
        return found->second;
    host->uriOf_.emplace_back(uri);
    // IDs start at 1, so 0 stays unmapped: the first new URI gets 1, the next gets 2, and a repeat
    // returns its old ID. `uriOf_[id - 1]` maps back.
    return host->urids_[uri] = static_cast<LV2_URID>(host->uriOf_.size());
}

// As a host whose log does not take every conversion would (Audacity's crashed on them), but loudly:
// the process ends at the first conversion other than %%, whatever arguments came with it.
void Lv2Host::refuseConversions(const char* format)
{
    for (const char* c = format; *c; ++c) {
        if (*c != '%')
            continue;
        // A `%%` pair is skipped whole, so "100%% done" passes, while a lone `%` at the end
        // reaches the abort.
        if (c[1] == '%') {
            ++c;
            continue;
        }
        std::fprintf(stderr, "the plugin handed the host's log a format with a conversion: \"%s\"\n", format);
        std::abort();
    }
}

int Lv2Host::vprintf(LV2_Log_Handle self, LV2_URID type, const char* format, va_list args)
{
    auto* host = static_cast<Lv2Host*>(self);
    refuseConversions(format);
    char text[1024];
    // Text past 1023 characters is cut off, but the length returned is the one the full message
    // would have had.
    const int length = std::vsnprintf(text, sizeof text, format, args);
    // A type of 0, or one never mapped here, is stored with an empty URI.
    const std::string typeUri = type >= 1 && type <= host->uriOf_.size() ? host->uriOf_[type - 1] : std::string();
    host->logged_.emplace_back(typeUri, text);
    return length;
}

int Lv2Host::printf(LV2_Log_Handle self, LV2_URID type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = vprintf(self, type, format, args);
    va_end(args);
    return length;
}
