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
exec python3 "$root/scripts/bench_table.py" "$build/varnhold_bench"
