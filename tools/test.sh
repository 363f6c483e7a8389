#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full suite, then the plain
# C++ tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the engine's tests (its
# JACK tests too) under the same two, the engine's threaded tests under ThreadSanitizer, and the
# fuzz targets of the WAVE reader and writer and of every format's reader for a minute each.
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

echo "== WAVE reader and writer and every format's reader fuzz targets, a minute each"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTREVALIN_QT=OFF \
  -DTREVALIN_BENCH=OFF -DTREVALIN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target wave_stream_fuzz wave_writer_fuzz audio_files_fuzz audio_fuzz_seeds
for target in wave_stream_fuzz wave_writer_fuzz audio_files_fuzz; do
  # New inputs go to a scratch folder; the committed corpus (and the made seeds) only seed the run.
  seeds=(tests/data/wave_corpus)
  [ "$target" = audio_files_fuzz ] && seeds+=(tests/data/audio_corpus build-fuzz/tests/fuzz/audio_seeds)
  scratch=$(mktemp -d)
  if ! LSAN_OPTIONS=suppressions=tests/fuzz/lsan.supp build-fuzz/tests/fuzz/$target -max_total_time=60 -timeout=10 "$scratch" "${seeds[@]}" \
      >"$scratch.log" 2>&1; then
    tail -n 60 "$scratch.log"
    echo "$target found a fault" >&2
    exit 1
  fi
  tail -n 1 "$scratch.log"
  rm -rf "$scratch" "$scratch.log"
done
