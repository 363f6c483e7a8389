#!/usr/bin/env bash
# Starts or stops the JACK server that the JACK tests use: dummy backend, no realtime scheduling, no
# D-Bus, and a client timeout that a busy test machine does not reach; RATE (default 44100 Hz) and
# PERIOD (default 1024 frames) as given.
# Usage: jack_server.sh start|stop STATE_DIR SERVER_NAME [RATE [PERIOD]]
set -u
action=$1
dir=$2
name=${3:?server name}
rate=${4:-44100}
period=${5:-1024}
pidfile=$dir/jackd.pid
log=$dir/jackd.log
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=$name

stop_server() {
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  rm -f "$pidfile"
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid"
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  return 0
}

case $action in
start)
  mkdir -p "$dir"
  stop_server
  # JACK's shared registry holds at most eight servers, and the entry of a killed server is freed
  # only for a new server of the same name: with no server running, begin from an empty registry.
  if ! pgrep -x jackd >/dev/null; then
    rm -f /dev/shm/jack-shm-registry /dev/shm/jack-[0-9]*-[0-9]*
  fi
  # Detached from the test's pipes, or ctest would wait for the server to exit.
  setsid jackd --no-realtime -t 5000 -n "$name" -d dummy -r "$rate" -p "$period" >"$log" 2>&1 </dev/null &
  echo $! >"$pidfile"
  for _ in $(seq 100); do
    if jack_lsp >/dev/null 2>&1; then
      exit 0
    fi
    kill -0 "$(cat "$pidfile")" 2>/dev/null || break
    sleep 0.1
  done
  echo "the JACK server did not start:" >&2
  cat "$log" >&2
  stop_server
  exit 1
  ;;
stop)
  stop_server
  ;;
*)
  echo "usage: $0 start|stop STATE_DIR SERVER_NAME [RATE [PERIOD]]" >&2
  exit 2
  ;;
esac
