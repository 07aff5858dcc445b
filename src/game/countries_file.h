#pragma once
// countries.csv: the game object's country list, read at load and written into saved games.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"

namespace vh {

class cCountry;
using CountryList = std::vector<std::unique_ptr<cCountry>>;

// Reads "countries.csv" of the folder into list (emptied first). folderFormat holds one %s
// for a file name. With a game object, each country's rule constants are the global record
// overlaid by consts_<Name>.ini of the folder. Fatal (exit code 1) when the file cannot be
// opened or a row's ID breaks the 1, 2, 3 ... sequence.
void loadCountries(std::wstring_view folderFormat, std::wstring_view scenarioName, CountryList& list);
// The same, returning the failure instead of ending the process.
sLoadResult tryLoadCountries(std::wstring_view folderFormat, std::wstring_view scenarioName,
                             CountryList& list);

// A scenario holds an active member of the bloc of the alliance code (the quick-game menu).
bool scenarioHasCountriesForSide(std::wstring_view folderFormat, int allianceCode);

// The file's bytes for the list, as the saved-game writer writes them.
std::string countriesText(const CountryList& list);
// Writes "%s\\countries.csv" into folder (temporary file and rename) and each country's
// consts_<name>.ini of differing values. Fatal on failure.
void writeCountries(std::wstring_view folder, const CountryList& list);
sLoadResult tryWriteCountries(std::wstring_view folder, const CountryList& list);

// ai_data.csv of the folder into the countries' blocks.
sLoadResult tryLoadAiData(std::wstring_view folderFormat, const CountryList& list);
// Writes "%s\\ai_data.csv" into folder; fatal on failure.
void writeAiData(std::wstring_view folder, const CountryList& list);

}  // namespace vh
