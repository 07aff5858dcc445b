#!/usr/bin/env python3
"""The sample scenario's units, fleets, commanders and unit names.

Writes land_units.csv, air_units.csv, naval_units.csv, fleets.csv, commanders.csv and
unit_names.csv into data/scenarios/Sample1939 from the map's text sources (terrain and owners)
and the scenario's countries and sea nodes, in the game's own file format (CR LF, no final line
break). Every land and air unit stands on a land hex its country owns, no two on one hex; every
fleet lies at a port of its country or at sea. The output is committed; run again after changing
the map:  python3 tools/sample_units.py
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAP = os.path.join(ROOT, "data", "maps", "Sample1939")
OUT = os.path.join(ROOT, "data", "scenarios", "Sample1939")


def grid(name):
    with open(os.path.join(MAP, name), encoding="ascii") as f:
        return [l.rstrip("\n") for l in f if not l.startswith("#")]


TERRAIN = grid("terrain.txt")
OWNERS = grid("owners.txt")

COUNTRIES = {1: "Britannia", 2: "Gallia", 3: "Polonia", 4: "Germania", 5: "Italia", 6: "Russia",
             7: "Hispania", 8: "Suecia", 9: "Turcia"}
# The country's land hexes in a spread order, so units are not all on the first row.
taken = set()


def hexes_of(country):
    digit = "0123456789ABCDEFGHIJ"[country]
    out = []
    for r, line in enumerate(OWNERS):
        for c, ch in enumerate(line):
            if ch == digit and TERRAIN[r][c] != "~":
                out.append((c, r))
    mid = len(out) // 2
    # from the middle outwards: the heart of the country first
    order = []
    for i in range(len(out)):
        j = mid + ((i + 1) // 2) * (1 if i % 2 else -1)
        if 0 <= j < len(out):
            order.append(out[j])
    return order


def free_hex(country, step=3):
    cands = hexes_of(country)
    for i in range(0, len(cands), step):
        h = cands[i]
        if h not in taken and all((h[0] + dc, h[1] + dr) not in taken for dc in (-1, 0, 1) for dr in (-1, 0, 1)):
            taken.add(h)
            return h
    for h in cands:
        if h not in taken:
            taken.add(h)
            return h
    sys.exit("no free hex for country %d" % country)


def city_hexes():
    with open(os.path.join(OUT, "cities.csv"), encoding="cp1252") as f:
        rows = [l.split(";") for l in f if l.strip() and not l.startswith("#")]
    return {(int(r[1]), int(r[2])) for r in rows}


def hex_neighbours(c, r):
    # an odd column stands half a hex higher than its even neighbours
    side = ((1, -1), (1, 0), (-1, 0), (-1, -1)) if c % 2 else ((1, 0), (1, 1), (-1, 1), (-1, 0))
    for dc, dr in ((0, -1), (0, 1)) + side:
        if 0 <= r + dr < len(TERRAIN) and 0 <= c + dc < len(TERRAIN[r + dr]):
            yield c + dc, r + dr


def coastal_hex(country, wanted):
    """The wanted hex, checked: a free land hex of the country beside the sea and on no city, so
    that a city's hex stays free for its garrison."""
    c, r = wanted
    beside_sea = any(TERRAIN[rr][cc] == "~" for cc, rr in hex_neighbours(c, r))
    if OWNERS[r][c] != str(country) or TERRAIN[r][c] == "~" or (c, r) in taken or (c, r) in city_hexes() or \
            not beside_sea:
        sys.exit("(%d, %d) is no free coastal hex of country %d" % (c, r, country))
    taken.add((c, r))
    return (c, r)


def write(name, title, header, rows):
    text = title + "\r\n" + header
    for row in rows:
        text += "\r\n" + row
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(text.encode("cp1252"))


# ---- commanders: (id, name, country, kind, skill, exp, state)
commanders = []


def commander(name, country, kind, skill, exp, assigned):
    cid = len(commanders) + 1
    commanders.append([cid, name, country, kind, skill, exp, 2 if assigned else 0])
    return cid


# ---- fleets: (id, name, country, node, formation)
FLEETS = [
    (1, "Home Fleet", 1, 8, 0), (2, "Channel Squadron", 1, 9, 0), (3, "Atlantic Squadron", 2, 10, 0),
    (4, "Mediterranean Squadron", 2, 11, 0), (5, "High Seas Fleet", 4, 13, 0), (6, "Raiders", 4, 2, 1),
    (7, "Regia Flotta", 5, 14, 0), (8, "Black Sea Fleet", 6, 16, 0), (9, "Baltic Flotilla", 3, 12, 0),
    (10, "Escuadra del Mediterraneo", 7, 17, 0), (11, "Kustflottan", 8, 18, 0), (12, "Straits Squadron", 9, 19, 0),
    # two squadrons that meet in the North Sea (a sea battle of the first impulse)
    (13, "North Sea Patrol", 1, 2, 0), (14, "Scouting Force", 4, 2, 0),
]
# the raiders start passive ("Is active?" 0)
PASSIVE_FLEETS = {"Raiders"}
fleet_rows = ["%d;%s;%d;%d;%d;0;0;-1;-1;-1;%d;" % (i, n, c, node, form, 0 if n in PASSIVE_FLEETS else 1)
              for i, n, c, node, form in FLEETS]

# ---- ships
ships = []  # dicts
reserve_ships = []
# naval kinds in the file: 0 none, 1..11 the kinds (1 light carrier .. 11 long-range submarine)
SHIP_SETS = {
    # country: [(type, name, kind, hp)]
    1: [(40, "Ark Regalis", 3, 12), (41, "Nelsonia", 4, 16), (42, "Exetera", 7, 10), (44, "Convoy Britannia", 0, 6),
        (45, "Landing Group Britannia", 0, 6)],
    2: [(41, "Richelia", 4, 15), (42, "Algeria", 7, 9), (43, "Surcoufa", 10, 5), (44, "Convoy Gallia", 0, 6)],
    3: [(43, "Orzela", 10, 4)],
    4: [(41, "Bismarcka", 6, 18), (42, "Hippera", 7, 10), (43, "U-Flotilla I", 11, 6), (44, "Convoy Germania", 0, 6),
        (42, "Atlantis", 9, 7)],
    5: [(41, "Littoria", 4, 16), (40, "Aquila", 1, 8), (43, "Marconia", 11, 5), (45, "Landing Group Italia", 0, 6)],
    6: [(41, "Marat", 4, 12), (43, "Shchuka", 10, 4)],
    7: [(42, "Canarias", 7, 9)],
    8: [(42, "Gotlandia", 8, 8)],
    9: [(41, "Yavuza", 5, 13)],
}
# the first fleet of each country takes the ships; the Raiders take the auxiliary cruiser
first_fleet = {}
for i, n, c, node, form in FLEETS:
    first_fleet.setdefault(c, i)
# the North Sea squadrons' ships: (fleet, country, type, name, kind, hp), numbered after the reserve
NORTH_SEA_SHIPS = [(13, 1, 40, "Furiosa", 3, 10), (13, 1, 41, "Valiantia", 4, 14), (13, 1, 42, "Aurora", 8, 8),
                   (13, 1, 42, "Aurora", 8, 8), (14, 4, 41, "Scharna", 5, 14), (14, 4, 42, "Emdena", 8, 8),
                   (14, 4, 43, "U-Flotilla III", 11, 6)]
ship_id = 0
for country, items in SHIP_SETS.items():
    for t, name, kind, hp in items:
        ship_id += 1
        fleet = first_fleet[country]
        if name == "Atlantis":
            fleet = 6
        if name in ("Exetera",):
            fleet = 2
        if name in ("Algeria", "Surcoufa"):
            fleet = 4
        ships.append(dict(id=ship_id, name=name, country=country, type=t, fleet=fleet, hp=hp, max=hp, cmd=-1,
                          kind=kind))
# reserve ships, one per some countries
for country, t, name in ((1, 42, "Belfastia"), (4, 43, "U-Flotilla II"), (6, 42, "Kirova")):
    ship_id += 1
    reserve_ships.append(dict(id=ship_id, name=name, country=country, type=t, fleet=-1, hp=8, max=8, cmd=-1,
                              kind=0 if t == 43 else 8))
for fleet, country, t, name, kind, hp in NORTH_SEA_SHIPS:
    ship_id += 1
    ships.append(dict(id=ship_id, name=name, country=country, type=t, fleet=fleet, hp=hp, max=hp, cmd=-1, kind=kind))

# ---- land units
land = []      # on the map
carried = []   # aboard a transport (type 44) or an amphibious ship (45)
reserve = []   # in the reserve pool
LAND_SETS = {
    1: [(0, "1st Infantry Division", 2, 100), (1, "I Corps", 3, 90), (4, "1st Armoured Division", 2, 80),
        (6, "1st Airborne Division", 2, 100)],
    2: [(1, "II Corps", 3, 100), (1, "III Corps", 2, 95), (0, "5th Infantry Division", 2, 100),
        (3, "I Mechanised Corps", 2, 85), (4, "2nd Armoured Division", 1, 70)],
    3: [(1, "Army Poznan", 2, 100), (0, "10th Infantry Division", 1, 90), (2, "10th Motorised Division", 1, 75)],
    4: [(5, "XIX Panzer Corps", 4, 100), (3, "XIV Motorised Corps", 3, 95), (1, "II Army Corps", 3, 100),
        (4, "1st Panzer Division", 3, 100), (6, "7th Flieger Division", 3, 90), (0, "12th Infantry Division", 2, 100)],
    5: [(1, "XX Army Corps", 2, 100), (2, "101st Motorised Division", 2, 90), (4, "Ariete Division", 1, 80)],
    6: [(1, "1st Rifle Corps", 2, 100), (1, "2nd Rifle Corps", 1, 100), (5, "1st Tank Corps", 2, 85),
        (0, "24th Rifle Division", 1, 100), (6, "1st Airborne Brigade", 1, 70)],
    7: [(1, "I Army Corps", 1, 100), (0, "Madrid Division", 1, 90)],
    8: [(0, "Norrland Division", 2, 100), (0, "Karelia Division", 1, 90)],
    9: [(1, "Thrace Corps", 1, 100), (0, "Anatolia Division", 1, 95)],
}
land_id = 0


def land_row(u):
    # 36 values: see the land file's column line
    return ("%d;%s;%d;%d;%d;%d;%d;%d;%d;0;0;%d;%d;%d;%d;%d;%d;0.000000;0;0;-1;-1;-1;-1;%d;0;%d;%d;%d;0;%d;%d;%d;0;%d;"
            "0.00;") % (u["id"], u["name"], u["country"], u["col"], u["row"], u["type"], u["level"], u["strength"],
                        u["ap"], u["sx"], u["sy"], u["ap"], u["transporter"], u["cmd"], u["reserve"], u["supply"],
                        u["para"], u["months"], u["tws"], u["lx"], u["ly"], u["avail"], u["exp"])


capitals = {1: (9, 10), 2: (14, 14), 3: (30, 16), 4: (23, 14), 5: (23, 25), 6: (40, 8), 7: (6, 27), 8: (27, 6),
            9: (37, 26)}
for country, items in LAND_SETS.items():
    for n, (t, name, level, strength) in enumerate(items):
        land_id += 1
        c, r = free_hex(country)
        sx, sy = capitals[country]
        land.append(dict(id=land_id, name=name, country=country, col=c, row=r, type=t, level=level,
                         strength=strength, ap=4 if t in (2, 3, 4, 5) else 3, sx=sx, sy=sy, transporter=-1, cmd=-1,
                         reserve=0, supply=10, para=0, months=-1, tws=0, lx=c, ly=r, avail=0, exp=5 * (level - 1)))
# Germania's infantry corps holds Berolinum from the start: a garrison that has to march in is
# drawn into the first turns' attacks first, and an enemy unit that retreats into an empty
# capital takes it. Suecia's division holds Holmia, which a single airborne drop would take.
GARRISONS = {"II Army Corps": 4, "Norrland Division": 8}
for u in land:
    if GARRISONS.get(u["name"]) == u["country"]:
        u["col"], u["row"] = u["lx"], u["ly"] = capitals[u["country"]]
        taken.add(capitals[u["country"]])
# The Winter War's front: Russia's rifle corps stands on the frontier across the water from
# Holmia, on the hex of Moscovia's region nearest to its war aim, so its build-up is complete as
# soon as Russia is at war; the tank corps waits at the foot of the isthmus that Suecia's Karelia
# Division holds.
STATIONS = {"1st Rifle Corps": (6, 32, 5), "1st Tank Corps": (6, 32, 7), "Karelia Division": (8, 31, 7)}
for u in land:
    if u["name"] in STATIONS:
        country, c, r = STATIONS[u["name"]]
        if u["country"] != country or OWNERS[r][c] != str(country) or TERRAIN[r][c] == "~" or (c, r) in taken:
            sys.exit("no room for %s at (%d, %d)" % (u["name"], c, r))
        u["col"], u["row"] = u["lx"], u["ly"] = c, r
        taken.add((c, r))
# the artificial harbour: Britannia's, on the south coast facing the Channel; always at full supply
# (SupplyLevels/MaximumSupply)
land_id += 1
hc, hr = coastal_hex(1, (9, 14))
harbour = dict(id=land_id, name="Mulberry A", country=1, col=hc, row=hr, type=60, level=1, strength=100, ap=0,
               sx=-1, sy=-1, transporter=-1, cmd=-1, reserve=0, supply=50, para=0, months=7, tws=1, lx=-1, ly=-1,
               avail=0, exp=0)
land.append(harbour)
# carried: one per transport / amphibious ship
for s in ships:
    if s["type"] not in (44, 45):
        continue
    land_id += 1
    name = ("Expeditionary Division " if s["type"] == 44 else "Marine Regiment ") + COUNTRIES[s["country"]]
    carried.append(dict(id=land_id, name=name, country=s["country"], col=-1, row=-1, type=0, level=1, strength=90,
                        ap=0, sx=-1, sy=-1, transporter=s["id"], cmd=-1, reserve=0, supply=8, para=0, months=-1,
                        tws=0, lx=-1, ly=-1, avail=0, exp=0))
# Britannia's airborne division is raised in the spring of 1940 (after so many turns in the
# reserve; its hex stays as it was drawn, so the units placed after it keep theirs): at the start
# its drop would reach any empty German city within its bombers' range (consts_Britannia.ini).
RAISED_LATER = {"1st Airborne Division": (1, 24)}
# reserve: a new unit for several countries
for u in [u for u in land if u["name"] in RAISED_LATER]:
    country, avail = RAISED_LATER[u["name"]]
    if u["country"] != country:
        sys.exit("%s is no unit of country %d" % (u["name"], country))
    land.remove(u)
    u.update(col=-1, row=-1, sx=-1, sy=-1, lx=-1, ly=-1, ap=0, reserve=1, avail=avail, level=1, exp=0)
    reserve.append(u)
for country, t, name, avail in ((1, 0, "2nd Infantry Division", 0), (4, 4, "10th Panzer Division", 3),
                                (6, 1, "3rd Rifle Corps", 1), (5, 6, "Folgore Division", 2), (2, 0, "Alpine Division", 0)):
    land_id += 1
    reserve.append(dict(id=land_id, name=name, country=country, col=-1, row=-1, type=t, level=1, strength=100, ap=0,
                        sx=-1, sy=-1, transporter=-1, cmd=-1, reserve=1, supply=10, para=0, months=-1, tws=0, lx=-1,
                        ly=-1, avail=avail, exp=0))
# Germania's port by the French border has a garrison of its own from the start: every infantry
# unit of the field army is drawn into the Polish campaign and then into the garrisons of what it
# takes, and an empty city falls to the first enemy unit that walks in, with the airfields around
# it. Numbered after every other land unit, so theirs stay as they were.
CITY_GARRISONS = [(4, 0, "20th Infantry Division", 2, (20, 11))]
for country, t, name, level, (c, r) in CITY_GARRISONS:
    if OWNERS[r][c] != str(country) or (c, r) in taken or (c, r) not in city_hexes():
        sys.exit("no city of country %d free for %s at (%d, %d)" % (country, name, c, r))
    taken.add((c, r))
    land_id += 1
    sx, sy = capitals[country]
    land.append(dict(id=land_id, name=name, country=country, col=c, row=r, type=t, level=level, strength=100, ap=3,
                     sx=sx, sy=sy, transporter=-1, cmd=-1, reserve=0, supply=10, para=0, months=-1, tws=0, lx=c, ly=r,
                     avail=0, exp=5 * (level - 1)))

# ---- air units
air = []
air_reserve = []
AIR_SETS = {
    1: [(20, "Fighter Command 11 Group", 2, 10), (22, "Bomber Command 5 Group", 2, 8)],
    2: [(20, "Groupe de Chasse I", 1, 8), (21, "Groupe de Bombardement I", 1, 7)],
    3: [(20, "Brygada Poscigowa", 1, 6)],
    4: [(20, "JG 26", 3, 10), (21, "StG 2", 3, 9), (22, "KG 1", 2, 10)],
    5: [(20, "4 Stormo", 2, 8), (21, "Stormo Bombardamento", 1, 7)],
    6: [(20, "1st Fighter Corps", 1, 9), (22, "DBA 1", 1, 8)],
    7: [(20, "Escuadra Azul", 1, 6)],
    8: [(20, "F 8 Wing", 1, 5)],
    9: [(21, "Turkish Bomber Wing", 1, 6)],
}
air_id = 0
for country, items in AIR_SETS.items():
    for t, name, level, strength in items:
        air_id += 1
        c, r = free_hex(country)
        sx, sy = capitals[country]
        air.append(dict(id=air_id, name=name, country=country, col=c, row=r, type=t, level=level, strength=strength,
                        cmd=-1, sx=sx, sy=sy, ap=5, sap=5, reserve=0, supply=10, recon=0, avail=0,
                        exp=5 * (level - 1), lock=1 if name == "JG 26" else 0))
# Airfields chosen by hand (name: country, column, row), away from where the German armour can
# strike in a turn and with friendly cities in rebase range to fall back to: Bomber Command in
# East Anglia, from where its bombers reach Germania; the French fighters on Lutetia's eastern
# approach, from where they already cover the capital, so no base by the border is worth the
# move; the French bombers on the Channel coast, from where they rebase forward by Lutetia and fall
# back to English airfields when the German armour comes near; Coastal Command at its northern
# base from the start; Germania's bombers and its reserve fighter in the north between Hammonia and
# Berolinum, a turn's march from both fronts (a new air unit is placed after the rebasing, at the
# city of most production points off the fronts: Monachium, by the French border); Polonia's
# pursuit brigade east of Varsovia, over the capital from the first day: no Polish airfield lies
# beyond the German armour's reach, and its fighters' rebase range (consts_Polonia.ini) takes it
# back to Gallia's cities when the armour comes near.
AIR_STATIONS = {"Bomber Command 5 Group": (1, 9, 12), "Groupe de Chasse I": (2, 16, 13),
                "Groupe de Bombardement I": (2, 11, 14), "Coastal Command 18 Group": (1, 6, 6),
                "KG 1": (4, 22, 12), "JG 51": (4, 23, 12), "Brygada Poscigowa": (3, 31, 17)}


def station(u):
    country, c, r = AIR_STATIONS[u["name"]]
    if u["country"] != country or OWNERS[r][c] != str(country) or TERRAIN[r][c] == "~" or (c, r) in taken or \
            (c, r) in city_hexes():
        sys.exit("no airfield for %s at (%d, %d)" % (u["name"], c, r))
    taken.add((c, r))
    u["col"], u["row"] = c, r
    u["sx"], u["sy"] = capitals[country]


for u in air:
    if u["name"] in AIR_STATIONS:
        station(u)
for country, t, name, strength, avail in ((1, 21, "Coastal Command 18 Group", 6, 1), (4, 20, "JG 51", 8, 2),
                                          (6, 21, "SB Regiment 3", 6, 3)):
    air_id += 1
    air_reserve.append(dict(id=air_id, name=name, country=country, col=-1, row=-1, type=t, level=1,
                            strength=strength, cmd=-1, sx=-1, sy=-1, ap=0, sap=0, reserve=1, supply=10, recon=0,
                            avail=avail, exp=0))
# A reserve unit with an airfield of its own stands there from the start instead, keeping its number.
for u in [u for u in air_reserve if u["name"] in AIR_STATIONS]:
    station(u)
    u.update(ap=5, sap=5, reserve=0, avail=0, lock=0)
    air_reserve.remove(u)
    air.append(u)


def air_row(u, on_map):
    row = "%d;%s;%d;%d;%d;%d;%d;%d;%d;0;0;%d;%d;%d;%d;%d;%d;%d;%d;%d;" % (
        u["id"], u["name"], u["country"], u["col"], u["row"], u["type"], u["level"], u["strength"], u["cmd"], u["sx"],
        u["sy"], u["ap"], u["sap"], u["reserve"], u["supply"], u["recon"], u["avail"], u["exp"])
    if on_map:
        row += "%d;" % u["lock"]
    return row


# ---- commanders (assigned and free)
def assign(unit, name, kind, skill, exp):
    unit["cmd"] = commander(name, unit["country"], kind, skill, exp, True)


by_name = {u["name"]: u for u in land + carried + air + ships}
assign(by_name["I Corps"], "Alanus Brookius", 0, 3, 20)
assign(by_name["II Corps"], "Mauritius Gamelinus", 0, 2, 10)
assign(by_name["XIX Panzer Corps"], "Heinricus Guderianus", 0, 5, 40)
assign(by_name["1st Panzer Division"], "Erwinus Rommelius", 0, 5, 30)
assign(by_name["XX Army Corps"], "Rodolfus Grazianus", 0, 2, 10)
assign(by_name["1st Tank Corps"], "Georgius Zhukovius", 0, 5, 35)
assign(by_name["Army Poznan"], "Tadeus Kutrzeba", 0, 3, 15)
assign(by_name["JG 26"], "Adolfus Gallandus", 1, 4, 25)
assign(by_name["Fighter Command 11 Group"], "Keithus Parkius", 1, 4, 20)
assign(by_name["Nelsonia"], "Andreas Cunninghamus", 2, 4, 25)
assign(by_name["Bismarcka"], "Guntherus Lutjensius", 2, 3, 15)
# a commander aboard a transport with his division: kept through a save and a load
assign(by_name["Expeditionary Division Britannia"], "Bernardus Montgomerius", 0, 4, 20)
for country, name, kind, skill, exp in ((1, "Haroldus Alexanderus", 0, 4, 15), (2, "Carolus Gallus", 0, 3, 5),
                                        (4, "Albertus Kesselringus", 1, 4, 20), (5, "Italus Balbus", 1, 3, 10),
                                        (6, "Ivan Konevius", 0, 3, 10), (4, "Ericus Raederus", 2, 4, 20),
                                        (7, "Franciscus Varela", 0, 2, 5), (9, "Fevzius Cakmakus", 0, 3, 10),
                                        (3, "Vladislaus Andersius", 0, 3, 10), (8, "Olaus Thornellus", 0, 2, 0)):
    commander(name, country, kind, skill, exp, False)

# ---- write
write("commanders.csv", "#Commanders",
      "#ID;Name;Country ID;Type [0=land 1=air 2=naval];Skill;Experience;"
      "State [0=not assigned 1=on his way to HQ 2=assigned]",
      ["%d;%s;%d;%d;%d;%d;%d;" % tuple(c) for c in commanders])
write("fleets.csv", "#Fleets",
      "#ID;Name;Country ID;Sea node ID;Formation [0=regular 1=raiders];Has Moved? [0=false 1=true];Order (AI);"
      "Destination sea node ID (AI);Invasion hex X(AI);Invasion hex Y (AI);Is active? [0=false 1=true]", fleet_rows)
LAND_HEADER = ("#ID;Name;Country ID;Hex X;Hex Y;Type;Level (1-5);Current strength (1-100);Action Points;"
               "Attacked [0=false 1=true];Was attacked [0=false 1=true];Supply source X;Supply source Y;Starting AP;"
               "TransporterID (-1=not on transporter);CommanderID (-1=no commander assigned);"
               "InReserve [0=false 1=true];ShoreBombEffect;Freeze time;AI - order;AI - targetX;AI - targetY;"
               "AI- ultimate target X;AI - ultimate targetY;Supply;EventsEffect;Number of turns from last paradrop;"
               "mulberry remaining time (months);Turns without supply;Trench bonus multiplier;Last X;Last Y;"
               "Available in turns;Special move used;Exp;Air strike effect;")
# carried units: those on transports (type 44) first, then those on amphibious ships (45)
ship_type = {s["id"]: s["type"] for s in ships}
carried.sort(key=lambda u: ship_type[u["transporter"]])
write("land_units.csv", "#Land units", LAND_HEADER, [land_row(u) for u in land + carried + reserve])
AIR_HEADER = ("#ID;Name;Country ID;Hex X;Hex Y;Type;Level (1-5);Strength;Commander ID (-1 = no commander assigned);"
              "Attacked [0=false 1=true];Was attacked [0=false 1=true];Supply source X;Supply source Y;Action Points;"
              "Starting AP;In reserve [0=false 1=true];Supply;Air recon done? [0=false 1=true];Available in turns;Exp")
write("air_units.csv", "#Air units", AIR_HEADER,
      ["#On map"] + [air_row(u, True) for u in air] + ["#In reserve"] + [air_row(u, False) for u in air_reserve])
NAVAL_HEADER = ("#ID;Name;Country ID;Type;Fleet ID;HP;Max HP;Commander ID (-1 = no commander assigned);"
                "In reserve [0=false 1=true];Shore bombardment done? [0=false 1=true];"
                "Airstrike done? [0=false 1=true];Available in turns;Recon done? [0=false 1=true] ;"
                "Can be repaired? [0=false 1=true];Exp;Special naval unit kind;Last turn in port")


def ship_row(s, reserve_row):
    return "%d;%s;%d;%d;%d;%d;%d;%d;%d;0;0;%d;0;1;%d;%d;0;" % (
        s["id"], s["name"], s["country"], s["type"], -1 if reserve_row else s["fleet"], s["hp"], s["max"],
        -1 if reserve_row else s["cmd"], 1 if reserve_row else 0, 2 if reserve_row else 0, 0 if reserve_row else 10,
        s["kind"])


write("naval_units.csv", "#Naval units", NAVAL_HEADER,
      ["#On map"] + [ship_row(s, False) for s in ships] + ["#In reserve"] + [ship_row(s, True) for s in reserve_ships])

# ---- unit names: the header names the countries' columns; an empty field takes the default
PATTERNS = ["Infantry Division", "Infantry Corps", "Motorised Division", "Mechanised Corps", "Armoured Division",
            "Armoured Corps", "Airborne Division", "Fighter Wing", "Tactical Bomber Wing", "Strategic Bomber Wing",
            "Carrier", "Battleship", "Cruiser", "Submarine Flotilla", "Transport Group", "Landing Group", "Harbour"]
OWN = {
    4: {1: "Infanterie-Division", 2: "Armeekorps", 5: "Panzer-Division", 6: "Panzerkorps", 8: "Jagdgeschwader",
        9: "Stukageschwader", 10: "Kampfgeschwader", 14: "U-Flottille"},
    5: {1: "Divisione di Fanteria", 2: "Corpo d'Armata", 5: "Divisione Corazzata", 12: "Corazzata"},
    6: {1: "Rifle Division", 2: "Rifle Corps", 6: "Tank Corps", 7: "Airborne Brigade"},
    2: {1: "Division d'Infanterie", 2: "Corps d'Armee", 8: "Groupe de Chasse"},
}
names = ["# Name patterns of new units: template number (1-17), default pattern, then one column per country",
         "# (the header row, whose first field is empty, gives each column's country ID)",
         ";Default;" + ";".join(str(c) for c in COUNTRIES) + ";"]
for i, p in enumerate(PATTERNS, start=1):
    names.append("%d;%s;" % (i, p) + "".join(OWN.get(c, {}).get(i, "") + ";" for c in COUNTRIES))
with open(os.path.join(OUT, "unit_names.csv"), "wb") as f:
    f.write("\r\n".join(names).encode("cp1252") + b"\r\n")

print("land %d (+%d aboard, %d in reserve), air %d (+%d in reserve), ships %d (+%d in reserve), fleets %d, "
      "commanders %d" % (len(land), len(carried), len(reserve), len(air), len(air_reserve), len(ships),
                         len(reserve_ships), len(FLEETS), len(commanders)))
