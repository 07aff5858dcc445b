# Base layout of the game folder.
mkdir -p "$OUT/data"
