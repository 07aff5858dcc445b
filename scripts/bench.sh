#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and prints the table of ratios the game holds
# itself to: each figure against its yardstick measured in the same run, each benchmark in a
# process of its own with that process's peak memory.
#   bench.sh [--no-build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VH_BENCH_BUILD:-$root/build-bench}"
if [ "${1:-}" != --no-build ]; then
  bash "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVH_TESTS=OFF -DVH_BENCH=ON >/dev/null
  cmake --build "$build" -j "${JOBS:-$(nproc)}"
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A virtual X server of its own for the start-up under X (a free display number, chosen by it).
xvfb_pid=
if command -v Xvfb >/dev/null; then
  xdir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xdir/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$xdir/display" ] && break; sleep 0.1; done
  display=$(tr -d '[:space:]' <"$xdir/display")
  rm -rf "$xdir"
  [ -n "$display" ] && export VH_BENCH_X_DISPLAY=":$display"
fi
status=0
python3 "$root/scripts/bench_table.py" "$build/varnhold_bench" || status=$?
[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
exit $status
