#!/usr/bin/env bash
# Set-up, build and every test, in a sanitizer build (address and undefined behaviour).
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

BUILD_DIR=${NERIN_TEST_BUILD_DIR:-build/test}
JOBS=${NERIN_JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DNERIN_SANITIZE=address,undefined \
  -DNERIN_BUILD_BENCHMARKS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600
