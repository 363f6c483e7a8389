#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built bundle as LV2's own tools see it: lv2_validate finds nothing to say against its
# descriptions, and lv2ls, looking where LV2_PATH points, lists the seven plugins.
# Usage: check_bundle.sh LV2_FOLDER
set -euo pipefail
folder=$1
bundle=$folder/trevalin.lv2

report=$(lv2_validate "$bundle"/*.ttl 2>&1)
if ! grep -q "^Found 0 errors" <<<"$report" || grep -qiE "^(error|warning)" <<<"$report"; then
  echo "FAIL: lv2_validate:" >&2
  echo "$report" >&2
  exit 1
fi

listed=$(LV2_PATH=$folder lv2ls 2>&1)
expected=$(printf 'urn:kestrun:trevalin:%s\n' cher freq-pitch-shift phase-vocoder sbb-modulation schroeder \
  time-pitch-shift warp)
if [ "$listed" != "$expected" ]; then
  echo "FAIL: lv2ls lists:" >&2
  echo "$listed" >&2
  exit 1
fi
names=$(LV2_PATH=$folder lv2ls -n)
for name in "Time Pitch Shift" "Freq Pitch Shift" "Warp" "Schroeder" "Phase Vocoder" "SBB Modulation" "Cher"; do
  grep -qxF "Trevalin $name" <<<"$names" || { echo "FAIL: lv2ls -n lacks Trevalin $name" >&2; exit 1; }
done
echo "lv2_validate clean; lv2ls lists the seven plugins"
