#!/usr/bin/env bash
# The sample scenario's map.wim, built from the text sources in data/maps/Sample1939.
set -euo pipefail
mkdir -p "$OUT/data/scenarios/Sample1939"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
VHTOOL_LOG="$log" "$VHTOOL" map build "$DATA/maps/Sample1939" "$OUT/data/scenarios/Sample1939/map.wim"
