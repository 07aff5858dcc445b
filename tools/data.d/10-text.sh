# Settings files and the English string base: every data/lang/ENG/*.tsv, read in name order
# as one table, becomes lang_ENG.db.
set -euo pipefail
cp "$DATA/CoreSettings.ini" "$DATA/Settings.ini" "$OUT/"
shopt -s nullglob
tsv=("$DATA"/lang/ENG/*.tsv)
if [ ${#tsv[@]} -eq 0 ]; then
  echo "10-text.sh: no string-base sources in $DATA/lang/ENG" >&2
  exit 1
fi
"$VHTOOL" langdb build "${tsv[@]}" "$OUT/lang_ENG.db"
