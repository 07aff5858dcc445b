#pragma once
// The unit files of a scenario or saved game and the steps that finish the units after a load:
// land_units.csv, air_units.csv, naval_units.csv, commanders.csv, unit_names.csv,
// temporary_visible.csv and airship_attacks.csv. Each format is described once as a table of
// columns (base/record_table.h) that drives both its reader and its writer.
//
// The readers take the live model (gModel()) for what the rows name: commanders, countries,
// the owners' rule constants and the map. A row that names something the game does not have
// (an owner, a ship, a country) refuses the file with its name and line; where a format skips
// rows (short rows, bad visibility lines) the row is skipped with a warning. Warnings are
// logged and, when a list is given, collected.
//
// The "load" functions take a folder format with one %s for the file name; the "write"
// functions a folder path (the file name is appended after a backslash). The "Text" functions
// are the same formats on bytes in memory.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"

namespace vh {

class cCommander;
class cJednostkaLadowa;
class cJednostkaLotnicza;
class cJednostkaMorska;
class cModel;

using LandUnitList = std::vector<std::unique_ptr<cJednostkaLadowa>>;
using AirUnitList = std::vector<std::unique_ptr<cJednostkaLotnicza>>;
using ShipList = std::vector<std::unique_ptr<cJednostkaMorska>>;
using CommanderList = std::vector<std::unique_ptr<cCommander>>;
using Warnings = std::vector<std::wstring>;

// --- land_units.csv: landUnits, seaTransportedUnits, amphibiousUnits, then the land units of
// the reserve pool. The list is emptied first. Commanders must be read before.
sLoadResult readLandUnitsText(std::string_view bytes, std::wstring_view file, LandUnitList& list,
                              Warnings* warnings = nullptr);
std::string landUnitsText(const cModel& model);
sLoadResult loadLandUnits(std::wstring_view folderFormat, LandUnitList& list, Warnings* warnings = nullptr);
sLoadResult writeLandUnits(std::wstring_view folder, const cModel& model);

// --- air_units.csv: "#On map" airUnits, "#In reserve" the air units of the reserve pool. A row
// whose reserve flag and position disagree is left out with a warning.
sLoadResult readAirUnitsText(std::string_view bytes, std::wstring_view file, AirUnitList& list,
                             Warnings* warnings = nullptr);
std::string airUnitsText(const cModel& model);
sLoadResult loadAirUnits(std::wstring_view folderFormat, AirUnitList& list, Warnings* warnings = nullptr);
// air_spotted.csv of a save: "ID;spotted level" of every air unit in the order of air_units.csv
// (whose rows have no room for it). Optional: without the file the units stay unseen (0). A row
// naming no unit is skipped with a warning; a value that is no number refuses the file.
std::string airSpottedText(const cModel& model);
sLoadResult readAirSpottedText(std::string_view bytes, std::wstring_view file, AirUnitList& list,
                               Warnings* warnings = nullptr);
sLoadResult loadAirSpotted(std::wstring_view folderFormat, AirUnitList& list, Warnings* warnings = nullptr);
sLoadResult writeAirUnits(std::wstring_view folder, const cModel& model);
// Among a read's warnings: the text of the one message box for rows left out (failure), else
// success.
sLoadResult airUnitsLeftOut(const Warnings& warnings);

// --- naval_units.csv: "#On map" ships, "#In reserve" navalReserve. Ships flagged in reserve
// that are still in the ship list (before the load moves them) are written as reserve rows.
sLoadResult readNavalUnitsText(std::string_view bytes, std::wstring_view file, ShipList& list,
                               Warnings* warnings = nullptr);
std::string navalUnitsText(const cModel& model);
sLoadResult loadNavalUnits(std::wstring_view folderFormat, ShipList& list, Warnings* warnings = nullptr);
sLoadResult writeNavalUnits(std::wstring_view folder, const cModel& model);

// --- fleets.csv (the format is the fleet's, world/fleet.h): sea nodes are checked once the
// sea graph exists, owners once the countries exist.
sLoadResult loadFleets(std::wstring_view folderFormat, cModel& model, Warnings* warnings = nullptr);
sLoadResult writeFleets(std::wstring_view folder, const cModel& model);

// --- commanders.csv
sLoadResult readCommandersText(std::string_view bytes, std::wstring_view file, CommanderList& list,
                               Warnings* warnings = nullptr);
std::string commandersText(const CommanderList& list);
sLoadResult loadCommanders(std::wstring_view folderFormat, CommanderList& list, Warnings* warnings = nullptr);
sLoadResult writeCommanders(std::wstring_view folder, const CommanderList& list);

// --- unit_names.csv: the countries' name patterns; the bytes are kept so that saves write
// the file back unchanged.
sLoadResult readUnitNamesText(std::string_view bytes, std::wstring_view file, cModel& model,
                              Warnings* warnings = nullptr);
sLoadResult loadUnitNames(std::wstring_view folderFormat, cModel& model, std::string& bytes,
                          Warnings* warnings = nullptr);
sLoadResult writeUnitNames(std::wstring_view folder, std::string_view bytes);

// --- temporary_visible.csv (optional): the countries' temporary-visibility tables, bound again
// to the units standing on the saved hexes.
sLoadResult readTemporaryVisibleText(std::string_view bytes, std::wstring_view file, cModel& model,
                                     Warnings* warnings = nullptr);
std::string temporaryVisibleText(const cModel& model);
sLoadResult loadTemporaryVisible(std::wstring_view folderFormat, cModel& model, Warnings* warnings = nullptr);
sLoadResult writeTemporaryVisible(std::wstring_view folder, const cModel& model);

// --- airship_attacks.csv (optional; UTF-16LE, LF): the countries' pending air-attack reports.
sLoadResult readAirshipAttacksText(std::string_view bytes, std::wstring_view file, cModel& model,
                                   Warnings* warnings = nullptr);
std::string airshipAttacksText(const cModel& model);
sLoadResult loadAirshipAttacks(std::wstring_view folderFormat, cModel& model, Warnings* warnings = nullptr);
sLoadResult writeAirshipAttacks(std::wstring_view folder, const cModel& model);

// --- the steps after reading
// Puts the units just read on their hexes. A unit off the map (-1 on either axis) is flagged in
// reserve and loses its commander (state "on his way to HQ"), except a land unit whose row says
// it is aboard a ship, which keeps him. Two units on one hex, a unit on water or a position
// outside the map fail with every such unit named with the line of its file; the rest of the
// list is still placed.
sLoadResult placeLoadedLandUnits(cModel& model, LandUnitList& list,
                                 std::wstring_view file = L"land_units.csv");
sLoadResult placeLoadedAirUnits(cModel& model, AirUnitList& list, std::wstring_view file = L"air_units.csv");
// A save's land units, air units and ships just read, each ID given once: the game hands out
// each ID once, and finds units, transporters and leaders by it. The first repeat is refused,
// naming its file and line. (A scenario's repeats are only warned of, as the readers do.)
sLoadResult refuseRepeatedIds(const cModel& model, std::wstring_view landFile, std::wstring_view airFile,
                              std::wstring_view shipFile);
// Links every land unit whose row names a transporter with that ship (unit->transporter,
// ship->carriedUnit) and clears its reserve flag; fails when the ID names no ship or a ship
// would carry two units. The units stay in the on-map list for the loader to move.
sLoadResult linkCarriedUnits(cModel& model);
// Puts every ship of the ship list (not flagged in reserve) into the fleet its row names; fails
// for a ship whose fleet ID names no fleet.
sLoadResult checkFleetMembership(cModel& model);
// Sets the model's ID counters from the loaded objects; with sortById (a scenario's files) the
// fleets and ships are sorted by ID first, else (a save) they keep the order of play.
void initNextIds(cModel& model, bool sortById = true);
// The IDs the next new fleet, ship, land unit and air unit get.
int nextFreeFleetId(const cModel& model);
int nextFreeShipId(const cModel& model);
int nextFreeLandUnitId(const cModel& model);
int nextFreeAirUnitId(const cModel& model);

}  // namespace vh
