// Deployment from the reserve, splitting a unit in two and merging two units.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {

// Every bit except bit 0. Used as a clear mask, it leaves a highlight held in bit 0 standing while
// the others go.
constexpr uint32_t kReserveAllButSelection = 0xFFFFFFFEu;

int maximumSupply(const sGameConsts& k) { return k.getInt(kSlot_SupplyLevels_MaximumSupply); }

// The table is indexed by country id minus one, so country 1 reads entry 0. An id below 1 or past
// the end of the table gives 0 instead of reading out of bounds.
int citySupplyFor(const cCity& city, int countryId) {
  size_t i = static_cast<size_t>(countryId - 1);
  return countryId >= 1 && i < city.supplyInfo.size() ? city.supplyInfo[i] : 0;
}

// Same indexing as the supply table. A country without an entry counts as having no convoy mark.
bool cityConvoyMark(const cCity& city, int countryId) {
  size_t i = static_cast<size_t>(countryId - 1);
  return countryId >= 1 && i < city.convoyInfo.size() && city.convoyInfo[i];
}

// A city the owner's reserve may deploy around: held and owned by the owner, not a resources
// city and, at war, well supplied and not waiting for a convoy.
bool deploysAround(const cCity& city, const cMap& map, const cCountry& owner, const sGameConsts& k) {
  // The map test has to pass before getHex is dereferenced on the next line.
  if (city.type == CT_RESOURCES || !map.isInside(city.col, city.row)) return false;
  const sHex& h = *map.getHex(city.col, city.row);
  if (h.controllerId != owner.id || h.ownerId != owner.id) return false;
  if (!owner.isAtWarWithAnyone()) return true;
  // The half is an integer division: with a maximum of 7 the threshold is 3, so a city supplying
  // exactly 3 still qualifies. At peace neither supply nor convoys matter, because the line above
  // has already returned.
  return citySupplyFor(city, owner.id) >= maximumSupply(k) / 2 && !cityConvoyMark(city, owner.id);
}

// Shared by land and air units, which differ only in the mask they clear. With mark false the
// highlights stay untouched and the call only counts. An empty hex beside two suitable cities is
// counted once for each, so read the result as zero or more than zero, not as a number of distinct
// hexes.
int markLandOrAirDeployment(const cJednostka& u, bool mark, uint32_t clearMask) {
  cModel* game = gModel();
  const cCountry* owner = u.getCountry();
  if (!game || !game->map || !owner) return 0;
  cMap& map = *game->map;
  if (mark) map.clearHighlights(clearMask, true);
  int count = 0;
  auto take = [&](sHex& h) {
    ++count;
    if (mark) h.setHighlight(HL_DEPLOY, -1);
  };
  for (const cCity* city : pointers(game->cities)) {
    if (!deploysAround(*city, map, *owner, owner->consts)) continue;
    sHex& centre = *map.getHex(city->col, city->row);
    // deploysAround has already checked who holds and owns the centre, so only its occupant is
    // left to test. The neighbours below need all three tests.
    if (!centre.unit) take(centre);
    for (int d = 0; d < 6; ++d) {
      sHex* n = map.getNeighbour(city->col, city->row, d);
      if (n && !n->unit && n->controllerId == owner->id && n->ownerId == owner->id) take(*n);
    }
  }
  return count;
}

int truncf(float v) { return static_cast<int>(v); }

}  // namespace

int cJednostkaLadowa::markDeploymentHexes(bool mark) {
  return markLandOrAirDeployment(*this, mark, kReserveAllButSelection);
}

int cJednostkaLotnicza::markDeploymentHexes(bool mark) {
  // Clears only old deployment highlights, where the land version clears everything outside bit 0.
  return markLandOrAirDeployment(*this, mark, HL_DEPLOY);
}

int cJednostkaMorska::markDeploymentHexes(bool mark) {
  cModel* game = gModel();
  const cCountry* owner = getCountry();
  if (!game || !game->map || !owner) return 0;
  cMap& map = *game->map;
  // Old highlights go before the type test, so a unit that is no ship still clears them and then
  // gets 0.
  if (mark) map.clearHighlights(kReserveAllButSelection, true);
  if (type < UT_FIRST_SHIP || type > UT_LAST_SHIP) return 0;
  // The size limits sit in consecutive slots, one for each ship type: the type two past
  // UT_FIRST_SHIP reads the slot two past the first. The range test above keeps the index within
  // that run.
  int minimum = owner->consts.getInt(kSlot_MinimumPortSizeToDeploy_UnitType40 + type - UT_FIRST_SHIP);
  int count = 0;
  for (const auto& node : game->seaGraph.nodes) {
    if (node->kind != SNK_PORT || node->sizeCurrent < minimum) continue;
    if (!map.isInside(node->mainColumn, node->mainRow) ||
        map.getHex(node->mainColumn, node->mainRow)->controllerId != owner->id)
      continue;
    // Counts ports, not hexes. A port whose ship hex lies off the map still counts and merely gets
    // no highlight.
    ++count;
    if (mark && map.isInside(node->ownUnitColumn, node->ownUnitRow))
      map.getHex(node->ownUnitColumn, node->ownUnitRow)->setHighlight(HL_DEPLOY, -1);
  }
  return count;
}

// All tests come before the first change, so a false result leaves the unit, the pool and the map
// as they were. The hex should be empty beforehand, since its unit pointer is overwritten.
bool cUnit::deployNear(int column, int row) {
  cModel* game = gModel();
  auto* self = dynamic_cast<cJednostka*>(this);
  const cCountry* owner = getCountry();
  cMap* map = game ? game->map.get() : nullptr;
  if (!self || !owner || !map || !map->isInside(column, row)) {
    logLine(L"Error while deploying unit: cant find appropriate city near (%i,%i)", column, row);
    return false;
  }
  // The supply city: the one on the hex, else the last suitable one around it.
  const cCity* city = map->getHex(column, row)->city;
  if (!city) {
    // For a country run by the computer, a convoy mark does not rule a neighbouring city out; low
    // supply in wartime still does.
    bool computer = !owner->isHumanControlled() && owner->pbemPlayerId < 1;
    bool atWar = owner->isAtWarWithAnyone();
    int half = maximumSupply(owner->consts) / 2;
    for (int d = 0; d < 6; ++d) {
      const sHex* n = map->getNeighbour(column, row, d);
      if (!n || !n->city || n->city->type == CT_RESOURCES || n->controllerId != owner->id) continue;
      if (atWar &&
          (citySupplyFor(*n->city, owner->id) < half || (!computer && cityConvoyMark(*n->city, owner->id))))
        continue;
      city = n->city;
    }
  }
  if (!city) {
    logLine(L"Error while deploying unit: cant find appropriate city near (%i,%i)", column, row);
    return false;
  }
  auto at = std::find_if(game->reservePool.begin(), game->reservePool.end(),
                         [this](const auto& owned) { return owned.get() == this; });
  if (at == game->reservePool.end()) {
    logLine(L"Error while deploying unit: %s is not in the reserve pool", name);
    return false;
  }
  self->setSupplySourceX(city->col);
  self->setSupplySourceY(city->row);
  self->setSupply(citySupplyFor(*city, owner->id));
  // Ownership is moved out before the pool entry is erased, because erasing an entry that still
  // owned the unit would free it. The new list then takes the raw pointer, and release() keeps
  // this local from deleting the unit as well.
  std::unique_ptr<cJednostka> owned = std::move(*at);
  game->reservePool.erase(at);
  if (auto* land = dynamic_cast<cJednostkaLadowa*>(self)) {
    land->turnsSinceParadrop = 0;
    land->specialMoveUsed = true;  // no free step in the turn it arrives
    game->landUnits.emplace_back(land);
    static_cast<void>(owned.release());  // the list holds it
  } else if (auto* air = dynamic_cast<cJednostkaLotnicza*>(self)) {
    game->airUnits.emplace_back(air);
    static_cast<void>(owned.release());  // the list holds it
  }
  inReserve = false;
  // Position and hex pointer must agree: kill() finds the hex to clear through col and row, and
  // clears it only if it points back at this unit.
  col = column;
  this->row = row;
  map->getHex(column, row)->unit = this;
  return true;
}

// --- splitting

void cJednostkaLadowa::split(sHex* target) {
  cModel* game = gModel();
  const sGameConsts* k = ownerConsts();
  // Past the table of limits nothing splits off and the unit keeps its strength.
  if (!game || !game->map || !target || !game->map->ownsHex(target) || !k ||
      !game->roomFor(eMadeKind::LandUnit))
    return;
  // Read while the unit still has its full strength; charged once the new unit is complete.
  float cost = getSplitCost();
  actionPoints = 0;
  // Strength is divided, not created: a unit at 100 with a splitStrength of 40 drops to 60 and the
  // new one starts at 40.
  strengthValue -= splitStrength;

  cJednostkaLadowa* u = game->takeIn(game->landUnits, std::make_unique<cJednostkaLadowa>());  // the next ID
  u->ownerId = ownerId;
  u->setName(splitName);
  u->col = target->column;
  u->row = target->row;
  u->setType(type);
  u->level = level;
  u->strengthValue = splitStrength;
  u->actionPoints = 0;
  u->attacked = u->wasAttacked = false;
  u->supplySourceCol = u->supplySourceRow = -1;
  u->commander = nullptr;
  u->commanderInRangeId = -1;
  u->shoreBombardmentEffect = 0.0f;
  u->transporter = nullptr;
  u->transporterIdFromFile = -1;
  u->freezeTime = 0;
  u->aiOrder = 0;
  u->aiTargetCol = u->aiTargetRow = u->aiUltimateTargetCol = u->aiUltimateTargetRow = -1;
  u->spottedLevel = 6;
  u->specialMoveUsed = true;
  u->availableInTurns = 0;
  u->experience = experience;
  u->startingActionPoints = startingActionPoints;
  u->inReserve = false;
  u->turnsWithoutSupply = 0;
  u->setSupply(maximumSupply(*k));
  u->updateEffectiveness();
  target->unit = u;
  int buildTime =
      type >= 0 && type <= UT_AIRBORNE_DIVISION ? k->getInt(kSlot_UnitsBuildTime_UnitType0 + type) : 0;
  // Only the new unit is frozen, and for at least one turn. A build time of 5 with a modifier of
  // 0.5 gives 2.5, cut to 2; a build time of 0 gives 1.
  u->freezeTime += std::max(1, truncf(static_cast<float>(buildTime) *
                                      k->getReal(kSlot_UnitSplitting_FreezeTimeModifierAfterUnitSplit_Land)));
  if (cCountry* owner = getCountry()) owner->addProductionPoints(-cost);
}

void cJednostkaLotnicza::split(sHex* target) {
  cModel* game = gModel();
  const sGameConsts* k = ownerConsts();
  if (!game || !game->map || !target || !game->map->ownsHex(target) || !k ||
      !game->roomFor(eMadeKind::AirUnit))
    return;
  float cost = getSplitCost();
  actionPoints = 0;
  strengthValue -= splitStrength;

  cJednostkaLotnicza* u =
      game->takeIn(game->airUnits, std::make_unique<cJednostkaLotnicza>());  // the next ID
  u->ownerId = ownerId;
  u->setName(splitName);
  u->col = target->column;
  u->row = target->row;
  u->setType(type);
  u->level = level;
  u->strengthValue = splitStrength;
  u->actionPoints = 0;
  u->startingActionPoints = 0;
  u->attacked = u->wasAttacked = false;
  u->supplySourceCol = u->supplySourceRow = -1;
  u->commander = nullptr;
  u->commanderInRangeId = -1;
  u->freezeTime = 0;
  u->interceptionLocked = false;
  u->airReconDone = false;
  u->spottedLevel = 6;
  u->availableInTurns = 0;
  // Unlike a land split, the new air unit inherits neither experience nor starting action points,
  // and it gets no freeze time.
  u->experience = 0;
  u->inReserve = false;
  u->setSupply(maximumSupply(*k));
  u->updateEffectiveness();
  target->unit = u;
  if (cCountry* owner = getCountry()) owner->addProductionPoints(-cost);
}

// --- merging

bool cJednostkaLadowa::canMergeWith(const cJednostka* other) const {
  // Ownership is not tested here; listMergeCandidates adds that test.
  if (!other || other == this || other->type != type || other->level != level) return false;
  if (other->actionPoints == 0 || other->strengthValue == 100) return false;
  float mine = getStrength();
  float missing = other->getMaxStrength() - other->getStrength();
  // A unit above 0.1 may merge even if the target cannot hold all of it, as mergeInto leaves the
  // rest here. A smaller one must fit completely.
  return mine > 0.1f || mine <= missing;
}

std::vector<sHex*> cJednostkaLadowa::listMergeCandidates() const {
  std::vector<sHex*> out;
  cModel* game = gModel();
  if (!game || !game->map || !game->map->isInside(col, row)) return out;
  for (int d = 0; d < 6; ++d) {
    sHex* n = game->map->getNeighbour(col, row, d);
    if (!n || !n->isLand()) continue;
    // An empty hex gives a null pointer here too, so the next test covers both cases.
    auto* other = dynamic_cast<const cJednostka*>(n->unit);
    if (!other || !canMergeWith(other)) continue;
    if (other->ownerId == ownerId || countryAlliedWith(ownerId, other->ownerId)) out.push_back(n);
  }
  return out;
}

void cJednostkaLadowa::mergeInto(cUnit* target) {
  auto* to = dynamic_cast<cJednostkaLadowa*>(target);
  if (!to) {
    if (auto* j = dynamic_cast<cJednostka*>(target)) j->setActionPoints(0);
    return;
  }
  const float a = to->getStrength();
  const float m = to->getMaxStrength();
  const float c = getStrength();
  // Only what fits is transferred. With the target at 6 of 10 and this unit at 7, e is 4, f is 10
  // and 3 remain.
  const float e = std::min(c, m - a);
  const float f = a + e;
  // An empty pair (nothing given to an empty unit) keeps the target's experience as it is.
  if (f > 0.0f) {
    // Average weighted by strength: 4 arriving with experience 50 and 6 present with 20 give 20 +
    // 12 = 32.
    int xp = addHalfAndTruncate(e * static_cast<float>(experience) / f +
                                a * static_cast<float>(to->experience) / f);
    to->experience = std::clamp(xp, 0, 100);
  }
  if (m > 0.0f) to->strengthValue = std::min(addHalfAndTruncate(f * 100.0f / m), 100);
  // canMergeWith refuses a target without action points, so it cannot take in another unit until
  // it has some again.
  to->setActionPoints(0);
  const float r = c - e;
  // A remnant under 0.1 counts as nothing, which also absorbs float rounding. kill() frees this
  // object, so no member may be touched afterwards, and callers must not use the unit again
  // without knowing it survived.
  if (r < 0.1f) {
    kill();  // this object no longer exists
    return;
  }
  float mine = getMaxStrength();
  // The rest is turned back into a percentage of this unit's own maximum, which may differ from
  // the target's: 3 left of 10 becomes 30.
  if (mine > 0.0f) strengthValue = addHalfAndTruncate(r * 100.0f / mine);
  actionPoints = 0;
}

}  // namespace vh
