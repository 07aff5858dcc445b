# Music and movies: the playlists from data/Music, the tracks, jingles and movies synthesised
# and encoded by vhtool.
set -euo pipefail
mkdir -p "$OUT/data/Music"
cp -f "$DATA"/Music/*.csv "$DATA"/Music/*.txt "$OUT/data/Music/"
"$VHTOOL" make-music "$OUT/data/Music"
mv -f "$OUT/data/Music/credits.ogg" "$OUT/data/credits.ogg"
"$VHTOOL" make-movies "$OUT/data"
