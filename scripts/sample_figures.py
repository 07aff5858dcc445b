#!/usr/bin/env python3
"""The 1939 sample's, the Invasion sample's and the generated game's self-play figures of
docs/figures.md, per seed and in all.

    python3 scripts/sample_figures.py BUILD_DIR SEEDS... [--jobs N] [--invasion | --generated]
    python3 scripts/sample_figures.py --self-test

SEEDS are numbers or ranges (1-16). Each seed is played for the sample's 28 turns (Invasion's 20)
by `vhtool selfplay` in BUILD_DIR/game with a save after every turn; the figures come from its
report and from the saves: the city hexes' controllers in map.wim and the on-map section of
air_units.csv. With --generated each seed plays 200 turns of the generated game (`vhtool
make-scenario`, its Turns raised) and the script exits with 1 when a game neither fights in its
last 20 turns nor is decided: two blocs at war whose armies no longer meet.
"""
import json
import math
import os
import re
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
WINTER = (11, 12, 1)  # November to January, when the west is quiet on land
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
        month, winter_strikes, by_month = 0, 0, {}
        for line in report.splitlines():
            if line.startswith("  ") and not line.startswith("   ") and ":" in line:
                country = line.split(":")[0].strip()
            if line.startswith("    air: strikes ") and country in ("Britannia", "Gallia"):
                allied_strikes += int(line.split()[2].rstrip(","))
                winter_strikes += int(line.split()[2].rstrip(",")) if month in WINTER else 0
                by_month[month] = by_month.get(month, 0) + int(line.split()[2].rstrip(","))
            if line.startswith("Turn "):
                turn = int(line.split()[1].rstrip(":"))
                month = int(line.split()[2].split("-")[1])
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
                "allied_strikes": allied_strikes, "winter_strikes": winter_strikes,
                "strikes_by_month": by_month,
                "research_after_3": sum(n for t, n in research.items() if t > 3)}
    finally:
        shutil.rmtree(work, ignore_errors=True)


INVASION_CITIES = {"Southbay": (12, 9), "Kingsport": (12, 4), "Eastmere": (17, 6), "Northfield": (19, 1)}
NORDMARK = 1


def read_invasion(report):
    """The landings' turns, Nordmark's attacks, and Insularia's air units lost on the ground and its
    air strikes. Insularia's are read turn by turn: a conquered country is left out of the report's
    summary."""
    turn, waves, attacks, lost, strikes, country = "", [], 0, 0, 0, ""
    for line in report.splitlines():
        if line.startswith("Turn "):
            turn = line.split(":")[0]
        elif line.startswith("Summary"):
            break
        elif line.startswith("  ") and not line.startswith("   ") and ": " in line:
            country = line.split(":")[0].strip()
            if country == "Nordmark":
                attacks += int(line.split("attacks ")[1].split(",")[0])
        elif line.startswith("    sea: ") and " lands at (" in line and (not waves or waves[-1] != turn):
            waves.append(turn)
        elif line.startswith("    air units destroyed on the ground: ") and "Insularia " in line:
            lost += int(re.search(r"Insularia (\d+)", line).group(1))
        elif line.startswith("    air: strikes ") and country == "Insularia":
            strikes += int(line.split()[2].rstrip(","))
    return len(waves), attacks, lost, strikes


def play_invasion(build, seed):
    work = tempfile.mkdtemp(prefix="sample_figures")
    try:
        saves, report = selfplay(build, work, "data/scenarios/Invasion", 20, seed)
        waves, attacks, lost, strikes = read_invasion(report)
        ever, most, held = set(), 0, set()
        for name in sorted(os.listdir(saves)):
            c = controllers(os.path.join(saves, name, "map.wim"), INVASION_CITIES)
            held = {city for city, who in c.items() if who == NORDMARK}
            ever |= held
            most = max(most, len(held))
        return {"seed": seed, "waves": waves, "attacks": attacks, "taken": sorted(ever), "most": most,
                "held_at_end": sorted(held), "lost_on_ground": lost, "strikes": strikes}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def rate(games, test):
    """How many games pass, their share with its 95 % (Wilson) interval, and the counts in each
    run of 16 seeds: the spread of a figure read from a few games."""
    n, k = len(games), sum(bool(test(g)) for g in games)
    z, p = 1.96, k / len(games)
    centre, half = (p + z * z / (2 * n)) / (1 + z * z / n), z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (
        1 + z * z / n)
    blocks = [sum(bool(test(g)) for g in games[i:i + 16]) for i in range(0, n, 16)]
    return "%d of %d (%.0f %%, %.0f to %.0f %%; by 16 seeds %s)" % (
        k, n, 100 * p, 100 * max(0, centre - half), 100 * min(1, centre + half), ", ".join(map(str, blocks)))


def summary_invasion(games):
    return ("%d games: a second wave lands in %s; Nordmark takes a second city in %s: Kingsport in %s, Eastmere "
            "in %s, Northfield in %s; it holds two cities at once in %s and one at the end in %s; %d to %d "
            "attacks a game; Insularia loses air units on its airfields in %s (%d in all, at most %d a game); "
            "its bombers strike land units in %s (%d strikes)"
            % (len(games), rate(games, lambda g: g["waves"] >= 2), rate(games, lambda g: len(g["taken"]) >= 2),
               rate(games, lambda g: "Kingsport" in g["taken"]), rate(games, lambda g: "Eastmere" in g["taken"]),
               rate(games, lambda g: "Northfield" in g["taken"]), rate(games, lambda g: g["most"] >= 2),
               rate(games, lambda g: g["held_at_end"]), min(g["attacks"] for g in games),
               max(g["attacks"] for g in games), rate(games, lambda g: g["lost_on_ground"]),
               sum(g["lost_on_ground"] for g in games), max(g["lost_on_ground"] for g in games),
               rate(games, lambda g: g["strikes"]), sum(g["strikes"] for g in games)))


GENERATED_TURNS, LAST_TURNS = 200, 20
WARRING = ("Allies", "Axis")


def make_generated(build, raise_turns=True):
    """A generated scenario in the game folder (where selfplay finds its rules), Turns raised past
    the run unless told to keep its default length; the caller removes it."""
    name = "GenFigures%d" % os.getpid()
    folder = os.path.join(build, "game", "data", "scenarios", name)
    subprocess.run([os.path.join(build, "vhtool"), "make-scenario", folder], check=True, capture_output=True)
    if not raise_turns:
        return folder
    info = os.path.join(folder, "Info.ini")
    text = open(info, encoding="cp1252").read().splitlines()
    open(info, "w", encoding="cp1252").write(
        "\n".join("Turns = %d" % (GENERATED_TURNS + 10) if l.replace(" ", "").startswith("Turns=") else l
                  for l in text) + "\n")
    return folder


def read_generated(report):
    """Land attacks per turn and each bloc's cities and land units at the end, from the report."""
    turn, attacks, blocs, after = 0, {}, {}, False
    for line in report.splitlines():
        if line.startswith("Turn "):
            turn = int(line.split()[1].rstrip(":"))
        elif line.startswith("Summary after"):
            after = True
        elif line.startswith("  ") and not line.startswith("   ") and ": " in line:
            name, rest = line.strip().split(": ", 1)
            if after and " cities " in rest:
                blocs[name] = {"cities": int(re.search(r"cities (\d+)", rest).group(1)),
                               "land units": int(re.search(r"land units (\d+)", rest).group(1))}
            elif not after and re.search(r"attacks (\d+),", rest):
                attacks[turn] = attacks.get(turn, 0) + int(re.search(r"attacks (\d+),", rest).group(1))
    return attacks, blocs


def judge_generated(attacks, blocs):
    """'fighting' (land attacks in the last turns), 'decided' (a warring bloc beaten: it holds a
    tenth of the other's cities at most; land units are not counted, since a beaten bloc's last
    pocket may keep its army) or 'stalled'."""
    if sum(n for t, n in attacks.items() if t > GENERATED_TURNS - LAST_TURNS):
        return "fighting"
    a, b = (blocs.get(name, {"cities": 0, "land units": 0})["cities"] for name in WARRING)
    return "decided" if min(a, b) * 10 <= max(a, b) else "stalled"


def play_generated(build, scenario, seed):
    work = tempfile.mkdtemp(prefix="sample_figures")
    try:
        env = dict(os.environ, VHTOOL_LOG=os.path.join(work, "vhtool_ConsoleOut.txt"))
        report = subprocess.run([os.path.join(build, "vhtool"), "selfplay", scenario, "--turns",
                                 str(GENERATED_TURNS), "--seed", str(seed)], cwd=os.path.join(build, "game"),
                                env=env, capture_output=True, text=True).stdout
        attacks, blocs = read_generated(report)
        per20 = [sum(n for t, n in attacks.items() if (t - 1) // 20 == k) for k in range(GENERATED_TURNS // 20)]
        return {"seed": seed, "attacks per 20 turns": per20,
                "last attack": max((t for t, n in attacks.items() if n), default=0),
                "end": {name: blocs.get(name) for name in WARRING}, "verdict": judge_generated(attacks, blocs)}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main_generated(build, seeds, jobs):
    folder = make_generated(build)
    try:
        scenario = os.path.relpath(folder, os.path.join(build, "game"))
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            games = list(pool.map(lambda s: play_generated(build, scenario, s), seeds))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for g in games:
        print(json.dumps(g))
    stalled = [g["seed"] for g in games if g["verdict"] == "stalled"]
    print("%d games of %d turns: fighting in the last %d turns in %d, decided in %d, stalled in %d%s"
          % (len(games), GENERATED_TURNS, LAST_TURNS, sum(g["verdict"] == "fighting" for g in games),
             sum(g["verdict"] == "decided" for g in games), len(stalled),
             " (seeds %s)" % ", ".join(map(str, stalled)) if stalled else ""))
    return 1 if stalled else 0


def generated_report(attacks_by_turn, allies, axis):
    """A selfplay report of the generated game, as short as the readers need: a country line per
    turn with its attacks and the summary's lines of the two warring blocs."""
    lines = []
    for turn, attacks in attacks_by_turn:
        lines += ["Turn %d: 1943-10 impulse 1" % turn,
                  "  Country1: war, moves 5, strategic 0, deployments 0, attacks %d, purchases 1, research 0, "
                  "cities 5, hexes 300, PP 3.0, land units 60" % attacks,
                  "    orders: garrison 1, backup 0, idle 0, advance 0, line 0, to front 59, safe front 0, "
                  "build-up 0, other 0; line hexes 0"]
    lines.append("Summary after turn 201:")
    for name, (cities, units) in (("Allies", allies), ("Axis", axis)):
        lines.append("  %s: countries 3, cities %d (captured 2), victory points 20, PP 300.0, land units %d, "
                     "attacks 900 (at 1:1 0), purchases 90, research 9, landings 0, convoys 30" % (name, cities, units))
    return "\n".join(lines)


INVASION_CONQUERED = """Turn 19: 1940-05 impulse 2
  Nordmark: war, moves 9, strategic 0, deployments 0, attacks 3, purchases 0, research 0, cities 5, hexes 90, PP 4.0, land units 12
    air units destroyed on the ground: Insularia 2
    sea: transport of 2 units lands at (12,9)
  Insularia: war, moves 2, strategic 0, deployments 0, attacks 1, purchases 0, research 0, cities 1, hexes 9, PP 1.0, land units 2
    air: strikes 4, fights 0, bombardments 0, paradrops 0
Turn 20: 1940-05 impulse 3
  Nordmark: war, moves 9, strategic 0, deployments 0, attacks 2, purchases 0, research 0, cities 6, hexes 99, PP 4.0, land units 12
Summary after turn 21:
  Axis: countries 1, cities 6 (captured 4), victory points 30, PP 4.0, land units 12, attacks 5 (at 1:1 0), purchases 0, research 0, landings 1, convoys 0, declarations of war 0, air fights 0, air strikes 0, strategic bombardments 0, air units lost on the ground 0
Winner: Axis (30 victory points), game over"""


def self_test():
    """The readers and the generated game's judgement on small reports."""
    last = GENERATED_TURNS - LAST_TURNS
    cases = [
        ("attacks in the last turns", judge_generated(*read_generated(generated_report(
            [(last, 40), (last + 1, 3)], (60, 700), (55, 650)))), "fighting"),
        ("a bloc beaten to a pocket", judge_generated(*read_generated(generated_report(
            [(last, 40), (last + 1, 0)], (110, 1516), (5, 11)))), "decided"),
        ("two armies that no longer meet", judge_generated(*read_generated(generated_report(
            [(last, 40), (last + 1, 0)], (65, 910), (50, 677)))), "stalled"),
        ("a beaten bloc's last pocket with its army", judge_generated(*read_generated(generated_report(
            [(last + 1, 0)], (9, 200), (106, 725)))), "decided"),
        ("more than a tenth of the other's cities", judge_generated(*read_generated(generated_report(
            [(last + 1, 0)], (12, 100), (107, 1802)))), "stalled"),
        ("a conquered Insularia's losses and strikes", read_invasion(INVASION_CONQUERED), (1, 5, 2, 4)),
    ]
    failed = [(name, got, want) for name, got, want in cases if got != want]
    for name, got, want in failed:
        print("sample_figures self-test: %s: %r, expected %r" % (name, got, want), file=sys.stderr)
    if not failed:
        print("sample_figures self-test: %d cases as expected" % len(cases))
    return not failed


def main(argv):
    if argv == ["--self-test"]:
        sys.exit(0 if self_test() else 1)
    jobs = 4
    invasion, generated = "--invasion" in argv, "--generated" in argv
    for flag in ("--invasion", "--generated"):
        if flag in argv:
            argv.remove(flag)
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
    if generated:
        sys.exit(main_generated(build, seeds, jobs))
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
          "on the ground %d; Britannia's and Gallia's bombers strike land units in %d (%d strikes; %d of them from "
          "November to January, in %s; by month from September: %s); Germania researches after turn 3 in %d"
          % (n, max(g["idle"] for g in games), sum(g["idle"] > 5 for g in games),
             sum(g["brigade"] is not None for g in games),
             sum(g["hammonia"] is not None and g["hammonia"] < 12 for g in games),
             sum(bool(g["monachium"] or g["ferraria"]) for g in games), sum(f <= 8 for f in falls),
             ", ".join(str(f) if f < 99 else "-" for f in falls), sum(g["lutetia"] is not None for g in games),
             ", ".join(str(g["lutetia"]) for g in games if g["lutetia"]), sum(g["allied_lost"] for g in games),
             sum(g["allied_strikes"] > 0 for g in games), sum(g["allied_strikes"] for g in games),
             sum(g["winter_strikes"] for g in games), rate(games, lambda g: g["winter_strikes"]),
             ", ".join(str(sum(g["strikes_by_month"].get(m, 0) for g in games)) for m in (9, 10, 11, 12, 1, 2, 3, 4)),
             sum(g["research_after_3"] > 0 for g in games)))


if __name__ == "__main__":
    main(sys.argv[1:])
