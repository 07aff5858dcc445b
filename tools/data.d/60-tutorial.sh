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
  -e 's/^DescriptionLine3 = .*/DescriptionLine3 = A guided first turn as Germania./' "$dst/Info.ini"
# An event file listed by its path from the game folder names the scenario's own folder.
sed -i -e 's/^data\\scenarios\\Sample1939\\/data\\scenarios\\Tutorial1939\\/I' "$dst/event_files.txt"
"$VHTOOL" make-tutorial-marker "$dst/tutorial_marker.png"
