// trevalin-lv2-ttl: writes the bundle's manifest.ttl and plugin descriptions into the given folder.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TtlWriter.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool writeFile(const std::string& path, const std::string& text)
{
    // trunc replaces any earlier file; binary writes the text's line ends unchanged.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    // Checked after close() so that a failure while flushing counts, not only a failure on
    // opening.
    if (!file) {
        std::fprintf(stderr, "trevalin-lv2-ttl: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit status is 2 for a wrong argument count, 1 when a file could not be written, and 0
    // otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "Usage: trevalin-lv2-ttl BUNDLE_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const TtlWriter writer(TREVALIN_VERSION_MINOR, TREVALIN_VERSION_PATCH);
    // && stops after a failed manifest, so the plugin file is then not attempted.
    const bool written = writeFile(folder + "/manifest.ttl", writer.manifest()) &&
                         writeFile(folder + "/" + TtlWriter::kPluginsFile, writer.plugins());
    return written ? 0 : 1;
}
