// PluginIds: the published identity of each effect's plugin.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginIds.h"

#include "EffectCatalogue.h"

#include <cstring>
#include <iterator>

namespace {

// One row per effect kind, at the kind's index: the slug ends the plugin's URI and lv2Class is
// what lv2Class(kind) returns.
struct Identity {
    const char* slug;
    const char* lv2Class;
};

// In catalogue order.
constexpr Identity kIdentities[] = {
    {"time-pitch-shift", "PitchPlugin"}, {"freq-pitch-shift", "PitchPlugin"}, {"warp", "SpectralPlugin"},
    {"schroeder", "ReverbPlugin"},       {"phase-vocoder", "PitchPlugin"},    {"sbb-modulation", "ModulatorPlugin"},
    {"cher", "PitchPlugin"},
};
// slug() and lv2Class() index this table by kind with no check, so it must hold a row for every
// kind below kindCount.
static_assert(std::size(kIdentities) == EffectCatalogue::kindCount, "one plugin per kind");

}  // namespace

namespace PluginIds {

std::string uri(unsigned kind)
{
    // kindOfUri() reverses this: it strips kUriPrefix and looks the rest up among the slugs.
    return std::string(kUriPrefix) + slug(kind);
}

const char* slug(unsigned kind)
{
    return kIdentities[kind].slug;
}

const char* lv2Class(unsigned kind)
{
    return kIdentities[kind].lv2Class;
}

unsigned kindOfUri(const char* text)
{
    const std::size_t prefix = std::strlen(kUriPrefix);
    // Null text, or text without the prefix, gives kindCount, one past the last kind.
    if (!text || std::strncmp(text, kUriPrefix, prefix) != 0)
        return EffectCatalogue::kindCount;
    // The whole rest must equal a slug: kUriPrefix followed by "warp" gives 2.
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind)
        if (std::strcmp(text + prefix, slug(kind)) == 0)
            return kind;
    return EffectCatalogue::kindCount;
}

}  // namespace PluginIds
