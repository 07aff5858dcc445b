#pragma once
// sAssaultPlan: a planned land attack: the defender on its hex and the attacker standing on
// each of the hex's six neighbours (slot = direction from the defender's hex). Its modifier
// operations give the factors the attack panel shows; resolveBattle fights the battle
// (land_battle.cpp).
#include <vector>

namespace vh {

class cCountry;
class cUnit;
struct sCombatResult;
struct sUnitComposition;

// The battle's strengths and odds before the dice: what the battle fights with and what the
// attack panel shows.
struct sAssaultOdds {
  float attackStrength = 0.0f;  // the attackers' strengths before the modifiers
  // attack / attackStrength: every modifier as the battle applies it, the armour in a city to
  // the armour's share of the strength.
  float attackModifier = 1.0f;
  float attack = 0.0f;
  float defenceStrength = 0.0f;  // the defender's strength before the modifiers
  float defenceModifier = 1.0f;
  float defence = 0.0f;  // never 0: a defender of no strength counts 0.001
  float odds = 0.0f;
  int column = 1;  // the odds truncated, at least 1; above 7 the defender is overrun
  bool weakerThanOneToOne = false;
};

struct sAssaultPlan {
  cUnit* defender = nullptr;  // null once destroyed or surrendered
  int targetCol = -1;
  int targetRow = -1;
  cUnit* attackers[6] = {};

  // --- slots
  void setAttacker(int d, cUnit* unit) {
    if (d >= 0 && d < 6) attackers[d] = unit;
  }
  int clearAttacker(int d) {
    if (d >= 0 && d < 6) attackers[d] = nullptr;
    return d;
  }
  void removeAttacker(const cUnit* unit);
  bool hasAttacker(const cUnit* unit) const;
  int countAttackers() const {
    int n = 0;
    for (cUnit* a : attackers)
      if (a) ++n;
    return n;
  }
  // The defender and the filled attacker slots.
  int participantCount() const { return (defender ? 1 : 0) + countAttackers(); }
  // The unit in the lowest filled slot; null when none.
  cUnit* firstAttacker() const;
  cCountry* getAttackerCountry() const;

  // --- attacker modifiers
  float getArmourModifier() const;
  float getDirectionsModifier() const;
  float getAttackerWeatherModifier() const;
  float getFortificationModifier() const;
  float getRiverModifier() const;
  bool hasArmourAgainstCity() const;
  float getArmourInCityModifier() const;
  // The battle's: battleOdds().attackModifier.
  float getAttackerTotalModifier() const;

  // --- defender modifiers
  float getTerrainModifier() const;
  float getCityModifier() const;
  float getDefenderWeatherModifier() const;
  float getEntrenchmentModifier() const;
  float getAlliesBonus() const;
  bool isDefenderArmoured() const;
  float getDefenderArmourInCityModifier() const;
  // The battle's: battleOdds().defenceModifier.
  float getDefenderTotalModifier() const;

  // --- strengths
  float getDefenderBaseStrength() const;
  float sumAttackStrength() const;
  int countAlliedNeighbours() const;
  int listDefenderAllies(std::vector<cUnit*>& out) const;
  void sumCompositions(sUnitComposition& attackers, sUnitComposition& defender) const;

  // The battle's attack, defence and odds.
  sAssaultOdds battleOdds() const;
  // The column shown to the players, 1..7: the battle's own.
  int computeColumn() const;
  // Fights the battle into the caller's (reset) record; false without defender or attacker.
  bool resolveBattle(sCombatResult* result);
};

// The figures of the calling thread's last land battle, for the tools and the tests that show
// how a battle was decided (odds and column before an overrun set the column to 7).
struct sLandBattleTrace {
  float attack = 0.0f;
  float defence = 0.0f;
  float odds = 0.0f;
  int column = 0;
  int attackerDie = 0;
  int defenderDie = 0;
  bool weakerThanOneToOne = false;
  bool overrun = false;
};
sLandBattleTrace& lastLandBattle();

// Armoured: a land unit of type 4 or 5.
bool isArmouredUnit(const cUnit* unit);

}  // namespace vh
