#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from the build folder into a scratch folder and checks it as a distribution would:
# its file list holds the programs, the LV2 bundle in the multiarch LV2 folder, the PipeWire
# microphone and the copyright file, and lintian reports no error.
# Usage: check_deb.sh BUILD_DIR MULTIARCH
set -euo pipefail
build=$1 multiarch=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  exit 1
}
debs=("$scratch"/trevalin_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one package, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

failures=0
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
bundle=/usr/lib/$multiarch/lv2/trevalin.lv2
for wanted in /usr/bin/trevalin /usr/bin/trevalin-cli "$bundle/manifest.ttl" "$bundle/trevalin.ttl" \
  "$bundle/trevalin.so" /usr/share/trevalin/pipewire/trevalin-voice.conf /usr/share/doc/trevalin/copyright; do
  grep -qxF "$wanted" <<<"$files" || { echo "FAIL: the package lacks $wanted" >&2; failures=$((failures + 1)); }
done
if grep -q '^/usr/lib/lv2/' <<<"$files"; then
  echo "FAIL: the package holds a second bundle outside the multiarch folder" >&2
  failures=$((failures + 1))
fi

# Errors fail; warnings are listed for whoever reads the log.
lintian --no-tag-display-limit "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
if grep -q '^E: ' "$scratch/lintian.log"; then
  echo "FAIL: lintian reports errors" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "the package holds the LV2 bundle in $bundle; lintian reports no error"
