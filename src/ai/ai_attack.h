#pragma once
// The computer's land attacks: one plan per enemy unit (who attacks from which side, who steps
// aside to make room), the plans' ranking and vetoes, and the execution of a chosen plan with
// its supporting air strikes and the land battle that the human player fights too.
#include <vector>

#include "world/assault_plan.h"

namespace vh {

class cCountryAI;
class cRangeCache;
class cUnit;
struct sCombatResult;

// One move of a plan: the unit, where it goes, the carried value (a direction; nothing decides
// by it) and its cost in action points.
struct sAIMove {
  cUnit* unit = nullptr;
  int column = -1;
  int row = -1;
  int extra = -1;
  int cost = -1;
  bool operator==(const sAIMove&) const = default;
};

// A direction around a target: 0 closed, 1 an own unit that can step aside, 2 free.
enum eAIDirectionState : int { ADS_CLOSED = 0, ADS_WITHDRAW = 1, ADS_FREE = 2 };

struct sAIAttackPlan {
  cUnit* target = nullptr;
  sAIMove withdrawals[6];  // by direction from the target hex
  sAIMove approaches[6];
  int column = 0;  // the battle's odds column (n to 1)
  bool hasAttackers = false;
  int cost = 0;
  int goodRaids = 0;
  std::vector<cUnit*> supporters;    // own tactical bombers in range of the target
  std::vector<cUnit*> interceptors;  // enemy fighters in range of the target
  int countryId = 0;

  // For the next target: no target, column 0, every move empty with cost 9999.
  void reinit(cUnit* newTarget);

  void findAirSupporters(cCountryAI* ai);
  void findInterceptors(cCountryAI* ai);
  void countGoodRaids();
  // All three, as the planners use them.
  void computeAirSupport(cCountryAI* ai);

  // The vetoes: no own or allied unit near the target while every approach is dear; the
  // target stands on (or, in mode 2, draws supply from) a city the country must not attack.
  bool hasNoCover() const;
  bool isForbiddenCity() const;

  // Carries the plan out; false when it had to be dropped before anything happened.
  bool execute(cCountryAI* ai);

  void logSummary() const;
  void print() const;
};

// Whether plan a is tried after plan b (the list is walked from its end): a lower column, at an
// equal column a target in the open against one in a city, then the dearer plan.
bool compareAttackPlans(const sAIAttackPlan& a, const sAIAttackPlan& b);
// A stable sort by compareAttackPlans, each target's city looked up once, not at every comparison.
void sortAttackPlans(std::vector<sAIAttackPlan>& plans);

// Per direction around the hex: its state, and for an own unit that can step aside the move
// that takes it away (out[d]). With ranges, an own land unit's range comes from them.
void findDirectionStates(int col, int row, sAIMove out[6], int state[6], cRangeCache* ranges = nullptr);

// The plan is carried out when its column reaches t0, or t1 with at least t2 good raids.
bool attackPlanAccepted(const sAIAttackPlan& plan, int t0, int t1, int t2);

// The fixed pause between setting up the computer's assault and fighting it, so the player sees
// the arrows (one second); the headless tools and the tests set 0.
int& aiBattlePauseMs();

// The combat result dialog of a computer action with Delay/AICombatResult, waited for until it
// is closed; nothing when that delay is 0 or the program shows no dialogs.
void showAiCombatResult(const sCombatResult& result);

}  // namespace vh
