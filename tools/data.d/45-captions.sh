# The flying captions' styles, checked and written by the game's own reader and writer.
set -euo pipefail
mkdir -p "$OUT/data/gfx"
VHTOOL_LOG="$OUT/vhtool_captions.txt" "$VHTOOL" caption-styles "$DATA/gui/flying_letters_appearance.csv" \
  "$OUT/data/gfx/flying_letters_appearance.csv" >/dev/null
