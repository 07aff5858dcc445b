# The scenario lists' picture of every sample scenario whose map has a terrain table, drawn
# from that terrain by vhtool.
set -euo pipefail
for dir in "$OUT"/data/scenarios/*/; do
  name=$(basename "$dir")
  terrain="$DATA/maps/$name/terrain.txt"
  if [ -e "$terrain" ] && [ ! -e "$dir/image.png" ]; then
    "$VHTOOL" make-scenario-picture "$terrain" "$dir/image.png"
  fi
done
