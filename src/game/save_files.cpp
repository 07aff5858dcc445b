#include "game/save_files.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <tuple>

#include "base/csv_rows.h"
#include "base/fatal.h"
#include "base/format.h"
#include "base/game_date.h"
#include "base/game_limits.h"
#include "base/ini_file.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/paths.h"
#include "base/record_table.h"
#include "base/string_base.h"
#include "base/text.h"
#include "base/version.h"
#include "game/gra.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/model.h"

namespace vh {

namespace {

// ASCII texts made with a format written here.
template <class... A>
std::string nformat(const wchar_t* fmt, const A&... args) {
  return toCp1252(wformat(fmt, args...));
}

// The integer at the start of text, as the game's lenient conversions read it: digits after an
// optional sign, the rest ignored; false when no digit stands there or the value overflows.
bool leadingInt(std::wstring_view text, int& out) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  size_t first = i;
  long long v = 0;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
    v = v * 10 + (text[i] - L'0');
    if (v > 2147483648LL) return false;
    ++i;
  }
  if (i == first) return false;
  v = negative ? -v : v;
  if (v > 2147483647LL) return false;
  out = static_cast<int>(v);
  return true;
}

// A "number;number" row: the numbers at the start of its first two fields, read with every ';'
// kept, so that a row whose first field or whose field after the first ';' is empty is none.
bool numberPair(const sCsvRow& row, int& a, int& b) {
  return row.fields.size() >= 2 && leadingInt(row.fields[0], a) && leadingInt(row.fields[1], b);
}

void warn(Warnings* warnings, std::wstring text) {
  logLine(L"%s", text);
  if (warnings) warnings->push_back(std::move(text));
}

uint32_t getU32(const char* p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

int colourKey(cIniFile& ini, const char* key, const char* def) {
  std::string text = ini.getString(key, def);
  std::string_view t = text;
  if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
  uint32_t v = 0;
  if (parseHexField(t, v) != eNumberError::None) {
    logLine(L"Info.ini: %S = \"%S\" is no colour; the default %S is used", key, text, def);
    std::string_view d = std::string_view(def).substr(2);
    parseHexField(d, v);
  }
  return static_cast<int>(v & 0xFFFFFF);
}

}  // namespace

// ---- Info.ini

namespace {

// Keys later saves add: whether the game is over, and the last IDs handed out. An older save
// has none of them; an ID that is no count up to limits::kLargestReadId refuses the file.
constexpr std::pair<const char*, int cGra::sKeptIdCounters::*> kIdCounterKeys[] = {
    {"Save/LastFleetId", &cGra::sKeptIdCounters::fleet},
    {"Save/LastShipId", &cGra::sKeptIdCounters::ship},
    {"Save/LastLandUnitId", &cGra::sKeptIdCounters::land},
    {"Save/LastAirUnitId", &cGra::sKeptIdCounters::air},
    {"Save/LastConvoyId", &cGra::sKeptIdCounters::convoy},
};

// Where the next check of the events begins, by the event's identity (sEventCheckPlace). Older
// saves have none and begin at the first event.
struct sEventCheckKey {
  const char* key;
  int sEventCheckPlace::*member;
  int low, high;
};
constexpr sEventCheckKey kEventCheckKeys[] = {
    {"Save/NextEventCheck", &sEventCheckPlace::eventId, -1, limits::kMostEvents - 1},
    {"Save/NextEventCheckRepeat", &sEventCheckPlace::repeat, 0, limits::kMostEvents - 1},
};

// The country whose view of the sea a fleet's arrival at a node updates: the last one whose
// view was computed. Older saves and scenarios have none (0).
constexpr const char* kSeaViewingCountryKey = "Save/SeaViewingCountry";

// The computer's declarations of war that the end of the impulse has not shown yet: their
// number, then each text under its number from 1. The number is always written, so numbered
// keys of the scenario's file beyond it are passed over. Older saves have none.
constexpr const char* kWarDeclarationCountKey = "Save/WarDeclarations";
constexpr const wchar_t* kWarDeclarationKey = L"Save/WarDeclaration%i";

constexpr const wchar_t* kPbemPlayerKeys[] = {L"Save/PBEMPlayer%iName", L"Save/PBEMPlayer%iEmail"};

// The number n of a key made from one of the numbered keys' formats, for n from 1; 0 for another.
int keyNumber(std::string_view key, const wchar_t* format) {
  const std::string pattern = toCp1252(format);
  const size_t at = pattern.find("%i");
  const std::string_view head = std::string_view(pattern).substr(0, at);
  const std::string_view tail = std::string_view(pattern).substr(at + 2);
  if (key.size() <= head.size() + tail.size() || !key.starts_with(head) || !key.ends_with(tail)) return 0;
  const std::string_view digits = key.substr(head.size(), key.size() - head.size() - tail.size());
  if (digits.front() == '0' || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  return std::stoi(std::string(digits));
}

}  // namespace

bool isSaveInfoEntry(std::string_view key) {
  if (key == "Save") return true;
  for (const char* k : kSaveInfoKeys)
    if (key == k) return true;
  const int declaration = keyNumber(key, kWarDeclarationKey);
  if (declaration >= 1 && declaration <= limits::kMostWarDeclarationsTold) return true;
  for (const wchar_t* format : kPbemPlayerKeys) {
    const int player = keyNumber(key, format);
    if (player >= 1 && player <= limits::kMostPbemPlayers) return true;
  }
  return false;
}

namespace {

// A number of a save that play goes on from, when the file holds its key: one that is no integer
// or lies outside low..high refuses the file, naming it, the key, the value and the range.
sLoadResult readPlayNumber(cIniFile& ini, const char* key, int low, int high, const wchar_t* why, int& out) {
  if (!ini.hasKey(key)) return sLoadResult::success();
  const std::string text = ini.getString(key, "");
  int value = 0;
  if (parseIntField(text, low, high, value) == eNumberError::None) {
    out = value;
    return sLoadResult::success();
  }
  return sLoadResult::malformed(wformat(L"ERROR: %s: %S = \"%s\" is not %s from %i to %i", ini.fileName, key,
                                        excerpt(widen(text)), why, low, high));
}

sLoadResult readKeptGameState(cIniFile& ini, cGra& game) {
  game.gameOver = ini.getBool("Save/GameOver", false) ? 1 : 0;
  game.keptIdCounters = {};
  // The IDs handed out go on from the kept ones: each leaves room for a game of new units.
  for (const auto& [key, member] : kIdCounterKeys)
    if (sLoadResult r =
            readPlayNumber(ini, key, 0, limits::kLargestReadId, L"an ID", game.keptIdCounters.*member);
        !r)
      return r;
  game.keptEventCheck = {};
  for (const sEventCheckKey& k : kEventCheckKeys)
    if (sLoadResult r =
            readPlayNumber(ini, k.key, k.low, k.high, L"an event's place", game.keptEventCheck.*k.member);
        !r)
      return r;
  game.seaGraph.viewingCountryId = intFieldOr(ini.getString(kSeaViewingCountryKey, ""), 0, 255, 0);
  game.warDeclarationTexts.clear();
  const int declarations =
      intFieldOr(ini.getString(kWarDeclarationCountKey, ""), 0, limits::kMostWarDeclarationsTold, 0);
  for (int i = 1; i <= declarations; ++i) {
    const std::string key = nformat(kWarDeclarationKey, i);
    if (!ini.hasKey(key)) break;  // a number larger than the texts held
    game.warDeclarationTexts.push_back(ini.getWString(key, L""));
  }
  return sLoadResult::success();
}

// A quick game of a bloc, a saved quick game, and a quick game's save loaded as a plain saved game.
bool isQuickGame(const cGra& game) {
  const eLoadMode m = game.loadMode;
  if (m == LM_QUICK_GAME_COMINTERN || m == LM_QUICK_GAME_AXIS || m == LM_QUICK_GAME_ALLIES ||
      m == LM_SAVED_QUICK_GAME)
    return true;
  return isSavedGameMode(m) && game.savedAsQuickGame;
}

void writeKeptGameState(const cGra& game, cIniFile& ini) {
  ini.setBool("Save/GameOver", game.gameOver != 0);
  const cGra::sKeptIdCounters held{game.fleetIdCounter, game.nextShipId, game.nextLandUnitId,
                                   game.nextAirUnitId, game.nextConvoyId};
  for (const auto& [key, member] : kIdCounterKeys) ini.setInt(key, held.*member);
  const sEventCheckPlace place = game.events ? game.events->nextCheckPlace() : sEventCheckPlace{};
  for (const sEventCheckKey& k : kEventCheckKeys) ini.setInt(k.key, place.*k.member);
  ini.setInt(kSeaViewingCountryKey, game.seaGraph.viewingCountryId);
  const int told =
      std::min(static_cast<int>(game.warDeclarationTexts.size()), limits::kMostWarDeclarationsTold);
  ini.setInt(kWarDeclarationCountKey, told);
  int i = 0;
  // A line break in a country's name would end the value early.
  for (const std::wstring& text : game.warDeclarationTexts) {
    if (i == told) break;
    ini.setWString(nformat(kWarDeclarationKey, ++i), rowSafeName(text));
  }
}

}  // namespace

sLoadResult applyInfoIni(cIniFile& ini, cGra& game) {
  // Turns count up from 0. Both figures stay within kMaxInfoTurns, so the turns left (the
  // duration less the turn) is always an int; a figure beyond it is no game's.
  const int turn = ini.getInt("Save/Turn", 0);
  const int duration = ini.getInt("Duration/Turns", turn);
  for (auto [key, value] : {std::pair{L"Save/Turn", turn}, std::pair{L"Duration/Turns", duration}})
    if (value < 0 || value > kMaxInfoTurns)
      return sLoadResult::malformed(wformat(L"ERROR: %s: %s is %i, not a turn from 0 to %i", ini.fileName,
                                            std::wstring(key), value, kMaxInfoTurns));
  // The date counts up from these: each within what a month and the calendar hold, so the
  // longest game cannot carry it past an int.
  game.date.impulse = 0;
  game.date.month = 0;
  game.date.year = 0;
  const int latestYear = isSavedGameMode(game.loadMode) ? kLatestGameYear : kLatestStartYear;
  for (auto [key, low, high, why, out] :
       {std::tuple{"Save/Impulse", 0, kMostImpulsesPerMonth, L"an impulse", &game.date.impulse},
        std::tuple{"Save/GameMonth", 1, 12, L"a month", &game.date.month},
        std::tuple{"Save/GameYear", 1, latestYear, L"a year", &game.date.year}})
    if (sLoadResult r = readPlayNumber(ini, key, low, high, why, *out); !r) return r;
  if (sLoadResult r = readKeptGameState(ini, game); !r) return r;
  game.scenarioName = ini.getWString("Save/ScenarioName", L"unknown");
  game.turn = turn;
  game.turnsLeft = duration - turn;
  static const char* const colourKeys[6] = {"Map/ColorAirSuperiorityLevel0", "Map/ColorAirSuperiorityLevel1",
                                            "Map/ColorAirSuperiorityLevel2", "Map/ColorAirSuperiorityLevel3",
                                            "Map/ColorAirSuperiorityLevel4", "Map/ColorAirSuperiorityLevel5"};
  static const char* const colourDefaults[6] = {"0x979797", "0xFF0000", "0xFF4500",
                                                "0xFFFF00", "0xADFF2F", "0x00FF00"};
  for (int i = 0; i < 6; ++i)
    game.airSuperiorityColours[i] = colourKey(ini, colourKeys[i], colourDefaults[i]);
  for (int i = 0; i < 5; ++i)
    game.airSuperiorityLimits[i] = ini.getInt(nformat(L"Map/LimitAirSuperiorityLevel%i", i), 10 + 5 * i);
  game.disabledPurchase = ini.getBool("Misc/DisabledPurchase", false);
  game.disabledLevel = ini.getBool("Misc/DisabledLevel", false);
  game.disabledTechChange = ini.getBool("Misc/DisabledTechChange", false);
  game.disabledResearch = ini.getBool("Misc/DisabledResearch", false);
  std::wstring line = L"Loading stuff:";
  if (game.disabledPurchase) line += L" Purchase";
  if (game.disabledLevel) line += L" Level";
  if (game.disabledTechChange) line += L" TechChange";
  if (game.disabledResearch) line += L" Research";
  logLine(L"%s", line);

  game.pbemPlayers.clear();
  bool pbem = ini.hasKey("Save/PBEMGameName");
  game.pbemGameName = pbem ? ini.getWString("Save/PBEMGameName", L"unknown") : L"unknown";
  if (pbem) {
    for (int i = 1; i <= limits::kMostPbemPlayers; ++i) {
      std::string nameKey = nformat(kPbemPlayerKeys[0], i), mailKey = nformat(kPbemPlayerKeys[1], i);
      if (!ini.hasKey(nameKey) || !ini.hasKey(mailKey)) break;
      sPbemPlayer p;
      p.number = i;
      p.name = ini.getWString(nameKey, L"should_not_see_this").substr(0, 100);
      p.email = ini.getWString(mailKey, L"should_not_see_this").substr(0, 100);
      game.pbemPlayers.push_back(std::move(p));
    }
  }
  game.playByEmail = pbem;
  // The visibility range the scenario settings chose for the game, in hexes (0: no fog of war);
  // written and read back so that it holds for the whole game, not only until the first hand-over.
  if (pbem) game.pbemFogOfWar = intFieldOr(ini.getString("Save/PBEMFOW", "3"), 0, kMaxVisibilityRange, 3);
  game.pbemEventsByAI = ini.getBool("Save/PBEMEventsByAI", false);
  game.savedAsQuickGame = ini.getBool("Save/QuickGame", false);
  game.gameVersion = ini.getFloat("Save/GameVersion", 1.0f);
  game.calendarDay = ini.getInt("Save/GameDay", 1);
  game.calendarMonth = game.date.month;
  game.calendarYear = game.date.year;
  // The calendar date is the first turn's and does not change in play: a save holds it in its
  // displayed keys. Taking the save's game month instead would move it on with every save and
  // reload, and the save list would show another date for the same game.
  if (ini.hasKey("Save/GameMonthDisplayed") && ini.hasKey("Save/GameYearDisplayed")) {
    game.calendarMonth = intFieldOr(ini.getString("Save/GameMonthDisplayed", ""), 1, 12, game.calendarMonth);
    game.calendarYear = intFieldOr(ini.getString("Save/GameYearDisplayed", ""), 1, 9999, game.calendarYear);
  }
  // The size numbers are the values minus one; a value whose result falls outside 1 to 9 (or no
  // number) gives the default, 0 and 1.
  constexpr int kLargestValue = cModel::kLargestUnitSizeNumber + 1;
  game.smallUnitsSize = intFieldOr(ini.getString("Map/SmallUnitsSize", "1"), 2, kLargestValue, 1) - 1;
  game.largeUnitsSize = intFieldOr(ini.getString("Map/LargeUnitsSize", "2"), 2, kLargestValue, 2) - 1;
  game.cModel::smallUnitsSize = game.smallUnitsSize;
  game.cModel::largeUnitsSize = game.largeUnitsSize;
  return sLoadResult::success();
}

std::wstring savedGameName(cIniFile& ini, const std::wstring& folderName) {
  for (const char* key : {kSaveNameKey, "Save/PBEMGameName"}) {
    if (!ini.hasKey(key)) continue;
    std::wstring typed = ini.getWString(key, L"");
    // Only a name that makes this very folder: the file is the player's to edit.
    if (saveFolderName(typed) == folderName) return typed;
  }
  return folderName;
}

// The game date a save stands at (its month, year and impulse), as the game screen shows it.
// What a list shows of a save with no date of its own (older saves).
constexpr const wchar_t* kNoSavedDate = L"--.--.-- --:--";

std::wstring savedGameDate(cIniFile& ini) {
  if (!ini.hasKey("Save/GameMonth") || !ini.hasKey("Save/GameYear")) return kNoSavedDate;
  sGameDate date;
  date.month = std::clamp(ini.getInt("Save/GameMonth", 1), 1, 12);
  date.year = ini.getInt("Save/GameYear", 1939);
  date.impulse = std::max(1, ini.getInt("Save/Impulse", 1));
  // Day.month.year as the scenario's duration writes it: short enough for the list's column.
  // The calendar day counts only in the first turn, as on the minimap; later the impulse's day.
  int day = date.getDayOfMonth();
  if (ini.getInt("Save/Turn", 0) == 1 && ini.getInt("Save/GameDay", 0) > 0)
    day = ini.getInt("Save/GameDay", 1);
  day = std::clamp(day, 1, 31);
  return wformat(L"%i.%i.%i", day, date.month, date.year);
}

// The saved time "yy.mm.dd hh:mm" of Info.ini as "yyyy-mm-dd hh:mm": the two-digit year first
// reads as a day in most countries. Anything else is shown as it is.
std::wstring savedTimeText(cIniFile& ini) {
  std::wstring stored = ini.getWString("Save/Date", kNoSavedDate);
  int yy = 0, mm = 0, dd = 0, h = 0, m = 0;
  wchar_t tail = 0;
  if (std::swscanf(stored.c_str(), L"%2d.%2d.%2d %2d:%2d%lc", &yy, &mm, &dd, &h, &m, &tail) != 5 || mm < 1 ||
      mm > 12 || dd < 1 || dd > 31 || h > 23 || m > 59 || yy < 0 || h < 0 || m < 0)
    return stored;
  return wformat(L"%04d-%02d-%02d %02d:%02d", 2000 + yy, mm, dd, h, m);
}

std::string infoIniText(const cGra& game, cIniFile& ini, const std::tm& now, std::wstring_view saveName) {
  if (!saveName.empty()) ini.setWString(kSaveNameKey, saveName);
  ini.setString("Save/Date", nformat(L"%02d.%02d.%02d %02d:%02d", now.tm_year % 100, now.tm_mon + 1,
                                     now.tm_mday, now.tm_hour, now.tm_min));
  ini.setInt("Save/Turn", game.turn);
  ini.setInt("Save/Impulse", game.date.impulse);
  ini.setInt("Save/GameDay", game.calendarDay);
  ini.setInt("Save/GameMonth", game.date.month);
  ini.setInt("Save/GameYear", game.date.year);
  ini.setWString("Save/ScenarioName", game.scenarioName);
  ini.setInt("Save/GameDayDisplayed", game.calendarDay);
  ini.setInt("Save/GameMonthDisplayed", game.calendarMonth);
  ini.setInt("Save/GameYearDisplayed", game.calendarYear);
  ini.setString("Save/GameVersion", nformat(L"%.2f", static_cast<double>(getGameVersion())));
  writeKeptGameState(game, ini);
  ini.setBool("Save/QuickGame", isQuickGame(game));
  if (game.playByEmail) {
    ini.setInt("Save/PBEMFOW", game.pbemFogOfWar);
    ini.setInt("Save/PBEMVersion", 3);
    ini.setWString("Save/PBEMGameName", game.pbemGameName);
    ini.setBool("Save/PBEMEventsByAI", game.pbemEventsByAI);
    // The players a reload reads, no more.
    int i = 1;
    for (const sPbemPlayer& p : game.pbemPlayers) {
      if (i > limits::kMostPbemPlayers) break;
      ini.setWString(nformat(kPbemPlayerKeys[0], i), p.name);
      ini.setWString(nformat(kPbemPlayerKeys[1], i), p.email);
      ++i;
    }
  }
  return ini.fileBytes();
}

// ---- flags.txt

sLoadResult readFlagsText(std::string_view bytes, std::wstring_view file, std::vector<int>& flags,
                          Warnings* warnings) {
  flags.assign(kEventFlagCount, 0);
  // The game writes a row for each flag that is set.
  cCsvRows rows(bytes, true, {static_cast<size_t>(kEventFlagCount), L"event flags"});
  for (const sCsvRow& row : rows) {
    int flag = 0, value = 0;
    if (!numberPair(row, flag, value)) continue;
    if (flag < 0 || flag >= kEventFlagCount) {
      warn(warnings, wformat(L"WARNING: %s line %i: flag number %i is outside 0 to %i; the line is skipped",
                             std::wstring(file), row.line, flag, kEventFlagCount - 1));
      continue;
    }
    flags[static_cast<size_t>(flag)] = value;
  }
  return rows.refusal(file);
}

std::string flagsText(const std::vector<int>& flags) {
  std::string out = "# flag no;flag value\r\n";
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i] != 0) out += nformat(L"%i;%i;\r\n", static_cast<int>(i), flags[i]);
  return out;
}

// ---- PlayerDefinedPlaces.txt

sLoadResult readPlacesText(std::string_view bytes, std::wstring_view file, sMapPos (&places)[10]) {
  for (sMapPos& p : places) p = {-1, -1};
  int count = 0;
  cCsvRows rows(bytes, true);
  for (const sCsvRow& row : rows) {
    int column = 0, line = 0;
    if (!numberPair(row, column, line)) continue;
    places[std::min(count, 9)] = {column, line};
    if (count < 10) ++count;
  }
  if (sLoadResult r = rows.refusal(file); !r) {
    for (sMapPos& p : places) p = {-1, -1};
    return r;
  }
  return sLoadResult::success();
}

std::string placesText(const sMapPos (&places)[10]) {
  std::string out =
      "#Player defined places\r\n#Set using by Ctrl+<num> combination\r\n#Go to using <num> key)\r\n"
      "#Format: hexX;hexY\r\n";
  for (const sMapPos& p : places) out += nformat(L"%i;%i\r\n", p.column, p.row);
  return out;
}

// ---- fow.dat

sLoadResult readFogOfWar(std::string_view bytes, std::wstring_view file, cMap& map) {
  if (bytes.empty()) return sLoadResult::malformed(L"File fow.dat is empty");
  if (bytes.size() < 4)
    return sLoadResult::malformed(
        wformat(L"[ERROR] Invalid data in file %s: no record count", std::wstring(file)));
  uint64_t n = getU32(bytes.data());
  uint64_t hexes = static_cast<uint64_t>(map.getWidth()) * static_cast<uint64_t>(map.getHeight());
  if (n > hexes)
    return sLoadResult::malformed(wformat(L"[ERROR] Invalid data in file %s: %u records for %u hexes",
                                          std::wstring(file), static_cast<unsigned>(n),
                                          static_cast<unsigned>(hexes)));
  if (bytes.size() < 4 + 8 * n)
    return sLoadResult::malformed(wformat(
        L"[ERROR] Invalid data in file %s: %u records need %u bytes, it has %u", std::wstring(file),
        static_cast<unsigned>(n), static_cast<unsigned>(4 + 8 * n), static_cast<unsigned>(bytes.size())));
  for (uint64_t k = 0; k < n; ++k) {
    uint32_t index = getU32(bytes.data() + 4 + 8 * k);
    if (index >= hexes)
      return sLoadResult::malformed(wformat(L"[ERROR] Invalid data in file %s: record %u names hex %u of %u",
                                            std::wstring(file), static_cast<unsigned>(k), index,
                                            static_cast<unsigned>(hexes)));
  }
  // All set: water 1, land 0; then the remembered values.
  for (size_t i = 0; i < map.hexCount(); ++i) {
    sHex& h = map.hexData()[i];
    h.visibility = h.isWater() ? 1 : 0;
  }
  for (uint64_t k = 0; k < n; ++k) {
    uint32_t index = getU32(bytes.data() + 4 + 8 * k);
    map.hexData()[index].visibility = static_cast<int32_t>(getU32(bytes.data() + 8 + 8 * k));
  }
  return sLoadResult::success();
}

std::string fogOfWarBytes(const cMap& map) {
  std::string records;
  uint32_t n = 0;
  const sHex* hexes = const_cast<cMap&>(map).hexData();
  for (size_t i = 0; i < map.hexCount(); ++i) {
    int v = hexes[i].visibility;
    if (v != 2 && v != 4) continue;
    putU32(records, static_cast<uint32_t>(i));
    putU32(records, static_cast<uint32_t>(v));
    ++n;
  }
  std::string out;
  putU32(out, n);
  return out + records;
}

// ---- cities' supply and convoy info

sLoadResult readCitiesInfoText(std::string_view bytes, std::wstring_view file, bool convoy,
                               Warnings* warnings) {
  cModel* game = gModel();
  if (!game || !game->map) return sLoadResult::malformed(L"the cities' info needs a loaded map");
  cMap& map = *game->map;
  // The game writes a row for each city.
  cCsvRows rows(bytes, false, {limits::kMostCities, L"cities"});
  std::vector<int> values;
  for (const sCsvRow& row : rows) {
    if (row.text.size() <= 2) continue;
    const std::vector<std::wstring>& fields = row.fields;
    values.assign(fields.size(), 0);
    for (size_t i = 0; i < fields.size(); ++i)
      if (sLoadResult r = readNumberField(std::wstring_view(fields[i]), values[i],
                                          sFieldPlace{file, row.line, static_cast<int>(i) + 1});
          !r)
        return r;
    if (values.size() < 2) {
      warn(warnings, wformat(L"WARNING: %s line %i: a row needs the city's column and row; skipped",
                             std::wstring(file), row.line));
      continue;
    }
    cCity* city = map.isInside(values[0], values[1]) ? map.getHex(values[0], values[1])->city : nullptr;
    if (!city) {
      warn(warnings, wformat(L"WARNING: %s line %i: no city at (%i,%i); the line is skipped",
                             std::wstring(file), row.line, values[0], values[1]));
      continue;
    }
    size_t tableSize = static_cast<size_t>(std::max(0, game->countryCount()));
    if (convoy) {
      if (city->convoyInfo.size() < tableSize) city->convoyInfo.resize(tableSize, false);
      for (size_t k = 0; k + 2 < values.size() && k < city->convoyInfo.size(); ++k)
        city->convoyInfo[k] = values[k + 2] != 0;
    } else {
      if (city->supplyInfo.size() < tableSize) city->supplyInfo.resize(tableSize, 0);
      for (size_t k = 0; k + 2 < values.size() && k < city->supplyInfo.size(); ++k)
        city->supplyInfo[k] = values[k + 2];
    }
  }
  return rows.refusal(file);
}

// One entry per country: a table the supply computation has not sized yet is written as zeros.
namespace {
// "\r\ncolumn;row;" of a city's hex: the start of its line in the cities' info files.
void appendHexLineStart(std::string& out, const cCity& c) {
  out += "\r\n";
  appendDecimal(out, c.col);
  out += ';';
  appendDecimal(out, c.row);
  out += ';';
}
}  // namespace

std::string citiesSupplyInfoText(const std::vector<std::unique_ptr<cCity>>& cities, size_t countries) {
  std::string out = "# cities supply info:";
  for (const auto& c : cities) {
    appendHexLineStart(out, *c);
    for (size_t k = 0; k < std::max(countries, c->supplyInfo.size()); ++k) {
      appendDecimal(out, k < c->supplyInfo.size() ? c->supplyInfo[k] : 0);
      out += ';';
    }
  }
  return out;
}

std::string citiesConvoyInfoText(const std::vector<std::unique_ptr<cCity>>& cities, size_t countries) {
  std::string out = "# cities convoy info:";
  for (const auto& c : cities) {
    appendHexLineStart(out, *c);
    for (size_t k = 0; k < std::max(countries, c->convoyInfo.size()); ++k)
      out += k < c->convoyInfo.size() && c->convoyInfo[k] ? "1;" : "0;";
  }
  return out;
}

// ---- files of a folder

namespace {

sLoadResult readFolderFile(std::wstring_view folderFormat, std::wstring_view name, std::string& bytes,
                           std::wstring& path) {
  path = fillPathPattern(folderFormat, name);
  logLine(L"%s", path);
  std::optional<std::string> data = readWholeFile(resolvePath(path));
  if (!data) return sLoadResult::cannotOpen(cannotOpenText(path));
  bytes = std::move(*data);
  return sLoadResult::success();
}

}  // namespace

sLoadResult tryLoadFlags(std::wstring_view folderFormat, cGra& game, Warnings* warnings) {
  logLine(L"Otwieram plik flag ze sciezka...");
  std::string bytes;
  std::wstring path;
  sLoadResult r = readFolderFile(folderFormat, L"flags.txt", bytes, path);
  if (!r) return r;
  logLine(L"Otwarcie OK");
  return readFlagsText(bytes, path, game.eventFlags, warnings);
}

sLoadResult tryLoadTopography(std::wstring_view folderFormat) {
  logLine(L"%s", stringBase().getText("opening_topography_file..."));
  std::string bytes;
  std::wstring path;
  sLoadResult r = readFolderFile(folderFormat, L"topography.csv", bytes, path);
  if (!r) return r;
  logLine(L"%s", stringBase().getText("open_ok"));
  cModel* game = gModel();
  if (!game) return sLoadResult::malformed(L"the topography needs a game");
  std::wstring error;
  if (!game->strategicMoves.readTopographyFile(bytes, path, &error)) return sLoadResult::malformed(error);
  // Saves made before the railway groups were kept have no such file: their groups come with
  // the next end of impulse.
  if (readFolderFile(folderFormat, L"rail_topography.csv", bytes, path) &&
      !game->strategicMoves.readTopographyFile(bytes, path, &error, cStrategicMovesManager::eGroups::Rail))
    return sLoadResult::malformed(error);
  return sLoadResult::success();
}

sLoadResult tryLoadCitiesSupplyAndConvoyInfo(std::wstring_view folderFormat, Warnings* warnings) {
  struct File {
    const wchar_t* name;
    const char* key;
    bool convoy;
  };
  for (const File& f :
       {File{L"cities_supply_info.csv", "opening_file_with_supply_matrix_for_cities...", false},
        File{L"cities_convoy_info.csv", "opening_file_with_convoy_info_for_cities...", true}}) {
    logLine(L"%s", stringBase().getText(f.key));
    std::string bytes;
    std::wstring path;
    sLoadResult r = readFolderFile(folderFormat, f.name, bytes, path);
    if (!r) return r;
    logLine(L"%s", stringBase().getText("open_ok"));
    r = readCitiesInfoText(bytes, path, f.convoy, warnings);
    if (!r) return r;
  }
  return sLoadResult::success();
}

// ---- the game object's load members

sLoadResult checkGameInfoEntries(const cIniFile& ini) {
  size_t own = 0;
  for (const auto& [key, entry] : ini.entries())
    if (!isSaveInfoEntry(key)) ++own;
  if (own <= kMostGameInfoEntries) return sLoadResult::success();
  return sLoadResult::malformed(wformat(
      L"ERROR: %s holds %llu entries of its own, more than the %llu a game's Info.ini may hold: every save "
      L"of the game adds up to %llu, and an INI file holds at most %llu",
      ini.fileName, static_cast<unsigned long long>(own),
      static_cast<unsigned long long>(kMostGameInfoEntries),
      static_cast<unsigned long long>(kMostSaveInfoEntries),
      static_cast<unsigned long long>(cIniFile::kMostEntries)));
}

sLoadResult cGra::loadInfoIni(std::wstring_view folderFormat) {
  cIniFile ini;
  const std::wstring file = fillPathPattern(folderFormat, L"Info.ini");
  // Without it every key would be its default and the load would fail later on "month 0".
  if (!ini.load(file) && !ini.refusal().ok()) return ini.refusal();
  if (!ini.loaded)
    return sLoadResult::cannotOpen(wformat(
        L"ERROR: %s is missing or cannot be read: the folder holds no game", pathToWide(resolvePath(file))));
  if (sLoadResult r = checkGameInfoEntries(ini); !r) return r;
  return applyInfoIni(ini, *this);
}

void cGra::loadPlayerDefinedPlaces(std::wstring_view folderFormat) {
  if (!map) return;
  for (sMapPos& p : map->places) p = {-1, -1};
  logLine(L"Opening PlayerDefinedPlaces.txt...");
  std::optional<std::string> bytes =
      readWholeFile(resolvePath(fillPathPattern(folderFormat, L"PlayerDefinedPlaces.txt")));
  if (!bytes) {
    logLine(L"Unable to open PlayerDefinedPlaces.txt");
    return;
  }
  logLine(L"Opened. Reading...");
  if (sLoadResult r =
          readPlacesText(*bytes, fillPathPattern(folderFormat, L"PlayerDefinedPlaces.txt"), map->places);
      !r)
    logFailure(r);
}

void cGra::loadTopography(std::wstring_view folderFormat) {
  sLoadResult r = tryLoadTopography(folderFormat);
  if (r) return;
  if (r.failure == eLoadFailure::CannotOpen) {
    logLine(L"%s", stringBase().getText("error_opening_file!_(not_exists?)"));
    fatalDataError(r);
  }
  fatalExit(1, r.message);
}

bool cGra::ZaladujFOW(std::wstring_view folderFormat) {
  logLine(L"%s", stringBase().getText("cGra::ZaladujFOW()"));
  std::wstring path = fillPathPattern(folderFormat, L"fow.dat");
  std::optional<std::string> bytes = readWholeFile(resolvePath(path));
  if (!bytes || !map) {
    logLine(L"%s", stringBase().getText("cGra::ZaladujFOW() FAILED"));
    return false;
  }
  sLoadResult r = readFogOfWar(*bytes, path, *map);
  if (!r) {
    logFailure(r);
    return false;
  }
  logLine(L"%s", stringBase().getText("File fow.dat loaded OK"));
  return true;
}

void cGra::loadCitiesSupplyAndConvoyInfo(std::wstring_view folderFormat) {
  sLoadResult r = tryLoadCitiesSupplyAndConvoyInfo(folderFormat);
  if (r) return;
  if (r.failure == eLoadFailure::CannotOpen) {
    logLine(L"%s", stringBase().getText("error_opening_file!_(not_exists?)"));
    fatalDataError(r);
  }
  fatalExit(1, r.message);
}

}  // namespace vh
