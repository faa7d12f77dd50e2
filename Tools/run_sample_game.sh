#!/usr/bin/env bash
# The README's run command: installs what the project needs, builds the player and the sample game's data
# folder in a Release build (build/release), and plays the sample game in batch mode. The player's log is
# printed at the end; the exit status is the player's.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

BUILD_DIR=${NERIN_RELEASE_BUILD_DIR:-build/release}
JOBS=${NERIN_JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DNERIN_BUILD_TESTS=OFF \
  -DNERIN_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD_DIR" -j "$JOBS" --target NerinPlayer SampleGameData

# The data folder "Data" lies beside the program.
LOG="$BUILD_DIR/Player/SampleGame.log"
status=0
"$BUILD_DIR/Player/NerinPlayer" -batchmode -logfile "$LOG" || status=$?
echo "---- $LOG"
cat "$LOG" 2>/dev/null || true
echo "---- the player exited with status $status"
exit "$status"
