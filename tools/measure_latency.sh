#!/usr/bin/env bash
# Measures the latency a call hears, on a PipeWire session of its own: a click train into the
# session's microphone, and the microphone and Trevalin's output linked into the two channels of one
# sink, so that both are taken in the same graph cycle. Each effect runs at a strength that leaves
# clicks as clicks (none: Cher, whose scale has no neutral point, runs bypassed), so the figures hold
# the effect's own lag. Prints a Markdown table in milliseconds at 48000 Hz: the native PipeWire
# microphone "Trevalin voice" at each forced graph period, after the period went down and back up,
# through PipeWire's JACK side (card to card), and through the effect's LV2 plugin as the
# microphone (lv2/trevalin-voice.conf, loaded by the session's daemon, at the session's period).
# Usage: [EFFECTS="0 3"] tools/measure_latency.sh [BUILD]   (EFFECTS: the rows to measure, all by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
cli=$build/cli/trevalin-cli
lag=$build/tools/trevalin-click-lag
for tool in "$cli" "$lag" sox parec paplay pw-link pw-metadata pw-jack; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

session=$(mktemp -d)
bash tests/support/pipewire_session.sh start "$session" >/dev/null
runtime=$session/runtime
export XDG_RUNTIME_DIR=$runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus \
    PULSE_SERVER=unix:$runtime/pulse/native PIPEWIRE_RUNTIME_DIR=$runtime JACK_NO_START_SERVER=1 \
    XDG_CONFIG_HOME=$session/config
cleanup() {
    pw-metadata -n settings 0 clock.force-quantum 0 >/dev/null 2>&1 || true
    bash tests/support/pipewire_session.sh stop "$session" >/dev/null 2>&1 || true
    rm -rf "$session"
}
trap cleanup EXIT

make_probe() {
    pactl load-module module-null-sink sink_name=Probe channels=2 channel_map=front-left,front-right rate=48000 >/dev/null
}
make_probe
# The session's daemon finds the plugins of this build.
export LV2_PATH=$build/lv2-bundles
dropins=$session/home/.config/pipewire/pipewire.conf.d
# A 1 ms burst every half second, 6 s long.
sox -n -r 48000 -b 16 -c 1 "$session/click.wav" synth 0.001 sine 1000 vol 0.9 pad 0 0.499
sox "$session/click.wav" "$session/clicks.wav" repeat 11

quantum() { pw-metadata -n settings 0 clock.force-quantum "$1" >/dev/null; sleep 0.5; }
# port_of NODE: the node's first output port.
port_of() {
    local port
    for _ in $(seq 50); do
        port=$(pw-link -o | grep -m1 "^$1:" || true)
        [ -n "$port" ] && { echo "$port"; return 0; }
        sleep 0.1
    done
    return 1
}

# measure NODE: clicks into the microphone; the lag of NODE's output behind it, in ms.
measure() {
    # The microphone's link stays from one measurement to the next.
    pw-link "$(port_of Microphone)" Probe:playback_FL 2>/dev/null || true
    pw-link "$(port_of "$1")" Probe:playback_FR
    parec -d Probe.monitor --raw --format=float32le --channels=2 --rate=48000 >"$session/probe.raw" &
    local recorder=$!
    sleep 0.3
    paplay -d SpeechFeed "$session/clicks.wav"
    sleep 0.5
    kill "$recorder"
    wait "$recorder" 2>/dev/null || true
    local frames
    frames=$("$lag" <"$session/probe.raw") || { echo "-"; return; }
    awk -v f="$frames" 'BEGIN { printf "%.1f", f / 48 }'
}

# Strengths at which the effect lets a click through as a click.
strength_of() {
    case $1 in
    3) echo 0 ;;  # Schroeder: no reverberation
    6) echo "--bypass" ;;
    *) echo 0 ;;
    esac
}

# plugin_latency EFFECT: the README's plugin microphone, made with EFFECT's plugin at the strength
# the other columns use, measured like them; the session then goes back to having none.
plugin_latency() {
    local uri control
    uri=urn:kestrun:trevalin:$(echo "${names[$1]}" | tr 'A-Z ' 'a-z-')
    if [ "$(strength_of "$1")" = "--bypass" ]; then control='"enabled" = 0'; else control="\"strength\" = $(strength_of "$1")"; fi
    mkdir -p "$dropins"
    sed -e "s|urn:kestrun:trevalin:time-pitch-shift|$uri|" -e "s|\"strength\" = 40|$control|" \
        lv2/trevalin-voice.conf >"$dropins/trevalin-voice.conf"
    bash tests/support/pipewire_session.sh restart "$session" >/dev/null
    make_probe
    measure trevalin_voice || echo "-"
    rm -f "$dropins/trevalin-voice.conf"
    bash tests/support/pipewire_session.sh restart "$session" >/dev/null
    make_probe
}

names=("Time Pitch Shift" "Freq Pitch Shift" "Warp" "Schroeder" "Phase Vocoder" "SBB Modulation" "Cher")
periods=(128 256 512 1024 2048)
printf '| effect |'
for p in "${periods[@]}"; do printf ' %s |' "$p"; done
printf ' 1024 after 128 | 2048 after 256 | JACK side, 1024 | plugin microphone, 1024 |\n|---|'
for _ in "${periods[@]}"; do printf -- '---|'; done
printf -- '---|---|---|---|\n'
for effect in ${EFFECTS:-0 1 2 3 4 5 6}; do
    s=$(strength_of $effect)
    args=(--api pipewire --effect "$effect")
    if [ "$s" = "--bypass" ]; then args+=(--bypass); else args+=(--strength "$s"); fi
    row="| ${names[$effect]} |"
    for p in "${periods[@]}"; do
        quantum "$p"
        "$cli" --quiet "${args[@]}" card mic >/dev/null 2>&1 &
        pid=$!
        row+=" $(measure trevalin-voice) |"
        kill -INT $pid; wait $pid 2>/dev/null || true
    done
    for pair in "1024 128" "2048 256"; do
        set -- $pair
        quantum "$1"
        "$cli" --quiet "${args[@]}" card mic >/dev/null 2>&1 &
        pid=$!
        sleep 1
        quantum "$2"
        sleep 1
        quantum "$1"
        row+=" $(measure trevalin-voice) |"
        kill -INT $pid; wait $pid 2>/dev/null || true
    done
    quantum 1024
    jargs=("${args[@]/pipewire/jack}")
    pw-jack "$cli" --quiet "${jargs[@]}" --input-device Microphone --output-device Speakers card card >/dev/null 2>&1 &
    pid=$!
    row+=" $(measure Trevalin) |"
    kill -INT $pid; wait $pid 2>/dev/null || true
    row+=" $(plugin_latency $effect) |"
    echo "$row"
done
