#pragma once
// The game object's own files of a scenario or saved game: Info.ini, flags.txt,
// PlayerDefinedPlaces.txt, fow.dat, topography.csv and the cities' supply and convoy info.
// Each format has its text form here (read from bytes, written to bytes) so that the readers
// and writers, the tools and the fuzz targets share one implementation; cGra's load members
// and the saved-game writer put them to files.
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/game_limits.h"
#include "base/ini_file.h"
#include "base/load_result.h"
#include "world/map.h"

namespace vh {

class cGra;
class cCity;

using Warnings = std::vector<std::wstring>;

// ---- Info.ini
// The keys a load reads, into the game object. A turn or duration outside 0 to kMaxInfoTurns
// refuses the file, naming it and the key.
constexpr int kMaxInfoTurns = 1000000;
// The impulses of a month: the rule constant ImpulsesPerMonth is 1 to 12 (0: before the first).
constexpr int kMostImpulsesPerMonth = 12;
// The latest year a scenario may start in. The longest game (kMaxInfoTurns impulses, at least 12
// a year) adds at most kMaxInfoTurns / 12 years to it, so a save may stand at up to
// kLatestGameYear, and the calendar of play stops there: every save play makes reads back.
constexpr int kLatestStartYear = 9999;
constexpr int kLatestGameYear = kLatestStartYear + kMaxInfoTurns / kMostImpulsesPerMonth + 1;
sLoadResult applyInfoIni(cIniFile& ini, cGra& game);
// The name a save was given as the player typed it; its folder has the name lower-cased. Saves
// written before the key was kept have none.
constexpr const char* kSaveNameKey = "Save/SaveName";
// A save's Info.ini as the lists show it: its name as the player typed it (a play-by-e-mail
// save's game name, or the folder's name where neither names that folder: older saves, a name the
// file could not keep), the game date it stands at, and the time it was saved ("yyyy-mm-dd
// hh:mm", or the stored text when it is not in the saved form).
std::wstring savedGameName(cIniFile& ini, const std::wstring& folderName);
std::wstring savedGameDate(cIniFile& ini);
std::wstring savedTimeText(cIniFile& ini);
// The saved Info.ini: the scenario's store (loaded or empty) with the save's keys set, and the
// save's name when it has one (a tool re-writing a folder keeps the name its store holds).
std::string infoIniText(const cGra& game, cIniFile& scenarioIni, const std::tm& now,
                        std::wstring_view saveName = {});
// The keys a save writes over its scenario's Info.ini, besides the numbered war declarations
// ("Save/WarDeclaration%i") and play-by-e-mail players ("Save/PBEMPlayer%iName", "...Email").
inline constexpr const char* kSaveInfoKeys[] = {
    "Save/Date",
    "Save/Turn",
    "Save/Impulse",
    "Save/GameDay",
    "Save/GameMonth",
    "Save/GameYear",
    "Save/ScenarioName",
    "Save/GameDayDisplayed",
    "Save/GameMonthDisplayed",
    "Save/GameYearDisplayed",
    "Save/GameVersion",
    "Save/GameOver",
    "Save/LastFleetId",
    "Save/LastShipId",
    "Save/LastLandUnitId",
    "Save/LastAirUnitId",
    "Save/LastConvoyId",
    "Save/NextEventCheck",
    "Save/NextEventCheckRepeat",
    "Save/SeaViewingCountry",
    "Save/WarDeclarations",
    "Save/QuickGame",
    "Save/PBEMFOW",
    "Save/PBEMVersion",
    "Save/PBEMGameName",
    "Save/PBEMEventsByAI",
    kSaveNameKey,
};
// Whether a save writes the entry (a key, or the section "Save") over its scenario's Info.ini:
// the keys above, the war declarations told and the play-by-e-mail players it can hold.
bool isSaveInfoEntry(std::string_view key);
// The most entries that are, with the section; and what a game's Info.ini may hold of its own
// beside them, so that every save of the game is an INI file the game reads back.
inline constexpr size_t kMostSaveInfoEntries =
    1 + std::size(kSaveInfoKeys) + limits::kMostWarDeclarationsTold + 2 * limits::kMostPbemPlayers;
inline constexpr size_t kMostGameInfoEntries = cIniFile::kMostEntries - kMostSaveInfoEntries;
// Refuses an Info.ini of a game whose own entries pass kMostGameInfoEntries, naming the file.
sLoadResult checkGameInfoEntries(const cIniFile& ini);

// ---- flags.txt: the event flags (kEventFlagCount of them) by number.
// Malformed lines are skipped as the rules have it; a number outside the flags is skipped
// with a warning naming the file and line. A record past the CSV bounds, or more rows than
// there are flags, refuses the file.
sLoadResult readFlagsText(std::string_view bytes, std::wstring_view file, std::vector<int>& flags,
                          Warnings* warnings);
std::string flagsText(const std::vector<int>& flags);

// ---- PlayerDefinedPlaces.txt: the map's ten places; lines past the tenth overwrite it. A
// record past the CSV bounds refuses the file and leaves no place.
sLoadResult readPlacesText(std::string_view bytes, std::wstring_view file, sMapPos (&places)[10]);
std::string placesText(const sMapPos (&places)[10]);

// ---- fow.dat: the remembered visibility (2 and 4) of the map's hexes.
// A count beyond the map, a file shorter than its count says or a hex index outside the map
// refuses the file and leaves the fog as it was. Success resets the fog first.
sLoadResult readFogOfWar(std::string_view bytes, std::wstring_view file, cMap& map);
std::string fogOfWarBytes(const cMap& map);

// ---- cities_supply_info.csv and cities_convoy_info.csv (the live model's cities).
// Rows for places without a city are skipped with a warning; a value that is no number
// refuses the file, naming file and line.
sLoadResult readCitiesInfoText(std::string_view bytes, std::wstring_view file, bool convoy,
                               Warnings* warnings);
// One entry per country at least (a table not sized yet is written as zeros).
std::string citiesSupplyInfoText(const std::vector<std::unique_ptr<cCity>>& cities, size_t countries);
std::string citiesConvoyInfoText(const std::vector<std::unique_ptr<cCity>>& cities, size_t countries);

// The whole files of a folder (folder path, no format), for the saved-game writer and the
// tools. Each returns CannotOpen when its file cannot be read.
sLoadResult tryLoadFlags(std::wstring_view folderFormat, cGra& game, Warnings* warnings = nullptr);
sLoadResult tryLoadTopography(std::wstring_view folderFormat);
sLoadResult tryLoadCitiesSupplyAndConvoyInfo(std::wstring_view folderFormat, Warnings* warnings = nullptr);

}  // namespace vh
