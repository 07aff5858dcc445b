#pragma once
// The numbers of an air strike on a unit that tools and tests look at; the strike itself is
// each unit class's sufferAirStrike.
namespace vh {

class cUnit;
class cJednostkaLadowa;
class cJednostkaMorska;

// The attack terms of a strike on a land unit, each a percentage.
struct sAirStrikeTerms {
  float strength = 0.0f;  // the attacker's strength share
  float level = 0.0f;
  float supply = 0.0f;
  float terrain = 100.0f;
  float weather = 100.0f;
  float city = 100.0f;
  float fort = 100.0f;
  float entrenchment = 100.0f;
  int fortLevel = 0;
  // The product of the terms, at least 1.
  float effectiveness() const;
};
sAirStrikeTerms landAirStrikeTerms(const cJednostkaLadowa& target, const cUnit& attacker);
// The table column of a strike on a land unit: level less a penalty of one per 20 missing
// strength percent, clamped to 1..5.
int airStrikeColumn(int level, int strengthValue, int* penalty = nullptr);
// The percent chance of the ship's anti-aircraft fire hitting the attacker.
int shipAntiAircraftChance(const cJednostkaMorska& ship, const cUnit& attacker);

// The figures of the calling thread's last strike on a unit, for the tools and the tests that
// show how it was decided.
struct sAirStrikeTrace {
  int target = 0;  // eUnitCategory of the unit struck
  sAirStrikeTerms terms;
  float effectiveness = 0.0f;
  int attackerDie = 0;  // d1: the attacker's losses
  int defenderDie = 0;  // d2: the land unit's losses and effectiveness penalty
  int column = 0;
  int penalty = 0;
  bool doubled = false;  // the commander doubled the damage
  bool avoided = false;  // the commander kept the attacker from losses
  bool floored = false;  // the minimum strength cut the loss
  float loss = 0.0f;     // strength points of the land unit
  int lossPercent = 0;
  int attackerLoss = 0;
  float effectivenessPenalty = 0.0f;
  int hitPoints = 0;  // a ship's hit points lost
  int antiAircraftChance = 0;
  int antiAircraftRoll = -1;
};
sAirStrikeTrace& lastAirStrike();

}  // namespace vh
