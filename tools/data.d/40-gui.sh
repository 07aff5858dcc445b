# The GUI: layout tables for the common resolutions, the atlas, the global pictures and the
# effect sounds, all drawn and synthesised by vhtool.
set -euo pipefail
mkdir -p "$OUT/data/gfx/Flags" "$OUT/data/sound"
"$VHTOOL" make-layouts "$DATA/gui/layout.txt" "$OUT/data"
"$VHTOOL" make-atlas "$OUT/data/gfx/GUI.png"
"$VHTOOL" make-pictures "$OUT/data/gfx"
"$VHTOOL" make-sounds "$OUT/data/sound"
# The ship pictures of the fleets and purchase dialogs, by ship type.
"$VHTOOL" make-ship-pictures "$OUT/data/gfx/Units images"
