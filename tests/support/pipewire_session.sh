#!/usr/bin/env bash
# Starts, restarts or stops the PipeWire desktop session that the PipeWire tests use: a private
# runtime folder, a session bus, pipewire, wireplumber and pipewire-pulse, and two null devices at
# 48000 Hz with no sound card: the sink "Speakers", and the source "Microphone" that repeats what is
# played into the sink "SpeechFeed" (a test plays speech into the microphone with paplay -d
# SpeechFeed); the graph's period stays at 1024 frames.
# The daemons' home is STATE_DIR/home, so that they read no configuration and keep no state of the
# machine's user; start empties it, restart (a desktop's `systemctl --user restart wireplumber pipewire
# pipewire-pulse`) keeps what a test put in it, e.g. a drop-in in home/.config/pipewire/pipewire.conf.d/.
# Everything runs in one process group of its own, which stop ends as a whole.
# Usage: pipewire_session.sh start|restart|stop STATE_DIR
# A client of the session needs XDG_RUNTIME_DIR=STATE_DIR/runtime,
# DBUS_SESSION_BUS_ADDRESS=unix:path=STATE_DIR/runtime/bus and PULSE_SERVER=unix:STATE_DIR/runtime/pulse/native.
set -u
action=${1:-}
dir=${2:?state folder}
runtime=$dir/runtime
home=$dir/home
pgidfile=$dir/session.pgid
log=$dir/session.log
readonly kRate=48000
readonly kQuantum=1024

stop_session() {
  if [ -f "$pgidfile" ]; then
    local pgid
    pgid=$(cat "$pgidfile")
    rm -f "$pgidfile"
    if kill -0 -- "-$pgid" 2>/dev/null; then
      kill -TERM -- "-$pgid" 2>/dev/null
      for _ in $(seq 50); do
        kill -0 -- "-$pgid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL -- "-$pgid" 2>/dev/null
    fi
  fi
  # The bus daemon forks away from the group: it is ended by the pid it printed.
  if [ -f "$dir/dbus.pid" ]; then
    local bus
    bus=$(cat "$dir/dbus.pid")
    rm -f "$dir/dbus.pid"
    kill -TERM "$bus" 2>/dev/null
    for _ in $(seq 20); do
      kill -0 "$bus" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -rf "$runtime"
  return 0
}

# Run inside the new process group: the daemons, then the devices.
run_session() {
  export XDG_RUNTIME_DIR=$runtime HOME=$home
  unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME
  # No display and no user session: the daemons must not look for either.
  unset DISPLAY WAYLAND_DISPLAY
  export PIPEWIRE_RUNTIME_DIR=$runtime PULSE_RUNTIME_PATH=$runtime/pulse
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus
  dbus-daemon --session --fork --address="$DBUS_SESSION_BUS_ADDRESS" --print-pid=1 >"$dir/dbus.pid" || return 1
  pipewire &
  sleep 0.3
  wireplumber &
  pipewire-pulse &
  wait
}

client() {
  env XDG_RUNTIME_DIR="$runtime" PULSE_SERVER="unix:$runtime/pulse/native" "$@"
}

start_session() {
  stop_session
  mkdir -p "$runtime/pulse" "$home"
  chmod 700 "$runtime"
  # Detached from the test's pipes (or ctest would wait for the daemons), in a group of its own.
  setsid bash -c "$(declare -f run_session); dir='$dir' runtime='$runtime' home='$home' run_session" \
    >"$log" 2>&1 </dev/null &
  echo $! >"$pgidfile"
  ready=false
  for _ in $(seq 100); do
    if client pactl info >/dev/null 2>&1; then
      ready=true
      break
    fi
    kill -0 "$(cat "$pgidfile")" 2>/dev/null || break
    sleep 0.1
  done
  if $ready; then
    client pactl load-module module-null-sink sink_name=Speakers rate=$kRate channels=2 \
      sink_properties=device.description=Speakers >/dev/null &&
    client pactl load-module module-null-sink sink_name=SpeechFeed rate=$kRate channels=1 \
      sink_properties=device.description=SpeechFeed >/dev/null &&
    client pactl load-module module-remap-source source_name=Microphone master=SpeechFeed.monitor \
      rate=$kRate channels=1 source_properties=device.description=Microphone >/dev/null &&
    client pactl set-default-sink Speakers &&
    client pactl set-default-source Microphone &&
    # One period for the whole session, whoever joins: a test that wants the graph to change its
    # period sets clock.force-quantum itself.
    client pw-metadata -n settings 0 clock.force-quantum $kQuantum >/dev/null || ready=false
  fi
  if $ready; then
    # The devices show up in the graph a moment after pactl returns.
    for _ in $(seq 50); do
      client pactl list short sources 2>/dev/null | grep -qw Microphone && return 0
      sleep 0.1
    done
  fi
  echo "the PipeWire session did not start:" >&2
  cat "$log" >&2
  stop_session
  return 1
}

case $action in
start)
  rm -rf "$home"
  start_session
  ;;
restart)
  start_session
  ;;
stop)
  stop_session
  ;;
*)
  echo "usage: $0 start|restart|stop STATE_DIR" >&2
  exit 2
  ;;
esac
