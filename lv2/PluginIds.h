// PluginIds: what names the seven effects as LV2 plugins: their URIs, LV2 classes and port layout.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace PluginIds {

// The ports every plugin of the bundle has, by index.
enum Port : unsigned { Input = 0, Output, Strength, Enabled, BlockSize, Latency, PortCount };

constexpr const char* kBundleBinary = "trevalin.so";
constexpr const char* kUriPrefix = "urn:kestrun:trevalin:";
// Said before each effect's catalogue name.
constexpr const char* kNamePrefix = "Trevalin ";

// The plugin URI of a kind; once published it never changes, so it is not derived from the name.
std::string uri(unsigned kind);
// The last part of the URI, e.g. "time-pitch-shift".
const char* slug(unsigned kind);
// The LV2 class that best says what the effect does, e.g. "PitchPlugin".
const char* lv2Class(unsigned kind);
// The kind whose URI this is; the catalogue's kind count when none.
unsigned kindOfUri(const char* uri);

}  // namespace PluginIds
