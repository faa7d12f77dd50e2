#!/usr/bin/env bash
# The README's run command: installs what the project needs, builds the player and the sample game's data
# folder in a Release build (build/release), and plays the sample game, in a window when a display is
# present (DISPLAY set, unless NERIN_SAMPLE_GAME_BATCHMODE=1) until the window is closed, and else in
# batch mode: its script logs a few frames and quits the game. The player's log is printed at the end; the
# exit status is the player's. In batch mode a player that has not quit after NERIN_SAMPLE_GAME_TIMEOUT
# seconds (default 300) is stopped and the command fails; a window is played as long as it is open.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

BUILD_DIR=${NERIN_RELEASE_BUILD_DIR:-build/release}
JOBS=${NERIN_JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DNERIN_BUILD_TESTS=OFF \
  -DNERIN_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD_DIR" -j "$JOBS" --target NerinPlayer SampleGameData BuiltinResourcesFile

# The data folder "Data" lies beside the program.
LOG="$BUILD_DIR/Player/SampleGame.log"
TIMEOUT=${NERIN_SAMPLE_GAME_TIMEOUT:-300}
status=0
if [ -n "${DISPLAY:-}" ] && [ "${NERIN_SAMPLE_GAME_BATCHMODE:-0}" != "1" ]; then
  "$BUILD_DIR/Player/NerinPlayer" -logfile "$LOG" || status=$?
else
  timeout --kill-after=10 "$TIMEOUT" "$BUILD_DIR/Player/NerinPlayer" -batchmode -logfile "$LOG" || status=$?
fi
echo "---- $LOG"
cat "$LOG" 2>/dev/null || true
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "---- the player did not quit within $TIMEOUT seconds and was stopped"
  exit 1
fi
echo "---- the player exited with status $status"
exit "$status"
