#!/usr/bin/env bash
# Set-up, build and every test, in a sanitizer build (address and undefined behaviour, with clang), the
# benchmarks compiled for errors only (-fsyntax-only: they keep compiling, and are neither generated nor
# linked), the fuzzers (run by hand) left out, sixteen sources to a batch (each batch of eight lies inside
# one of sixteen, so a clash of file-local names in the default batches shows here too); then the
# threaded-loading tests under ThreadSanitizer, whose build runs beside the sanitizer tests. Ends with
# where the time went (Tools/build_timings.py).
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

BUILD_DIR=${NERIN_TEST_BUILD_DIR:-build/test}
JOBS=${NERIN_JOBS:-$(nproc)}
# The sanitizer builds are compiled with clang: its instrumented code takes little more than half of
# gcc's compile time, and its undefined-behaviour checks also cover arithmetic on null pointers,
# out-of-range enum loads and float-to-integer overflow. NERIN_TEST_CC/NERIN_TEST_CXX choose others.
TEST_CC=${NERIN_TEST_CC:-clang}
TEST_CXX=${NERIN_TEST_CXX:-clang++}

SECONDS=0
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_C_COMPILER="$TEST_CC" -DCMAKE_CXX_COMPILER="$TEST_CXX" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DNERIN_SANITIZE=address,undefined \
  -DNERIN_BUILD_BENCHMARKS=ON -DNERIN_BENCHMARKS_SYNTAX_ONLY=ON -DNERIN_BUILD_FUZZERS=OFF -DNERIN_BATCH_SIZE=${NERIN_BATCH_SIZE:-16}
configured=$SECONDS
cmake --build "$BUILD_DIR" -j "$JOBS"
built=$SECONDS

# The threaded-loading tests (the persistent manager's threaded load, the preload manager and its
# loading thread, asynchronous operations), the web stream tests (producers, decompression threads and
# cache index readers), the core tests (threads, job scheduler, the memory manager and its
# per-thread caches) and the audio tests (the mixer, stream and output threads of the audio kit, and the
# rolloff the mixer reads while the main thread changes it), the Game Center tests (the achievement cache
# driven from two threads), the threaded device's client and worker tests, the procedural kit and its substance thread, and the particle system tests
# (frames simulated by job workers, the collision module's ray jobs on 1 and 4 workers) once more under
# ThreadSanitizer, in a build of their own that holds only their programs. Every report fails the run:
# these programs load neither the script runtime nor the GL driver, so nothing outside our code needs
# suppressing.
TSAN_DIR=${NERIN_TSAN_BUILD_DIR:-build/tsan}
TSAN_PROGRAMS=(PersistentStorageTests PreloadTests WebStreamTests CoreTests AllocatorTearDownTests AudioKitTests AudioTests GameCenterTests GfxDeviceThreadedTests AudioEffectsRecordingTests AudioMicrophoneDiskTests SubstanceSystemTests ProceduralKitTests ParticleSystemTests ParticleCollisionTests)
# Their build runs beside the sanitizer tests, below them in priority: it takes the processors the tests
# leave idle while they wait for the programs, windows and servers they start. Its output follows the
# tests'.
mkdir -p "$TSAN_DIR"
TSAN_LOG=$TSAN_DIR/build_and_test.log
(
  set -e
  renice -n 10 -p "$BASHPID" > /dev/null || true
  cmake -S . -B "$TSAN_DIR" -G Ninja \
    -DCMAKE_C_COMPILER="$TEST_CC" -DCMAKE_CXX_COMPILER="$TEST_CXX" \
    -DCMAKE_BUILD_TYPE=Debug \
    -DNERIN_SANITIZE=thread -DNERIN_BATCH_SIZE=${NERIN_BATCH_SIZE:-16}
  cmake --build "$TSAN_DIR" -j "$JOBS" --target "${TSAN_PROGRAMS[@]}"
) > "$TSAN_LOG" 2>&1 &
tsan_build=$!

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-label-summary -j "$JOBS" --timeout 600 || status=$?
tested=$SECONDS

tsan_status=0
wait "$tsan_build" || tsan_status=$?
cat "$TSAN_LOG"
if [ "$tsan_status" -ne 0 ]; then
  echo "The ThreadSanitizer build failed ($tsan_status)"
  status=1
fi
tsan_built=$SECONDS
labels=$(IFS='|'; echo "^(${TSAN_PROGRAMS[*]})\$")
TSAN_OPTIONS="second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  ctest --test-dir "$TSAN_DIR" -L "$labels" --output-on-failure -j "$JOBS" --timeout 600 || status=$?

PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
"$PYTHON" Tools/build_timings.py "$BUILD_DIR" -n 10 || true
"$PYTHON" Tools/build_timings.py "$TSAN_DIR" -n 5 || true
echo "configure ${configured}s, build $((built - configured))s, tests $((tested - built))s" \
     "(the ThreadSanitizer build beside them, done $((tsan_built - built))s after the build)," \
     "threaded-loading tests under ThreadSanitizer $((SECONDS - tsan_built))s, ${JOBS} jobs, ${SECONDS}s in all"
exit $status
