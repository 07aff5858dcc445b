#pragma once
// The game object's own files of a scenario or saved game: Info.ini, flags.txt,
// PlayerDefinedPlaces.txt, fow.dat, topography.csv and the cities' supply and convoy info.
// Each format has its text form here (read from bytes, written to bytes) so that the readers
// and writers, the tools and the fuzz targets share one implementation; cGra's load members
// and the saved-game writer put them to files.
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"
#include "world/map.h"

namespace vh {

class cGra;
class cIniFile;
class cCity;

using Warnings = std::vector<std::wstring>;

// ---- Info.ini
// The keys a load reads, into the game object. A turn or duration outside 0 to kMaxInfoTurns
// refuses the file, naming it and the key.
constexpr int kMaxInfoTurns = 1000000;
sLoadResult applyInfoIni(cIniFile& ini, cGra& game);
// The saved Info.ini: the scenario's store (loaded or empty) with the save's keys set.
std::string infoIniText(const cGra& game, cIniFile& scenarioIni, const std::tm& now);

// ---- flags.txt: the event flags (kEventFlagCount of them) by number.
// Malformed lines are skipped, as the rules have it; a number outside the flags is skipped
// with a warning naming the file and line.
void readFlagsText(std::string_view bytes, std::wstring_view file, std::vector<int>& flags,
                   Warnings* warnings);
std::string flagsText(const std::vector<int>& flags);

// ---- PlayerDefinedPlaces.txt: the map's ten places.
void readPlacesText(std::string_view bytes, sMapPos (&places)[10]);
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
