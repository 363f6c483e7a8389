#!/bin/sh
# Makes the long spoken test fixture long_speech22k.wav (mono, 16-bit PCM, 22050 Hz, espeak-ng's own
# rate): a low voice near 100 Hz, then a higher one near 200 Hz, each with a Portuguese and an
# English sentence. Tests resample it to the other rates they need. Needs espeak-ng and sox
# (tools/setup.sh).
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
say() {
    espeak-ng -v "$1" -p "$2" -s 165 -w "$tmp/part.wav" "$3"
    # A short pause after each sentence, as between speakers.
    sox -D "$tmp/part.wav" -r 22050 -c 1 -b 16 "$tmp/$4.wav" pad 0 0.4
}
say pt 47 "O rato roeu a roupa do rei de Roma, e a rainha, furiosa, mandou chamar o alfaiate." 1
say en 47 "The quick brown fox jumps over the lazy dog, while the children play in the garden." 2
say pt+f2 50 "Amanhã de manhã vamos todos ao mercado comprar laranjas, pão e um bocado de queijo." 3
say en+f2 50 "She sells sea shells by the sea shore, and the shells she sells are surely sea shells." 4
sox -D "$tmp/1.wav" "$tmp/2.wav" "$tmp/3.wav" "$tmp/4.wav" -b 16 long_speech22k.wav
