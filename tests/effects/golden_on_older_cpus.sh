#!/usr/bin/env bash
# The recorded outputs on processors without AVX-512 (an AVX2 one) and with neither AVX-512 nor AVX2
# (plain x86-64), emulated by qemu: the run-time choice of kernels finds the processor's own level and
# no wider instruction is ever executed there, which a test capping the level on this machine cannot
# show. Usage: golden_on_older_cpus.sh GOLDEN_TEST_EXECUTABLE
set -uo pipefail
test=$1
command -v qemu-x86_64 >/dev/null || { echo "qemu-x86_64 is missing: bash tools/setup.sh --tests (or tools/test.sh) installs qemu-user" >&2; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Haswell: AVX2 without AVX-512; qemu64: SSE2 only.
for cpu in Haswell-v4 qemu64; do
  if ! qemu-x86_64 -cpu "$cpu" "$test" >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "the golden outputs test failed on $cpu (an illegal instruction ends it with status 132)" >&2
    exit 1
  fi
  echo "$cpu: $(tail -n 1 "$log")"
done
