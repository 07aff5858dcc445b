#!/usr/bin/env python3
"""How the computer players move, read from a save after every turn of `vhtool selfplay`: the
figures of docs/figures.md on units that go back and forth, pockets left standing and air units
lost on their airfields, for the samples and the generated game.

    python3 scripts/play_figures.py BUILD_DIR SCENARIO SEEDS... [--turns N] [--jobs N]
    python3 scripts/play_figures.py --self-test

SCENARIO is Sample1939, Invasion, Breakthrough (played for their own length: 28, 20 and 12
turns) or generated (`vhtool make-scenario` at its default length, 100 turns). SEEDS are numbers
or ranges (1-16). Per game it prints:
- returns: a land unit on hex A, then B, then A again in three turns in a row with the same order
  and target all three turns (two units trading a hex make two), and the units that alternate for
  four turns or more (A, B, A, B); apart from them, the returns whose order went from "advance" to
  "to front" or back and again (a unit sent at an enemy city one turn and to a front city the
  next);
- pockets: cities ringed by the enemy (the land round them of their country and of the countries
  fighting beside it, not at war with it and at war with one of its enemies, borders only the
  land of countries at war with it, or water, and touches theirs; an island is no pocket; at most
  six cities in the ring) and held in such a
  ring by the same country for 20 turns;
- air units lost on the ground: those the report counts, and of them those that stood within 2
  hexes of an enemy land unit at the end of the turn before (the turn they could have left);
- the generated game's land attacks in its last 20 turns.
"""
import json
import math
import os
import shutil
import struct
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from sample_figures import make_generated, selfplay

HEADER, RECORD, TERRAIN, CONTROLLER = 268, 59, 0, 6  # map.wim: header, hex record, its bytes
LENGTHS = {"Sample1939": 28, "Invasion": 20, "Breakthrough": 12, "generated": 100}
POCKET_TURNS, POCKET_CITIES, AIR_DANGER = 20, 6, 2


def hex_distance(x1, y1, x2, y2):
    """The game's hexDistance (src/base/helpers.h): offset columns, even ones half a hex lower."""
    dx, dy, diff = abs(x1 - x2), abs(y2 - y1), y2 - y1
    odd = x1 % 2 != 0
    if dx % 2:
        if odd and -((dx + 1) // 2) <= diff <= dx // 2:
            return dx
        if not odd and -(dx // 2) <= diff <= (dx + 1) // 2:
            return dx
        if (not odd and y2 < y1) or (odd and y1 < y2):
            return dy + dx // 2 + 1
        return dy + dx // 2
    if (dx + 1) // 2 >= dy:
        return dx
    return dy + dx // 2


def neighbours(c, r, width, height):
    for dc in (-1, 0, 1):
        for dr in (-1, 0, 1):
            n = (c + dc, r + dr)
            if (dc or dr) and 0 <= n[0] < width and 0 <= n[1] < height and hex_distance(c, r, *n) == 1:
                yield n


def read_rows(path):
    return [l.rstrip("\r\n").split(";") for l in open(path, encoding="cp1252") if l.strip() and not l.startswith("#")]


def read_save(folder):
    """Land units (id: column, row, country, order and targets), air units on the map (id: column,
    row, country), the war matrix, the city hexes and the map's terrain and controllers."""
    land = {}
    for f in read_rows(os.path.join(folder, "land_units.csv")):
        if len(f) > 23 and f[16] == "0" and int(f[3]) >= 0:
            land[int(f[0])] = (int(f[3]), int(f[4]), int(f[2]), tuple(int(x) for x in f[19:24]))
    air, section = {}, None
    for line in open(os.path.join(folder, "air_units.csv"), encoding="cp1252"):
        if line.startswith("#"):
            section = "map" if line.startswith("#On map") else "reserve" if "reserve" in line else section
            continue
        f = line.split(";")
        if section == "map" and len(f) > 4:
            air[int(f[0])] = (int(f[3]), int(f[4]), int(f[2]))
    war = {}
    for f in read_rows(os.path.join(folder, "relations.csv")):
        war[int(f[0])] = {i + 1 for i, v in enumerate(f[2:]) if v.strip() == "1"}
    cities = {(int(f[1]), int(f[2])) for f in read_rows(os.path.join(folder, "cities.csv")) if len(f) > 3}
    data = open(os.path.join(folder, "map.wim"), "rb").read()
    width, height = struct.unpack_from("<HH", data, HEADER - 4)
    hexes = [(data[HEADER + i * RECORD + TERRAIN], data[HEADER + i * RECORD + CONTROLLER])
             for i in range(width * height)]
    return {"land": land, "air": air, "war": war, "cities": cities, "width": width, "height": height,
            "hexes": hexes}


ADVANCE, TO_FRONT = 4, 6  # the computer's order codes (src/ai/country_ai.h)


def count_returns(tracks):
    """tracks: unit id -> [(turn, position, order and targets)] in turn order. Returns (returns,
    units alternating for four turns or more, returns alternating between advance and to front)."""
    returns, alternating, advance_front = 0, 0, 0
    for track in tracks.values():
        run, longest = 0, 0
        for a, b, c in zip(track, track[1:], track[2:]):
            moved_back = c[0] - a[0] == 2 and a[1] == c[1] != b[1]
            back = moved_back and a[2] == b[2] == c[2]
            returns += back
            advance_front += moved_back and a[2][0] == c[2][0] and {a[2][0], b[2][0]} == {ADVANCE, TO_FRONT}
            run = run + 1 if back else 0
            longest = max(longest, run)
        alternating += longest >= 2
    return returns, alternating, advance_front


def ringed_cities(save):
    """city position -> (controller, frozenset of its ring's cities) for every city in a ring of
    at most POCKET_CITIES cities whose land borders only enemies' land or water."""
    w, h, hexes, war = save["width"], save["height"], save["hexes"], save["war"]
    seen, out = set(), {}
    for start in save["cities"]:
        i = start[0] + start[1] * w
        if start in seen or not (0 <= i < len(hexes)) or hexes[i][0] == 0 or hexes[i][1] == 0:
            continue
        owner, stack, ring, ringed, touches = hexes[i][1], [start], {start}, True, False
        enemies = war.get(owner, set())
        side = {owner} | {k for k, v in war.items() if k not in enemies and v & enemies}
        while stack:
            c, r = stack.pop()
            for n in neighbours(c, r, w, h):
                terrain, who = hexes[n[0] + n[1] * w]
                if n in ring or terrain == 0:
                    continue
                if who in side:
                    ring.add(n)
                    stack.append(n)
                elif who in enemies:
                    touches = True
                else:
                    ringed = False
        seen |= ring
        mine = frozenset(ring & save["cities"])
        if ringed and touches and len(mine) <= POCKET_CITIES:
            for city in mine:
                out[city] = (hexes[city[0] + city[1] * w][1], mine)
    return out


def long_pockets(rings_by_turn):
    """The rings (their cities when the POCKET_TURNS-th turn in a row is reached) in which a city
    stood held by the same country for POCKET_TURNS turns in a row."""
    streak, pockets = {}, set()
    for turn, rings in rings_by_turn:
        streak = {city: (streak[city][0] + 1 if city in streak and streak[city][1] == owner else 1, owner)
                  for city, (owner, _) in rings.items()}
        for city, (n, _) in streak.items():
            if n == POCKET_TURNS:
                pockets.add(rings[city][1])
    return len({min(p) for p in pockets})


def air_lost_near_enemy(before, after, lost_by_country):
    """Of the air units the report counts as lost on the ground this turn (country -> count), how
    many of the units that left the map stood within AIR_DANGER hexes of an enemy land unit in the
    save before."""
    near = {}
    for uid, (c, r, owner) in before["air"].items():
        if uid in after["air"]:
            continue
        enemies = before["war"].get(owner, ())
        if any(o in enemies and hex_distance(c, r, lc, lr) <= AIR_DANGER for lc, lr, o, _ in before["land"].values()):
            near[owner] = near.get(owner, 0) + 1
    return sum(min(n, near.get(country, 0)) for country, n in lost_by_country.items())


def read_report(report, names):
    """Per turn: the land attacks of all countries and the air units each country lost on the
    ground (names: country name -> id)."""
    turn, attacks, lost = 0, {}, {}
    for line in report.splitlines():
        if line.startswith("Turn "):
            turn = int(line.split()[1].rstrip(":"))
        elif line.startswith("Summary"):
            break
        elif line.startswith("  ") and not line.startswith("   ") and "attacks " in line:
            attacks[turn] = attacks.get(turn, 0) + int(line.split("attacks ")[1].split(",")[0])
        elif line.startswith("    air units destroyed on the ground: "):
            for part in line.split(": ", 1)[1].split(", "):
                name, n = part.rsplit(" ", 1)
                if name in names:
                    lost.setdefault(turn, {})[names[name]] = lost.get(turn, {}).get(names[name], 0) + int(n)
    return attacks, lost


def play(build, scenario, turns, seed):
    work = tempfile.mkdtemp(prefix="play_figures")
    try:
        saves, report = selfplay(build, work, scenario, turns, seed)
        folders = sorted(os.listdir(saves), key=lambda n: int(n.split("_")[1]))
        names = {}
        tracks, rings, lost_near, previous = {}, [], 0, None
        first = os.path.join(saves, folders[0]) if folders else None
        if first:
            names = {f[1]: int(f[0]) for f in read_rows(os.path.join(first, "relations.csv"))}
        attacks, lost = read_report(report, names)
        for name in folders:
            turn = int(name.split("_")[1]) - 1  # a save is named by the turn that follows it
            save = read_save(os.path.join(saves, name))
            for uid, (c, r, _, order) in save["land"].items():
                tracks.setdefault(uid, []).append((turn, (c, r), order))
            rings.append((turn, ringed_cities(save)))
            if previous:
                lost_near += air_lost_near_enemy(previous, save, lost.get(turn, {}))
            previous = save
            shutil.rmtree(os.path.join(saves, name), ignore_errors=True)
        returns, alternating, advance_front = count_returns(tracks)
        return {"seed": seed, "returns": returns, "alternating units": alternating,
                "advance and to front returns": advance_front,
                "pockets left 20 turns": long_pockets(rings),
                "air lost on the ground": sum(sum(v.values()) for v in lost.values()),
                "of them within 2 of an enemy": lost_near,
                "attacks in the last 20 turns": sum(n for t, n in attacks.items() if t > turns - 20)}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def spread(values):
    values = sorted(values)
    mean = sum(values) / len(values)
    sd = math.sqrt(sum((v - mean) ** 2 for v in values) / max(1, len(values) - 1))
    return "%d in all, %.1f a game (sd %.1f; %d to %d, median %s; in %d of %d games)" % (
        sum(values), mean, sd, values[0], values[-1], values[len(values) // 2], sum(v > 0 for v in values), len(values))


def summary(games):
    keys = ["returns", "alternating units", "advance and to front returns", "pockets left 20 turns", "air lost on the ground",
            "of them within 2 of an enemy", "attacks in the last 20 turns"]
    return "\n".join("%s: %s" % (k, spread([g[k] for g in games])) for k in keys)


def self_test():
    track = {1: [(1, (0, 0), (6, 5, 5, -1, -1)), (2, (1, 0), (6, 5, 5, -1, -1)), (3, (0, 0), (6, 5, 5, -1, -1)),
                 (4, (1, 0), (6, 5, 5, -1, -1))],
             4: [(1, (0, 0), (4, 7, 7, -1, -1)), (2, (1, 0), (6, 5, 5, -1, -1)), (3, (0, 0), (4, 7, 7, -1, -1)),
                 (4, (1, 0), (6, 5, 5, -1, -1)), (5, (2, 0), (4, 7, 7, -1, -1))],
             2: [(1, (0, 0), (1, 5, 5, -1, -1)), (2, (1, 0), (6, 5, 5, -1, -1)), (3, (0, 0), (6, 5, 5, -1, -1))],
             3: [(1, (0, 0), (6, 5, 5, -1, -1)), (3, (1, 0), (6, 5, 5, -1, -1)), (4, (0, 0), (6, 5, 5, -1, -1))]}
    # A 5x5 map of land: country 1 holds a city at (2,2) and its neighbours, country 2 the rest.
    def small_map(rest, war):
        hexes = [(1, rest)] * 25
        for c, r in [(2, 2)] + list(neighbours(2, 2, 5, 5)):
            hexes[c + r * 5] = (1, 1)
        return {"width": 5, "height": 5, "hexes": hexes, "cities": {(2, 2)}, "war": war}
    at_war = small_map(2, {1: {2}, 2: {1}})
    at_peace = small_map(2, {})
    island = dict(at_war, hexes=[(0, 0) if who != 1 else (1, 1) for _, who in at_war["hexes"]])
    rings = [(t, ringed_cities(at_war)) for t in range(POCKET_TURNS)]
    before = {"air": {7: (0, 0, 1), 8: (4, 4, 1)}, "land": {1: (1, 0, 2, ()), 2: (4, 0, 2, ())}, "war": {1: {2}}}
    after = {"air": {}}
    cases = [
        ("a unit back and forth for four turns, one whose order changed, one a turn apart, one sent "
         "at an enemy city and to the front on alternate turns", count_returns(track), (2, 1, 2)),
        ("a city ringed by an enemy's land", sorted(ringed_cities(at_war)), [(2, 2)]),
        ("a city beside a country at peace", ringed_cities(at_peace), {}),
        ("an island", ringed_cities(island), {}),
        ("a ring for 20 turns", long_pockets(rings), 1),
        ("a ring for 19 turns", long_pockets(rings[1:]), 0),
        ("two air units lost, one beside an enemy", air_lost_near_enemy(before, after, {1: 2}), 1),
        ("hex distances", [hex_distance(0, 0, 1, 0), hex_distance(1, 0, 2, 1), hex_distance(0, 0, 0, 3)], [1, 2, 3]),
    ]
    failed = [(n, got, want) for n, got, want in cases if got != want]
    for n, got, want in failed:
        print("play_figures self-test: %s: %r, expected %r" % (n, got, want), file=sys.stderr)
    if not failed:
        print("play_figures self-test: %d cases as expected" % len(cases))
    return not failed


def main(argv):
    if argv == ["--self-test"]:
        sys.exit(0 if self_test() else 1)
    jobs, turns = 3, None
    for flag in ("--jobs", "--turns"):
        if flag in argv:
            i = argv.index(flag)
            if flag == "--jobs":
                jobs = int(argv[i + 1])
            else:
                turns = int(argv[i + 1])
            del argv[i:i + 2]
    if len(argv) < 3 or argv[1] not in LENGTHS:
        sys.exit(__doc__)
    build, name, seeds = os.path.abspath(argv[0]), argv[1], []
    for a in argv[2:]:
        lo, _, hi = a.partition("-")
        seeds += range(int(lo), int(hi or lo) + 1)
    turns = turns or LENGTHS[name]
    folder = make_generated(build, raise_turns=False) if name == "generated" else None
    try:
        scenario = os.path.relpath(folder, os.path.join(build, "game")) if folder else "data/scenarios/" + name
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            games = list(pool.map(lambda s: play(build, scenario, turns, s), seeds))
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)
    for g in games:
        print(json.dumps(g))
    print("%s, %d turns, %d games:" % (name, turns, len(games)))
    print(summary(games))


if __name__ == "__main__":
    main(sys.argv[1:])
