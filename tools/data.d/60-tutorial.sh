#!/usr/bin/env bash
# The tutorial scenario: the sample scenario as built above, with its tutorial steps, marker
# picture and an Info.ini of its own, so the tutorial list has one entry.
set -euo pipefail
src="$OUT/data/scenarios/Sample1939"
dst="$OUT/data/scenarios/Tutorial1939"
rm -rf "$dst"
cp -R "$src" "$dst"
cp "$DATA/tutorials/Tutorial1939/tutorial.csv" "$DATA/tutorials/Tutorial1939/markers.csv" "$dst/"
sed -i -e 's/^Name = .*/Name = Tutorial: first steps/' -e 's/^ScenarioName = .*/ScenarioName = Tutorial1939/' \
  -e 's/^DescriptionLine1 = .*/DescriptionLine1 = September 1939. Germania stands against Britannia, Gallia and Polonia,/' \
  -e 's/^DescriptionLine2 = .*/DescriptionLine2 = while Italia, Russia and the neutral states watch./' \
  -e 's/^DescriptionLine3 = .*/DescriptionLine3 = A guided first turn as Germania./' "$dst/Info.ini"
# An event file listed by its path from the game folder names the scenario's own folder.
sed -i -e 's/^data\\scenarios\\Sample1939\\/data\\scenarios\\Tutorial1939\\/I' "$dst/event_files.txt"
# The tutorial makes the Axis human; the player is to play Germania alone, so Italia stands aside
# as in September 1939: neutral, leaning to the Axis, at peace with everyone.
italia=5
awk -F';' -v OFS=';' -v id=$italia '$1 == id { $8 = 0; $11 = 60 } { print }' "$dst/countries.csv" >"$dst/countries.tmp"
mv "$dst/countries.tmp" "$dst/countries.csv"
awk -F';' -v OFS=';' -v id=$italia '/^[0-9]/ { $(id + 2) = 0; if ($1 == id) for (i = 3; i <= NF; ++i) $i = $i ~ /\r$/ ? "0\r" : 0 } { print }' \
  "$dst/relations.csv" >"$dst/relations.tmp"
mv "$dst/relations.tmp" "$dst/relations.csv"
# Germania fights on two fronts without Italia: its air units that fall back from the Polish front
# keep to the nearest hex out of the Polish armour's reach, not one by the French border.
germania=4
awk -v id=$germania 'BEGIN { FS = OFS = ";" } /^Country;/ { country = $2 + 0 }
  country == id && /^SafeDistanceMultiplierForAirUnitWithdraw;/ { sub(/^[0-9.]+/, "1.0000", $2) } { print }' "$dst/ai_data.csv" >"$dst/ai_data.tmp"
mv "$dst/ai_data.tmp" "$dst/ai_data.csv"
"$VHTOOL" make-tutorial-marker "$dst/tutorial_marker.png"
