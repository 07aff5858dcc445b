// The air missions that are not fights: reconnaissance of a land area and of a sea zone, and
// the nuclear strike of a strategic bomber. The reconnaissance can be intercepted; the strike
// destroys every unit in its range, hits the cities there and raises social unrest.
#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/air_combat.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/combat_result.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {

constexpr std::wstring_view kReconStyle = L"recon";
constexpr std::wstring_view kNuclearStyle = L"nuclear bombardment";
constexpr float kCaptionStepMs = 600.0f;

std::wstring text(const char* key) { return stringBase().getText(key); }

// The strength the interception cost, shown over the target unless the unit is gone.
void strengthChangeCaption(cModel& g, float before, float after, int col, int row) {
  if (after != before)
    g.addCaption(kReconStyle, wformat(L"%.1f", static_cast<double>(after - before)), nullptr, col, row,
                 kCaptionStepMs);
}

// The hexes of the map within the radius of (col, row), walked from neighbour to neighbour.
std::vector<sHex*> hexesWithinByNeighbours(cMap& map, int col, int row, int radius) {
  std::vector<sHex*> out;
  if (radius < 0 || !map.isInside(col, row)) return out;
  std::vector<char> seen(static_cast<size_t>(map.getWidth()) * static_cast<size_t>(map.getHeight()), 0);
  auto index = [&](int c, int r) { return static_cast<size_t>(r) * static_cast<size_t>(map.getWidth()) + c; };
  std::deque<std::pair<int, int>> queue{{col, row}};
  seen[index(col, row)] = 1;
  while (!queue.empty()) {
    auto [c, r] = queue.front();
    queue.pop_front();
    out.push_back(map.getHex(c, r));
    for (int dir = 0; dir < 6; ++dir) {
      if (!map.hasNeighbour(c, r, dir)) continue;
      int nc = 0, nr = 0;
      map.getNeighbourCoords(c, r, dir, &nc, &nr);
      if (!map.isInside(nc, nr) || seen[index(nc, nr)] || hexDistance(col, row, nc, nr) > radius) continue;
      seen[index(nc, nr)] = 1;
      queue.emplace_back(nc, nr);
    }
  }
  return out;
}

}  // namespace

// --- reconnaissance

void cJednostkaLotnicza::recon(int targetCol, int targetRow, sCombatResult* result) {
  cModel* g = gModel();
  if (!g || !g->map || !result || !g->map->isInside(targetCol, targetRow)) return;
  // The mission costs an action point whatever comes of it.
  addActionPoints(-1);
  airReconDone = true;
  g->waitBeforeAiAction();
  // The enemy fighter that may intercept over the target.
  sHex* target = g->map->getHex(targetCol, targetRow);
  cUnit* interceptor = target->findInterceptor(ownerId);
  const float before = getStrength();
  // An intercepted reconnaissance reveals nothing; a destroyed mission unit no longer exists.
  if (interceptor && tryIntercept(interceptor, result)) {
    g->addCaption(kReconStyle, text("recon_intercepted"), nullptr, targetCol, targetRow, 0.0f);
    if (!result->attackerUnitDestroyed)
      strengthChangeCaption(*g, before, getStrength(), targetCol, targetRow);
    g->waitAfterAiAction();
    return;
  }
  // The reconnaissance got through, showing what a failed interception cost it.
  if (isFullySpotted()) playSoundEffect(kSoundAirRecon);
  g->addCaption(kReconStyle, text("recon_successfull"), nullptr, targetCol, targetRow, 0.0f);
  strengthChangeCaption(*g, before, getStrength(), targetCol, targetRow);
  result->kind = CK_RECON;
  // The hexes within the aircraft technology's radius are revealed, and the units on them seen.
  cCountry* owner = getCountry();
  const int radius = owner ? owner->getTechLevel(TB_AIRCRAFT) : 0;
  for (sHex* h : hexesWithinByNeighbours(*g->map, targetCol, targetRow, radius)) {
    h->visibility = 4;
    cUnit* u = h->unit;
    if (!u || u->isFullySpotted()) continue;
    u->spottedLevel = std::max(u->spottedLevel, 3);
    if (owner) owner->spottedEnemies.emplace(u, 3);  // an existing entry stays
  }
  // Let the computer's captions finish.
  g->waitAfterAiAction();
}

void cJednostkaLotnicza::reconSeaNode(int seaNodeId, sCombatResult* result) {
  cModel* g = gModel();
  if (!g || !result || seaNodeId <= 0) return;
  sWezelGrafuMorz* node = g->seaGraph.getNode(seaNodeId);
  if (!node) return;
  addActionPoints(-1);
  airReconDone = true;
  // A destroyed mission unit no longer exists.
  if (cUnit* interceptor = node->findInterceptor(ownerId); interceptor && tryIntercept(interceptor, result))
    return;
  if (isFullySpotted()) playSoundEffect(kSoundAirRecon);
  result->kind = CK_RECON;
  // The ports' markers show every ship the reconnaissance saw, not only the viewer's own.
  portMarkersOwnShipsOnly = false;
  node->updateNavalVisibility(true);
  portMarkersOwnShipsOnly = true;
}

// --- the nuclear strike

void cJednostkaLotnicza::nuclearStrike(sHex* target, sCombatResult* result) {
  cModel* g = gModel();
  if (!g || !g->map || !target || !result) return;
  const int tc = target->column, tr = target->row;
  // The strike's caption and sound; who struck whom.
  g->waitBeforeAiAction();
  g->addCaption(kNuclearStyle, text("nuclear_bombardment"), nullptr, tc, tr, 0.0f);
  float delay = kCaptionStepMs;
  if (isFullySpotted()) playSoundEffect(kSoundNuclearAttack);
  result->kind = CK_NUCLEAR;
  result->attackerCountryId = ownerId;
  result->defenderCountryId = target->ownerId;
  const sGameConsts* k = ownerRuleConsts(*this);
  const int radius = k ? k->getInt(kSlot_Nuke_RangeOfDestruction) : 0;
  const int ownersIncrease = k ? k->getInt(kSlot_Nuke_IncreaseOfOwnersSocialUnrestPercentage) : 0;
  const int alliesIncrease = k ? k->getInt(kSlot_Nuke_IncreaseOfAlliesSocialUnrestPercentage) : 0;
  // Every other unit within the range of destruction dies; the countries and cities there are hit.
  // Rows outer, columns inner, the box limited to the map.
  std::set<int> hitCountries;
  std::vector<cCity*> hitCities;
  bool firstUnit = true;
  cMap& map = *g->map;
  const int r0 = std::max(0, tr - radius - 1), r1 = std::min(map.getHeight() - 1, tr + radius + 1);
  const int c0 = std::max(0, tc - radius - 1), c1 = std::min(map.getWidth() - 1, tc + radius + 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      sHex* h = map.getHex(c, r);
      if (!h || h->controllerId == 0 || hexDistance(tc, tr, c, r) > radius) continue;
      hitCountries.insert(h->controllerId);
      if (cUnit* u = h->unit; u && u != this) {
        if (firstUnit) result->defenderLossText += text("report_nuclear_affected_units") + L"\n";
        firstUnit = false;
        result->defenderLossText += wformat(L" %s (%s)", u->name, countryDisplayName(u->ownerId)) + L"\n";
        result->defenderDestroyed = true;
        g->addCaption(kNuclearStyle, text("destroyed_!_"), nullptr, c, r, delay);
        u->kill();
      }
      if (h->city && std::find(hitCities.begin(), hitCities.end(), h->city) == hitCities.end())
        hitCities.push_back(h->city);
    }
  // The cities' captions follow the units'.
  delay += kCaptionStepMs;
  // The hit cities lose production points.
  if (!hitCities.empty()) {
    result->defenderLossText += text("report_nuclear_affected_cities") + L"\n";
    for (cCity* city : hitCities) {
      sCombatResult scratch;
      scratch.attackerCountryId = result->attackerCountryId;
      scratch.defenderCountryId = -1;
      const float before = city->productionPoints;
      city->nuclearStrike(scratch);
      if (city->productionPoints != before)
        g->addCaption(kNuclearStyle,
                      wformat(L"%.1f PP", static_cast<double>(city->productionPoints - before)), nullptr, tc,
                      tr, delay);
      result->defenderLossText += scratch.defenderLossText;
      result->defenderDestroyed = result->defenderDestroyed || scratch.defenderDestroyed;
    }
  }
  // Social unrest rises in the hit countries and in their allies: each country once, and a country
  // hit directly gets only the direct increase.
  auto raise = [](cCountry& c, int by) {
    c.socialUnrest = std::clamp(c.socialUnrest + static_cast<float>(by), 0.0f, 100.0f);
  };
  result->defenderLossText +=
      formatText("report_nuclear_social_unrest_results_direct", static_cast<double>(ownersIncrease)) + L"\n";
  std::set<int> allies;
  for (int id : hitCountries) {
    cCountry* c = g->country(id);
    if (!c) continue;
    raise(*c, ownersIncrease);
    result->defenderLossText += wformat(L" %s\n", c->getDisplayName());
    for (cCountry* other : pointers(g->countries))
      if (other->id != id && !hitCountries.count(other->id) && other->isAlliedWith(id))
        allies.insert(other->id);
  }
  if (!allies.empty()) {
    result->defenderLossText +=
        formatText("report_nuclear_social_unrest_results_allies", static_cast<double>(alliesIncrease)) +
        L"\n";
    for (int id : allies) {
      cCountry* c = g->country(id);
      raise(*c, alliesIncrease);
      result->defenderLossText += wformat(L" %s\n", c->getDisplayName());
    }
  }
  // The bomb is spent.
  result->defenderLossText += L"\n";
  if (cCountry* owner = getCountry()) owner->nuclearBombs -= 1;
  g->waitAfterAiAction();
}

}  // namespace vh
