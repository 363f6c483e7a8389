#!/usr/bin/env bash
# Takes the README's screenshots under a virtual display: the main window with both plots during a run
# and the options dialog, in Portuguese and in English. Needs Xvfb, openbox, xdotool, imagemagick and
# jackd2; the run plays a JACK metronome into Trevalin on a dummy server of its own.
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
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x900x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
sleep 1
openbox >/dev/null 2>&1 & pids+=($!)
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 1024 >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.2; done
# Notes that last as long as the beat, so that the plots always have something to show.
jack_metro -n metro -b 100 -f 311 -A 0.6 -D 590 -a 5 -d 5 >/dev/null 2>&1 & pids+=($!)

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

shoot() {  # LANGUAGE_NUMBER SUFFIX
  local home=$work/$2
  mkdir -p "$home/.config/Kestrun Research/Trevalin"
  cat >"$home/.config/Kestrun Research/Trevalin/Config.ini" <<INI
[AudioIO]
PlayBackDeviceName=system
PlayBackDeviceId=0
PlayBackDeviceChannels=1
RecordDeviceName=system
RecordDeviceId=0
RecordDeviceChannels=2
SampleRate=44100
BufferSize=512
NmrBuffers=3
APINumber=3

[GUI]
timeVis=true
specVis=true
advnVis=true
interfaceLanguage=$1

[Settings]
currentMode=0
currentVolume=80
currentEffect=0
currentBypass=false
firstExecution=false

[IniInfo]
IniVersion=1
INI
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
  # The options button, bottom right beside "Sair"/"Quit".
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" 373 $((HEIGHT - 16)) click 1
  local options
  options=$(window_id Trevalin "$main")
  sleep 1
  import -window "$options" -frame "$out/trevalin-options-$2.png"
  kill "$app"
}

shoot 91 pt
shoot 31 en
