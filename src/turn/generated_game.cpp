#include "turn/generated_game.h"

#include "base/format.h"
#include "countries/country.h"
#include "game/gra.h"
#include "turn/convoys.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/map.h"

namespace vh {

std::unique_ptr<cGra> makeGeneratedGame(const sGeneratedGameSize& size,
                                        const std::filesystem::path& constsFolder, std::wstring* error) {
  auto game = std::make_unique<cGra>();
  setGame(game.get());
  if (sLoadResult r = game->consts.load(constsFolder); !r) {
    if (error)
      *error = r.message.empty() ? L"cannot read consts.ini of " + constsFolder.wstring() : r.message;
    setGame(nullptr);
    return nullptr;
  }
  const int n = std::max(1, size.countries);
  for (int i = 1; i <= n; ++i) {
    auto c = std::make_unique<cCountry>();
    c->id = i;
    c->name = L"Country" + std::to_wstring(i);
    c->consts = game->consts;
    // 1..3 lead the blocs, the next ones join them in turn, the last fifth stay neutral.
    if (i <= 3)
      c->alliance = i + 3;
    else if (i <= n - n / 5)
      c->alliance = (i - 1) % 3 + 1;
    c->orientation = c->alliance == 0 ? 0 : allianceBloc(c->alliance) - 1;
    c->politicalStrength = 50;
    c->seaTransportPoints = 20;
    c->productionPoints = 100.0;
    game->countries.push_back(std::move(c));
  }
  game->country(1)->humanControlled = true;
  game->relations.reset(n);
  for (cCountry* a : pointers(game->countries))
    for (cCountry* b : pointers(game->countries))
      if (allianceBloc(a->alliance) == 1 && allianceBloc(b->alliance) == 2) {
        game->relations.setWar(a->id, b->id, true);
        game->relations.setWar(b->id, a->id, true);
      }
  game->convoys->resize(n);
  game->map = std::make_unique<cMap>(size.width, size.height);
  auto ownerOfColumn = [&](int col) { return std::min(n, col * n / size.width + 1); };
  for (int c = 0; c < size.width; ++c)
    for (int r = 0; r < size.height; ++r) {
      sHex& h = *game->map->getHex(c, r);
      h.terrain = static_cast<uint8_t>((c * 7 + r * 3) % 11 == 0 ? HT_FOREST : HT_PLAIN);
      h.controllerId = h.ownerId = h.originalOwnerId = static_cast<uint8_t>(ownerOfColumn(c));
      h.rail = r % 2 == 0 ? 1 : 0;
    }
  for (int i = 1; i <= n; ++i) {
    int first = (i - 1) * size.width / n, last = i * size.width / n - 1;
    int mid = (first + last) / 2;
    const int rows[3] = {size.height / 2 / 2 * 2, size.height / 6, size.height * 5 / 6};
    for (int k = 0; k < 3; ++k) {
      auto city = std::make_unique<cCity>();
      city->col = mid;
      city->row = std::min(size.height - 1, rows[k]);
      city->type = k == 0 ? CT_SUPPLY : CT_NORMAL;
      city->name = wformat(L"City%i_%i", i, k + 1);
      city->victoryPoints = k == 0 ? 5 : 1;
      city->supply = 10;
      city->productionPoints = k == 0 ? 3.0f : 1.0f;
      sHex& h = *game->map->getHex(city->col, city->row);
      if (h.city) continue;
      h.city = city.get();
      game->cities.push_back(std::move(city));
    }
  }
  // Units on free hexes, in a fixed scatter.
  unsigned x = 12345;
  int placed = 0;
  for (int tries = 0; placed < size.units && tries < size.units * 20; ++tries) {
    x = x * 1103515245u + 12345u;
    int c = static_cast<int>((x >> 8) % static_cast<unsigned>(size.width));
    x = x * 1103515245u + 12345u;
    int r = static_cast<int>((x >> 8) % static_cast<unsigned>(size.height));
    sHex& h = *game->map->getHex(c, r);
    if (h.unit) continue;
    auto u = std::make_unique<cJednostkaLadowa>();
    u->setType(placed % 7);
    u->ownerId = h.controllerId;
    u->col = u->lastCol = c;
    u->row = u->lastRow = r;
    u->name = wformat(L"Unit%i", placed + 1);
    u->supply = 10;
    h.unit = u.get();
    game->landUnits.push_back(std::move(u));
    ++placed;
  }
  game->turnsLeft = 100000;
  return game;
}

std::wstring impulseSummary(cGra& game) {
  std::wstring out =
      wformat(L"turn %i date %i/%i/%i\n", game.turn, game.date.impulse, game.date.month, game.date.year);
  const int noSupply = game.consts.getInt(kSlot_TurnsWithoustSupplyModifier_NoSupply);
  for (cCountry* c : pointers(game.countries)) {
    if (!c->isActive) continue;
    int supplied = 0, cutOff = 0, outOf = 0;
    auto count = [&](const cJednostka* u) {
      if (u->ownerId != c->id) return;
      if (u->supply > 0)
        ++supplied;
      else if (u->supplySourceCol == -1 && (u->category != UC_LAND || u->turnsWithoutSupply + 1 >= noSupply))
        ++cutOff;
      else
        ++outOf;
    };
    for (const cJednostkaLadowa* u : pointers(game.landUnits)) count(u);
    for (const cJednostkaLotnicza* u : pointers(game.airUnits)) count(u);
    const std::vector<cKonwoj>* convoys = game.convoys ? game.convoys->of(c->id) : nullptr;
    out += wformat(L"  %s pp %.1f supplied %i cut-off %i out-of-supply %i convoys %i\n", c->getDisplayName(),
                   c->productionPoints, supplied, cutOff, outOf,
                   convoys ? static_cast<int>(convoys->size()) : 0);
  }
  return out;
}

}  // namespace vh
