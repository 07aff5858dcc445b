#!/usr/bin/env bash
# Installs what is missing, builds a release build with the game folder, and starts the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVH_TESTS=OFF >/dev/null
cmake --build "$root/build" --target varnwar varnwar_pe game_folder
cd "$root/build/game"
exec "$root/build/varnwar" "$@"
