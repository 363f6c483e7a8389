// TtlWriter: the Turtle text of the manifest and of the seven plugins.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TtlWriter.h"

#include "BlockStage.h"
#include "EffectCatalogue.h"
#include "HostRate.h"
#include "PluginIds.h"
#include "RateBridge.h"

#include <algorithm>
#include <sstream>

namespace {

// Every prefix the plugin descriptions use; manifest() writes only lv2 and rdfs because its
// entries use no others.
constexpr const char* kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

constexpr const char* kLicense = "https://spdx.org/licenses/GPL-3.0-or-later";
constexpr const char* kMaintainer = "Kestrun Research";
// The project every plugin of the bundle belongs to, as hosts group them.
constexpr const char* kProject = "urn:kestrun:trevalin";

// The most a converted rate can delay: the lead, and the longest block with its effect's lag and
// lead, at the highest ratio.
int longestLatency()
{
    int longest = 0;
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind) {
        const EffectEntry& e = EffectCatalogue::entry(kind);
        // The stage rates tried are the multiples of HostRate::kMinRate from kMinRate up to
        // kMaxNativeRate, each paired with the largest of BlockStage's block requests.
        for (int fs = HostRate::kMinRate; fs <= HostRate::kMaxNativeRate; fs += HostRate::kMinRate) {
            const int n = e.blockLength(BlockStage::requests().back(), fs);
            // The block length plus the effect's own latency at that length, both in stage frames.
            longest = std::max(longest, n + e.latency(n));
        }
    }
    // The sum is in stage frames. RateBridge::latency() turns stage frames into host frames by
    // multiplying by hostRate over stageRate, so the largest ratio bounds it. With both leads at
    // 1536 and a longest of L, the bound is kMaxRatio × (3072 + L).
    return HostRate::kMaxRatio * (RateBridge::kInputLead + longest + RateBridge::kStageLead);
}

}  // namespace

TtlWriter::TtlWriter(int minorVersion, int microVersion)
    : minorVersion_(minorVersion)
    , microVersion_(microVersion)
{
}

std::string TtlWriter::manifest() const
{
    std::ostringstream t;
    t << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
      << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";
    // One entry per catalogue kind, all naming the same binary and the same description file. That
    // file's name is kPluginsFile, the same constant write_ttl uses for the name of the second
    // file it writes.
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind)
        t << "<" << PluginIds::uri(kind) << ">\n"
          << "    a lv2:Plugin ;\n"
          << "    lv2:binary <" << PluginIds::kBundleBinary << "> ;\n"
          << "    rdfs:seeAlso <" << kPluginsFile << "> .\n\n";
    return t.str();
}

std::string TtlWriter::plugins() const
{
    std::string t = kPrefixes;
    // A single doap:Project, which each plugin written below names with lv2:project.
    t += std::string("<") + kProject + ">\n    a doap:Project ;\n    doap:name \"Trevalin\" ;\n" +
         "    doap:license <" + kLicense + "> ;\n    doap:maintainer [ foaf:name \"" + kMaintainer + "\" ] .\n\n";
    // The plugins follow in catalogue order, each written by plugin().
    for (unsigned kind = 0; kind < EffectCatalogue::kindCount; ++kind)
        t += plugin(kind);
    return t;
}

std::string TtlWriter::plugin(unsigned kind) const
{
    const EffectEntry& e = EffectCatalogue::entry(kind);
    std::ostringstream t;
    // Port indices come from PluginIds::Port, the enum VoicePlugin::connect() stores by, so the
    // description and the instance agree on which buffer is which. Strength's default and range
    // are the catalogue scale that VoicePlugin::readControls() clamps to, and lv2:integer matches
    // its rounding. Enabled's 0..1 toggle matches that method's reading of anything below 0.5 as
    // bypass.
    t << "<" << PluginIds::uri(kind) << ">\n"
      << "    a lv2:Plugin , lv2:" << PluginIds::lv2Class(kind) << " ;\n"
      << "    doap:name \"" << PluginIds::kNamePrefix << e.name << "\" ;\n"
      << "    doap:license <" << kLicense << "> ;\n"
      << "    lv2:project <" << kProject << "> ;\n"
      << "    lv2:minorVersion " << minorVersion_ << " ;\n"
      << "    lv2:microVersion " << microVersion_ << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable , log:log , urid:map ;\n"
      << "    lv2:port [\n"
      << "        a lv2:InputPort , lv2:AudioPort ;\n"
      << "        lv2:index " << PluginIds::Input << " ;\n"
      << "        lv2:symbol \"in\" ;\n"
      << "        lv2:name \"In\"\n"
      << "    ] , [\n"
      << "        a lv2:OutputPort , lv2:AudioPort ;\n"
      << "        lv2:index " << PluginIds::Output << " ;\n"
      << "        lv2:symbol \"out\" ;\n"
      << "        lv2:name \"Out\"\n"
      << "    ] , [\n"
      << "        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << PluginIds::Strength << " ;\n"
      << "        lv2:symbol \"strength\" ;\n"
      << "        lv2:name \"Strength\" ;\n"
      << "        lv2:default " << e.scale.initial << " ;\n"
      << "        lv2:minimum " << e.scale.min << " ;\n"
      << "        lv2:maximum " << e.scale.max << " ;\n"
      << "        lv2:portProperty lv2:integer\n"
      << "    ] , [\n"
      << "        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << PluginIds::Enabled << " ;\n"
      << "        lv2:symbol \"enabled\" ;\n"
      << "        lv2:name \"Enabled\" ;\n"
      << "        lv2:designation lv2:enabled ;\n"
      << "        lv2:default 1 ;\n"
      << "        lv2:minimum 0 ;\n"
      << "        lv2:maximum 1 ;\n"
      << "        lv2:portProperty lv2:toggled\n"
      << "    ] , [\n"
      << "        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << PluginIds::BlockSize << " ;\n"
      << "        lv2:symbol \"block_size\" ;\n"
      << "        lv2:name \"Block size\" ;\n"
      << "        lv2:default " << BlockStage::kDefaultRequest << " ;\n"
      << "        lv2:minimum " << BlockStage::requests().front() << " ;\n"
      << "        lv2:maximum " << BlockStage::requests().back() << " ;\n"
      << "        units:unit units:frame ;\n"
      << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n"
      << "        lv2:scalePoint";
    // The first scale point follows a space, and each later one follows a comma and a line break.
    // Requests {a, b} give "lv2:scalePoint [ … a ] ," and then b's entry on the next line,
    // indented.
    const char* separator = " ";
    for (int r : BlockStage::requests()) {
        t << separator << "[ rdfs:label \"" << r << "\" ; rdf:value " << r << " ]";
        separator = " ,\n            ";
    }
    // The latency port's maximum is longestLatency(). It is the same figure for every plugin
    // because it spans all kinds and rates.
    t << "\n"
      << "    ] , [\n"
      << "        a lv2:OutputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << PluginIds::Latency << " ;\n"
      << "        lv2:symbol \"latency\" ;\n"
      << "        lv2:name \"Latency\" ;\n"
      << "        lv2:designation lv2:latency ;\n"
      << "        lv2:minimum 0 ;\n"
      << "        lv2:maximum " << longestLatency() << " ;\n"
      << "        units:unit units:frame ;\n"
      << "        lv2:portProperty lv2:reportsLatency , lv2:integer\n"
      << "    ] .\n\n";
    // One plugin's block of Turtle, ending in a blank line so that the next block starts apart
    // from it.
    return t.str();
}
