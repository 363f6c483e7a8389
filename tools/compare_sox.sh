#!/usr/bin/env bash
# Times trevalin-cli file to file against sox on the same 58 s of speech at 44.1 kHz: Time Pitch Shift
# against "sox pitch 600", Schroeder against "sox reverb". Whole processes, runs alternating, CPU time
# (user + system) summed per tool; prints each ratio trevalin / sox (below 1: trevalin is ahead).
# Usage: tools/compare_sox.sh [RUNS] [TREVALIN_CLI]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
cli=${2:-build/cli/trevalin-cli}
fixture=tests/data/speech/speech44k.wav
repeats=23  # 23 x 2.54 s of the fixture, about 58 s

for tool in sox /usr/bin/time "$cli"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The CLI reads its settings from the user's folder: give it an empty one.
export XDG_CONFIG_HOME="$work/config" HOME="$work"
src="$work/speech58.wav"
sox $(for _ in $(seq "$repeats"); do echo "$fixture"; done) "$src"
echo "source: $(soxi -D "$src") s at $(soxi -r "$src") Hz"

# cpu_seconds COMMAND...: user + system seconds of one whole run.
cpu_seconds() {
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1
    awk '{ printf "%.3f", $1 + $2 }' "$work/time"
}

compare() {
    local name=$1 strength=$2
    shift 2
    local ours=0 theirs=0 t
    for _ in $(seq "$runs"); do
        t=$(cpu_seconds "$cli" --quiet --buffer 512 --effect "$name" --strength "$strength" "$src" "$work/ours.wav")
        ours=$(awk -v a="$ours" -v b="$t" 'BEGIN { print a + b }')
        t=$(cpu_seconds sox "$src" "$work/theirs.wav" "$@")
        theirs=$(awk -v a="$theirs" -v b="$t" 'BEGIN { print a + b }')
    done
    awk -v n="$name" -v s="sox $*" -v a="$ours" -v b="$theirs" -v r="$runs" \
        'BEGIN { printf "%-18s %6.3f s   %-16s %6.3f s   ratio %.2f\n", n, a / r, s, b / r, a / b }'
}

compare "Time Pitch Shift" 50 pitch 600
compare "Schroeder" 50 reverb
