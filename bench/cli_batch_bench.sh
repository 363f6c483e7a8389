#!/usr/bin/env bash
# Whole-process timing of a trevalin-cli batch (hyperfine): FILES (200) copies of 5 s of speech
# through Warp on 1 worker and on 2 workers; prints both and the ratio of their mean times.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${CLI:-build/cli/trevalin-cli}")
files=${FILES:-200}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/out"
# The user's settings file must not choose the block size.
export XDG_CONFIG_HOME="$work/config"

speech=tests/data/speech/speech16k.wav
sox "$speech" "$speech" "$work/voz.wav" trim 0 5
for i in $(seq -w 1 "$files"); do
  cp "$work/voz.wav" "$work/src/voz$i.wav"
done

batch="$cli --quiet --effect Warp --strength 60 --force --output-dir $work/out $work/src/*.wav >/dev/null"
hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
  -n "1 worker" "${batch/--force/--force --jobs 1}" \
  -n "2 workers" "${batch/--force/--force --jobs 2}"
awk -F, 'NR == 2 { one = $2 } NR == 3 { two = $2 } END { printf "2 workers / 1 worker: %.2f\n", two / one }' "$work/times.csv"
