#!/usr/bin/env bash
# The effects built for 64-bit ARM (run under qemu) give the recorded outputs bit for bit, as on x86-64:
# there the portable loops and that platform's maths library stand in for the x86 vector kernels.
# Usage: golden_on_arm64.sh SOURCE_DIR
set -euo pipefail
src=$1
for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash tools/setup.sh --tests (or tools/test.sh) installs it" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/golden"
ln -s "$src/tests/data/speech" "$work/data/speech"

# The effects' own rounding rules: no fused multiply-add (which ARM compilers use by default).
flags=(-std=c++17 -O2 -ffp-contract=off -I"$src/effects" -I"$src/tests/support")
export work
printf '%s\n' "$src"/effects/*.cpp |
  xargs -P "$(nproc)" -I{} sh -c 'aarch64-linux-gnu-g++ "$@" -c "{}" -o "$work/$(basename "{}" .cpp).o"' _ "${flags[@]}"
aarch64-linux-gnu-g++ "${flags[@]}" -DTREVALIN_TEST_DATA="\"$work/data\"" \
  "$src/tests/effects/record_golden_outputs.cpp" "$work"/*.o -o "$work/record"
qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/record" >/dev/null

expected="$src/tests/data/golden/effect_outputs.txt"
if ! cmp -s "$work/data/golden/effect_outputs.txt" "$expected"; then
  echo "cases whose outputs differ on arm64:" >&2
  diff "$expected" "$work/data/golden/effect_outputs.txt" | grep '^>' | cut -d' ' -f2 >&2 || true
  exit 1
fi
echo "every recorded case matches on arm64"
