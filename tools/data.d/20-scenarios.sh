# The sample scenarios: every file of data/scenarios, as it stands, into the game folder.
set -euo pipefail
mkdir -p "$OUT/data/scenarios"
cp -R "$DATA/scenarios/." "$OUT/data/scenarios/"
# The Invasion and Breakthrough scenarios play by the rules of the sample scenario.
for name in Invasion Breakthrough; do
  cp -f "$DATA/scenarios/Sample1939/consts.ini" "$OUT/data/scenarios/$name/consts.ini"
done
# Their rule constants must leave no slot uninitialised.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for dir in "$OUT"/data/scenarios/*/; do
  if [ -e "$dir/consts.ini" ]; then
    VHTOOL_LOG="$log" "$VHTOOL" consts check "$dir" >/dev/null
  fi
done
