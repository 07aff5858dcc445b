#pragma once
// A small running game for the air war: the battle game (sample rule constants, countries 1
// and 2 at war, exact dice) with the air texts, air units, carriers, commanders, and combat
// tables set by the test.
#include <functional>
#include <memory>

#include "base/random.h"
#include "countries/world.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/battle_fixture.h"
#include "world/combat_result.h"

namespace vhtest {

class AirGame : public BattleGame {
 public:
  explicit AirGame(int width = 12, int height = 12, int countries = 3)
      : BattleGame(width, height, countries) {
    loadTexts({"battle.tsv", "air.tsv"});
    // No supply shift unless a test sets one.
    for (int s = 0; s < vh::kSupplyLevels; ++s) setEverywhere(vh::ST_AIR_COLUMN_SHIFT + s, 0);
  }

  // A rule constant in the global record and every country's copy.
  void setEverywhere(int slot, int value) {
    game().consts.setInt(slot, value);
    for (auto& c : game().countries) c->consts.setInt(slot, value);
  }
  void setEverywhereReal(int slot, float value) {
    game().consts.setReal(slot, value);
    for (auto& c : game().countries) c->consts.setReal(slot, value);
  }

  // Both air-combat tables of the global record from functions of (column -4..4, die 1..6).
  void setAirTables(const std::function<int(int, int)>& attacker,
                    const std::function<int(int, int)>& defender) {
    for (int c = -4; c <= 4; ++c)
      for (int d = 1; d <= 6; ++d) {
        const int offset = (c + 4) + 9 * (d - 1);
        game().consts.setInt(vh::kSlot_CRTAttackerLossesInAirCombatForDiceRolls_ColumnM4 + offset,
                             attacker(c, d));
        game().consts.setInt(vh::kSlot_CRTDefenderLossesInAirCombatForDiceRolls_ColumnM4 + offset,
                             defender(c, d));
      }
  }
  void setAirTables(int attackerLoss, int defenderLoss) {
    setAirTables([=](int, int) { return attackerLoss; }, [=](int, int) { return defenderLoss; });
  }

  vh::cJednostkaLotnicza* air(int owner, int c, int r, int type, int strength, int level = 1,
                              int supply = 0) {
    auto* u = unit<vh::cJednostkaLotnicza>(owner, c, r);
    u->setType(type);
    u->strengthValue = strength;
    u->level = level;
    u->supply = supply;
    u->actionPoints = u->startingActionPoints = 5;
    u->spottedLevel = 0;
    return u;
  }

  vh::cJednostkaMorska* carrier(int owner, int hp, int maxHp, int type = vh::UT_AIRCRAFT_CARRIER) {
    auto ship = std::make_unique<vh::cJednostkaMorska>();
    ship->setType(type);
    ship->ownerId = owner;
    ship->hp = hp;
    ship->maxHp = maxHp;
    ship->name = L"Ship" + std::to_wstring(game().ships.size() + 1);
    ship->spottedLevel = 0;
    ship->id = static_cast<int>(game().ships.size()) + 1;
    game().ships.push_back(std::move(ship));
    return game().ships.back().get();
  }

  // A commander of the given skill attached to the unit.
  vh::cCommander* commander(vh::cUnit* u, int skill) {
    auto c = std::make_unique<vh::cCommander>();
    c->id = static_cast<int>(game().commanders.size()) + 1;
    c->countryId = u->ownerId;
    c->skill = skill;
    c->assignUnit(u);
    game().commanders.push_back(std::move(c));
    return game().commanders.back().get();
  }

  bool alive(const vh::cUnit* u) const {
    for (const auto& a : const_cast<AirGame*>(this)->game().airUnits)
      if (a.get() == u) return true;
    return false;
  }

  // Draws so that the next randomInt calls give these values: {low, high, value} each.
  static void draws(const std::vector<std::array<int, 3>>& rolls) {
    std::vector<int> raw;
    for (const auto& r : rolls) raw.push_back(drawFor(r[0], r[1], r[2]));
    vh::queueRandomDraws(raw);
  }
};

}  // namespace vhtest
