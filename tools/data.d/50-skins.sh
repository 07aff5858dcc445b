# The sample map skin "Normal" and units skin "Counters", drawn by vhtool, and each sample
# scenario's minimap picture drawn from its map.
set -euo pipefail
mkdir -p "$OUT/data/gfx"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
VHTOOL_LOG="$log" "$VHTOOL" make-skins "$OUT/data/gfx"
for dir in "$OUT"/data/scenarios/*/; do
  if [ -e "$dir/map.wim" ]; then
    VHTOOL_LOG="$log" "$VHTOOL" make-minimap "$dir/map.wim" "$dir/minimap.png"
  fi
done
