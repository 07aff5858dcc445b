#pragma once
// The small combat table of air fights and interceptions: a column from -4 to +4 (the
// difference of the two sides' terms, clamped) and a six-sided die give each side's losses.
// The tables and the supply column shifts come from the global rule constants.
namespace vh {

class cUnit;
struct sGameConsts;

inline constexpr int kAirCombatMinColumn = -4;
inline constexpr int kAirCombatMaxColumn = 4;

// A raw column difference clamped to -4..4.
int clampAirCombatColumn(int column);
// The losses of the attacking and of the defending side at (column, die); the column is
// clamped and a die outside 1..6 reads its nearest end.
int airCombatAttackerLoss(int column, int die);
int airCombatDefenderLoss(int column, int die);
// The unit owner's copy of the rule constants (the global one for an owner no country has;
// null without a game).
const sGameConsts* ownerRuleConsts(const cUnit& u);
// The unit owner's navy technology level; 0 without an owner.
int ownerNavyLevel(const cUnit& u);
// The column shift of a supply level (0..50; a level outside reads its nearest end).
int airCombatSupplyShift(int supply);

// The terms a unit brings to an air combat column.
struct sAirCombatTerms {
  int strength = 0;
  int level = 0;
  int supply = 0;
  int sum() const { return strength + level + supply; }
};
// An air unit or carrier attacking in an air fight: level - 1 (navy level - 1 for a carrier);
// a carrier's supply term is that of supply level 30.
sAirCombatTerms airFightAttackerTerms(const cUnit& attacker);
// The air unit defending in an air fight.
sAirCombatTerms airFightDefenderTerms(const cUnit& defender);
// An interceptor: a fighter's strength points and level, a carrier's hit points and navy level,
// nothing for any other type. No supply term.
sAirCombatTerms interceptorTerms(const cUnit& interceptor);

}  // namespace vh
