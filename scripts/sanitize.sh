#!/usr/bin/env bash
# The checked build: Kelvo built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, asserts on (with the fuzz targets), in
# build-san/, every test run under them, then the fuzz targets side by side
# for a fixed time each.
#   scripts/sanitize.sh [FUZZ_SECONDS]   (default 60; 0 runs no fuzz target)
# With KELVO_WARNINGS_AS_ERRORS=ON in the environment (as CI runs it) every
# compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
KELVO_WITH_SANITIZERS=1 ./scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DKELVO_WITH_FUZZ=ON -DKELVO_WITH_BENCH=OFF \
  -DKELVO_WARNINGS_AS_ERRORS="${KELVO_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build-san
# Leak reports of the system font library are left out (its caches live
# until the process ends); nothing of Kelvo's is.
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_stack_use_after_return=0
ctest --test-dir build-san --output-on-failure -j"$(nproc)"
FUZZ_SECONDS=${1:-60}
if [ "$FUZZ_SECONDS" -gt 0 ]; then
  fuzz/run.sh build-san "$FUZZ_SECONDS"
fi
