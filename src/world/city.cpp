/*
 * Implements what a city does during play and how the city list is read and written. Control and
 * ownership are not stored in the city but looked up on its hex, so most rules start from the live
 * model and its map and fall back to a neutral answer without them. Siege, bombardment and nuclear
 * attack take their numbers from the game constants and change units, production points or the
 * combat result directly. Land distances and supply links rest on the cities diagram, which must
 * be built first. Loading replaces the list as a whole, after which the hex and diagram pointers
 * have to be set again.
 */
#include "world/city.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "base/csv_rows.h"
#include "base/fatal.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/record_table.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/camera.h"
#include "world/cities_diagram.h"
#include "world/combat_result.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {

// Gives nullptr without a model, a map or any hexes, which lets the getters below answer 0 instead
// of failing before a game is loaded.
const sHex* hexOf(const cCity& c) {
  cModel* game = gModel();
  if (!game || !game->map || game->map->hexCount() == 0) return nullptr;
  return game->map->getHex(c.col, c.row);
}

// The controller is the country, or a country the country counts as allied; nobody is no friend.
bool friendlyController(int controller, int countryId) {
  if (controller == 0) return false;
  return controller == countryId || countryAlliedWith(countryId, controller);
}

using CityCol = sCsvColumn<cCity>;
// cities.csv, one line a column.
const CityCol kCityColumns[] = {
    CityCol::member<&cCity::name>(L"Name").cutTo(99),
    CityCol::member<&cCity::col>(L"Hex X"),
    CityCol::member<&cCity::row>(L"Hex Y"),
    CityCol::member<&cCity::type>(L"Type [0=supply 1=normal 2=supply+port 3=port 4=resources]"),
    CityCol::member<&cCity::victoryPoints>(L"Victory Points"),
    CityCol::member<&cCity::productionPoints>(L"Production Points"),
    CityCol::member<&cCity::supply>(L"Supply"),
    CityCol::member<&cCity::bombingLosses>(L"Production Points Losses In Strategic Bombardment"),
};
std::span<const CityCol> cityColumns() { return kCityColumns; }

// Gives nullptr for a missing hex, an empty hex and a unit of another class alike, so callers need
// a single test.
cJednostka* unitAt(const sHex* h) { return h ? dynamic_cast<cJednostka*>(h->unit) : nullptr; }

}  // namespace

namespace {
// Writes only the text to the log; the four numbers passed before it are dropped.
class cLoggedCityReports final : public iCityReports {
 public:
  void addReport(int, int, int, int, const std::wstring& text) override { logLine(L"%s", text); }
};
}  // namespace

VH_DEFINE_SERVICE(iCityReports, cityReports, cLoggedCityReports)

cCity::cCity(const cCity& other)
    : col(other.col),
      row(other.row),
      name(other.name),
      type(other.type),
      victoryPoints(other.victoryPoints),
      productionPoints(other.productionPoints),
      supply(other.supply),
      bombingLosses(other.bombingLosses),
      diagramNode(other.diagramNode) {}

// 0 stands for nobody, and also for a city whose hex cannot be looked up. friendlyController
// refuses 0, so such a city is friendly to no country.
int cCity::getControllerId() const {
  const sHex* h = hexOf(*this);
  return h ? h->controllerId : 0;
}
int cCity::getOwnerId() const {
  const sHex* h = hexOf(*this);
  return h ? h->ownerId : 0;
}
int cCity::getOriginalOwnerId() const {
  const sHex* h = hexOf(*this);
  return h ? h->originalOwnerId : 0;
}

std::wstring cCity::getTypeText() const {
  static const char* const keys[] = {"city_type_regular_supply", "city_type_regular", "city_type_port_supply",
                                     "city_type_port", "city_type_resources"};
  // The range test comes before the array access, so an unknown type picks an error text instead
  // of reading past the five keys.
  const char* key = type >= 0 && type <= 4 ? keys[type] : "error:_city_of_unknown_type!";
  return stringBase().getText(key);
}

// Call it only for cities that must have a sea node at their hex: a missing node, or no model at
// all, goes to fatalExit rather than back to the caller as an ordinary result.
int cCity::getSeaNodeId() const {
  cModel* game = gModel();
  int id = game ? game->seaGraph.findNodeAtHex(col, row) : -1;
  if (id == -1)
    fatalExit(
        1, wformat(L"ERROR! Cannot find sea node for city %s (%i,%i). City type=%i", name, col, row, type));
  return id;
}

// Tries the city's own hex first, then the six neighbours in direction order, and takes the first
// that is friendly and empty. Neighbours must also be land. (-1, -1) means no place was found. The
// result is returned and, when out is given, stored there as well.
sMapPos cCity::findDeployHex(sMapPos* out, int countryId) const {
  sMapPos result{-1, -1};
  cModel* game = gModel();
  if (game && game->map && game->map->isInside(col, row)) {
    cMap& map = *game->map;
    const sHex* own = map.getHex(col, row);
    if (friendlyController(own->controllerId, countryId) && !own->unit) {
      result = {col, row};
    } else {
      for (int d = 0; d < 6; ++d) {
        int c = -1, r = -1;
        map.getNeighbourCoords(col, row, d, &c, &r);
        if (!map.isInside(c, r)) continue;
        const sHex* h = map.getHex(c, r);
        if (h->isLand() && friendlyController(h->controllerId, countryId) && !h->unit) {
          result = {c, r};
          break;
        }
      }
    }
  }
  if (out) *out = result;
  return result;
}

// Unlike findDeployHex this ignores who controls the neighbours: one empty land hex is enough for
// false. Sea and positions off the map do not count as free, and without a map the answer is true.
bool cCity::hasNoFreeNeighbour() const {
  cModel* game = gModel();
  if (!game || !game->map) return true;
  cMap& map = *game->map;
  for (int d = 0; d < 6; ++d) {
    int c = -1, r = -1;
    map.getNeighbourCoords(col, row, d, &c, &r);
    if (!map.isInside(c, r)) continue;
    const sHex* h = map.getHex(c, r);
    if (h->isLand() && !h->unit) return false;
  }
  return true;
}

// Needs a unit in the city, at least two enemy units around it and no empty land neighbour. Empty
// sea and positions off the map do not break the ring. A port with two land hexes, both held by
// enemies, and four empty sea hexes counts 2 and is besieged; with one land hex it counts 1 and is
// not.
bool cCity::isBesieged() const {
  cModel* game = gModel();
  if (!game || !game->map || !game->map->isInside(col, row)) return false;
  cMap& map = *game->map;
  const sHex* own = map.getHex(col, row);
  if (!own->unit) return false;
  int counted = 0;
  for (int d = 0; d < 6; ++d) {
    int c = -1, r = -1;
    map.getNeighbourCoords(col, row, d, &c, &r);
    if (!map.isInside(c, r)) continue;
    const sHex* h = map.getHex(c, r);
    if (h->unit) {
      // War is judged against the hex's controller, not the owner of the unit inside. A single
      // neighbouring unit not at war with the controller lifts the siege at once.
      if (!countriesAtWar(h->unit->ownerId, own->controllerId)) return false;
      ++counted;
    } else if (h->isLand()) {
      return false;
    }
  }
  return counted >= 2;
}

// Makes one siege roll and writes its result into report, replacing the earlier text. It does not
// test isBesieged, and every adjacent cJednostka adds to the attack whatever its side, so the sum
// is right only when the caller knows the siege holds. Without a defender report stays as it was.
void cCity::checkSiege(std::wstring& report) {
  cModel* game = gModel();
  if (!game || !game->map || !game->map->isInside(col, row)) return;
  cMap& map = *game->map;
  cJednostka* defender = unitAt(map.getHex(col, row));
  if (!defender) return;
  CenterAtHex(col, row, true);
  float attack = 0, attackSkill = 0;
  for (int d = 0; d < 6; ++d) {
    int c = -1, r = -1;
    map.getNeighbourCoords(col, row, d, &c, &r);
    if (!map.isInside(c, r)) continue;
    if (cJednostka* u = unitAt(map.getHex(c, r))) {
      attack += u->getEffectiveStrength();
      // Skill points of all the besieging commanders add up, while the defender has at most one
      // commander to set against them.
      if (u->commander) attackSkill += static_cast<float>(u->commander->skill);
    }
  }
  float defence = defender->getEffectiveStrength();
  float defenceSkill = defender->commander ? static_cast<float>(defender->commander->skill) : 0.0f;
  const sGameConsts& k = game->consts;
  float base = k.getReal(kSlot_CitySiege_CitySiegeBaseValue);
  float oddsWeight = k.getReal(kSlot_CitySiege_OddsWeight);
  // A defender of no strength cannot hold: the odds are the largest the table allows.
  float ratio = defence > 0 ? attack / defence : k.getReal(kSlot_CitySiege_MaxOdds) + 1;
  float odds = ratio < 1 ? ratio * oddsWeight : (ratio - 1) * oddsWeight / k.getReal(kSlot_CitySiege_MaxOdds);
  float commander =
      (attackSkill - defenceSkill) * k.getReal(kSlot_CitySiege_CommanderInfluenceForEachSkillPoint);
  float supplyTerm = -static_cast<float>(supply) * k.getReal(kSlot_CitySiege_CitySupplyModifier);
  const cCountry* besieged = countryById(defender->ownerId);
  float s = besieged ? besieged->getAirSuperiorityRatio(col, row) : 1.0f;
  float airWeight = k.getReal(kSlot_CitySiege_AirSuperiorityWeight);
  // A ratio above 1 favours the defender and lowers the chance, below 1 raises it, and exactly 1
  // changes nothing. A ratio of 0.25 adds three quarters of the weight.
  float air = s == -1.0f ? airWeight
              : s > 1    ? -(s - 1) * airWeight / k.getReal(kSlot_CitySiege_MaxAirSuperiorityOdds)
                         : (1 - s) * airWeight;
  // base, air and odds are fractions, but the commander and supply terms are in percentage points,
  // hence the division. With base 0.10, air 0.05, odds 0.20, commander 10 and supply -15 the
  // chance is 0.30. The report below multiplies only the fractions by 100 for the same reason.
  float chance = base + air + odds + commander / 100 + supplyTerm / 100;
  report = formatText("siege_report", defender->name, static_cast<double>(base * 100),
                      static_cast<double>(odds * 100), static_cast<double>(supplyTerm),
                      static_cast<double>(commander), static_cast<double>(air * 100),
                      static_cast<double>(chance * 100));
  int roll = randomInt(1, 1000);
  // The chance is not clamped. At 0.25 the left side is 250, so rolls below 250 succeed; at zero
  // or less no roll does.
  if (chance * 1000 > static_cast<float>(roll)) {
    if (defender->level >= 2) {
      report += formatText("check_succeeded,_%s_loses_1_level", defender->name);
      defender->changeLevel(-1);  // the weaker unit's effectiveness shows at once
    } else {
      // The name goes into the report before the removal, and defender is not touched after it.
      report += formatText("check_succeeded,_%s_surrenders!", defender->name);
      removeUnitFromGame(defender);
    }
  } else {
    report += stringBase().getText("check_failed,_siege_continues...");
  }
}

// Breadth-first count of land links from this city to every node, whoever controls the cities on
// the way. It needs the diagram's nodes and links to be complete. Links are followed only in their
// stored direction, so the distance back can differ.
void cCity::computeLandDistances() {
  cModel* game = gModel();
  if (!game) return;
  cCitiesDiagram& diagram = game->citiesDiagram;
  landHops.assign(diagram.nodes.size(), -1);
  // These marks sit on the cities themselves and are separate from the nodes' visited flags that
  // findLandRoute uses. Each run clears them all, so runs must follow one another and not overlap.
  for (cCity* c : pointers(game->cities)) c->visited = false;
  // A city without a node keeps the -1 just assigned for every target.
  if (diagramNode < 0 || diagramNode >= static_cast<int>(diagram.nodes.size())) return;
  std::deque<int> queue{diagramNode};
  landHops[static_cast<size_t>(diagramNode)] = 0;
  visited = true;
  while (!queue.empty()) {
    int n = queue.front();
    queue.pop_front();
    for (const sCityLink& link : diagram.nodes[static_cast<size_t>(n)].links) {
      if (link.kind != CL_LAND) continue;
      cCity* target = diagram.nodes[static_cast<size_t>(link.target)].city;
      if (!target || target->visited) continue;
      target->visited = true;
      // One more than the node it was reached from: direct neighbours get 1, their new neighbours
      // 2. The first visit is the shortest, so a visited city is never counted again.
      landHops[static_cast<size_t>(link.target)] = landHops[static_cast<size_t>(n)] + 1;
      queue.push_back(link.target);
    }
  }
}

int cCity::landDistanceTo(const cCity& other) const {
  // A node the diagram does not have is never reached.
  if (other.diagramNode < 0 || other.diagramNode >= static_cast<int>(landHops.size())) return -1;
  return landHops[static_cast<size_t>(other.diagramNode)];
}

// A supply source answers true for itself, whoever controls it. Another city controlled by nobody
// gets false, since findLandRoute requires the start to be friendly. Though const, the search
// rewrites the visited marks in the diagram's nodes.
bool cCity::hasLandLinkToSupplySource() const {
  if (isSupplySource()) return true;
  cModel* game = gModel();
  if (!game) return false;
  // Any supply city the controller or its allies hold, reached over land through friendly cities.
  int controller = getControllerId();
  std::vector<cCity*> route;
  for (cCity* c : pointers(game->cities)) {
    if (!c->isSupplySource() || c == this) continue;
    if (!friendlyController(c->getControllerId(), controller)) continue;
    if (game->citiesDiagram.findLandRoute(const_cast<cCity*>(this), c, controller, route)) return true;
  }
  return false;
}

// Resolves one raid by an air unit or a ship; any other attacker leaves everything unchanged. The
// raid first fixes the city's loss from the attacker's state before combat, then rolls the
// attacker's own loss, and finally applies both, fills the result and reports to the two
// countries. A destroyed attacker is only flagged in the result, so removing it is left to the
// caller.
void cCity::strategicBombardment(sCombatResult& result, cUnit* attacker) {
  cModel* game = gModel();
  if (!game || !attacker) return;
  const cCountry* country = attacker->getCountry();
  // The attacker's country has its own set of constants, which takes precedence over the game's
  // for every table read below.
  const sGameConsts& k = country ? country->consts : game->consts;
  auto* aircraft = dynamic_cast<cJednostka*>(attacker);
  auto* ship = dynamic_cast<cJednostkaMorska*>(attacker);
  // A cJednostka counts as aircraft only in the air category; without this test other units of
  // that class could bomb too.
  if (attacker->category != UC_AIR) aircraft = nullptr;
  if (!aircraft && !ship) return;
  float b, strengthBefore;
  int level;
  if (aircraft) {
    int maxStrength = k.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType22);
    // b is the share of full strength the attacker still has, and it scales the damage. The test
    // on the maximum avoids a division by zero.
    b = maxStrength > 0 ? aircraft->getStrength() / static_cast<float>(maxStrength) : 0.0f;
    level = aircraft->level;
    strengthBefore = aircraft->getEffectiveStrength();
  } else {
    b = ship->maxHp > 0 ? static_cast<float>(ship->hp) / ship->maxHp : 0.0f;
    // A ship is rated by its country's navy technology, or 1 without a country, where aircraft use
    // their own level.
    level = country ? country->getTechLevel(TB_NAVY) : 1;
    strengthBefore = static_cast<float>(ship->hp);
  }
  int levelIndex = std::clamp(level, 1, 5) - 1;
  // Gained as every other experience is: kept within 0..100, which the unit files check.
  attacker->addExperience(static_cast<int>(k.getReal(kSlot_UnitExperience_Air_PointsForStratBombing)));
  int d = randomInt(1, 6);
  // Dice value times level modifier times b, over 100. A dice value of 50, a modifier of 10 and
  // half strength give 50 * 10 * 0.5 / 100 = 2.5, which is cut to 2 below.
  float lostRaw =
      static_cast<float>(k.getInt(kSlot_StrategicBombardment_StrengthLostPercentageForDiceRolls + d - 1)) *
      static_cast<float>(k.getInt(kSlot_StrategicBombardment_BomberModifierOnLevels + levelIndex)) * b /
      100.0f;
  // The cap is the whole points left, so production cannot drop below zero: a city with 2.7 points
  // loses at most 2.
  int lost = std::min(static_cast<int>(lostRaw), static_cast<int>(productionPoints));
  lost = std::max(lost, 0);

  int controller = getControllerId();
  const cCountry* held = countryById(controller);
  float s = held ? held->getAirSuperiorityRatio(col, row) : 1.0f;
  int shift = (s == -1.0f || s >= 3) ? -4 : s >= 2 ? -3 : s >= 1.5f ? -2 : s >= 1 ? -1 : 0;
  const cCountry* defender = countryById(controller);
  int artillery = defender ? defender->getTechLevel(TB_ARTILLERY) : 0;
  // Stronger air cover or artillery on the city's side pushes the column down, the attacker's
  // level pushes it up. With s at 2.4 the shift is -3; level 4 against artillery 2 gives -1. The
  // clamp keeps the lookup inside the nine columns.
  int column = std::clamp(shift + level - artillery, -4, 4);
  int e = randomInt(1, 6);
  // Columns start at -4, so adding 4 makes the offset start at 0, and each dice value is one
  // stride further. Column -1 with a roll of 3 reads offset 3 plus two strides.
  int loss = k.getInt(kSlot_CRTAttackerLossesInAirCombatForDiceRolls_ColumnM4 + (column + 4) +
                      kStride_CRTAttackerLossesInAirCombatForDiceRolls_ColumnM4 * (e - 1));
  // Used only in the report text; the real deduction from the unit happens further down.
  float after = std::max(strengthBefore - static_cast<float>(loss), 0.0f);

  result.attackerInfoText +=
      formatText("report_bombardment_city_attacker", name, attacker->getNavalKindName(), attacker->name,
                 static_cast<double>(after), loss);
  // Remembers the loss so that rebuildBombingDamage can give it back later. Both fields must
  // change by the same amount, or repairs would restore too much or too little.
  bombingLosses += lost;
  productionPoints -= static_cast<float>(lost);
  result.defenderInfoText += formatText("report_bombardment_city", name, countryDisplayName(controller),
                                        static_cast<double>(productionPoints), lost);
  result.defenderInfoText += L"\n\n";
  if (lost > 0) result.cityHit = true;
  if (aircraft) {
    aircraft->strengthValue -= loss;
    // strengthValue is a fraction, so a remainder under 0.1 already counts as destroyed. The ship
    // branch compares whole hit points with zero instead.
    if (aircraft->getStrength() < 0.1f) {
      result.attackerInfoText += stringBase().getText("report_unit_killed");
      result.attackerInfoText += L"\n";
      result.attackerUnitDestroyed = true;
    }
  } else {
    ship->addHp(-loss);
    if (ship->hp <= 0) {
      result.attackerInfoText += stringBase().getText("report_unit_killed");
      result.attackerInfoText += L"\n";
      result.attackerUnitDestroyed = true;
    }
  }
  result.attackerLossText += formatText("report_looses_city_bombardment", loss);
  result.attackerLossText += L"\n";
  result.attackerLosses += static_cast<float>(loss);
  result.attackerInfoText += L"\n\n";
  result.kind = 2;
  result.defenderCountryId = controller;
  result.attackerCountryId = attacker->ownerId;

  std::wstring attackerCountry = countryDisplayName(attacker->ownerId);
  std::wstring toController =
      wformat(L"Strategic bombardment\n\nCity %s (%d, %d) was attacked by %s (%s) and lost %d PP", name, col,
              row, attacker->name, attackerCountry, lost);
  std::wstring toAttacker =
      wformat(L"Strategic bombardment\n\nAttacked city %s (%d, %d) controlled by %s with %s. City lost %d PP",
              name, col, row, countryDisplayName(controller), attacker->name, lost);
  cityReports().addReport(13, controller, col, row, toController);
  cityReports().addReport(12, attacker->ownerId, col, row, toAttacker);
}

// Reads attackerCountryId from the result, so the caller must fill it in first; it selects whose
// constants apply. The loss is not added to bombingLosses and is therefore never rebuilt.
void cCity::nuclearStrike(sCombatResult& result) {
  const cCountry* attacker = countryById(result.attackerCountryId);
  cModel* game = gModel();
  const sGameConsts* k = attacker ? &attacker->consts : game ? &game->consts : nullptr;
  int percentage = k ? k->getInt(kSlot_Nuke_PermanentLossOfPPPercentage) : 0;
  // Cut to whole points: 30 percent of 7.5 is 2.25, so the city loses 2 and keeps 5.5.
  int loss = static_cast<int>(static_cast<float>(percentage) * productionPoints / 100.0f);
  loss = std::clamp(loss, 0, static_cast<int>(productionPoints));
  productionPoints -= static_cast<float>(loss);
  result.defenderLossText += formatText("report_nuclear_on_city_pp_decreased", name, loss);
  result.defenderLossText += L"\n";
  if (isPort() && game) {
    const sHex* h = hexOf(*this);
    sWezelGrafuMorz* node = h ? game->seaGraph.getNode(h->seaNodeMarker) : nullptr;
    // The hex's marker may lead to no node or to one of another kind; only a port node is struck
    // along with its city, and it adds to the same result.
    if (node && node->kind == SNK_PORT) node->nuclearStrike(result);
  }
  result.defenderLossText += L"\n";
}

// Returns a single point per call, so a loss of 3 takes three calls to restore. It stops when no
// bombing loss is left.
void cCity::rebuildBombingDamage() {
  if (bombingLosses <= 0) return;
  --bombingLosses;
  productionPoints += 1;
}

// Collects the cities in a local list and hands them over only when all rows have passed, so on
// failure the caller's list is unchanged. Warnings are added as rows are met and remain even if a
// later row fails.
bool readCitiesText(std::string_view bytes, std::wstring_view fileName,
                    std::vector<std::unique_ptr<cCity>>& cities, std::wstring* error,
                    std::vector<std::wstring>* warnings) {
  std::vector<std::unique_ptr<cCity>> read;
  cCsvRows rows(bytes, false, {limits::kMostCities, L"cities"});
  for (const sCsvRow& row : rows) {
    const std::vector<std::wstring>& fields = row.fields;
    // A short row (an empty field dropped) is passed over, as the rules have it.
    if (fields.size() < cityColumns().size()) {
      std::wstring text = wformat(L"WARNING: %s line %i: %i fields where 8 are needed; the row is skipped",
                                  std::wstring(fileName), row.line, static_cast<int>(fields.size()));
      logLine(L"%s", text);
      if (warnings) warnings->push_back(std::move(text));
      continue;
    }
    auto city = std::make_unique<cCity>();
    sLoadResult r = readCsvRow(cityColumns(), fields, *city, fileName, row.line);
    if (!r) {
      if (error) *error = r.message;
      return false;
    }
    if (city->type < CT_SUPPLY || city->type > CT_RESOURCES) {
      if (error) *error = wformat(L"%s line %i: unknown city type %i", fileName, row.line, city->type);
      return false;
    }
    // No node yet: cCitiesDiagram::build assigns the position, and until then the searches refuse
    // this city.
    city->diagramNode = -1;
    read.push_back(std::move(city));
  }
  // Asked after the loop because the row reader reports its own refusal here rather than through a
  // row.
  if (sLoadResult r = rows.refusal(fileName); !r) {
    if (error) *error = r.message;
    return false;
  }
  // The previous cities are destroyed here. Pointers to them on hexes and in diagram nodes are
  // stale until placeCitiesOnMap and loadCitiesDiagram run again.
  cities = std::move(read);
  return true;
}

bool readCitiesFile(const std::filesystem::path& file, std::vector<std::unique_ptr<cCity>>& cities,
                    std::wstring* error, std::vector<std::wstring>* warnings) {
  std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) {
    if (error) *error = unreadableFileText(file);
    return false;
  }
  return readCitiesText(*bytes, pathToWide(file), cities, error, warnings);
}

std::string writeCitiesText(const std::vector<std::unique_ptr<cCity>>& cities) {
  std::string out = toCp1252(csvHeaderLine(cityColumns()));
  for (const auto& c : cities) appendCsvRowLine(out, cityColumns(), *c);
  return out;
}

// Only sets pointers and clears none, so a hex without a city keeps what it had. Cities off the
// map are passed over, and if two share a hex the later one stays.
void placeCitiesOnMap() {
  cModel* game = gModel();
  if (!game || !game->map) return;
  for (cCity* c : pointers(game->cities))
    if (game->map->isInside(c->col, c->row)) game->map->getHex(c->col, c->row)->city = c;
}

}  // namespace vh
