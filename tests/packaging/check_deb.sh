#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from the build folder into a scratch folder and checks it as a distribution would:
# its file list holds the programs, the LV2 bundle in /usr/lib/lv2 (where every LV2 host looks), the
# PipeWire microphone and the copyright file, it depends on the audio file libraries, and lintian
# reports no error. As root it then installs the package with apt-get, as a user would, and asks
# lilv's lv2ls, with no LV2_PATH, for the plugins.
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
installed_here=0
cleanup() {
  if [ "$installed_here" -eq 1 ]; then
    apt-get purge -y -o DPkg::Lock::Timeout=600 trevalin >"$scratch/purge.log" 2>&1 || cat "$scratch/purge.log" >&2
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  exit 1
}
debs=("$scratch"/trevalin_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one package, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

failures=0
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
bundle=/usr/lib/lv2/trevalin.lv2
for wanted in /usr/bin/trevalin /usr/bin/trevalin-cli "$bundle/manifest.ttl" "$bundle/trevalin.ttl" \
  "$bundle/trevalin.so" /usr/share/trevalin/pipewire/trevalin-voice.conf /usr/share/doc/trevalin/copyright; do
  grep -qxF "$wanted" <<<"$files" || { echo "FAIL: the package lacks $wanted" >&2; failures=$((failures + 1)); }
done
if grep -v "^$bundle/" <<<"$files" | grep -q '/lv2/'; then
  echo "FAIL: the package holds a second bundle outside $bundle" >&2
  failures=$((failures + 1))
fi

# The programs read and write through libsndfile and FFmpeg's libraries: apt-get must bring them.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsndfile1 libavformat libavcodec libavutil; do
  grep -q "\b$library" <<<"$depends" || { echo "FAIL: the package does not depend on $library: $depends" >&2; failures=$((failures + 1)); }
done

# Errors fail; warnings are listed for whoever reads the log.
lintian --no-tag-display-limit "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
if grep -q '^E: ' "$scratch/lintian.log"; then
  echo "FAIL: lintian reports errors" >&2
  failures=$((failures + 1))
fi

# Installed as a user would: the hosts' default search path, not LV2_PATH, finds all seven.
if [ "$(id -u)" -ne 0 ]; then
  echo "NOTE: not root: the package is not installed, lv2ls is not asked" >&2
elif dpkg-query -W -f='${Status}' trevalin 2>/dev/null | grep -q 'install ok installed'; then
  echo "NOTE: a trevalin package is installed on this machine already; it is left as it is, lv2ls is not asked" >&2
else
  installed_here=1
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 \
    "$deb" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "FAIL: apt-get could not install the package" >&2
    failures=$((failures + 1))
  else
    found=$(env -u LV2_PATH lv2ls | grep -c '^urn:kestrun:trevalin:' || true)
    if [ "$found" -ne 7 ]; then
      echo "FAIL: lv2ls finds $found Trevalin plugins in the installed package, not 7" >&2
      failures=$((failures + 1))
    else
      echo "installed with apt-get, lv2ls (no LV2_PATH) finds the seven plugins"
    fi
  fi
fi
[ "$failures" -eq 0 ] || exit 1
echo "the package holds the LV2 bundle in $bundle; lintian reports no error"
