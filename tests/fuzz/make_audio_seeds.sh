#!/usr/bin/env bash
# Makes the audio files fuzz target's seeds: a tenth of a second of a tone in every format the
# readers take, made with sox and ffmpeg (installed by tools/setup.sh --tests).
# Usage: make_audio_seeds.sh OUT_DIR
set -euo pipefail
out=$1
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sox -n -r 16000 -c 1 -b 16 "$scratch/tone.wav" synth 0.1 sine 300 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$scratch/stereo.wav" synth 0.1 sine 300 sine 500 vol 0.5
sox "$scratch/tone.wav" -b 24 "$out/pcm24.wav"
sox "$scratch/tone.wav" -e floating-point -b 32 "$out/float.wav"
sox "$scratch/stereo.wav" "$out/stereo.flac"
sox "$scratch/tone.wav" "$out/tone.aiff"
sox "$scratch/tone.wav" "$out/tone.caf"
sox "$scratch/tone.wav" "$out/tone.w64"
sox "$scratch/tone.wav" "$out/vorbis.ogg"
sox "$scratch/tone.wav" "$out/tone.mp3"
ffmpeg -v quiet -y -i "$scratch/tone.wav" -c:a libopus "$out/opus.ogg"
ffmpeg -v quiet -y -i "$scratch/stereo.wav" -c:a aac "$out/aac.m4a"
ffmpeg -v quiet -y -i "$scratch/tone.wav" -c:a libopus "$out/opus.webm"
ffmpeg -v quiet -y -i "$scratch/tone.wav" -c:a pcm_s24le -rf64 always "$out/rf64.wav"
