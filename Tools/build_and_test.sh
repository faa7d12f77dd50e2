#!/usr/bin/env bash
# Set-up, build and every test, in a sanitizer build (address and undefined behaviour), benchmarks
# included so that they keep compiling. Ends with where the time went (Tools/build_timings.py).
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

BUILD_DIR=${NERIN_TEST_BUILD_DIR:-build/test}
JOBS=${NERIN_JOBS:-$(nproc)}

SECONDS=0
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DNERIN_SANITIZE=address,undefined \
  -DNERIN_BUILD_BENCHMARKS=ON
configured=$SECONDS
cmake --build "$BUILD_DIR" -j "$JOBS"
built=$SECONDS

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600 || status=$?

PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
"$PYTHON" Tools/build_timings.py "$BUILD_DIR" -n 10 || true
echo "configure ${configured}s, build $((built - configured))s, tests $((SECONDS - built))s, ${JOBS} jobs"
exit $status
