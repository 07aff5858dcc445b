#!/usr/bin/env bash
# Makes the game folder from data/: every fragment in tools/data.d adds its part.
# Usage: make_game_folder.sh VHTOOL DATA_DIR OUT_DIR
set -euo pipefail
export VHTOOL=$1 DATA=$2 OUT=$3
export TOOLS=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$OUT"
for frag in "$TOOLS"/data.d/*.sh; do
  [ -e "$frag" ] || continue
  bash "$frag"
done
