#include "game/countries_file.h"

#include <cwchar>

#include "base/csv_reader.h"
#include "base/fatal.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/record_table.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/ai_data.h"
#include "countries/country.h"
#include "game/gra.h"

namespace vh {

namespace {

constexpr const wchar_t* kTitleLine =
    L"#Important! Ids must follow sequence (1,2,3...etc);;;;;;;;;;;;;;Tech levels;;;;;;;Points;;;;;Points "
    L"max/used;;;"
    L"Tech investments;;;;;;Tech research progress;;;;;;Capital coordinates on diplomacy bmp "
    L"image;;DoneDelayWarEntry;"
    L"DoneHasteWarEntry;DoneParliamentaryElections;DoneTurnInOrientation;;;Data for settings screen only;"
    L"Data for settings screen only;;Nuclear;;Months to reach new level of land warfare doctrine "
    L"(cumulated);;;;;"
    L"DoneExertPressureAxis;DoneExertPressureAllied;DoneExertPressureComintern;;;Weather modifiers;;;;";
// What a row's writer needs beyond the country.
struct sCountryWriteContext {
  bool pbem = false;  // a play-by-e-mail game writes its players' countries as human
};

using Col = sCsvColumn<cCountry, sCountryWriteContext>;

// The columns of countries.csv in file order: the header (the column line is made of them),
// the member and how it is read and written. Every number is read strictly: the game writes
// each of these columns as a number, so a field that is none is an error naming its line
// and column rather than a silent 0.
std::span<const Col> countryColumns() {
  static const Col kColumns[] = {
      Col::member<&cCountry::id>(L"ID"),
      Col::member<&cCountry::isActive>(L"IsActive?"),
      // Setting the name also sets the units-skin name; the saved name is the display name.
      Col::custom(
          L"Name", eCsvType::Text, [](cCountry& c, const sCsvValue& v) { c.setName(v.text); },
          [](const cCountry& c, const sCountryWriteContext&) {
            sCsvValue v;
            v.text = c.getDisplayName();
            return v;
          }),
      Col::element<&cCountry::colors, 0>(L"Color1", eCsvType::Hex),
      Col::element<&cCountry::colors, 1>(L"Color2", eCsvType::Hex),
      Col::element<&cCountry::colors, 2>(L"Color3", eCsvType::Hex),
      Col::element<&cCountry::colors, 3>(L"Color4", eCsvType::Hex),
      // Codes the diplomacy tables know (0 neutral, 1-3 members, 4-6 leaders; orientations 0-5):
      // any other ends the game at the first look-up.
      Col::member<&cCountry::alliance>(L"Alliance").only(0, 6),
      Col::member<&cCountry::orientation>(L"Orientation").only(0, 5),
      Col::member<&cCountry::zoneOfInfluence>(L"Zone of Influence"),
      Col::member<&cCountry::allianceEntry>(L"Alliance entry"),
      Col::member<&cCountry::politicalStrength>(L"Polit. Str."),
      Col::member<&cCountry::finishedTurn>(L"Finished turn?"),
      // Saved: in a play-by-e-mail game whether a player plays the country, else the human test.
      Col::custom(
          L"Human controlled?", eCsvType::Bool,
          [](cCountry& c, const sCsvValue& v) { c.humanControlled = v.integer != 0; },
          [](const cCountry& c, const sCountryWriteContext& w) {
            sCsvValue v;
            v.integer = (w.pbem ? c.pbemPlayerId != 0 : c.isHumanControlled()) ? 1 : 0;
            return v;
          }),
      // The levels index the rule tables of five levels (the doctrine also its month counters):
      // a level outside them refuses the row.
      Col::element<&cCountry::techLevels, TB_ARTILLERY>(L"Artillery").only(0, kMaxTechLevel),
      Col::element<&cCountry::techLevels, TB_TANKS>(L"Tanks").only(0, kMaxTechLevel),
      Col::element<&cCountry::techLevels, TB_LAND_DOCTRINE>(L"Land warfer doctrine (0-5)")
          .only(0, kMaxTechLevel),  // sic
      Col::element<&cCountry::techLevels, TB_AIRCRAFT>(L"Aircraft").only(0, kMaxTechLevel),
      Col::element<&cCountry::techLevels, TB_SUBMARINES>(L"Subs").only(0, kMaxTechLevel),
      Col::element<&cCountry::techLevels, TB_NAVY>(L"Navy").only(0, kMaxTechLevel),
      Col::element<&cCountry::techLevels, TB_NUKES>(L"Nukes").only(0, kMaxTechLevel),
      Col::member<&cCountry::productionPoints>(L"PPs").printedAs(kExactReal),
      Col::member<&cCountry::diplomacyPoints>(L"DPs"),
      Col::member<&cCountry::strategicMovePoints>(L"SMPs"),
      Col::member<&cCountry::seaTransportPoints>(L"STPs"),
      Col::member<&cCountry::amphibiousPoints>(L"AIPs"),
      Col::member<&cCountry::strategicMovePointsMax>(L"SMP"),
      Col::member<&cCountry::seaTransportPointsOnConvoys>(L"STP used by convoys"),
      Col::member<&cCountry::amphibiousPointsInUse>(L"AIP"),
      // Investment and progress have no column for the doctrine (the reader sets it to -1).
      Col::element<&cCountry::techInvestments, TB_ARTILLERY>(L"Artillery"),
      Col::element<&cCountry::techInvestments, TB_TANKS>(L"Tanks"),
      Col::element<&cCountry::techInvestments, TB_AIRCRAFT>(L"Aircraft"),
      Col::element<&cCountry::techInvestments, TB_SUBMARINES>(L"Subs"),
      Col::element<&cCountry::techInvestments, TB_NAVY>(L"Navy"),
      Col::element<&cCountry::techInvestments, TB_NUKES>(L"Nukes"),
      Col::element<&cCountry::researchProgress, TB_ARTILLERY>(L"Artillery"),
      Col::element<&cCountry::researchProgress, TB_TANKS>(L"Tanks"),
      Col::element<&cCountry::researchProgress, TB_AIRCRAFT>(L"Aircraft"),
      Col::element<&cCountry::researchProgress, TB_SUBMARINES>(L"Subs"),
      Col::element<&cCountry::researchProgress, TB_NAVY>(L"Navy"),
      Col::element<&cCountry::researchProgress, TB_NUKES>(L"Nukes"),
      Col::element<&cCountry::diplomacyMapPos, 0>(L"X"),
      Col::element<&cCountry::diplomacyMapPos, 1>(L"Y"),
      Col::member<&cCountry::doneDelayWarEntry>(L"0/1"),
      Col::member<&cCountry::doneHasteWarEntry>(L"0/1"),
      Col::member<&cCountry::doneParliamentaryElections>(L"0/1"),
      Col::member<&cCountry::doneTurnInOrientation>(L"0/1"),
      Col::member<&cCountry::socialUnrest>(L"Social unrest").clamped(0.0, 100.0),
      Col::member<&cCountry::warEconomy>(L"WarEconomy(%)"),
      Col::member<&cCountry::power>(L"Power (1-major, 2-minor, 3-other)"),
      Col::member<&cCountry::region>(L"Region (1-africa, 2-asia, 3-europe, 4-n. America, 5-s.america)"),
      Col::member<&cCountry::difficultyLevel>(
          L"Difficulty level (0-v.hard, 1-hard, 2-normal, 3-easy, 4-v.easy)"),
      Col::member<&cCountry::nuclearBombs>(L"Nuclear bombs"),
      Col::member<&cCountry::dpGrowthPerMonth>(L"DP growth per month"),
      Col::element<&cCountry::doctrineMonths, 0>(L"Lev 1"),
      Col::element<&cCountry::doctrineMonths, 1>(L"Lev 2"),
      Col::element<&cCountry::doctrineMonths, 2>(L"Lev 3"),
      Col::element<&cCountry::doctrineMonths, 3>(L"Lev 4"),
      Col::element<&cCountry::doctrineMonths, 4>(L"Lev 5"),
      Col::member<&cCountry::doneExertPressureAxis>(L"0/1"),
      Col::member<&cCountry::doneExertPressureAllied>(L"0/1"),
      Col::member<&cCountry::doneExertPressureComintern>(L"0/1"),
      Col::member<&cCountry::pbemPlayerId>(L"PBEM Player ID"),
      Col::member<&cCountry::unitUpkeepModifier>(L"Unit upkeep cost modifier"),
      Col::member<&cCountry::winterBattleModifier>(L"Winter battle"),
      Col::member<&cCountry::winterMoveModifier>(L"Winter move"),
      Col::member<&cCountry::mudBattleModifier>(L"Mud battle"),
      Col::member<&cCountry::mudMoveModifier>(L"Mud move"),
      Col::member<&cCountry::specialFlags>(L"Country type special flags"),
      // A row without it keeps the name as the skins name (set with the name).
      Col::custom(
          L"Skins name [optional]", eCsvType::Text,
          [](cCountry& c, const sCsvValue& v) { c.setSkinsName(v.text); },
          [](const cCountry& c, const sCountryWriteContext&) {
            sCsvValue v;
            v.text = c.skinsName;
            return v;
          })
          .leftOutAllowed(),
  };
  return kColumns;
}

// Reads the rows; withGame also completes each country's rule constants and logs it.
sLoadResult readRows(std::wstring_view folderFormat, std::wstring_view scenarioName, CountryList& list,
                     bool withGame) {
  std::wstring path = fillPathPattern(folderFormat, L"countries.csv");
  logLine(L"Otwieram plik z krajami ze sciezki...");
  logLine(L"%s", path);
  cCsvReader reader(path);
  if (!reader.ok) return sLoadResult::cannotOpen(cannotOpenText(path));
  logLine(L"Otwarcie OK");
  list.clear();
  cGra* game = withGame ? gGame() : nullptr;
  const std::span<const Col> columns = countryColumns();
  const size_t required = requiredColumns(columns);
  const fs::path folder = game ? resolvePath(folderOfFileFormat(folderFormat)) : fs::path();
  int record = 0;
  while (!reader.isAtEnd()) {
    int n = reader.readRecord(false);
    ++record;
    if (n == 0) continue;
    if (static_cast<size_t>(n) < required) {
      logLine(L"WARNING: wrong tokens (columns/values) amount (%i) in %s at line %i (counting from 1)", n,
              path, record);
      continue;
    }
    // Every table of the game that is indexed by country is sized by the list: no country is
    // read past the most a game may hold.
    if (list.size() >= static_cast<size_t>(limits::kMostCountries))
      return sLoadResult::malformed(wformat(L"ERROR: %s line %i: more than the %i countries a game may hold",
                                            path, record, limits::kMostCountries));
    cCountry scratch;
    if (sLoadResult r = readCsvRow(columns, reader.fields, scratch, path, record); !r) return r;
    scratch.techInvestments[TB_LAND_DOCTRINE] = -1;
    scratch.researchProgress[TB_LAND_DOCTRINE] = -1;
    // The game finds a country at index ID - 1: a row out of that sequence would make every
    // ID of the game name another country.
    if (scratch.id != static_cast<int>(list.size()) + 1)
      return sLoadResult::malformed(
          wformat(L"ERROR: %s line %i: country ID %i where %i was expected (IDs must follow 1, 2, 3 ...)",
                  path, record, scratch.id, static_cast<int>(list.size()) + 1));
    scratch.loadFlagTexture(scenarioName);
    if (game) {
      scratch.consts = game->consts;
      logLine(L"%s", fillPathPattern(folderFormat, scratch.name));
      if (isSafeName(scratch.name)) {
        // A missing country file leaves the copy of the global record. One that is there but
        // refused stops the load: the country would play by other rules than its own, and the
        // saves of that game would lose the file.
        sLoadResult r = scratch.consts.load(folder, &scratch.name, &game->consts);
        if (r.failure == eLoadFailure::Malformed)
          return sLoadResult::malformed(formatText("load_country_rules_refused_%s_%s_%s", r.message,
                                                   scratch.getDisplayName(), scratch.getDisplayName()));
      } else
        logLine(L"Country name \"%s\" refused as a file name: no consts file read", excerpt(scratch.name));
    }
    list.push_back(std::make_unique<cCountry>(std::move(scratch)));
    if (game)
      logLine(L"Added country %s (ID: %i, AllianceID: %i)", list.back()->getDisplayName(), list.back()->id,
              list.back()->alliance);
  }
  if (sLoadResult r = reader.refusal(); !r) return r;
  return sLoadResult::success();
}

}  // namespace

sLoadResult tryLoadCountries(std::wstring_view folderFormat, std::wstring_view scenarioName,
                             CountryList& list) {
  return readRows(folderFormat, scenarioName, list, true);
}

void loadCountries(std::wstring_view folderFormat, std::wstring_view scenarioName, CountryList& list) {
  sLoadResult r = tryLoadCountries(folderFormat, scenarioName, list);
  if (!r) fatalDataError(r);
}

bool scenarioHasCountriesForSide(std::wstring_view folderFormat, int allianceCode) {
  CountryList list;
  sLoadResult r = readRows(folderFormat, L"", list, false);
  if (!r) fatalDataError(r);
  for (const auto& c : list)
    if (c->isActive && c->isMemberOfBloc(allianceCode)) return true;
  return false;
}

std::string countriesText(const CountryList& list) {
  cGra* g = gGame();
  bool pbem = g && g->playByEmail;
  const std::span<const Col> columns = countryColumns();
  std::string text = toCp1252(std::wstring(kTitleLine) + L"\r\n" + csvHeaderLine(columns));
  for (const auto& c : list) appendCsvRowLine(text, columns, *c, sCountryWriteContext{pbem});
  return text;
}

sLoadResult tryWriteCountries(std::wstring_view folder, const CountryList& list) {
  std::wstring path = pathInFolder(folder, L"countries.csv");
  logLine(L"Opening file for writing...");
  logLine(L"%s", path);
  if (!writeFileReplacing(resolvePath(path), countriesText(list)))
    return sLoadResult::cannotWrite(L"Error opening file for writing");
  logLine(L"File opened OK");
  cGra* g = gGame();
  if (!g) return sLoadResult::success();
  fs::path dir = resolvePath(folder);
  for (const auto& c : list) {
    std::wstring name = c->getDisplayName();
    if (!isSafeName(name)) {
      logLine(L"Country name \"%s\" refused as a file name: its consts file is not written", name);
      continue;
    }
    c->consts.writeCountryOverrides(dir, &name, g->consts);
  }
  return sLoadResult::success();
}

void writeCountries(std::wstring_view folder, const CountryList& list) {
  // Saving a game: a file that cannot be written ends it.
  sLoadResult r = tryWriteCountries(folder, list);
  if (!r) fatalDataError(r);
}

sLoadResult tryLoadAiData(std::wstring_view folderFormat, const CountryList& list) {
  std::wstring path = fillPathPattern(folderFormat, L"ai_data.csv");
  logLine(L"Otwieram plik z danymi AI ze sciezki...");
  logLine(L"%s", path);
  std::optional<std::string> text = readWholeFile(resolvePath(path));
  if (!text) return sLoadResult::cannotOpen(cannotOpenText(path));
  logLine(L"Otwarcie OK");
  std::vector<sCountryAiData*> blocks;
  for (const auto& c : list) blocks.push_back(&c->aiData);
  return readAiDataBlocks(*text, blocks, gameAiCityAccess(), path);
}

void writeAiData(std::wstring_view folder, const CountryList& list) {
  std::wstring path = pathInFolder(folder, L"ai_data.csv");
  std::vector<const sCountryAiData*> blocks;
  for (const auto& c : list) blocks.push_back(&c->aiData);
  logLine(L"Opening file for writing...");
  logLine(L"%s", path);
  if (!writeFileReplacing(resolvePath(path), writeAiDataBlocks(blocks, gameAiCityAccess())))
    fatalDataError(L"Error opening file for writing");
  logLine(L"File opened OK");
}

void cGra::loadCountries(std::wstring_view folderFormat, std::wstring_view scenario) {
  vh::loadCountries(folderFormat, scenario, countries);
}

void cGra::loadAiData(std::wstring_view folderFormat) {
  sLoadResult r = tryLoadAiData(folderFormat, countries);
  if (r) return;
  // A file that cannot be opened ends the half-built game first; bad contents end at once.
  if (r.failure == eLoadFailure::CannotOpen) fatalDataError(r);
  fatalExit(1, r.message);
}

}  // namespace vh
