# The event dialog's pictures (data\events), drawn by vhtool; the sample events name them.
set -euo pipefail
mkdir -p "$OUT/data/events"
for kind in treaty war navy winter industry; do
  "$VHTOOL" make-event-picture "$kind" "$OUT/data/events/$kind.png"
done
