#!/usr/bin/env bash
# Intelligibility benchmark: speech (pocketsphinx-testdata's recordings and sentences.txt in flite's
# "rms" and festival's HTS "slt" voices) through every effect at a table of strengths and through sox
# and rubberband, decoded by pocketsphinx; writes table.md, wer.dat and intelligibility.png.
# Usage: bash bench/intelligibility/run.sh [RESULTS_DIR]   (default bench/intelligibility/results)
# CLI=path picks the trevalin-cli binary, JOBS=N the files processed and decoded at once (default 2),
# SENTENCES=N the number of sentences.txt's lines spoken per synthetic voice (default all 40).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(realpath -m "${1:-$here/results}")
jobs=${JOBS:-2}
sentences=${SENTENCES:-40}
python=/usr/bin/python3

packages=(pocketsphinx pocketsphinx-en-us pocketsphinx-testdata flite festival festvox-us-slt-hts sox
          rubberband-cli gnuplot-nox python3 python3-numpy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cli=${CLI:-$root/build/cli/trevalin-cli}
if [ ! -x "$cli" ]; then
  [ -d "$root/build" ] || cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$root/build" --target trevalin-cli -j "$jobs"
fi

testdata=/usr/share/pocketsphinx/test/data
model=/usr/share/pocketsphinx/model/en-us
mkdir -p "$out"
work="$out/work"
rm -rf "$work"
mkdir -p "$work/clean" "$work/tmp" "$work/config"
# The user's settings file must not choose the block size.
export XDG_CONFIG_HOME="$work/config"
refs="$work/refs.tsv"
: > "$refs"

# 16 kHz mono 16-bit, peak at -3 dBFS.
prepare() { sox "$@" -c 1 -b 16 -e signed-integer "$work/tmp/prepared.wav" rate -v 16000 gain -n -3; }

echo "rendering the material"
while read -r id text; do
  prepare "$testdata/librivox/$id.wav" && mv "$work/tmp/prepared.wav" "$work/clean/human-${id##*-}.wav"
  printf 'human-%s\thuman\t%s\n' "${id##*-}" "$text" >> "$refs"
done < <(sed -E 's/^<s> (.*) <\/s> \((.*)\)$/\2 \1/' "$testdata/librivox/transcription")
while read -r id text; do
  prepare "$testdata/cards/$id.wav" && mv "$work/tmp/prepared.wav" "$work/clean/human-cards$id.wav"
  printf 'human-cards%s\thuman\t%s\n' "$id" "$text" >> "$refs"
done < <(sed -E 's/^<s> (.*) +<\/s> \((.*)\)$/\2 \1/' "$testdata/cards/cards.transcription")
prepare -t raw -r 16000 -e signed-integer -b 16 -c 1 "$testdata/goforward.raw" && mv "$work/tmp/prepared.wav" "$work/clean/human-goforward.wav"
printf 'human-goforward\thuman\tgo forward ten meters\n' >> "$refs"
n=0
while read -r sentence; do
  n=$((n + 1))
  id=$(printf '%02d' "$n")
  flite -voice rms -t "$sentence" -o "$work/tmp/rms.wav"
  prepare "$work/tmp/rms.wav" && mv "$work/tmp/prepared.wav" "$work/clean/rms-$id.wav"
  printf '%s\n' "$sentence" > "$work/tmp/sentence.txt"
  text2wave -eval "(voice_cmu_us_slt_arctic_hts)" "$work/tmp/sentence.txt" -o "$work/tmp/slt.wav"
  prepare "$work/tmp/slt.wav" && mv "$work/tmp/prepared.wav" "$work/clean/slt-$id.wav"
  printf 'rms-%s\trms\t%s\nslt-%s\tslt\t%s\n' "$id" "$sentence" "$id" "$sentence" >> "$refs"
done < <(head -n "$sentences" "$here/sentences.txt")
cut -f1 "$refs" > "$work/ids"
# The files whose pitch the scorer measures (its --pitch-files per voice) are kept; the rest of a
# condition's audio is removed once decoded.
for v in human rms slt; do grep "^$v-" "$work/ids" | head -12; done > "$work/kept"

# Decodes a folder's files into its hyp.txt, JOBS decoders at once; the single forward pass (no flat
# lexicon pass, no best path search) about halves the time for a point or two of WER.
decode() {
  local dir=$1
  split -n "r/$jobs" "$work/ids" "$dir/ctl."
  for ctl in "$dir"/ctl.*; do
    pocketsphinx_batch -adcin yes -cepdir "$dir" -cepext .wav -ctl "$ctl" -hmm "$model/en-us" \
      -lm "$model/en-us.lm.bin" -dict "$model/cmudict-en-us.dict" -fwdflat no -bestpath no -maxhmmpf 3000 \
      -pl_window 10 -hyp "$ctl.hyp" -logfn "$ctl.log" &
  done
  wait
  cat "$dir"/ctl.*.hyp > "$dir/hyp.txt"
  rm -f "$dir"/ctl.*
  find "$dir" -name '*.wav' | grep -v -F -f <(sed 's/$/.wav/' "$work/kept") | xargs -r rm -f
}

conditions="$work/conditions.tsv"
: > "$conditions"
# One condition: label, group, strength, kind and a command that fills the folder given last.
condition() {
  local label=$1 group=$2 strength=$3 kind=$4
  shift 4
  local dir="$work/c$(wc -l < "$conditions")"
  mkdir -p "$dir"
  echo "$label"
  "$@" "$dir"
  decode "$dir"
  printf '%s\t%s\t%s\t%s\t%s\n' "$label" "$group" "$strength" "$kind" "$dir" >> "$conditions"
}
copy_clean() { cp "$work/clean/"*.wav "$1/"; }
effect() { "$cli" --quiet --buffer 512 --jobs "$jobs" --effect "$1" --strength "$2" --output-dir "$3" "$work/clean/"*.wav > /dev/null; }
each_file() {
  local dir=${*: -1}
  local command=("${@:1:$#-1}")
  ls "$work/clean" | xargs -P "$jobs" -I{} "${command[@]}" "$work/clean/{}" "$dir/{}"
}
sox_pitch() { sox "$2" "$3" pitch "$1"; }
rubberband_pitch() { rubberband -q "${@:1:$#-2}" "${@: -2:1}" "${@: -1}"; }
export -f sox_pitch rubberband_pitch

condition "clean" "clean" 0 clean copy_clean
# Strengths per effect: five across the range where it stays intelligible and past it.
while IFS=$'\t' read -r name strengths; do
  for s in $strengths; do
    condition "$name $s" "$name" "$s" effect effect "$name" "$s"
  done
done <<'TABLE'
Time Pitch Shift	-100 -50 0 50 100
Freq Pitch Shift	-20 -10 0 10 20
Warp	-100 -50 0 25 50
Schroeder	0 25 50 75 100
Phase Vocoder	-20 -10 0 10 20
SBB Modulation	-100 -50 0 50 100
Cher	1 3 6 9 12
TABLE
# The peers at 6 semitones down and up, placed where the pitch effects shift by as much (slider 50).
for s in -600 600; do
  condition "sox pitch $s" "sox pitch" $((s / 12)) peer each_file bash -c 'sox_pitch "$@"' _ "$s"
done
for s in -6 6; do
  condition "rubberband -p $s" "rubberband" $((s * 50 / 6)) peer each_file bash -c 'rubberband_pitch "$@"' _ -p "$s"
  condition "rubberband -F -p $s" "rubberband -F" $((s * 50 / 6)) peer each_file bash -c 'rubberband_pitch "$@"' _ -F -p "$s"
done

echo "scoring"
"$python" "$here/score.py" --refs "$refs" --conditions "$conditions" --clean "$work/clean" --out "$out"
gnuplot -e "data='$out/wer.dat'; picture='$out/intelligibility.png'" "$here/plot.gp"
echo "wrote $out/table.md and $out/intelligibility.png"
