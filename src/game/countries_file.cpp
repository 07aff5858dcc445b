#include "game/countries_file.h"

#include <cwchar>

#include "base/csv_reader.h"
#include "base/fatal.h"
#include "base/format.h"
#include "base/log.h"
#include "base/paths.h"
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
constexpr const wchar_t* kColumnLine =
    L"#ID;IsActive?;Name;Color1;Color2;Color3;Color4;Alliance;Orientation;Zone of Influence;Alliance entry;"
    L"Polit. Str.;Finished turn?;Human controlled?;Artillery;Tanks;Land warfer doctrine "
    L"(0-5);Aircraft;Subs;Navy;"
    L"Nukes;PPs;DPs;SMPs;STPs;AIPs;SMP;STP used by "
    L"convoys;AIP;Artillery;Tanks;Aircraft;Subs;Navy;Nukes;Artillery;"
    L"Tanks;Aircraft;Subs;Navy;Nukes;X;Y;0/1;0/1;0/1;0/1;Social unrest;WarEconomy(%);"
    L"Power (1-major, 2-minor, 3-other);Region (1-africa, 2-asia, 3-europe, 4-n. America, 5-s.america);"
    L"Difficulty level (0-v.hard, 1-hard, 2-normal, 3-easy, 4-v.easy);Nuclear bombs;DP growth per month;Lev "
    L"1;"
    L"Lev 2;Lev 3;Lev 4;Lev 5;0/1;0/1;0/1;PBEM Player ID;Unit upkeep cost modifier;Winter battle;Winter move;"
    L"Mud battle;Mud move;Country type special flags;Skins name [optional]";

// The branches that have file columns for investment and progress (the doctrine has none).
constexpr int kFileBranches[6] = {TB_ARTILLERY, TB_TANKS, TB_AIRCRAFT, TB_SUBMARINES, TB_NAVY, TB_NUKES};

int toInt(const std::wstring& s) { return static_cast<int>(std::wcstol(s.c_str(), nullptr, 10)); }
bool toBool(const std::wstring& s) { return toInt(s) != 0; }
uint32_t toHex(const std::wstring& s) { return static_cast<uint32_t>(std::wcstoul(s.c_str(), nullptr, 16)); }
double toReal(const std::wstring& s) { return std::wcstod(s.c_str(), nullptr); }

void fillCountry(cCountry& c, const std::vector<std::wstring>& f) {
  int k = 0;
  auto next = [&]() -> const std::wstring& { return f[static_cast<size_t>(k++)]; };
  c.id = toInt(next());
  c.isActive = toBool(next());
  c.setName(next());
  for (uint32_t& col : c.colors) col = toHex(next());
  c.alliance = toInt(next());
  c.orientation = toInt(next());
  c.zoneOfInfluence = toInt(next());
  c.allianceEntry = toInt(next());
  c.politicalStrength = toInt(next());
  c.finishedTurn = toBool(next());
  c.humanControlled = toBool(next());
  for (int& t : c.techLevels) t = toInt(next());
  c.productionPoints = toReal(next());
  c.diplomacyPoints = toInt(next());
  c.strategicMovePoints = toInt(next());
  c.seaTransportPoints = toInt(next());
  c.amphibiousPoints = toInt(next());
  c.strategicMovePointsMax = toInt(next());
  c.seaTransportPointsOnConvoys = toInt(next());
  c.amphibiousPointsInUse = toInt(next());
  for (int b : kFileBranches) c.techInvestments[b] = toInt(next());
  for (int b : kFileBranches) c.researchProgress[b] = toInt(next());
  c.techInvestments[TB_LAND_DOCTRINE] = -1;
  c.researchProgress[TB_LAND_DOCTRINE] = -1;
  c.diplomacyMapPos[0] = toInt(next());
  c.diplomacyMapPos[1] = toInt(next());
  c.doneDelayWarEntry = toBool(next());
  c.doneHasteWarEntry = toBool(next());
  c.doneParliamentaryElections = toBool(next());
  c.doneTurnInOrientation = toBool(next());
  c.setSocialUnrest(static_cast<float>(toReal(next())));
  c.warEconomy = static_cast<float>(toReal(next()));
  c.power = toInt(next());
  c.region = toInt(next());
  c.difficultyLevel = toInt(next());
  c.nuclearBombs = toInt(next());
  c.dpGrowthPerMonth = toInt(next());
  for (int& m : c.doctrineMonths) m = toInt(next());
  c.doneExertPressureAxis = toBool(next());
  c.doneExertPressureAllied = toBool(next());
  c.doneExertPressureComintern = toBool(next());
  c.pbemPlayerId = toInt(next());
  c.unitUpkeepModifier = static_cast<float>(toReal(next()));
  c.winterBattleModifier = static_cast<float>(toReal(next()));
  c.winterMoveModifier = static_cast<float>(toReal(next()));
  c.mudBattleModifier = static_cast<float>(toReal(next()));
  c.mudMoveModifier = static_cast<float>(toReal(next()));
  c.specialFlags = toInt(next());
  if (f.size() > 69) c.setSkinsName(f[69]);
}

std::wstring rowText(const cCountry& c, bool pbem) {
  std::wstring r = wformat(L"\r\n%i;%i;%s;%X;%X;%X;%X;", c.id, c.isActive ? 1 : 0, c.getDisplayName(),
                           c.colors[0], c.colors[1], c.colors[2], c.colors[3]);
  bool human = pbem ? c.pbemPlayerId != 0 : c.isHumanControlled();
  r += wformat(L"%i;%i;%i;%i;%i;%i;%i;", c.alliance, c.orientation, c.zoneOfInfluence, c.allianceEntry,
               c.politicalStrength, c.finishedTurn ? 1 : 0, human ? 1 : 0);
  for (int t : c.techLevels) r += wformat(L"%i;", t);
  r += wformat(L"%f;%i;%i;%i;%i;%i;%i;%i;", c.productionPoints, c.diplomacyPoints, c.strategicMovePoints,
               c.seaTransportPoints, c.amphibiousPoints, c.strategicMovePointsMax,
               c.seaTransportPointsOnConvoys, c.amphibiousPointsInUse);
  for (int b : kFileBranches) r += wformat(L"%i;", c.techInvestments[b]);
  for (int b : kFileBranches) r += wformat(L"%i;", c.researchProgress[b]);
  r += wformat(L"%i;%i;%i;%i;%i;%i;", c.diplomacyMapPos[0], c.diplomacyMapPos[1], c.doneDelayWarEntry ? 1 : 0,
               c.doneHasteWarEntry ? 1 : 0, c.doneParliamentaryElections ? 1 : 0,
               c.doneTurnInOrientation ? 1 : 0);
  r += wformat(L"%f;%f;%i;%i;%i;%i;%i;", static_cast<double>(c.socialUnrest),
               static_cast<double>(c.warEconomy), c.power, c.region, c.difficultyLevel, c.nuclearBombs,
               c.dpGrowthPerMonth);
  for (int m : c.doctrineMonths) r += wformat(L"%i;", m);
  r += wformat(L"%i;%i;%i;%i;", c.doneExertPressureAxis ? 1 : 0, c.doneExertPressureAllied ? 1 : 0,
               c.doneExertPressureComintern ? 1 : 0, c.pbemPlayerId);
  r += wformat(L"%f;%f;%f;%f;%f;%i;%s;", static_cast<double>(c.unitUpkeepModifier),
               static_cast<double>(c.winterBattleModifier), static_cast<double>(c.winterMoveModifier),
               static_cast<double>(c.mudBattleModifier), static_cast<double>(c.mudMoveModifier),
               c.specialFlags, c.skinsName);
  return r;
}

// Reads the rows; withGame also completes each country's rule constants and logs it.
std::wstring readRows(std::wstring_view folderFormat, std::wstring_view scenarioName, CountryList& list,
                      bool withGame) {
  std::wstring path = wformat(folderFormat, std::wstring(L"countries.csv"));
  logLine(L"Otwieram plik z krajami ze sciezki...");
  logLine(L"%s", path);
  cCsvReader reader(path);
  if (!reader.ok) return L"Blad otwarcia pliku! (nie istnieje?)";
  logLine(L"Otwarcie OK");
  list.clear();
  cGra* game = withGame ? gGame() : nullptr;
  int record = 0;
  while (!reader.isAtEnd()) {
    int n = reader.readRecord(false);
    ++record;
    if (n == 0) continue;
    if (n <= 68) {
      logLine(L"WARNING: wrong tokens (columns/values) amount (%i) in %s at line %i (counting from 1)", n,
              path, record);
      continue;
    }
    cCountry scratch;
    fillCountry(scratch, reader.fields);
    // The game finds a country at index ID - 1: a row out of that sequence would make every
    // ID of the game name another country.
    if (scratch.id != static_cast<int>(list.size()) + 1)
      return wformat(L"ERROR: %s line %i: country ID %i where %i was expected (IDs must follow 1, 2, 3 ...)",
                     path, record, scratch.id, static_cast<int>(list.size()) + 1);
    scratch.loadFlagTexture(scenarioName);
    if (game) {
      scratch.consts = game->consts;
      logLine(wformat(folderFormat, scratch.name));
      if (isSafeName(scratch.name))
        scratch.consts.load(resolvePath(folderOfFileFormat(folderFormat)), &scratch.name, &game->consts);
      else
        logLine(L"Country name \"%s\" refused as a file name: no consts file read", scratch.name);
    }
    list.push_back(std::make_unique<cCountry>(std::move(scratch)));
    if (game)
      logLine(L"Added country %s (ID: %i, AllianceID: %i)", list.back()->getDisplayName(), list.back()->id,
              list.back()->alliance);
  }
  return L"";
}

}  // namespace

std::wstring tryLoadCountries(std::wstring_view folderFormat, std::wstring_view scenarioName,
                              CountryList& list) {
  return readRows(folderFormat, scenarioName, list, true);
}

void loadCountries(std::wstring_view folderFormat, std::wstring_view scenarioName, CountryList& list) {
  std::wstring err = tryLoadCountries(folderFormat, scenarioName, list);
  if (!err.empty()) fatalDataError(err);
}

bool scenarioHasCountriesForSide(std::wstring_view folderFormat, int allianceCode) {
  CountryList list;
  std::wstring err = readRows(folderFormat, L"", list, false);
  if (!err.empty()) fatalDataError(err);
  for (const auto& c : list)
    if (c->isActive && c->isMemberOfBloc(allianceCode)) return true;
  return false;
}

std::string countriesText(const CountryList& list) {
  cGra* g = gGame();
  bool pbem = g && g->playByEmail;
  std::wstring text = std::wstring(kTitleLine) + L"\r\n" + kColumnLine;
  for (const auto& c : list) text += rowText(*c, pbem);
  return toCp1252(text);
}

bool tryWriteCountries(std::wstring_view folder, const CountryList& list, std::wstring* error) {
  std::wstring path = std::wstring(folder) + L"\\countries.csv";
  logLine(L"Opening file for writing...");
  logLine(L"%s", path);
  if (!writeFileReplacing(resolvePath(path), countriesText(list))) {
    if (error) *error = L"Error opening file for writing";
    return false;
  }
  logLine(L"File opened OK");
  cGra* g = gGame();
  if (!g) return true;
  fs::path dir = resolvePath(folder);
  for (const auto& c : list) {
    std::wstring name = c->getDisplayName();
    if (!isSafeName(name)) {
      logLine(L"Country name \"%s\" refused as a file name: its consts file is not written", name);
      continue;
    }
    c->consts.writeCountryOverrides(dir, &name, g->consts);
  }
  return true;
}

void writeCountries(std::wstring_view folder, const CountryList& list) {
  std::wstring err;
  if (!tryWriteCountries(folder, list, &err)) fatalDataError(err);
}

std::wstring tryLoadAiData(std::wstring_view folderFormat, const CountryList& list) {
  std::wstring path = wformat(folderFormat, std::wstring(L"ai_data.csv"));
  logLine(L"Otwieram plik z danymi AI ze sciezki...");
  logLine(L"%s", path);
  std::optional<std::string> text = readWholeFile(resolvePath(path));
  if (!text) return L"Blad otwarcia pliku! (nie istnieje?)";
  logLine(L"Otwarcie OK");
  std::vector<sCountryAiData*> blocks;
  for (const auto& c : list) blocks.push_back(&c->aiData);
  return readAiDataBlocks(*text, blocks, gameAiCityAccess());
}

void writeAiData(std::wstring_view folder, const CountryList& list) {
  std::wstring path = std::wstring(folder) + L"\\ai_data.csv";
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
  std::wstring err = tryLoadAiData(folderFormat, countries);
  if (err.empty()) return;
  // A file that cannot be opened ends the half-built game first; bad contents end at once.
  if (err == L"Blad otwarcia pliku! (nie istnieje?)") fatalDataError(err);
  fatalExit(1, err);
}

}  // namespace vh
