// Lv2Host: a small LV2 host on lilv for the tests: loads the built bundle, offers the URID map and
// log features and keeps what the plugins log; a format with a conversion in it aborts the test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lilv/lilv.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

class Lv2Host {
public:
    // Loads the bundle folder (with a trailing slash or without).
    explicit Lv2Host(const std::string& bundle);
    ~Lv2Host();
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    // The bundle's plugin of that URI, or null.
    const LilvPlugin* plugin(const std::string& uri) const;
    std::vector<std::string> pluginUris() const;
    // The plugin's instance at the rate with the host's features, or null when it refuses.
    LilvInstance* instantiate(const std::string& uri, double rate);
    // Every message logged through the log feature so far, with its type's URI.
    const std::vector<std::pair<std::string, std::string>>& logged() const { return logged_; }
    // The index of the plugin port of that symbol.
    uint32_t portIndex(const std::string& uri, const char* symbol) const;

private:
    static LV2_URID map(LV2_URID_Map_Handle self, const char* uri);
    static void refuseConversions(const char* format);
    static int vprintf(LV2_Log_Handle self, LV2_URID type, const char* format, va_list args);
    static int printf(LV2_Log_Handle self, LV2_URID type, const char* format, ...);

    LilvWorld* world_;
    std::map<std::string, LV2_URID> urids_;
    std::vector<std::string> uriOf_;
    LV2_URID_Map mapFeatureData_{};
    LV2_Log_Log logFeatureData_{};
    LV2_Feature mapFeature_{};
    LV2_Feature logFeature_{};
    const LV2_Feature* features_[3]{};
    std::vector<std::pair<std::string, std::string>> logged_;
};
