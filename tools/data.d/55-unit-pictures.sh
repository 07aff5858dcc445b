# The unit panel's portraits: one per unit type and level, and the default, drawn by vhtool.
set -euo pipefail
"$VHTOOL" make-unit-pictures "$OUT/data/gfx/Units images"
