# Country flags: one picture per country of each sample scenario, drawn from its colours,
# and the flag shown for a country without one.
set -euo pipefail
mkdir -p "$OUT/data/gfx/Flags"
for dir in "$DATA"/scenarios/*/; do
  [ -e "$dir/countries.csv" ] || continue
  name=$(basename "$dir")
  flags="$OUT/data/scenarios/$name/Flags"
  mkdir -p "$flags"
  VHTOOL_LOG="$OUT/vhtool_flags.txt" "$VHTOOL" flags "$dir/countries.csv" "$flags" >/dev/null
  mv -f "$flags/unknown.png" "$OUT/data/gfx/Flags/unknown.png"
done
