#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full suite, then the plain
# C++ tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then the engine's
# threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
jobs=$(nproc)
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== plain C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVALIN_QT=OFF -DTREVALIN_BENCH=OFF \
  -DTREVALIN_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== engine tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVALIN_BENCH=OFF \
  -DTREVALIN_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target tsan_tests
ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs"
