#include "units/unit_files.h"

#include <algorithm>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "base/csv_rows.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/record_table.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "countries/game_consts.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {

// --- shared pieces

void warn(Warnings* warnings, std::wstring text) {
  logLine(L"%s", text);
  if (warnings) warnings->push_back(std::move(text));
}

std::wstring fileOf(std::wstring_view folderFormat, const wchar_t* name) {
  return fillPathPattern(folderFormat, name);
}

// The owner named by a row must be a country of the game (while the game has countries).
sLoadResult checkOwner(int ownerId, std::wstring_view file, int line, std::wstring_view what) {
  cModel* m = gModel();
  if (!m || m->countryCount() == 0 || m->country(ownerId)) return sLoadResult::success();
  return sLoadResult::malformed(wformat(L"ERROR: %s line %i: %s belongs to country %i, which does not exist",
                                        std::wstring(file), line, std::wstring(what), ownerId));
}

// The commanders the rows of one file named so far, with the name and ID of the unit each leads.
using LeadersRead = std::unordered_map<const cCommander*, std::pair<std::wstring, int>>;

// A unit's row of its kind: a type of the kind's tables, and a commander no earlier row named (a
// commander leads one unit). Refused naming the file and the line.
sLoadResult checkUnitRow(const cUnit& u, std::wstring_view file, int line, std::wstring_view kind,
                         bool typeOk, const wchar_t* types, LeadersRead& leaders) {
  if (!typeOk)
    return sLoadResult::malformed(wformat(L"ERROR: %s line %i: %s unit %s (ID=%i) has type %i, not one of %s",
                                          std::wstring(file), line, std::wstring(kind), u.name, u.id, u.type,
                                          types));
  if (!u.commander) return sLoadResult::success();
  const auto [led, fresh] = leaders.emplace(u.commander, std::pair{u.name, u.id});
  if (fresh) return sLoadResult::success();
  return sLoadResult::malformed(
      wformat(L"ERROR: %s line %i: %s unit %s (ID=%i) names commander %i, who already leads %s (ID=%i)",
              std::wstring(file), line, std::wstring(kind), u.name, u.id, u.commander->id, led->second.first,
              led->second.second));
}

// The commander a row names; -1 is none, an unknown ID is logged and gives none.
cCommander* commanderOf(long long id) {
  cModel* m = gModel();
  return m ? m->findCommander(static_cast<int>(id)) : nullptr;
}

sCsvValue intValue(long long v) {
  sCsvValue out;
  out.integer = v;
  return out;
}
sCsvValue textValue(std::wstring v) {
  sCsvValue out;
  out.text = std::move(v);
  return out;
}

template <class R, class W>
sCsvColumn<R, W> nameColumn() {
  return sCsvColumn<R, W>::custom(
      L"Name", eCsvType::Text, [](R& r, const sCsvValue& v) { r.setName(v.text); },
      [](const R& r, const W&) { return textValue(rowNameField(r.name)); });
}

template <class R, class W>
sCsvColumn<R, W> typeColumn(const wchar_t* header) {
  return sCsvColumn<R, W>::custom(
      header, eCsvType::Int, [](R& r, const sCsvValue& v) { r.setType(static_cast<int>(v.integer)); },
      [](const R& r, const W&) { return intValue(r.type); });
}

// Reads the commander and clears the commander in range; writes his ID or -1.
template <class R, class W>
sCsvColumn<R, W> commanderColumn(const wchar_t* header) {
  return sCsvColumn<R, W>::custom(
      header, eCsvType::Int,
      [](R& r, const sCsvValue& v) {
        r.commander = commanderOf(v.integer);
        r.commanderInRangeId = -1;
      },
      [](const R& r, const W&) { return intValue(r.commander ? r.commander->id : -1); });
}

sLoadResult writeFile(std::wstring_view folder, const wchar_t* name, std::string_view bytes) {
  std::wstring path = pathInFolder(folder, name);
  logLine(L"Opening file for writing...");
  logLine(L"%s", path);
  if (!writeFileReplacing(resolvePath(path), bytes))
    return sLoadResult::cannotWrite(wformat(L"Error opening file for writing: %s", path));
  logLine(L"File opened OK");
  return sLoadResult::success();
}

// Opens a unit file the way the three unit readers do: the log lines, then the bytes.
std::optional<std::string> openUnitFile(const std::wstring& path, const wchar_t* opening,
                                        size_t limit = kMaxReadBytes, std::wstring* why = nullptr) {
  logLine(L"%s", opening);
  logLine(L"%s", path);
  std::optional<std::string> bytes = readWholeFile(resolvePath(path), why, limit);
  if (!bytes) return std::nullopt;  // cannotOpen logs the game's line
  logLine(L"Otwarcie OK");
  return bytes;
}

// Experience: 0 to 100, where every gain keeps it. A strategic bombing once raised that of
// aircraft and ships past 100 unchecked, so their rows in older saves may hold more; a million
// is far beyond any such.
constexpr double kMostExperience = 100;
constexpr double kMostOlderExperience = 1e6;

sLoadResult cannotOpen(const std::wstring& path) { return sLoadResult::cannotOpen(cannotOpenText(path)); }

// Kept as the game logs them, mis-decoded characters and all.
constexpr const wchar_t* kOpeningLand =
    L"Otwieram plik z jednostkami l\x010F\x017C\x02DD"
    L"dowymi ze "
    L"\x010F\x017C\x02DD"
    L"cie\x010F\x017C\x02DD"
    L"k\x010F\x017C\x02DD...";
constexpr const wchar_t* kOpeningAir =
    L"Otwieram plik z jednostkami lotniczymi ze \x010F\x017C\x02DD"
    L"cie\x010F\x017C\x02DD"
    L"k\x010F\x017C\x02DD...";
constexpr const wchar_t* kOpeningNaval =
    L"Otwieram plik z jednostkami morskimi ze \x010F\x017C\x02DD"
    L"cie\x010F\x017C\x02DD"
    L"k\x010F\x017C\x02DD...";
constexpr const wchar_t* kOpeningCommanders =
    L"Otwieram plik z dow\x010F\x017C\x02DD"
    L"dcami ze "
    L"\x010F\x017C\x02DD"
    L"cie\x010F\x017C\x02DD"
    L"k\x010F\x017C\x02DD...";
constexpr const wchar_t* kOpeningNames =
    L"Otwieram plik z szablonami nazw jednostek ze \x010F\x017C\x02DD"
    L"cie\x010F\x017C\x02DD"
    L"k\x010F\x017C\x02DD...";

constexpr const wchar_t* kAirLeftOutBox =
    L"There where invalid entries in air_units.csv, see ConsoleOut for details. This does not break the "
    L"game, click OK to continue";  // sic

// --- land_units.csv

using LandCol = sCsvColumn<cJednostkaLadowa>;

constexpr size_t kLandValues = 36;

// The bounds of unit.h, which play keeps to too.
constexpr double kMostPenalty = kMostStrikePenalty;
constexpr double kMostLentEffect = kMostEventsEffect;

// Units off the map (in the reserve, aboard a ship) keep values that a load computes again for
// the units on the map.
bool keepsOwnValues(const cJednostkaLadowa& u, const sNoWriteContext&) {
  return u.inReserve || u.transporter;
}

std::span<const LandCol> landColumns() {
  using U = cJednostkaLadowa;
  static const LandCol kColumns[] = {
      LandCol::member<&U::id>(L"ID").only(0, limits::kLargestReadId),
      nameColumn<U, sNoWriteContext>(),
      LandCol::member<&U::ownerId>(L"Country ID"),
      LandCol::member<&U::col>(L"Hex X"),
      LandCol::member<&U::row>(L"Hex Y"),
      typeColumn<U, sNoWriteContext>(L"Type"),
      // The level picks an entry of the per-level rule tables: one outside them refuses the row.
      LandCol::member<&U::level>(L"Level (1-5)").only(1, 5),
      LandCol::custom(
          L"Current strength (1-100)", eCsvType::Int,
          [](U& u, const sCsvValue& v) { u.strengthValue = static_cast<int>(v.integer); },
          [](const U& u, const sNoWriteContext&) { return intValue(u.getStrengthValue()); })
          .only(-kMostLandStrength, kMostLandStrength),
      LandCol::member<&U::actionPoints>(L"Action Points"),
      LandCol::member<&U::attacked>(L"Attacked [0=false 1=true]"),
      LandCol::member<&U::wasAttacked>(L"Was attacked [0=false 1=true]"),
      LandCol::member<&U::supplySourceCol>(L"Supply source X"),
      LandCol::member<&U::supplySourceRow>(L"Supply source Y"),
      LandCol::member<&U::startingActionPoints>(L"Starting AP"),
      LandCol::custom(
          L"TransporterID (-1=not on transporter)", eCsvType::Int,
          [](U& u, const sCsvValue& v) { u.transporterIdFromFile = static_cast<int>(v.integer); },
          [](const U& u, const sNoWriteContext&) {
            return intValue(u.transporter ? u.transporter->id : -1);
          }),
      commanderColumn<U, sNoWriteContext>(L"CommanderID (-1=no commander assigned)"),
      LandCol::member<&U::inReserve>(L"InReserve [0=false 1=true]"),
      LandCol::member<&U::shoreBombardmentEffect>(L"ShoreBombEffect").only(-kMostPenalty, kMostPenalty),
      LandCol::member<&U::freezeTime>(L"Freeze time"),
      LandCol::member<&U::aiOrder>(L"AI - order"),
      LandCol::member<&U::aiTargetCol>(L"AI - targetX"),
      LandCol::member<&U::aiTargetRow>(L"AI - targetY"),
      LandCol::member<&U::aiUltimateTargetCol>(L"AI- ultimate target X"),
      LandCol::member<&U::aiUltimateTargetRow>(L"AI - ultimate targetY"),
      // The supply level picks a row of the supply tables: one outside them refuses the row.
      LandCol::member<&U::supply>(L"Supply").only(0, kSupplyLevels - 1),
      LandCol::member<&U::eventsEffect>(L"EventsEffect").only(-kMostLentEffect, kMostLentEffect),
      LandCol::member<&U::turnsSinceParadrop>(L"Number of turns from last paradrop"),
      // Only a harbour keeps months; the reader's template is a harbour, so it holds them too.
      LandCol::custom(
          L"mulberry remaining time (months)", eCsvType::Int,
          [](U& u, const sCsvValue& v) {
            if (auto* h = dynamic_cast<cMulberry*>(&u)) h->remainingMonths = static_cast<int>(v.integer);
          },
          [](const U& u, const sNoWriteContext&) {
            const auto* h = dynamic_cast<const cMulberry*>(&u);
            return intValue(u.type == UT_MULBERRY && h ? h->remainingMonths : -1);
          }),
      LandCol::member<&U::turnsWithoutSupply>(L"Turns without supply"),
      LandCol::member<&U::trenchBonusMultiplier>(L"Trench bonus multiplier"),
      LandCol::member<&U::lastCol>(L"Last X"),
      LandCol::member<&U::lastRow>(L"Last Y"),
      LandCol::member<&U::availableInTurns>(L"Available in turns"),
      LandCol::member<&U::specialMoveUsed>(L"Special move used"),
      LandCol::member<&U::experience>(L"Exp").only(0, kMostExperience),
      LandCol::member<&U::airStrikeEffect>(L"Air strike effect")
          .printedAs(L"%.2f")
          .only(-kMostPenalty, kMostPenalty),
      // Added later: older saves leave it out and their units start unseen.
      LandCol::member<&U::spottedLevel>(L"Spotted level").leftOutAllowed(),
      // Added later. A load computes the effectiveness of the units on the map again; the others
      // (in the reserve, aboard a ship) keep the value play gave them, so only they write it.
      // Older saves and the scenarios leave it out: 100.
      LandCol::member<&U::effectiveness>(L"Effectiveness").leftEmptyUnless(keepsOwnValues),
      // Added later, filled for the same units. A unit aboard keeps the commander in range it had
      // when it embarked and lands with him; older saves leave it out: none.
      LandCol::member<&U::commanderInRangeId>(L"Commander in range").leftEmptyUnless(keepsOwnValues),
  };
  return kColumns;
}

// The harbour of a row: only the members a harbour keeps come from the record.
std::unique_ptr<cJednostkaLadowa> harbourFrom(const cMulberry& t) {
  auto h = std::make_unique<cMulberry>();
  h->remainingMonths = t.remainingMonths;
  if (h->remainingMonths == -1) {
    const sGameConsts* k = t.ownerConsts();
    // Truncated; a value no int holds counts as none.
    float months = k ? k->getReal(kSlot_Mulberry_MonthsRunning) : 0.0f;
    h->remainingMonths = months > -1e9f && months < 1e9f ? static_cast<int>(months) : 0;
  }
  h->transporter = nullptr;
  h->id = t.id;
  h->ownerId = t.ownerId;
  h->name = t.name;
  h->col = t.col;
  h->row = t.row;
  h->setType(UT_MULBERRY);
  h->level = t.level;
  h->setStrengthValue(t.strengthValue);
  h->wasAttacked = t.wasAttacked;
  h->setSupplySourceX(-1);
  h->setSupplySourceY(-1);
  h->setSupply(-1);
  h->setStartingActionPoints(-1);
  h->transporterIdFromFile = t.transporterIdFromFile;
  h->commander = nullptr;
  // A harbour aboard a ship keeps what play gave it, as every unit aboard does; the row of one on
  // the map leaves both empty (100 and none), and the load computes them.
  h->effectiveness = t.effectiveness;
  h->commanderInRangeId = t.commanderInRangeId;
  h->shoreBombardmentEffect = t.shoreBombardmentEffect;
  h->airStrikeEffect = t.airStrikeEffect;
  h->freezeTime = t.freezeTime;
  h->aiOrder = t.aiOrder;
  h->aiTargetCol = t.aiTargetCol;
  h->aiTargetRow = t.aiTargetRow;
  h->aiUltimateTargetCol = t.aiUltimateTargetCol;
  h->eventsEffect = t.eventsEffect;
  h->turnsSinceParadrop = t.turnsSinceParadrop;
  // A harbour gains experience defending, digs in while it stands and has its turns without
  // supply counted like any land unit; its effectiveness and defence use them, so they come
  // back from the row rather than from the constructor.
  h->aiUltimateTargetRow = t.aiUltimateTargetRow;
  h->turnsWithoutSupply = t.turnsWithoutSupply;
  h->trenchBonusMultiplier = t.trenchBonusMultiplier;
  h->lastCol = t.lastCol;
  h->lastRow = t.lastRow;
  h->specialMoveUsed = t.specialMoveUsed;
  h->experience = t.experience;
  h->spottedLevel = t.spottedLevel == -1 ? 6 : t.spottedLevel;
  h->resetActionPoints();
  h->inReserve = false;
  h->availableInTurns = 0;
  return h;
}

// --- air_units.csv

using AirCol = sCsvColumn<cJednostkaLotnicza>;
constexpr size_t kAirValues = 20;  // and a 21st on the map

std::span<const AirCol> airColumns() {
  using U = cJednostkaLotnicza;
  static const AirCol kColumns[] = {
      AirCol::member<&U::id>(L"ID").only(0, limits::kLargestReadId),
      nameColumn<U, sNoWriteContext>(),
      AirCol::member<&U::ownerId>(L"Country ID"),
      AirCol::member<&U::col>(L"Hex X"),
      AirCol::member<&U::row>(L"Hex Y"),
      typeColumn<U, sNoWriteContext>(L"Type"),
      // The level picks an entry of the per-level rule tables: one outside them refuses the row.
      AirCol::member<&U::level>(L"Level (1-5)").only(1, 5),
      AirCol::member<&U::strengthValue>(L"Strength"),
      commanderColumn<U, sNoWriteContext>(L"Commander ID (-1 = no commander assigned)"),
      AirCol::member<&U::attacked>(L"Attacked [0=false 1=true]"),
      AirCol::member<&U::wasAttacked>(L"Was attacked [0=false 1=true]"),
      AirCol::member<&U::supplySourceCol>(L"Supply source X"),
      AirCol::member<&U::supplySourceRow>(L"Supply source Y"),
      AirCol::member<&U::actionPoints>(L"Action Points"),
      AirCol::member<&U::startingActionPoints>(L"Starting AP"),
      AirCol::member<&U::inReserve>(L"In reserve [0=false 1=true]"),
      AirCol::member<&U::supply>(L"Supply").only(0, kSupplyLevels - 1),
      // Only exactly 1 counts as done here, unlike the other flags.
      AirCol::custom(
          L"Air recon done? [0=false 1=true]", eCsvType::Int,
          [](U& u, const sCsvValue& v) { u.airReconDone = v.integer == 1; },
          [](const U& u, const sNoWriteContext&) { return intValue(u.airReconDone ? 1 : 0); }),
      AirCol::member<&U::availableInTurns>(L"Available in turns"),
      AirCol::member<&U::experience>(L"Exp").only(0, kMostOlderExperience),
      AirCol::member<&U::interceptionLocked>(L"").leftOutAllowed(),
  };
  return kColumns;
}

// --- naval_units.csv

struct sShipRowContext {
  bool reserve = false;  // reserve rows name no fleet and no commander
};
using ShipCol = sCsvColumn<cJednostkaMorska, sShipRowContext>;

constexpr size_t kShipValues = 17;

std::span<const ShipCol> shipColumns() {
  using U = cJednostkaMorska;
  static const ShipCol kColumns[] = {
      ShipCol::member<&U::id>(L"ID").only(0, limits::kLargestReadId),
      nameColumn<U, sShipRowContext>(),
      ShipCol::member<&U::ownerId>(L"Country ID"),
      typeColumn<U, sShipRowContext>(L"Type"),
      // A ship read but not yet put into its fleet keeps the ID of its row.
      ShipCol::custom(
          L"Fleet ID", eCsvType::Int,
          [](U& s, const sCsvValue& v) { s.fleetIdFromFile = static_cast<int>(v.integer); },
          [](const U& s, const sShipRowContext& w) {
            return intValue(w.reserve ? -1 : s.fleet ? s.fleet->id : s.fleetIdFromFile);
          }),
      ShipCol::member<&U::hp>(L"HP"),
      ShipCol::member<&U::maxHp>(L"Max HP"),
      ShipCol::custom(
          L"Commander ID (-1 = no commander assigned)", eCsvType::Int,
          [](U& s, const sCsvValue& v) {
            s.commander = commanderOf(v.integer);
            s.commanderInRangeId = -1;
          },
          [](const U& s, const sShipRowContext& w) {
            return intValue(!w.reserve && s.commander ? s.commander->id : -1);
          }),
      ShipCol::member<&U::inReserve>(L"In reserve [0=false 1=true]"),
      ShipCol::member<&U::shoreBombardmentDone>(L"Shore bombardment done? [0=false 1=true]"),
      ShipCol::member<&U::airstrikeDone>(L"Airstrike done? [0=false 1=true]"),
      ShipCol::member<&U::availableInTurns>(L"Available in turns"),
      ShipCol::member<&U::reconDone>(L"Recon done? [0=false 1=true] "),  // the blank is part of the header
      ShipCol::member<&U::canBeRepaired>(L"Can be repaired? [0=false 1=true]"),
      ShipCol::member<&U::experience>(L"Exp").only(0, kMostOlderExperience),
      ShipCol::custom(
          L"Special naval unit kind", eCsvType::Int,
          [](U& s, const sCsvValue& v) {
            long long stored = v.integer;
            if (stored >= 0 && stored <= 11) {
              s.navalKind = navalKindFromFile(static_cast<int>(stored));
              return;
            }
            logLine(L"ERROR: invalid naval unit kind %d (%d in file) of naval unit %s (ID=%d)",
                    static_cast<int>(stored - 1), static_cast<int>(stored), s.name, s.id);
            s.navalKind = NK_NONE;
          },
          [](const U& s, const sShipRowContext&) { return intValue(navalKindToFile(s.navalKind)); }),
      ShipCol::member<&U::lastTurnInPort>(L"Last turn in port"),
      // Added later: older saves leave it out and the next visibility step sets it.
      ShipCol::member<&U::spottedLevel>(L"Spotted level").leftOutAllowed(),
  };
  return kColumns;
}

// --- commanders.csv

using CommanderCol = sCsvColumn<cCommander>;

std::span<const CommanderCol> commanderColumns() {
  using C = cCommander;
  static const CommanderCol kColumns[] = {
      CommanderCol::member<&C::id>(L"ID").only(0, limits::kLargestReadId),
      nameColumn<C, sNoWriteContext>(),
      CommanderCol::member<&C::countryId>(L"Country ID"),
      CommanderCol::member<&C::kind>(L"Type [0=land 1=air 2=naval]"),
      CommanderCol::member<&C::skill>(L"Skill"),
      CommanderCol::member<&C::experience>(L"Experience"),
      CommanderCol::member<&C::state>(L"State [0=not assigned 1=on his way to HQ 2=assigned]"),
  };
  return kColumns;
}

void skipShortRow(Warnings* warnings, std::wstring_view file, const sCsvRow& row, size_t needed) {
  warn(warnings,
       wformat(L"WARNING: %s line %i: %i values where %i are needed; the row is skipped", std::wstring(file),
               row.line, static_cast<int>(row.fields.size()), static_cast<int>(needed)));
}

template <class L>
sLoadResult placeUnits(cModel& model, L& list, const wchar_t* kind, std::wstring_view file) {
  std::wstring errors;
  for (const auto& p : list) {
    auto* u = p.get();
    if (u->col == -1 || u->row == -1) {
      u->inReserve = true;
      bool aboard = false;
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*u)>, cJednostkaLadowa>)
        aboard = u->transporterIdFromFile != -1;
      // A unit aboard a ship keeps its commander: the carried-unit step puts it on the ship.
      if (u->commander && !aboard) {
        cCommander* c = u->commander;
        c->state = CS_ON_WAY_TO_HQ;
        c->assignUnit(nullptr);
        u->commander = nullptr;
        u->commanderInRangeId = -1;
      }
      continue;
    }
    std::wstring line;
    const std::wstring where = wformat(L"%s line %i: ", std::wstring(file), u->lineInFile);
    if (!model.map || !model.map->isInside(u->col, u->row)) {
      line = wformat(L"ERROR: %s%s unit %s (ID=%i) stands at (%i, %i), outside the map", where,
                     std::wstring(kind), u->name, u->id, u->col, u->row);
    } else if (sHex* h = model.map->getHex(u->col, u->row); !h->isLand()) {
      // Land and air units stand on land; a land unit at sea is aboard a ship, off the map.
      line = wformat(L"ERROR: %s%s unit %s (ID=%i) stands on water at (%i, %i)", where, std::wstring(kind),
                     u->name, u->id, u->col, u->row);
    } else {
      if (!h->unit) {
        h->unit = u;
        continue;
      }
      line =
          wformat(L"ERROR: %sTrying to place %s unit %s (ID=%i) to hex (%i, %i) occupied by %s (ID=%i)",
                  where, std::wstring(kind), u->name, u->id, h->column, h->row, h->unit->name, h->unit->id);
    }
    logLine(L"%s", line);
    if (!errors.empty()) errors += L"\n";
    errors += line;
  }
  if (errors.empty()) return sLoadResult::success();
  return sLoadResult::malformed(errors);
}

}  // namespace

// ============================== land units

sLoadResult readLandUnitsText(std::string_view bytes, std::wstring_view file, LandUnitList& list,
                              Warnings* warnings) {
  list.clear();
  LeadersRead leaders;
  const std::span<const LandCol> columns = landColumns();
  std::unordered_set<int> listed;  // the IDs so far: a repeated one found in one look
  cCsvRows rows(bytes, false, {static_cast<size_t>(limits::kMostLandUnits), L"land units"});
  for (const sCsvRow& row : rows) {
    if (row.fields.size() < kLandValues) {
      skipShortRow(warnings, file, row, kLandValues);
      continue;
    }
    // A harbour template holds every column, the months too; other units are copied from its
    // land-unit part.
    cMulberry t;
    t.remainingMonths = -1;
    t.spottedLevel = -1;  // -1: the row has no spotted level
    if (sLoadResult r = readCsvRow(columns, row.fields, static_cast<cJednostkaLadowa&>(t), file, row.line);
        !r)
      return r;
    if (sLoadResult r = checkOwner(t.ownerId, file, row.line, L"land unit " + t.name); !r) return r;
    const bool landType =
        (t.type >= UT_INFANTRY_DIVISION && t.type <= UT_AIRBORNE_DIVISION) || t.type == UT_MULBERRY;
    if (sLoadResult r =
            checkUnitRow(t, file, row.line, L"land", landType, L"the land types (0 to 6, 60)", leaders);
        !r)
      return r;
    t.lineInFile = row.line;
    if (listed.contains(t.id)) {
      logLine(L"Blad: Numer ID=%i sie powtarza.", t.id);
      if (warnings)
        warnings->push_back(
            wformat(L"%s line %i: land unit ID %i is used twice", std::wstring(file), row.line, t.id));
    }
    std::unique_ptr<cJednostkaLadowa> u;
    if (t.type == UT_MULBERRY) {
      u = harbourFrom(t);
    } else {
      t.transporter = nullptr;
      if (t.spottedLevel == -1) t.spottedLevel = 0;
      t.spottedNewEnemy = false;
      u = std::make_unique<cJednostkaLadowa>(static_cast<const cJednostkaLadowa&>(t));
    }
    cCommander* c = u->commander;
    u->commander = nullptr;
    listed.insert(u->id);
    list.push_back(std::move(u));
    if (c) c->assignUnit(list.back().get());
  }
  if (sLoadResult r = rows.refusal(file); !r) return r;
  return sLoadResult::success();
}

std::string landUnitsText(const cModel& model) {
  const std::span<const LandCol> columns = landColumns();
  std::vector<const cJednostkaLadowa*> rows;
  for (const auto* list : {&model.landUnits, &model.seaTransportedUnits, &model.amphibiousUnits})
    for (const cJednostkaLadowa* u : pointers(*list)) rows.push_back(u);
  for (const cJednostka* u : pointers(model.reservePool))
    if (u->category == UC_LAND)
      if (const auto* l = dynamic_cast<const cJednostkaLadowa*>(u)) rows.push_back(l);
  std::string text = toCp1252(L"#Land units\r\n" + csvHeaderLine(columns) + L";");
  // The land units are most of a save, and a human's end of turn waits for its text: a long list
  // is written in stretches by several threads, joined in order into the same bytes.
  text += inStretches(rows.size(), [&](size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) appendCsvRowLine(out, columns, *rows[i], sNoWriteContext{});
    return out;
  });
  return text;
}

sLoadResult loadLandUnits(std::wstring_view folderFormat, LandUnitList& list, Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"land_units.csv");
  std::optional<std::string> bytes = openUnitFile(path, kOpeningLand);
  if (!bytes) return cannotOpen(path);
  return readLandUnitsText(*bytes, path, list, warnings);
}

sLoadResult writeLandUnits(std::wstring_view folder, const cModel& model) {
  return writeFile(folder, L"land_units.csv", landUnitsText(model));
}

// ============================== air units

sLoadResult readAirUnitsText(std::string_view bytes, std::wstring_view file, AirUnitList& list,
                             Warnings* warnings) {
  list.clear();
  LeadersRead leaders;
  const std::span<const AirCol> columns = airColumns();
  std::vector<std::wstring> invalid;
  std::unordered_set<int> listed;  // the IDs so far: a repeated one found in one look
  cCsvRows rows(bytes, false, {static_cast<size_t>(limits::kMostAirUnits), L"air units"});
  for (const sCsvRow& row : rows) {
    if (row.fields.size() < kAirValues) {
      skipShortRow(warnings, file, row, kAirValues);
      continue;
    }
    cJednostkaLotnicza t;
    if (sLoadResult r = readCsvRow(columns, row.fields, t, file, row.line); !r) return r;
    if (row.fields.size() != kAirValues + 1) t.interceptionLocked = false;
    if (sLoadResult r = checkOwner(t.ownerId, file, row.line, L"air unit " + t.name); !r) return r;
    if (sLoadResult r =
            checkUnitRow(t, file, row.line, L"air", t.type >= UT_FIGHTER && t.type <= UT_STRATEGIC_BOMBER,
                         L"the air types (20 to 22)", leaders);
        !r)
      return r;
    t.lineInFile = row.line;
    if (listed.contains(t.id)) {
      logLine(L"Blad: Numer ID=%i jednostki lotniczej sie powtarza.", t.id);
      if (warnings)
        warnings->push_back(
            wformat(L"%s line %i: air unit ID %i is used twice", std::wstring(file), row.line, t.id));
    }
    t.commanderInRangeId = -1;
    t.spottedLevel = 0;  // a save's air_spotted.csv gives the level play held
    t.spottedNewEnemy = false;
    t.updateEffectiveness();
    bool offMap = t.col == -1 && t.row == -1;
    if (t.inReserve != offMap) {
      invalid.push_back(wformat(L"%s;%d;%d;%d", t.name, t.col, t.row, t.ownerId));
      logLine(
          L"Invalid entry in air_units.csv: jednostka moze byc w rezerwie tylko, jesli ma wspolrzedne (-1, "
          L"-1)");
      if (t.commander) t.commander = nullptr;
      continue;
    }
    cCommander* c = t.commander;
    t.commander = nullptr;
    listed.insert(t.id);
    list.push_back(std::make_unique<cJednostkaLotnicza>(t));
    logLine(L"Air unit %s (ID=%i CountryID=%i) added", t.name, t.id, t.ownerId);
    if (c) c->assignUnit(list.back().get());
  }
  if (sLoadResult r = rows.refusal(file); !r) return r;
  if (!invalid.empty()) {
    logLine(L"Invalid entries from air_units.csv:");
    for (const std::wstring& s : invalid) logLine(L"%s", s);
    if (warnings) {
      warnings->push_back(kAirLeftOutBox);
      for (const std::wstring& s : invalid) warnings->push_back(s);
    }
  }
  return sLoadResult::success();
}

std::string airUnitsText(const cModel& model) {
  const std::span<const AirCol> columns = airColumns();
  const std::span<const AirCol> reserveColumns = columns.first(kAirValues);
  std::string out = toCp1252(L"#Air units\r\n" + csvHeaderLine(reserveColumns) + L"\r\n#On map");
  for (const cJednostkaLotnicza* u : pointers(model.airUnits))
    if (!u->inReserve) appendCsvRowLine(out, columns, *u, sNoWriteContext{});
  out += "\r\n#In reserve";
  // Units flagged in reserve still in the on-map list (a load not yet finished) are reserve rows.
  for (const cJednostkaLotnicza* u : pointers(model.airUnits))
    if (u->inReserve) appendCsvRowLine(out, reserveColumns, *u, sNoWriteContext{});
  for (const cJednostka* u : pointers(model.reservePool))
    if (u->category != UC_LAND)
      if (const auto* a = dynamic_cast<const cJednostkaLotnicza*>(u))
        appendCsvRowLine(out, reserveColumns, *a, sNoWriteContext{});
  return out;
}

namespace {

struct sSpottedRow {
  int id = 0;
  int level = 0;
};
using SpottedCol = sCsvColumn<sSpottedRow>;
const SpottedCol kSpottedColumns[] = {
    SpottedCol::member<&sSpottedRow::id>(L"Air unit ID"),
    SpottedCol::member<&sSpottedRow::level>(L"Spotted level"),
};

}  // namespace

std::string airSpottedText(const cModel& model) {
  const std::span<const SpottedCol> columns(kSpottedColumns);
  std::string out = toCp1252(csvHeaderLine(columns));
  auto add = [&](const cJednostka& u) {
    appendCsvRowLine(out, columns, sSpottedRow{u.id, u.spottedLevel}, sNoWriteContext{});
  };
  for (bool reserve : {false, true})
    for (const cJednostkaLotnicza* u : pointers(model.airUnits))
      if (u->inReserve == reserve) add(*u);
  for (const cJednostka* u : pointers(model.reservePool))
    if (u->category != UC_LAND && dynamic_cast<const cJednostkaLotnicza*>(u)) add(*u);
  return out;
}

sLoadResult readAirSpottedText(std::string_view bytes, std::wstring_view file, AirUnitList& list,
                               Warnings* warnings) {
  std::vector<bool> given(list.size(), false);  // units sharing an ID take the rows in turn
  // A row for each air unit the game holds: each row looks its unit up.
  cCsvRows rows(bytes, false, {static_cast<size_t>(limits::kMostAirUnits), L"air units' spotted levels"});
  for (const sCsvRow& row : rows) {
    sSpottedRow r;
    if (sLoadResult read =
            readCsvRow(std::span<const SpottedCol>(kSpottedColumns), row.fields, r, file, row.line);
        !read)
      return read;
    size_t i = 0;
    while (i < list.size() && (given[i] || list[i]->id != r.id)) ++i;
    if (i == list.size()) {
      warn(warnings, wformat(L"WARNING: %s line %i: no air unit has ID %i; the line is skipped",
                             std::wstring(file), row.line, r.id));
      continue;
    }
    given[i] = true;
    list[i]->spottedLevel = r.level;
  }
  if (sLoadResult r = rows.refusal(file); !r) return r;
  return sLoadResult::success();
}

sLoadResult loadAirSpotted(std::wstring_view folderFormat, AirUnitList& list, Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"air_spotted.csv");
  std::optional<std::string> bytes = readWholeFile(resolvePath(path));
  if (!bytes) return sLoadResult::success();  // a scenario or an older save
  return readAirSpottedText(*bytes, path, list, warnings);
}

sLoadResult airUnitsLeftOut(const Warnings& warnings) {
  for (const std::wstring& w : warnings)
    if (w == kAirLeftOutBox) return sLoadResult::malformed(w);
  return sLoadResult::success();
}

sLoadResult loadAirUnits(std::wstring_view folderFormat, AirUnitList& list, Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"air_units.csv");
  std::optional<std::string> bytes = openUnitFile(path, kOpeningAir);
  if (!bytes) return cannotOpen(path);
  return readAirUnitsText(*bytes, path, list, warnings);
}

sLoadResult writeAirUnits(std::wstring_view folder, const cModel& model) {
  return writeFile(folder, L"air_units.csv", airUnitsText(model));
}

// ============================== ships

sLoadResult readNavalUnitsText(std::string_view bytes, std::wstring_view file, ShipList& list,
                               Warnings* warnings) {
  list.clear();
  LeadersRead leaders;
  const std::span<const ShipCol> columns = shipColumns();
  cCsvRows rows(bytes, false, {static_cast<size_t>(limits::kMostShips), L"ships"});
  for (const sCsvRow& row : rows) {
    if (row.fields.size() < kShipValues) {
      skipShortRow(warnings, file, row, kShipValues);
      continue;
    }
    cJednostkaMorska t;
    if (sLoadResult r = readCsvRow(columns, row.fields, t, file, row.line); !r) return r;
    if (sLoadResult r = checkOwner(t.ownerId, file, row.line, L"naval unit " + t.name); !r) return r;
    // The sea graph counts ships by type: any other type would end the game at its first count.
    if (t.type < UT_FIRST_SHIP || t.type > UT_LAST_SHIP)
      return sLoadResult::malformed(
          wformat(L"%s line %i: naval unit %s (ID=%i) has type %i, not a ship type (%i to %i)",
                  std::wstring(file), row.line, t.name, t.id, t.type, int{UT_FIRST_SHIP}, int{UT_LAST_SHIP}));
    if (sLoadResult r = checkUnitRow(t, file, row.line, L"naval", true, L"", leaders); !r) return r;
    t.lineInFile = row.line;
    t.commanderInRangeId = -1;
    t.carriedUnit = nullptr;
    t.battleFlags[0] = false;
    cCommander* c = t.commander;
    t.commander = nullptr;
    list.push_back(std::make_unique<cJednostkaMorska>(t));
    logLine(L"Naval unit %s (ID=%i CountryID=%i) added", t.name, t.id, t.ownerId);
    if (c) c->assignUnit(list.back().get());
  }
  if (sLoadResult r = rows.refusal(file); !r) return r;
  return sLoadResult::success();
}

std::string navalUnitsText(const cModel& model) {
  const std::span<const ShipCol> columns = shipColumns();
  std::string out = toCp1252(L"#Naval units\r\n" + csvHeaderLine(columns) + L"\r\n#On map");
  for (const cJednostkaMorska* s : pointers(model.ships)) {
    if (s->inReserve) continue;
    if (!s->fleet) logLine(L"WARNING: ship %s (ID=%i) is on the map without a fleet", s->name, s->id);
    appendCsvRowLine(out, columns, *s, sShipRowContext{false});
  }
  out += "\r\n#In reserve";
  for (const cJednostkaMorska* s : pointers(model.ships))
    if (s->inReserve) appendCsvRowLine(out, columns, *s, sShipRowContext{true});
  for (const cJednostkaMorska* s : pointers(model.navalReserve))
    appendCsvRowLine(out, columns, *s, sShipRowContext{true});
  return out;
}

sLoadResult loadNavalUnits(std::wstring_view folderFormat, ShipList& list, Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"naval_units.csv");
  std::optional<std::string> bytes = openUnitFile(path, kOpeningNaval);
  if (!bytes) return cannotOpen(path);
  return readNavalUnitsText(*bytes, path, list, warnings);
}

sLoadResult writeNavalUnits(std::wstring_view folder, const cModel& model) {
  return writeFile(folder, L"naval_units.csv", navalUnitsText(model));
}

// ============================== fleets

sLoadResult loadFleets(std::wstring_view folderFormat, cModel& model, Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"fleets.csv");
  // The same opening line as the ship file.
  std::optional<std::string> bytes = openUnitFile(path, kOpeningNaval);
  if (!bytes) return cannotOpen(path);
  int nodes = model.seaGraph.nodeCount();
  return readFleetsText(*bytes, path, nodes > 0 ? nodes : -1, model.countryCount(), model.fleets, warnings);
}

sLoadResult writeFleets(std::wstring_view folder, const cModel& model) {
  return writeFile(folder, L"fleets.csv", fleetsText(model.fleets));
}

// ============================== commanders

sLoadResult readCommandersText(std::string_view bytes, std::wstring_view file, CommanderList& list,
                               Warnings* warnings) {
  const std::span<const CommanderCol> columns = commanderColumns();
  CommanderList read;
  // A unit finds its commander by ID: two of one ID would leave a unit without its own.
  std::unordered_map<int, int> lineOfId;
  cCsvRows rows(bytes, false, {static_cast<size_t>(limits::kMostCommanders), L"commanders"});
  for (const sCsvRow& row : rows) {
    if (row.fields.size() < columns.size()) {
      skipShortRow(warnings, file, row, columns.size());
      continue;
    }
    auto c = std::make_unique<cCommander>();
    if (sLoadResult r = readCsvRow(columns, row.fields, *c, file, row.line); !r) return r;
    if (sLoadResult r = checkOwner(c->countryId, file, row.line, L"commander " + c->name); !r) return r;
    if (auto [at, fresh] = lineOfId.emplace(c->id, row.line); !fresh)
      return sLoadResult::malformed(
          wformat(L"ERROR: %s line %i: commander ID %i is given twice (first at line %i)", std::wstring(file),
                  row.line, c->id, at->second));
    logLine(L"Added commander %s (ID=%i CountryID=%i)", c->name, c->id, c->countryId);
    read.push_back(std::move(c));
  }
  if (sLoadResult r = rows.refusal(file); !r) return r;
  list = std::move(read);
  return sLoadResult::success();
}

std::string commandersText(const CommanderList& list) {
  const std::span<const CommanderCol> columns = commanderColumns();
  std::string out = toCp1252(L"#Commanders\r\n" + csvHeaderLine(columns));
  for (const cCommander* c : pointers(list)) appendCsvRowLine(out, columns, *c, sNoWriteContext{});
  return out;
}

sLoadResult loadCommanders(std::wstring_view folderFormat, CommanderList& list, Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"commanders.csv");
  std::optional<std::string> bytes = openUnitFile(path, kOpeningCommanders);
  if (!bytes) return cannotOpen(path);
  return readCommandersText(*bytes, path, list, warnings);
}

sLoadResult writeCommanders(std::wstring_view folder, const CommanderList& list) {
  return writeFile(folder, L"commanders.csv", commandersText(list));
}

// ============================== unit names

sLoadResult readUnitNamesText(std::string_view bytes, std::wstring_view file, cModel& model,
                              Warnings* warnings) {
  if (bytes.size() > limits::kMostUnitNamesBytes)
    return sLoadResult::malformed(
        wformat(L"ERROR: %s: %llu bytes, more than the %llu the unit names may take", std::wstring(file),
                static_cast<unsigned long long>(bytes.size()),
                static_cast<unsigned long long>(limits::kMostUnitNamesBytes)));
  // The rows before the header are passed over; each row after it is read as it comes.
  cCsvRows rows(bytes, true, {static_cast<size_t>(limits::kMostUnitNameRows), L"rows of unit names"});
  std::vector<std::wstring> header;
  bool headerSeen = false;
  // The country of each column from the third on: the header's number, or the column's
  // position minus 2 where the header has none.
  auto countryOfColumn = [&](size_t i) {
    if (i < header.size() && !header[i].empty()) {
      int id = 0;
      if (parseIntField(header[i], id) != eNumberError::None) return 0;
      return id;
    }
    return static_cast<int>(i) - 1;  // i counts from 0
  };
  for (const sCsvRow& row : rows) {
    if (!headerSeen) {
      if (!row.fields[0].empty()) continue;
      headerSeen = true;
      header = row.fields;
      for (size_t i = 2; i < header.size(); ++i) {
        int id = countryOfColumn(i);
        if (id < 1 || id > model.countryCount())
          warn(warnings,
               wformat(L"WARNING: %s line %i: column %i names country \"%s\", which does not exist; "
                       L"the column is ignored",
                       std::wstring(file), row.line, static_cast<int>(i) + 1, excerpt(header[i])));
      }
      continue;
    }
    if (std::all_of(row.fields.begin(), row.fields.end(), [](const std::wstring& f) { return f.empty(); }))
      continue;  // a blank row, ';' alone among them
    int number = 0;
    if (parseIntField(row.fields[0], number) != eNumberError::None || number < 1 ||
        number > kUnitNamePatternSlots) {
      warn(warnings,
           wformat(L"WARNING: %s line %i: template number \"%s\" is not 1 to %i; the row is skipped",
                   std::wstring(file), row.line, excerpt(row.fields[0]), kUnitNamePatternSlots));
      continue;
    }
    const std::wstring defaultPattern = row.fields.size() > 1 ? row.fields[1] : std::wstring();
    for (size_t i = 2; i < row.fields.size(); ++i) {
      int id = countryOfColumn(i);
      if (id < 1 || id > model.countryCount()) continue;
      model.country(id)->setUnitNamePattern(number - 1,
                                            row.fields[i].empty() ? defaultPattern : row.fields[i]);
    }
  }
  if (sLoadResult r = rows.refusal(file); !r) return r;
  if (!headerSeen)
    return sLoadResult::malformed(
        wformat(L"ERROR: %s: no header row (a row whose first field is empty names the countries' columns)",
                std::wstring(file)));
  return sLoadResult::success();
}

sLoadResult loadUnitNames(std::wstring_view folderFormat, cModel& model, std::string& bytes,
                          Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"unit_names.csv");
  std::wstring why;
  std::optional<std::string> read = openUnitFile(path, kOpeningNames, limits::kMostUnitNamesBytes, &why);
  if (!read) {
    logLine(L"Blad otwarcia pliku! (nie istnieje?)");  // the game's own line
    return sLoadResult::cannotOpen(L"ERROR: " + pathToWide(resolvePath(path)) + L": " + why);
  }
  if (sLoadResult r = readUnitNamesText(*read, path, model, warnings); !r) return r;
  bytes = std::move(*read);
  return sLoadResult::success();
}

sLoadResult writeUnitNames(std::wstring_view folder, std::string_view bytes) {
  return writeFile(folder, L"unit_names.csv", bytes);
}

// ============================== temporary visibility

sLoadResult readTemporaryVisibleText(std::string_view bytes, std::wstring_view file, cModel& model,
                                     Warnings* warnings) {
  logLine(L"Reading...");
  cCountry* current = nullptr;
  bool skipping = false;  // after a "Country" line that names no country
  auto skip = [&](int line, const wchar_t* why) {
    warn(warnings, wformat(L"WARNING: %s line %i: %s; the line is skipped", std::wstring(file), line,
                           std::wstring(why)));
  };
  cCsvRows rows(bytes, true);
  for (const sCsvRow& row : rows) {
    const std::vector<std::wstring>& f = row.fields;
    if (!f[0].empty() && f[0][0] == L'\0') {
      logLine(L"Invalid line in temporary_visible.csv");
      continue;
    }
    if (f[0] == L"Country") {
      int id = 0;
      current = nullptr;
      skipping = true;
      if (f.size() < 2 || parseIntField(f[1], id) != eNumberError::None || !model.country(id)) {
        skip(row.line, L"the line names no country of the game, and its entries are skipped too");
        continue;
      }
      current = model.country(id);
      skipping = false;
      continue;
    }
    if (skipping) continue;
    int col = 0;
    int rowNumber = 0;
    int level = 0;
    if (f.size() < 3 || parseIntField(f[0], col) != eNumberError::None ||
        parseIntField(f[1], rowNumber) != eNumberError::None ||
        parseIntField(f[2], level) != eNumberError::None) {
      skip(row.line, L"three numbers (column, row, level) are needed");
      continue;
    }
    if (!model.map || !model.map->isInside(col, rowNumber)) {
      skip(row.line, L"the hex lies outside the map");
      continue;
    }
    const sHex* h = model.map->getHex(col, rowNumber);
    if (!h->unit || !current) continue;
    current->spottedEnemies.emplace(h->unit, level);  // the first level read stays
  }
  if (sLoadResult r = rows.refusal(file); !r) return r;
  return sLoadResult::success();
}

std::string temporaryVisibleText(const cModel& model) {
  std::string out = "#Hexes with temporary visible units and their visibility";
  for (const cCountry* c : pointers(model.countries)) {
    if (c->spottedEnemies.empty()) continue;
    out += toCp1252(wformat(L"\r\nCountry;%i;", c->id));
    // The table is ordered by the units' addresses, which differ from run to run: the lines go
    // by place instead (the reader binds them by place), so the same game writes the same bytes.
    struct sLine {
      int col, row, level, category, id;
      auto operator<=>(const sLine&) const = default;
    };
    std::vector<sLine> lines;
    lines.reserve(c->spottedEnemies.size());
    for (const auto& [unit, level] : c->spottedEnemies)
      lines.push_back({unit->col, unit->row, level, static_cast<int>(unit->category), unit->id});
    std::sort(lines.begin(), lines.end());
    for (const sLine& l : lines) out += toCp1252(wformat(L"\r\n%i;%i;%i;", l.col, l.row, l.level));
  }
  return out;
}

sLoadResult loadTemporaryVisible(std::wstring_view folderFormat, cModel& model, Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"temporary_visible.csv");
  logLine(L"Opening temporary_visible.csv...");
  logLine(L"%s", path);
  std::optional<std::string> bytes = readWholeFile(resolvePath(path));
  if (!bytes) return sLoadResult::success();  // optional
  return readTemporaryVisibleText(*bytes, path, model, warnings);
}

sLoadResult writeTemporaryVisible(std::wstring_view folder, const cModel& model) {
  std::wstring path = pathInFolder(folder, L"temporary_visible.csv");
  logLine(L"Opening temporary_visible.csv for writing...");
  logLine(L"%s", path);
  logLine(L"Nie ma lipy");
  if (!writeFileReplacing(resolvePath(path), temporaryVisibleText(model)))
    return sLoadResult::cannotWrite(wformat(L"Error opening file for writing: %s", path));
  logLine(L"Writing...");
  return sLoadResult::success();
}

// ============================== pending air attacks

sLoadResult readAirshipAttacksText(std::string_view bytes, std::wstring_view file, cModel& model,
                                   Warnings* warnings) {
  std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  if (size_t zero = text.find(L'\0'); zero != std::wstring::npos) text.resize(zero);
  // The file is UTF-16: its rows are read as UTF-8. A row is the country and the report, which
  // ends at its first ';'. A report is an air attack between two of the country's turns, so
  // there are no more of them than air units.
  const std::string utf8 = toUtf8(text);
  cCsvRows rows(utf8, true, {static_cast<size_t>(limits::kMostAirUnits), L"air attack reports"});
  rows.readUtf8();
  for (const sCsvRow& row : rows) {
    const std::wstring& idText = row.fields[0];
    const std::wstring report = row.fields.size() > 1 ? row.fields[1] : std::wstring();
    int id = 0;
    if (parseIntField(idText, id) != eNumberError::None || !model.country(id)) {
      warn(warnings, wformat(L"WARNING: %s line %i: \"%s\" is no country of the game; the line is skipped",
                             std::wstring(file), row.line, excerpt(idText)));
      continue;
    }
    model.country(id)->pendingAirAttackReports.emplace_back(report);
  }
  return rows.refusal(file);
}

std::string airshipAttacksText(const cModel& model) {
  std::wstring out = L"#Defender country ID;report";
  int id = 0;
  for (const cCountry* c : pointers(model.countries)) {
    ++id;
    for (const std::wstring& report : c->pendingAirAttackReports)
      out += wformat(L"\n%i;%s;", id, rowSafeName(report));
  }
  std::string bytes;
  appendUtf16le(bytes, out);
  return bytes;
}

sLoadResult loadAirshipAttacks(std::wstring_view folderFormat, cModel& model, Warnings* warnings) {
  std::wstring path = fileOf(folderFormat, L"airship_attacks.csv");
  logLine(L"Otwieram plik...");
  logLine(L"%s", path);
  std::optional<std::string> bytes = readWholeFile(resolvePath(path));
  if (!bytes) {
    // Kept as the game logs it.
    logLine(L"Nie uda?o si? otworzy? pliku - mo?e nie istnie? (zadnych raportow do wyswietlenia)");
    return sLoadResult::success();
  }
  logLine(L"Otwarcie OK");
  return readAirshipAttacksText(*bytes, path, model, warnings);
}

sLoadResult writeAirshipAttacks(std::wstring_view folder, const cModel& model) {
  return writeFile(folder, L"airship_attacks.csv", airshipAttacksText(model));
}

// ============================== after reading

sLoadResult placeLoadedLandUnits(cModel& model, LandUnitList& list, std::wstring_view file) {
  return placeUnits(model, list, L"land", file);
}
sLoadResult placeLoadedAirUnits(cModel& model, AirUnitList& list, std::wstring_view file) {
  return placeUnits(model, list, L"air", file);
}

sLoadResult refuseRepeatedIds(const cModel& model, std::wstring_view landFile, std::wstring_view airFile,
                              std::wstring_view shipFile) {
  // The units just read, in the lists the readers filled: land units on the map or aboard (the
  // reserve is sorted out later), air units, ships.
  auto firstRepeat = [](const auto& list, std::wstring_view file, const wchar_t* kind) {
    std::unordered_set<int> seen;
    for (const auto& u : list)
      if (!seen.insert(u->id).second)
        return sLoadResult::malformed(wformat(L"ERROR: %s line %i: %s ID %i is given twice",
                                              std::wstring(file), u->lineInFile, kind, u->id));
    return sLoadResult::success();
  };
  if (sLoadResult r = firstRepeat(model.landUnits, landFile, L"land unit"); !r) return r;
  if (sLoadResult r = firstRepeat(model.airUnits, airFile, L"air unit"); !r) return r;
  return firstRepeat(model.ships, shipFile, L"ship");
}

sLoadResult linkCarriedUnits(cModel& model) {
  std::wstring errors;
  auto fail = [&](const std::wstring& line) {
    logLine(L"%s", line);
    if (!errors.empty()) errors += L"\n";
    errors += line;
  };
  for (cJednostkaLadowa* u : pointers(model.landUnits)) {
    if (u->transporterIdFromFile == -1) continue;
    cJednostkaMorska* ship = nullptr;
    for (const auto* list : {&model.ships, &model.navalReserve})
      for (cJednostkaMorska* s : pointers(*list))
        if (!ship && s->id == u->transporterIdFromFile) ship = s;
    if (!ship) {
      fail(wformat(
          L"ERROR: land_units.csv: land unit %s (ID=%i) is aboard ship %i, which naval_units.csv does "
          L"not hold",
          u->name, u->id, u->transporterIdFromFile));
      continue;
    }
    // Only cargo and landing ships carry units; attaching to another ship would end the game later.
    if (ship->type != UT_CARGO && ship->type != UT_AMPHIBIOUS) {
      fail(wformat(L"ERROR: land_units.csv: land unit %s (ID=%i) is aboard ship %i, which is not a transport",
                   u->name, u->id, ship->id));
      continue;
    }
    if (ship->carriedUnit && ship->carriedUnit != u) {
      fail(
          wformat(L"ERROR: land_units.csv: land unit %s (ID=%i) is aboard ship %i, which already carries %s "
                  L"(ID=%i)",
                  u->name, u->id, ship->id, ship->carriedUnit->name, ship->carriedUnit->id));
      continue;
    }
    // Aboard is not in reserve: the placing step flagged it for standing off the map.
    u->transporter = ship;
    u->inReserve = false;
    ship->carriedUnit = u;
  }
  if (errors.empty()) return sLoadResult::success();
  return sLoadResult::malformed(errors);
}

sLoadResult checkFleetMembership(cModel& model) {
  // The fleets of each ID in list order, looked up once for each ship.
  std::unordered_map<int, std::vector<cFleet*>> fleetsOfId;
  for (cFleet* f : pointers(model.fleets)) fleetsOfId[f->id].push_back(f);
  static const std::vector<cFleet*> kNone;
  for (cJednostkaMorska* s : pointers(model.ships)) {
    if (s->inReserve) continue;
    bool found = false;
    const auto it = fleetsOfId.find(s->fleetIdFromFile);
    for (cFleet* f : it == fleetsOfId.end() ? kNone : it->second) {
      s->fleet = f;
      if (std::find(f->ships.begin(), f->ships.end(), s) == f->ships.end()) f->ships.push_back(s);
      logLine(L"%s", formatText("%s_belongs_to_fleet_%s", s->name, f->name));
      found = true;
    }
    if (!found)
      return sLoadResult::malformed(wformat(
          L"Data integrity error: %s belongs to fleet id=%i, but no such fleet exists (naval_units.csv, "
          L"ship ID %i)",
          s->name, s->fleetIdFromFile, s->id));
  }
  return sLoadResult::success();
}

void initNextIds(cModel& model, bool sortById) {
  auto byId = [](const auto& a, const auto& b) { return a->id < b->id; };
  if (sortById) {
    std::stable_sort(model.fleets.begin(), model.fleets.end(), byId);
    countFleetPlaceChange();  // the fleets at a node come in the list's new order
    std::stable_sort(model.ships.begin(), model.ships.end(), byId);
  }
  // The counters hold the last ID handed out; the constructors take the next one.
  auto highest = [&byId](const auto& list) {
    auto it = std::max_element(list.begin(), list.end(), byId);
    return it == list.end() ? 0 : (*it)->id;
  };
  model.fleetIdCounter = highest(model.fleets);
  // One past the last ship, raised to the highest reserve ID, then one more: with ships on the
  // map and none higher in the reserve the first new ship skips an ID. A save that keeps its
  // counter replaces this guess (the game object's initNextIds).
  int ship = model.ships.empty() ? 1 : highest(model.ships) + 1;
  for (const cJednostkaMorska* s : pointers(model.navalReserve)) ship = std::max(ship, s->id);
  model.nextShipId = ship;  // the next one handed out is this + 1
  int land = 0;
  for (const cJednostka* u : pointers(model.reservePool))
    if (u->category == UC_LAND) land = std::max(land, u->id);
  for (const auto* list : {&model.landUnits, &model.seaTransportedUnits, &model.amphibiousUnits})
    for (const cJednostkaLadowa* u : pointers(*list)) land = std::max(land, u->id);
  model.nextLandUnitId = land;
  int air = 0;
  for (const cJednostka* u : pointers(model.reservePool))
    if (u->category == UC_AIR) air = std::max(air, u->id);
  for (const cJednostkaLotnicza* u : pointers(model.airUnits)) air = std::max(air, u->id);
  model.nextAirUnitId = air;
}

int nextFreeFleetId(const cModel& model) { return model.fleetIdCounter + 1; }
int nextFreeShipId(const cModel& model) { return model.nextShipId + 1; }
int nextFreeLandUnitId(const cModel& model) { return model.nextLandUnitId + 1; }
int nextFreeAirUnitId(const cModel& model) { return model.nextAirUnitId + 1; }

}  // namespace vh
