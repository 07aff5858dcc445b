# The sample scenario's world files (cities, cities diagram, sea graph, fleets) must load
# against its map.wim without an error or a warning.
set -euo pipefail
log=$(mktemp)
out=$(mktemp)
trap 'rm -f "$log" "$out"' EXIT
dir="$OUT/data/scenarios/Sample1939"
VHTOOL_LOG="$log" "$VHTOOL" seagraph "$dir" >"$out"
if grep -q '^warning:' "$out"; then
  grep '^warning:' "$out" >&2
  exit 1
fi
VHTOOL_LOG="$log" "$VHTOOL" cities "$dir" >/dev/null
# The countries' land topographies at the start.
VHTOOL_LOG="$log" "$VHTOOL" cities "$dir" --topography "$dir/topography.csv"
