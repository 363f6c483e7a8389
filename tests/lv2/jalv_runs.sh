#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each plugin in jalv on the test JACK server (JACK_DEFAULT_SERVER): it comes up with its audio ports,
# fed from the server's capture port, runs (its latency port, written only by run(), holds the block
# delay when jalv is asked for its output controls) and stays up.
# Usage: jalv_runs.sh LV2_FOLDER
set -uo pipefail
export LV2_PATH=$1
client=trevalin-lv2-jalv
scratch=$(mktemp -d)
jalv_pid=
stop_jalv() {
  [ -n "$jalv_pid" ] || return 0
  kill -TERM "$jalv_pid" 2>/dev/null
  for _ in $(seq 30); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$jalv_pid" 2>/dev/null
  wait "$jalv_pid" 2>/dev/null
  jalv_pid=
  exec 3>&-
}
trap 'stop_jalv; rm -rf "$scratch"' EXIT

failures=0
for slug in time-pitch-shift freq-pitch-shift warp schroeder phase-vocoder sbb-modulation cher; do
  uri=urn:kestrun:trevalin:$slug
  out=$scratch/$slug.out
  # jalv reads commands from its standard input: a pipe this script holds open while it runs.
  commands=$scratch/$slug.commands
  mkfifo "$commands"
  exec 3<>"$commands"
  stdbuf -oL jalv -x -n "$client" "$uri" <"$commands" >"$out" 2>&1 &
  jalv_pid=$!
  ports=
  for _ in $(seq 50); do
    ports=$(jack_lsp 2>/dev/null | grep "^$client:" || true)
    [ "$(wc -l <<<"$ports")" -ge 2 ] && break
    sleep 0.1
  done
  if ! grep -qx "$client:in" <<<"$ports" || ! grep -qx "$client:out" <<<"$ports"; then
    echo "FAIL: $slug: jalv has no ports $client:in and :out; it printed:" >&2
    cat "$out" >&2
    failures=$((failures + 1))
    stop_jalv
    continue
  fi
  jack_connect system:capture_1 "$client:in" 2>/dev/null
  sleep 2
  echo monitors >&3
  sleep 1
  if ! kill -0 "$jalv_pid" 2>/dev/null; then
    echo "FAIL: $slug: jalv stopped; it printed:" >&2
    cat "$out" >&2
    failures=$((failures + 1))
  elif ! grep -qE "latency *= *[1-9]" "$out"; then
    echo "FAIL: $slug: jalv shows no latency written by run(); it printed:" >&2
    cat "$out" >&2
    failures=$((failures + 1))
  else
    echo "$slug: $(grep -E "latency *=" "$out" | tail -1)"
  fi
  stop_jalv
done
exit $((failures > 0))
