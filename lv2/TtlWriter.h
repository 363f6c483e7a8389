// TtlWriter: the bundle's Turtle descriptions, written from the effect catalogue so that the plugin's
// names, ranges and defaults are the window's and the command line's.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class TtlWriter {
public:
    // The plugin's version, as lv2:minorVersion and lv2:microVersion.
    TtlWriter(int minorVersion, int microVersion);

    // manifest.ttl: each plugin's URI, binary and description file.
    std::string manifest() const;
    // The description of every plugin: its name, class, ports and features.
    std::string plugins() const;

    static constexpr const char* kPluginsFile = "trevalin.ttl";

private:
    std::string plugin(unsigned kind) const;

    int minorVersion_;
    int microVersion_;
};
