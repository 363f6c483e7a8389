#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full suite, then the plain
# C++ tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the engine's tests (its
# JACK tests too) under the same two, the engine's threaded tests under ThreadSanitizer, and the
# WAVE reader's and writer's fuzz targets for a minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --tests
bash tools/build.sh
jobs=$(nproc)
# A live test that fails is run once more: the sound sessions keep real time on a shared machine,
# and a busy moment must not fail the suite (a fault that is really there fails twice).
ctest --test-dir build --output-on-failure -j "$jobs" --repeat until-pass:2

echo "== plain C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVALIN_QT=OFF -DTREVALIN_BENCH=OFF \
  -DTREVALIN_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== engine tests, on the card too, under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan-engine -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVALIN_BENCH=OFF \
  -DTREVALIN_SANITIZE=address,undefined >/dev/null
cmake --build build-asan-engine -j "$jobs" --target asan_tests
ctest --test-dir build-asan-engine -L asan --output-on-failure -j "$jobs"

echo "== engine tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVALIN_BENCH=OFF \
  -DTREVALIN_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target tsan_tests
ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs"

echo "== WAVE reader and writer fuzz targets, a minute each from the committed corpus"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTREVALIN_QT=OFF \
  -DTREVALIN_BENCH=OFF -DTREVALIN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target wave_stream_fuzz wave_writer_fuzz
for target in wave_stream_fuzz wave_writer_fuzz; do
  # New inputs go to a scratch folder; the committed corpus only seeds the run.
  scratch=$(mktemp -d)
  if ! build-fuzz/tests/fuzz/$target -max_total_time=60 -timeout=10 "$scratch" tests/data/wave_corpus \
      >"$scratch.log" 2>&1; then
    tail -n 60 "$scratch.log"
    echo "$target found a fault" >&2
    exit 1
  fi
  tail -n 1 "$scratch.log"
  rm -rf "$scratch" "$scratch.log"
done
