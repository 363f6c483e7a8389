#!/bin/sh
# Makes the short spoken test fixtures: speech16k.wav and speech44k.wav (mono, 16-bit PCM).
# Needs espeak-ng and sox (both in tools/setup.sh's list).
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
espeak-ng -v pt -s 150 -w "$tmp/raw.wav" "O rato roeu a roupa do rei de Roma."
sox -D "$tmp/raw.wav" -r 16000 -c 1 -b 16 speech16k.wav
sox -D "$tmp/raw.wav" -r 44100 -c 1 -b 16 speech44k.wav
