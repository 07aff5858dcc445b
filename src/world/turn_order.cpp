// The turn order of an impulse, the start of a country's turn and the fog of war.
#include <algorithm>

#include "base/helpers.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/panel_view.h"
#include "world/temp.h"

namespace vh {

namespace {

// The four turn-order groups: Axis, Allies, Comintern, outside the blocs; -1 for none.
int orderGroup(int alliance) {
  // The codes share a group in pairs, except 0, which stands alone. The group number is also the
  // rank in the turn order: codes 2 and 5 give 0 and come first. Any other code gives -1, which
  // both callers skip before they use the number as an index.
  switch (alliance) {
    case 2:
    case 5:
      return 0;
    case 1:
    case 4:
      return 1;
    case 3:
    case 6:
      return 2;
    case 0:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

bool politicalStrengthGreater(const cCountry* a, const cCountry* b) {
  return a->politicalStrength > b->politicalStrength;
}

void keepUnfinishedHumanCountries(std::vector<cCountry*>& countries) {
  std::erase_if(countries, [](const cCountry* c) { return c->finishedTurn || !c->isHumanControlled(); });
}

cCountry* cTemp::determineCurrentCountry(const CountryList& countries) {
  logLine(L"Wyznaczam aktualne panstwo...");
  if (countries.empty()) return nullptr;
  cCountry* best[4] = {nullptr, nullptr, nullptr, nullptr};
  int bestStrength[4] = {-5, -5, -5, -5};
  for (const auto& owned : countries) {
    cCountry* c = owned.get();
    if (!c->isActive || c->finishedTurn) continue;
    int g = orderGroup(c->alliance);
    if (g < 0) continue;
    // The strict comparison keeps the first of two equal countries, so list order breaks ties. The
    // start value of -5 means that a country with a strength of -5 or less is passed over.
    if (c->politicalStrength > bestStrength[g]) {
      bestStrength[g] = c->politicalStrength;
      best[g] = c;
    }
  }
  // The Axis line keeps the game's own mis-encoded first letters.
  static const wchar_t* const kLines[4] = {
      L"O\x010F\x017C\x02DD. Aktualne panstwo = %s", L"Alianci. Aktualne panstwo = %s",
      L"Komintern. Aktualne panstwo = %s", L"Neutralni. Aktualne panstwo = %s"};
  // The group decides before strength does: an Axis country with strength 10 goes ahead of an
  // Allied one with 90. When no group put up a candidate, the loop falls through and null ends the
  // impulse.
  for (int g = 0; g < 4; ++g) {
    if (best[g]) {
      logLine(kLines[g], best[g]->getDisplayName());
      return best[g];
    }
  }
  logLine(L"--=== KONIEC IMPULSU ===--");
  return nullptr;
}

void cTemp::startTurnOf(cCountry* country) {
  currentCountry = country;
  showActions = true;
  if (country && country->isBlocRepresented() && !settings().showAlliesActions.load()) showActions = false;
  // Null is accepted: it clears the current country and leaves the panel and the status line as
  // they are.
  if (!country) return;
  std::wstring text = wformat(L"[%s] New turn", country->getDisplayName());
  refreshPanel(PANEL_INFO);
  setStatusLine(text);
}

cCountry* cTemp::nextHumanCountry(const CountryList& countries) {
  std::vector<cCountry*> groups[4];
  for (const auto& owned : countries) {
    cCountry* c = owned.get();
    if (!c->isActive) continue;
    int g = orderGroup(c->alliance);
    if (g >= 0) groups[g].push_back(c);
  }
  std::vector<cCountry*> order;
  for (auto& g : groups) {
    std::stable_sort(g.begin(), g.end(), politicalStrengthGreater);
    // The full order is copied before the groups are filtered below, so the current country can
    // still be found in it after finishing its turn.
    order.insert(order.end(), g.begin(), g.end());
  }
  for (auto& g : groups) {
    keepUnfinishedHumanCountries(g);
    if (!g.empty()) return g.front();
  }
  // Every human country has finished: the next one after the current, wrapping round.
  auto current = std::find(order.begin(), order.end(), currentCountry);
  // The current country is null, inactive or in no group, so there is no place to go on from and
  // the first human country is taken.
  if (current == order.end()) {
    for (cCountry* c : order)
      if (c->isHumanControlled()) return c;
    return nullptr;
  }
  for (auto it = current + 1; it != order.end(); ++it)
    if ((*it)->isHumanControlled()) return *it;
  // The wrap stops short of the current country, so null comes back when it is the only human one.
  for (auto it = order.begin(); it != current; ++it)
    if ((*it)->isHumanControlled()) return *it;
  return nullptr;
}

void cTemp::centerOnCapital(bool animate) {
  if (!currentCountry) return;
  cCity* capital = currentCountry->getLargestSupplyCity();
  if (!capital) return;
  CenterAtHex(capital->col, capital->row, false);
  cModel* game = gModel();
  if (animate && game && game->gameState() != GS_COMPUTER_TURNS) game->changeGameState(GS_CAMERA_FLYING);
}

void cTemp::resetMap(bool all) {
  logLine(L"cTemp::resetMap()");
  cModel* game = gModel();
  cMap* map = game ? game->map.get() : nullptr;
  if (!map) return;
  for (int r = 0; r < map->getHeight(); ++r) {
    for (int c = 0; c < map->getWidth(); ++c) {
      sHex* hex = map->getHex(c, r);
      // Water is set to 1 on every reset. With all false, land marked 2 or 4 keeps its mark and
      // other land goes back to 0.
      if (hex->isWater())
        hex->visibility = 1;
      else if (all || (hex->visibility != 2 && hex->visibility != 4))
        hex->visibility = 0;
    }
  }
}

void cTemp::discoverHexesInRange(int column, int row, int range, int value) {
  if (range == 0) return;
  logLine(L"cTemp::discoverHexesInRange(%i, %i, %i, %i)", column, row, range, value);
  cModel* game = gModel();
  cMap* map = game ? game->map.get() : nullptr;
  if (!map) return;
  // The box reaches one hex beyond the range and is clipped to the map; the distance test below
  // decides. Column 2 with range 3 scans columns 0 to 6 on a wide enough map.
  int c0 = std::max(0, column - range - 1), c1 = std::min(map->getWidth() - 1, column + range + 1);
  int r0 = std::max(0, row - range - 1), r1 = std::min(map->getHeight() - 1, row + range + 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      sHex* hex = map->getHex(c, r);
      if (!hex->isWater() && hexDistance(column, row, c, r) <= range) hex->visibility = value;
    }
}

}  // namespace vh
