#!/bin/bash
# folder_arrows.py on small trees: passes a clean one, and fails for a high include and for a cycle.
set -u
script=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

put() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "${@:2}" > "$tree/$1"; }
check() {  # EXPECTED-STATUS TEXT-IN-OUTPUT ARGS...
  local want=$1 text=$2; shift 2
  out=$(python3 "$script" --root "$tree" --check "$@" 2>&1); got=$?
  if [ "$got" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: status $got (wanted $want), no \"$text\" in:"; echo "$out"; failures=$((failures + 1))
  fi
}

put effects/Effect.h '#pragma once'
put engine/Engine.h '#include "Effect.h"' '#include <vector>'
put engine/Ring.h '#pragma once'
put lv2/Ring.h '#pragma once'
put lv2/Plugin.cpp '#include "Ring.h"' '#include "Effect.h"'
put ui/Picture.h '#pragma once'
put display/Plots.cpp '#include "Picture.h"' '#include "Engine.h"'
put ui/Window.cpp '#include "Plots.h"' '#include "Engine.h"'
put display/Plots.h '#pragma once'
# Arrows among the high folders (display and ui both ways) are no fault; a header named twice is
# the including folder's own.
check 0 "cycles: display ui"
check 0 "lv2 -> effects: 1 includes"
out=$(python3 "$script" --root "$tree")
if grep -q "lv2 -> engine" <<<"$out"; then echo "FAIL: lv2/Ring.h taken for engine/Ring.h"; failures=$((failures + 1)); fi

put config/Settings.h '#pragma once'
put engine/Devices.cpp '#include "Settings.h"'
check 1 "engine/Devices.cpp includes config/Settings.h"
check 0 "engine -> config" --except engine/Devices.cpp
rm "$tree/engine/Devices.cpp"

put effects/Catalogue.cpp '#include "Engine.h"'
check 1 "folder cycle with effects/engine: effects engine"

exit $((failures > 0))
