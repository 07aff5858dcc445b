#!/usr/bin/env python3
"""The 1939 sample's and the Invasion sample's self-play figures of docs/figures.md, per seed and
in all.

    python3 scripts/sample_figures.py BUILD_DIR SEEDS... [--jobs N] [--invasion]

SEEDS are numbers or ranges (1-16). Each seed is played for the sample's 28 turns (Invasion's 20)
by `vhtool selfplay` in BUILD_DIR/game with a save after every turn; the figures come from its
report and from the saves: the city hexes' controllers in map.wim and the on-map section of
air_units.csv.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SCENARIO = "data/scenarios/Sample1939"
TURNS = 28
CITIES = {"Varsovia": (30, 16), "Hammonia": (20, 11), "Monachium": (21, 19), "Ferraria": (22, 17),
          "Lutetia": (14, 14)}
ALLIES = {1, 2, 3}  # Britannia, Gallia, Polonia
BRIGADE = "Brygada Poscigowa"
HEADER, RECORD, CONTROLLER = 268, 59, 6  # map.wim: header size, hex record size, controller byte


def controllers(map_file, cities=CITIES):
    data = open(map_file, "rb").read()
    width = struct.unpack_from("<H", data, HEADER - 4)[0]
    return {name: data[HEADER + (c + r * width) * RECORD + CONTROLLER] for name, (c, r) in cities.items()}


def on_map(air_file):
    names, section = set(), None
    for line in open(air_file, encoding="cp1252"):
        if line.startswith("#"):
            section = "map" if line.startswith("#On map") else section if "reserve" not in line else "reserve"
            continue
        fields = line.split(";")
        if section == "map" and len(fields) > 2:
            names.add(fields[1])
    return names


def selfplay(build, work, scenario, turns, seed):
    """vhtool selfplay's report, with a save after every turn in work/saves. Its log goes into
    work too, so that runs side by side leave none in the temp folder: the caller removes work."""
    saves = os.path.join(work, "saves")
    os.makedirs(saves)
    env = dict(os.environ, VHTOOL_LOG=os.path.join(work, "vhtool_ConsoleOut.txt"))
    return saves, subprocess.run([os.path.join(build, "vhtool"), "selfplay", scenario, "--turns", str(turns),
                                  "--seed", str(seed), "--save-every", "1", saves], cwd=os.path.join(build, "game"),
                                 env=env, capture_output=True, text=True).stdout


def play(build, seed):
    work = tempfile.mkdtemp(prefix="sample_figures")
    try:
        saves, report = selfplay(build, work, SCENARIO, TURNS, seed)
        turn, attacks, research, allied_lost, country, allied_strikes = 0, {}, {}, 0, "", 0
        for line in report.splitlines():
            if line.startswith("  ") and not line.startswith("   ") and ":" in line:
                country = line.split(":")[0].strip()
            if line.startswith("    air: strikes ") and country in ("Britannia", "Gallia"):
                allied_strikes += int(line.split()[2].rstrip(","))
            if line.startswith("Turn "):
                turn = int(line.split()[1].rstrip(":"))
            elif line.startswith("  Germania: "):
                fields = dict(f.strip().rsplit(" ", 1) for f in line.split(", ")[1:] if " " in f.strip())
                attacks[turn], research[turn] = int(fields["attacks"]), int(fields["research"])
            elif line.startswith("  Allies: ") and "lost on the ground" in line:
                allied_lost = int(line.rsplit(" ", 1)[1])
        last = max((t for t, n in attacks.items() if n), default=0)
        held, brigade = {}, None
        # A save is named by the turn that follows it.
        for name in sorted(os.listdir(saves)):
            after = int(name.split("_")[1]) - 1
            held[after] = controllers(os.path.join(saves, name, "map.wim"))
            if brigade is None and BRIGADE in on_map(os.path.join(saves, name, "air_units.csv")):
                brigade = after

        def first(city, allied):
            return next((t for t in sorted(held) if (held[t][city] in ALLIES) == allied), None)

        return {"seed": seed, "idle": max(attacks) - last if attacks else TURNS,
                "varsovia": first("Varsovia", False), "hammonia": first("Hammonia", True),
                "monachium": first("Monachium", True), "ferraria": first("Ferraria", True),
                "lutetia": first("Lutetia", False), "brigade": brigade, "allied_lost": allied_lost,
                "allied_strikes": allied_strikes,
                "research_after_3": sum(n for t, n in research.items() if t > 3)}
    finally:
        shutil.rmtree(work, ignore_errors=True)


INVASION_CITIES = {"Southbay": (12, 9), "Kingsport": (12, 4), "Eastmere": (17, 6), "Northfield": (19, 1)}
NORDMARK = 1


def play_invasion(build, seed):
    work = tempfile.mkdtemp(prefix="sample_figures")
    try:
        saves, report = selfplay(build, work, "data/scenarios/Invasion", 20, seed)
        turn, waves, attacks, lost, strikes = "", [], 0, 0, 0
        for line in report.splitlines():
            if line.startswith("Turn "):
                turn = line.split(":")[0]
            elif line.startswith("    sea: ") and " lands at (" in line and (not waves or waves[-1] != turn):
                waves.append(turn)
            elif line.startswith("  Nordmark: "):
                attacks += int(line.split("attacks ")[1].split(",")[0])
            elif line.startswith("  Allies: "):
                lost = int(line.rsplit(" ", 1)[1])
                strikes = int(line.split("air strikes ")[1].split(",")[0])
        ever, most, held = set(), 0, set()
        for name in sorted(os.listdir(saves)):
            c = controllers(os.path.join(saves, name, "map.wim"), INVASION_CITIES)
            held = {city for city, who in c.items() if who == NORDMARK}
            ever |= held
            most = max(most, len(held))
        return {"seed": seed, "waves": len(waves), "attacks": attacks, "taken": sorted(ever), "most": most,
                "held_at_end": sorted(held), "lost_on_ground": lost, "strikes": strikes}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def summary_invasion(games):
    return ("%d games: a second wave lands in %d; Nordmark takes Kingsport in %d, Eastmere in %d and Northfield in "
            "%d, holds two "
            "cities at once in %d and one at the end in %d; %d to %d attacks a game; Insularia's air units lost "
            "on the ground %d (at most %d a game); its bombers strike land units in %d (%d strikes)"
            % (len(games), sum(g["waves"] >= 2 for g in games), sum("Kingsport" in g["taken"] for g in games),
               sum("Eastmere" in g["taken"] for g in games), sum("Northfield" in g["taken"] for g in games),
               sum(g["most"] >= 2 for g in games),
               sum(bool(g["held_at_end"]) for g in games), min(g["attacks"] for g in games),
               max(g["attacks"] for g in games), sum(g["lost_on_ground"] for g in games),
               max(g["lost_on_ground"] for g in games), sum(g["strikes"] > 0 for g in games),
               sum(g["strikes"] for g in games)))


def main(argv):
    jobs = 4
    invasion = "--invasion" in argv
    if invasion:
        argv.remove("--invasion")
    if "--jobs" in argv:
        i = argv.index("--jobs")
        jobs = int(argv[i + 1])
        del argv[i:i + 2]
    if len(argv) < 2:
        sys.exit(__doc__)
    build, seeds = os.path.abspath(argv[0]), []
    for a in argv[1:]:
        lo, _, hi = a.partition("-")
        seeds += range(int(lo), int(hi or lo) + 1)
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        games = list(pool.map(lambda s: (play_invasion if invasion else play)(build, s), seeds))
    for g in games:
        print(json.dumps(g))
    if invasion:
        print(summary_invasion(games))
        return
    n = len(games)
    falls = sorted(g["varsovia"] or 99 for g in games)
    print("%d games: Germania's last turns without an attack at most %d (over 5 in %d); the pursuit brigade on "
          "the map in %d; the Allies hold Hammonia before turn 12 in %d, Monachium or Ferraria ever in %d; "
          "Varsovia falls by turn 8 in %d (turns %s); Lutetia falls in %d (turns %s); Allied air units lost "
          "on the ground %d; Britannia's and Gallia's bombers strike land units in %d (%d strikes); Germania "
          "researches after turn 3 in %d"
          % (n, max(g["idle"] for g in games), sum(g["idle"] > 5 for g in games),
             sum(g["brigade"] is not None for g in games),
             sum(g["hammonia"] is not None and g["hammonia"] < 12 for g in games),
             sum(bool(g["monachium"] or g["ferraria"]) for g in games), sum(f <= 8 for f in falls),
             ", ".join(str(f) if f < 99 else "-" for f in falls), sum(g["lutetia"] is not None for g in games),
             ", ".join(str(g["lutetia"]) for g in games if g["lutetia"]), sum(g["allied_lost"] for g in games),
             sum(g["allied_strikes"] > 0 for g in games), sum(g["allied_strikes"] for g in games),
             sum(g["research_after_3"] > 0 for g in games)))


if __name__ == "__main__":
    main(sys.argv[1:])
