#!/usr/bin/env bash
# Takes the README's screenshots under a virtual display: the main window with both plots during a run
# and the options dialog, in Portuguese and in English; then, on a PipeWire desktop session of its own,
# the window sending its voice as a microphone to other programs, and the options dialog's PipeWire
# devices. Needs Xvfb, openbox, xdotool, imagemagick, jackd2 and the PipeWire session's packages; the
# runs play a JACK metronome, and speech into the session's microphone.
# Usage: tools/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs}
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
export DISPLAY=$display JACK_DEFAULT_SERVER=trevalin-shots-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    if [ "${pids[i]}" = pipewire-session ]; then
      bash tests/support/pipewire_session.sh stop "$work/pipewire" >/dev/null
    else
      kill "${pids[i]}" 2>/dev/null || true
    fi
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x900x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
sleep 1
openbox >/dev/null 2>&1 & pids+=($!)
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 1024 >/dev/null 2>&1 & jack=$!
pids+=($jack)
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.2; done
# Notes that last as long as the beat, so that the plots always have something to show.
jack_metro -n metro -b 100 -f 311 -A 0.6 -D 590 -a 5 -d 5 >/dev/null 2>&1 & metro=$!
pids+=($metro)

# window_id NAME [EXCEPT]: waits for a shown window titled NAME other than the window EXCEPT.
window_id() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "${2:-none}" | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}

# settings HOME LANGUAGE_NUMBER INPUT OUTPUT RATE API: a settings file with both plots open.
settings() {
  mkdir -p "$1/.config/Kestrun Research/Trevalin"
  cat >"$1/.config/Kestrun Research/Trevalin/Config.ini" <<INI
[AudioIO]
PlayBackDeviceName=$3
PlayBackDeviceId=0
PlayBackDeviceChannels=1
RecordDeviceName=$4
RecordDeviceId=0
RecordDeviceChannels=2
SampleRate=$5
BufferSize=512
NmrBuffers=3
APINumber=$6

[GUI]
timeVis=true
specVis=true
advnVis=true
interfaceLanguage=$2

[Settings]
currentMode=0
currentVolume=80
currentEffect=0
currentBypass=false
firstExecution=false

[IniInfo]
IniVersion=1
INI
}

# options WINDOW FILE: opens the options dialog from the button beside "Sair"/"Quit" and shoots it.
options() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" 373 $((HEIGHT - 16)) click 1
  local dialog
  dialog=$(window_id Trevalin "$1")
  sleep 1
  import -window "$dialog" -frame "$2"
}

shoot() {  # LANGUAGE_NUMBER SUFFIX
  local home=$work/$2
  settings "$home" "$1" system system 44100 3
  HOME=$home XDG_CONFIG_HOME=$home/.config "$build/ui/trevalin" >/dev/null 2>&1 & local app=$!
  pids+=($app)
  local main
  main=$(window_id Trevalin)
  xdotool windowactivate --sync "$main"
  xdotool key --window "$main" space
  for _ in $(seq 50); do jack_connect metro:100_bpm "Trevalin:inport 0" 2>/dev/null && break; sleep 0.1; done
  sleep 3
  import -window "$main" -frame "$out/trevalin-window-$2.png"
  xdotool key --window "$main" s
  sleep 0.5
  options "$main" "$out/trevalin-options-$2.png"
  kill "$app"
}

# The English window sending its voice to other programs, then its PipeWire options.
shoot_pipewire() {
  local session=$work/pipewire home=$work/pipewire-home
  # A desktop's PipeWire, without the JACK server of the shots before.
  kill "$metro" "$jack" 2>/dev/null || true
  wait "$metro" "$jack" 2>/dev/null || true
  bash tests/support/pipewire_session.sh start "$session" >/dev/null
  pids+=("pipewire-session")
  export XDG_RUNTIME_DIR=$session/runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$session/runtime/bus \
    PULSE_SERVER=unix:$session/runtime/pulse/native
  settings "$home" 31 Microphone Speakers 48000 8
  HOME=$home XDG_CONFIG_HOME=$home/.config "$build/ui/trevalin" >/dev/null 2>&1 & local app=$!
  pids+=($app)
  local main
  main=$(window_id Trevalin)
  xdotool windowactivate --sync "$main"
  # "Microfone", the third destination: frame at 360, 40 in the box under the 60-pixel logo.
  xdotool mousemove --window "$main" 399 150 click 1
  sleep 0.5
  # The radio keeps Space for itself: the play button, first in the box's transport frame.
  xdotool mousemove --window "$main" 205 101 click 1
  paplay -d SpeechFeed tests/data/speech/speech16k.wav >/dev/null 2>&1 &
  pids+=($!)
  # Within the speech.
  sleep 1.5
  import -window "$main" -frame "$out/trevalin-window-pipewire.png"
  xdotool key --window "$main" s
  sleep 0.5
  options "$main" "$out/trevalin-options-pipewire.png"
  kill "$app"
}

shoot 91 pt
shoot 31 en
shoot_pipewire
