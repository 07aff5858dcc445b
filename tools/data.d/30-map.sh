#!/usr/bin/env bash
# Each sample scenario's map.wim, built from the text sources in data/maps/<scenario>.
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for src in "$DATA"/maps/*/; do
  name=$(basename "$src")
  mkdir -p "$OUT/data/scenarios/$name"
  VHTOOL_LOG="$log" "$VHTOOL" map build "$src" "$OUT/data/scenarios/$name/map.wim"
done
