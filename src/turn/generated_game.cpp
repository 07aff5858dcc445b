#include "turn/generated_game.h"

#include "base/format.h"
#include "base/ini_file.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/safe_folder.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/save_writer.h"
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
      *error = r.message.empty() ? L"cannot read consts.ini of " + pathToWide(constsFolder) : r.message;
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
    c->warEconomy = 100;  // its cities' production is collected in full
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
  seedRandom(size.seed);
  auto ownerOfColumn = [&](int col) { return std::min(n, col * n / size.width + 1); };
  for (int c = 0; c < size.width; ++c)
    for (int r = 0; r < size.height; ++r) {
      sHex& h = *game->map->getHex(c, r);
      const int draw = randomInt(0, 20);
      h.terrain = static_cast<uint8_t>(draw == 0 ? HT_FOREST : draw == 1 ? HT_HILL : HT_PLAIN);
      h.controllerId = h.ownerId = h.originalOwnerId = static_cast<uint8_t>(ownerOfColumn(c));
      h.rail = r % 2 == 0 ? 1 : 0;
    }
  // A river wanders down each border between two countries' stripes, on the east sides.
  for (int i = 1; i < n; ++i) {
    int col = i * size.width / n - 1;
    for (int r = 0; r < size.height && col >= 0 && col < size.width; ++r) {
      game->map->getHex(col, r)->rivers |= 1;
      if (randomInt(0, 8) == 0 && col + 1 < i * size.width / n + size.width / n / 2) ++col;
    }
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
  // Units on free hexes, scattered by the seeded generator.
  int placed = 0;
  for (int tries = 0; placed < size.units && tries < size.units * 20; ++tries) {
    int c = std::min(size.width - 1, randomInt(0, size.width));
    int r = std::min(size.height - 1, randomInt(0, size.height));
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
  // An economy that stays positive: each main city yields more than its country's units cost,
  // so the countries buy, research and move as in a real game.
  std::vector<int> landUnitsOf(static_cast<size_t>(n) + 1, 0);
  for (const cJednostkaLadowa* u : pointers(game->landUnits))
    if (u->ownerId >= 1 && u->ownerId <= n) ++landUnitsOf[static_cast<size_t>(u->ownerId)];
  for (cCity* city : pointers(game->cities)) {
    const int owner = game->map->getHex(city->col, city->row)->controllerId;
    if (city->type == CT_SUPPLY && owner >= 1 && owner <= n)
      city->productionPoints = static_cast<float>(50 + 40 * landUnitsOf[static_cast<size_t>(owner)]);
  }
  // unit_names.csv: the header row of the countries' columns and one default pattern per template.
  game->unitNamesData = ";Default;";
  for (int i = 1; i <= n; ++i) game->unitNamesData += std::to_string(i) + ";";
  game->unitNamesData += "\r\n";
  for (int t = 1; t <= 17; ++t)
    game->unitNamesData +=
        std::to_string(t) + ";Unit type " + std::to_string(t) + ";" + std::string(n, ';') + "\r\n";
  game->turnsLeft = 100000;
  return game;
}

sLoadResult writeGeneratedScenario(cGra& game, const std::filesystem::path& folder,
                                   const std::filesystem::path& constsFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec)
    return sLoadResult::cannotWrite(
        wformat(L"ERROR: %s cannot be made: %s", pathToWide(folder), widen(ec.message())));
  game.scenarioName = pathToWide(folder.filename());
  if (!isSafeName(game.scenarioName))
    return sLoadResult::cannotWrite(
        wformat(L"ERROR: \"%s\" is not a scenario folder name", excerpt(game.scenarioName)));
  fs::copy_file(constsFolder / "consts.ini", folder / "consts.ini", fs::copy_options::overwrite_existing, ec);
  if (ec)
    return sLoadResult::cannotWrite(wformat(L"ERROR: %s cannot be copied: %s",
                                            pathToWide(constsFolder / "consts.ini"), widen(ec.message())));
  // The sea graph's edges belong to the scenario, not to a save: written here.
  if (sLoadResult r = writeFileChecked(folder / "sea_edges.csv",
                                       "# From node ID;To node ID;Strait hex X;Strait hex Y\r\n");
      !r)
    return r;
  cIniFile info;
  info.setString("Duration/StartDate", "1.9.1939");
  info.setString("Duration/EndDate", "31.12.1945");
  info.setInt("Duration/Turns", 100);
  info.setWString("General_ENG/Name", L"Generated " + game.scenarioName);
  info.setInt("Map/SizeX", game.map ? game.map->getWidth() : 0);
  info.setInt("Map/SizeY", game.map ? game.map->getHeight() : 0);
  info.setString("Misc/Allies", "true");
  info.setString("Misc/Axis", "true");
  info.setString("Misc/Commitern", "true");  // the key is spelt so in every scenario
  info.setString("Misc/Version", "1.0");
  const fs::path base = folder / "Info.ini";
  if (sLoadResult r = writeFileChecked(base, info.buildText()); !r) return r;
  cSaveGameWriter writer;
  return writer.writeAllFiles(folder, &base);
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
