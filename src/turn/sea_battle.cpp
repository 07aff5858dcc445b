// cSeaBattle: one sea battle between the two sides the search found.
#include "turn/sea_battle.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/format.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/random.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "turn/sea_battle_screen.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "world/fleet.h"
#include "world/model.h"
#include "world/report.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

// Fights one sea battle from the opening strikes to the reports. run() books each ship's hit
// points, lets carriers and then submarines strike, and leaves the regular part either to the
// sea-battle screen or to a loop over nextShot(); finish() closes the battle. The ship lists
// belong to the caller and are worked on through pointers, so ships leave the caller's own lists
// as they sink or withdraw, and both lists end up empty. Hits only lower hit points: cleanupTurn()
// has to follow them to drop sunk ships from the lists and the model. The selected pair, the side
// to move and the ships' battle flags carry the state from one shot to the next.
constexpr const char* kSeaBattleTrace = "seabattle.cpp";

std::wstring seaBattleText(const char* key) { return stringBase().getText(key); }

bool isCarrier(const cJednostkaMorska* s) { return s->type == UT_AIRCRAFT_CARRIER; }
bool isSubmarine(const cJednostkaMorska* s) { return s->type == UT_SUBMARINE; }
bool isTransport(const cJednostkaMorska* s) { return s->type == UT_CARGO || s->type == UT_AMPHIBIOUS; }

int techLevel(const cJednostkaMorska* s, int branch) {
  const cCountry* c = s->getCountry();
  return c ? c->getTechLevel(branch) : 0;
}

std::wstring countryName(const cJednostkaMorska* s) {
  const cCountry* c = s->getCountry();
  return c ? c->getDisplayName() : std::wstring();
}

// The rule constants of the ship's country, the game's for a ship without one.
const sGameConsts& constsOf(const cJednostkaMorska* s) {
  if (const cCountry* c = s->getCountry()) return c->consts;
  return gModel()->consts;
}

std::wstring label(const cJednostkaMorska* s) { return s->name + L" (" + countryName(s) + L")"; }

std::wstring fleetName(const cJednostkaMorska* s) { return s->fleet ? s->fleet->name : std::wstring(); }

std::wstring nodeName(const cJednostkaMorska* s) {
  if (s->fleet)
    if (const sWezelGrafuMorz* n = gModel()->seaGraph.getNode(s->fleet->seaNodeId)) return n->name;
  return {};
}

// The fleet's owner comes first and may differ from the ship's own; a ship without a fleet falls
// back on its ownerId.
int fleetOwner(const cJednostkaMorska* s) { return s->fleet ? s->fleet->ownerId : s->ownerId; }

bool fleetActive(const cJednostkaMorska* s) { return s->fleet && s->fleet->active; }

bool hasHuman(const tShipList& ships) {
  return std::any_of(ships.begin(), ships.end(), [](const cJednostkaMorska* s) {
    const cCountry* c = s->getCountry();
    return c && c->isHumanControlled();
  });
}

int countIf(const tShipList& ships, bool (*test)(const cJednostkaMorska*)) {
  return static_cast<int>(std::count_if(ships.begin(), ships.end(), test));
}

int sumHitPoints(const tShipList& ships) {
  int sum = 0;
  for (const cJednostkaMorska* s : ships) sum += s->hp;
  return sum;
}

// Reads the target's name, fleet and sea node, so it has to be called before cleanupTurn() kills
// the ship.
void addLossReport(const cJednostkaMorska* target, const cJednostkaMorska* attacker, const wchar_t* how) {
  sReport r;
  r.type = RT_LOST_NAVAL_UNITS;
  r.countryId = fleetOwner(target);
  r.text = wformat(L"%s\n%s;%s\n%s;%s\n%s", target->name, fleetName(target), attacker->name,
                   countryName(attacker), nodeName(target), std::wstring(how));
  gModel()->addReport(r);
}

bool isPlayByEmail() { return gModel() && gModel()->playByEmail; }

}  // namespace

// One instance for the whole process, made at the first call; its text stays from battle to battle
// until overwritten.
sSeaBattleShared& seaBattleShared() {
  static sSeaBattleShared shared;
  return shared;
}

// Also shared by successive battles: fightOpeningStages() clears the stage lines for each battle
// and refills the ship names only in a play-by-e-mail game.
sSeaBattleRecord& currentSeaBattleRecord() {
  static sSeaBattleRecord record;
  return record;
}

// --- helpers

void resetSeaBattleFlags(cJednostkaMorska& ship) {
  ship.resetStrikeFlags();  // ready to fire (not weak carriers, never transports), not withdrawn
  // A ship that is neither fully spotted nor in an active fleet can still shoot, but
  // pickRandomPair() will not draw it as a target.
  ship.battleFlags[SBF_TARGETABLE] = ship.isFullySpotted() || fleetActive(&ship);
}

// On equal levels the earlier ship of the list wins; an empty list gives null.
cJednostkaMorska* findShipOfBestNavy(const tShipList& ships) {
  cJednostkaMorska* best = nullptr;
  for (cJednostkaMorska* s : ships)
    if (!best || techLevel(s, TB_NAVY) > techLevel(best, TB_NAVY)) best = s;
  return best;
}

// Null means either no ships at all or submarines only, so a caller that cares about the
// difference must test for an empty list itself.
cJednostkaMorska* findFirstNonSubmarine(const tShipList& ships) {
  for (cJednostkaMorska* s : ships)
    if (!isSubmarine(s)) return s;
  return nullptr;
}

cJednostkaMorska* findShipById(const tShipList& ships, int unitId) {
  for (cJednostkaMorska* s : ships)
    if (s->id == unitId) return s;
  return nullptr;
}

// Appends to out without clearing it.
void copyLivingShips(const tShipList& ships, tShipList& out) {
  for (cJednostkaMorska* s : ships)
    if (s->hp > 0) out.push_back(s);
}

// --- the battle

cSeaBattle::cSeaBattle(tShipList& attackerList, tShipList& defenderList)
    : attackers(&attackerList), defenders(&defenderList) {
  turnsLeft = rollRounds();
  // With autoPlay set, regularShot() plays no sound and shows no captions.
  autoPlay = isPlayByEmail();
  if (!attackers->empty()) zoneName = nodeName(attackers->front());
  if (!isPlayByEmail()) updateHumanFlags();
}

void cSeaBattle::updateHumanFlags() {
  attackersHuman = hasHuman(*attackers);
  defendersHuman = hasHuman(*defenders);
}

// Weighted draw of the battle's length, 1 to 5 turns. The weights need not add up to 100: with 10,
// 20, 40, 20, 10 a roll of 35 passes the sums 10 and 30 and stops at 70, giving 3 turns. The fifth
// weight is not compared, as whatever is left over must be 5.
int cSeaBattle::rollRounds() {
  const sGameConsts& k = gModel()->consts;
  int weights[5];
  int total = 0;
  for (int i = 0; i < 5; ++i) {
    weights[i] = k.getInt(kSlot_NavalBattle_ChanceForTurns + i * kStride_NavalBattle_ChanceForTurns);
    total += weights[i];
  }
  int r = randomInt(1, total);
  int sum = 0;
  for (int i = 0; i < 4; ++i) {
    sum += weights[i];
    if (r <= sum) return i + 1;
  }
  return 5;
}

// Only sets the request; no shot is fired here.
void cSeaBattle::requestAutoEnd() {
  autoPlay = true;
  screenTimer = 0.0f;
}

void cSeaBattle::requestNextTurn() {
  playTurnToEnd = true;
  screenTimer = 0.0f;
}

// When the attackers move, the ship is to shoot and must still be ready. When the defenders move,
// it is a target and any ship on the list will do. A refused ship leaves the earlier selection in
// place.
bool cSeaBattle::selectAttackerShip(int unitId) {
  cJednostkaMorska* s = findShipById(*attackers, unitId);
  if (!s) return false;
  if (attackersToMove && !s->battleFlags[SBF_READY_TO_FIRE]) return false;
  selectedAttacker = s;
  return true;
}

bool cSeaBattle::selectDefenderShip(int unitId) {
  cJednostkaMorska* s = findShipById(*defenders, unitId);
  if (!s) return false;
  // On the attackers' move the defender is a target, so it needs no shot left.
  if (attackersToMove) {
    selectedDefender = s;
    return true;
  }
  if (s->battleFlags[SBF_READY_TO_FIRE]) selectedDefender = s;
  return false;
}

// Returns only when the battle is over, with both ship lists emptied, so one object serves for one
// battle.
void cSeaBattle::run() {
  cModel& game = *gModel();
  // 1.
  battleLog = wformat(L"Sea battle at %s\n\n", zoneName);
  logLine(L"%s", battleLog);
  // Must come before the opening strikes, or their damage and sinkings would be missing from the
  // final report.
  bookHitPoints();
  // 2.
  fightOpeningStages();
  // 3. the stage report
  if (!stageLines.empty() || regularPartCancelled) {
    // Writes the stage lines of one kind, 0 for carriers and 1 for submarines, as strikeStage()
    // tagged them, or a "none" line if there were none.
    auto lines = [&](int kind) {
      bool any = false;
      for (const sSeaBattleStageLine& l : stageLines) {
        if (l.kind != kind) continue;
        any = true;
        int taken = static_cast<int>(l.hitPointsTaken);
        stageText += l.destroyed ? formatText("___%s_destroyed_%s_(inflicted_%i_hp_loss)", l.attackerLabel,
                                              l.targetLabel, taken)
                                 : formatText("___%s_attacked_%s_and_inflicted_%i_hp_loss", l.attackerLabel,
                                              l.targetLabel, taken);
      }
      if (!any) stageText += seaBattleText("___(none)");
    };
    stageText = L"Aircraft carrier groups\n-----------------\n";
    lines(0);
    stageText += L"\nSubmarines\n-----------------\n";
    lines(1);
    if (regularPartCancelled)
      stageText +=
          seaBattleText("due_to_the_result_of_this_stage_of_the_battle,_regular_part_has_been_cancelled.");
    // A regular part cancelled without a single strike hit still gets its stageText, but no
    // dialog.
    if (!stageLines.empty())
      if (cGra* g = gGame()) g->showTextDialog(kSeaBattleTrace, stageText, L"Fleet detected", 684, 850, 855);
  }
  // 4. A battle with a human side (not played by e-mail) is fought on the sea-battle screen,
  // unless the player asked for automatic battles; the rest is fought by the automatic loop.
  // A cancelled regular part is never fought.
  if (!attackers->empty() && !defenders->empty() && !regularPartCancelled) {
    bool screenBattle = !game.playByEmail && (attackersHuman || defendersHuman);
    bool onScreen = false;
    if (screenBattle && isAutoSeaBattleEnabled()) {
      logLine(L"AUTOBATTLE");
      autoPlay = true;
      screenTimer = 0.0f;
    } else if (screenBattle) {
      {
        // The lock covers only the opening of the screen. It is released before the wait below,
        // which would otherwise hold it for the whole battle.
        AppLockGuard lock(kSeaBattleTrace, 881, 885);
        onScreen = seaBattleScreen().open(*this);
      }
      // If the screen could not be opened, the battle falls through to the automatic loop instead
      // of waiting for a player.
      if (!onScreen) {
        logLine(L"AUTOBATTLE (no sea-battle screen)");
        autoPlay = true;
        screenTimer = 0.0f;
      }
    }
    if (onScreen) {
      // This loop fires no shots; it only waits until the screen no longer shows this battle.
      while (seaBattleScreen().isOpen(*this))
        if (!sleepTraced(200, kSeaBattleTrace, 888)) {
          // The game is being torn down: the screen must not outlive the battle it shows.
          AppLockGuard lock(kSeaBattleTrace, 889);
          seaBattleScreen().abandon(*this);
          break;
        }
    } else {
      // The loop below ends because every shot or retreat attempt uses up the shooter's ready
      // flag, and once no ship is ready endTurn() takes one off turnsLeft.
      logLine(L"AUTOBATTLE start");
      while (!over) nextShot();
      logLine(L"AUTOBATTLE end");
    }
  }
  // Every battle ends with its report, also one the opening stages decided.
  if (!over) finish();
  // 5.
  captionDelay = 0.0f;
}

// Keyed by unit ID, since finish() looks the ships up again after some have been killed and their
// pointers are of no use.
void cSeaBattle::bookHitPoints() {
  hitPointBook.clear();
  for (const tShipList* side : {attackers, defenders})
    for (const cJednostkaMorska* s : *side) hitPointBook[s->id] = {s->name, s->hp};
}

void cSeaBattle::fightOpeningStages() {
  cModel& game = *gModel();
  // 1.
  for (const tShipList* side : {attackers, defenders})
    for (cJednostkaMorska* s : *side) {
      resetSeaBattleFlags(*s);
      // Collected before the first strike, so a country whose ships all sink still gets the battle
      // report.
      countries.insert(s->ownerId);
    }
  // 2.
  if (game.playByEmail) {
    sSeaBattleRecord filled;
    for (const cJednostkaMorska* s : *attackers) {
      filled.attackers += s->name + L"\n";
      filled.attackerShips[s->id] = s->name;
    }
    for (const cJednostkaMorska* s : *defenders) {
      filled.defenders += s->name + L"\n";
      filled.defenderShips[s->id] = s->name;
    }
    if (!filled.attackerShips.empty()) currentSeaBattleRecord() = filled;
  }
  // 3. The record's stage lines are this battle's alone.
  stageText.clear();
  stageLines.clear();
  currentSeaBattleRecord().stages.clear();
  regularPartCancelled = false;
  // 4. carriers
  const bool a = countIf(*attackers, isCarrier) > 0;
  // Both flags record who had carriers before the strikes. Steps 5 and 6 go by them even if the
  // carriers have been sunk since; only the counts ca and cd are taken anew.
  const bool d = countIf(*defenders, isCarrier) > 0;
  carrierStage(*attackers, *defenders);
  // strikeStage() does not check the striking ship's hit points, so without this cleanup a carrier
  // just sunk would still strike back. The attackers therefore have the advantage of the first
  // strike.
  cleanupTurn();
  carrierStage(*defenders, *attackers);
  cleanupTurn();
  auto bothSides = [&] { return !attackers->empty() && !defenders->empty(); };
  auto navyOf = [](const tShipList& side) {
    cJednostkaMorska* best = findShipOfBestNavy(side);
    return best ? techLevel(best, TB_NAVY) : 0;
  };
  // 5.
  if (a != d && bothSides()) {
    int la = navyOf(*attackers), ld = navyOf(*defenders);
    // The only side with carriers may strike a second time. What counts is the gap between the
    // best navy levels, not who leads: levels 5 and 2 give a threshold of 15, so rolls 0 to 14
    // bring the second strike.
    if (randomInt(0, 100) < std::abs(la - ld) * 5) {
      if (a)
        carrierStage(*attackers, *defenders);
      else
        carrierStage(*defenders, *attackers);
      cleanupTurn();
    }
  }
  // 6.
  int ca = countIf(*attackers, isCarrier), cd = countIf(*defenders, isCarrier);
  if (a != d && bothSides()) {
    int la = navyOf(*attackers), ld = navyOf(*defenders);
    // Seen from the carrier side: 2 carriers with navy level 4 against 3 give 2 + 20 + 20 = 42,
    // and a roll below that cancels the regular part. Two levels behind, the threshold is 2 - 40 +
    // 20 = -18 and no roll can cancel it.
    int threshold = a ? ca + (la - ld) * 20 + 20 : cd + (ld - la) * 20 + 20;
    if (randomInt(0, 100) < threshold) regularPartCancelled = true;
  } else if (a && d) {
    // With carriers on both sides at the start the levels do not matter: 3 and 2 left give a
    // threshold of 25.
    if (randomInt(0, 100) < ca + cd + 20) regularPartCancelled = true;
  }
  // 7. submarines
  submarineStage(*attackers, *defenders);
  // Submarines strike even if the carriers have already cancelled the regular part. As with the
  // carriers, the cleanup keeps sunk submarines from striking back.
  cleanupTurn();
  submarineStage(*defenders, *attackers);
  cleanupTurn();
  // 8. Two sides of submarines only roll once, with both counts; otherwise the side of
  // submarines only (the attackers tested first) rolls with its own count.
  int sa = countIf(*attackers, isSubmarine), sd = countIf(*defenders, isSubmarine);
  // The test for an empty side is needed because findFirstNonSubmarine() returns null for it too.
  auto onlySubs = [](const tShipList& side) { return !side.empty() && !findFirstNonSubmarine(side); };
  if (onlySubs(*attackers) && onlySubs(*defenders)) {
    // More submarines make a cancellation less likely: 3 against 2 cancel on a roll below 95.
    if (randomInt(0, 100) < 100 - sd - sa) regularPartCancelled = true;
  } else if (onlySubs(*attackers)) {
    // With 4 submarines the roll has to be below 46.
    if (randomInt(0, 100) < 50 - sa) regularPartCancelled = true;
  } else if (onlySubs(*defenders)) {
    if (randomInt(0, 100) < 50 - sd) regularPartCancelled = true;
  }
  // 9.
  auto anyFighter = [](const tShipList& side) {
    return std::any_of(side.begin(), side.end(), [](const cJednostkaMorska* s) { return !isTransport(s); });
  };
  // Transports alone do not fight each other; an empty side counts as having no fighter as well.
  if (!anyFighter(*attackers) && !anyFighter(*defenders)) regularPartCancelled = true;
  // 10.
  if (bothSides()) {
    if (anyFighter(*attackers) || anyFighter(*defenders)) {
      ca = countIf(*attackers, isCarrier);
      cd = countIf(*defenders, isCarrier);
      // The levels are those of each side's first ship, not of its best navy; bothSides()
      // guarantees that both exist. The first difference decides who opens: more carriers, then
      // the higher level, then more ships, and finally the lower owner ID, so that a full tie is
      // settled without a roll.
      int la = techLevel(attackers->front(), TB_NAVY), ld = techLevel(defenders->front(), TB_NAVY);
      if (ca != cd)
        attackersMoveFirst = ca > cd;
      else if (la != ld)
        attackersMoveFirst = la > ld;
      else if (attackers->size() != defenders->size())
        attackersMoveFirst = attackers->size() > defenders->size();
      else
        attackersMoveFirst = attackers->front()->ownerId < defenders->front()->ownerId;
      attackersToMove = attackersMoveFirst;
      pickRandomPair();
      // A null here means the opening side has no ship ready to fire or the other has none that
      // can be targeted.
      if (!selectedAttacker || !selectedDefender) regularPartCancelled = true;
    }
  } else {
    regularPartCancelled = true;
  }
  // 11.
  autoFinish = (!attackersHuman && !defendersHuman) || game.playByEmail;
}

void cSeaBattle::carrierStage(tShipList& side, tShipList& other) { strikeStage(side, other, 0); }

void cSeaBattle::submarineStage(tShipList& side, tShipList& other) { strikeStage(side, other, 1); }

// Each carrier makes as many attempts as its navy level, each submarine just one. At level 4 a
// carrier tries 4 times with 120 in 1000 each, a submarine once with 40 in 1000, and a hit takes 4
// hit points. Level 0 never hits: a carrier gets no attempt and a submarine's chance is 0.
void cSeaBattle::strikeStage(tShipList& side, tShipList& other, int kind) {
  if (side.empty() || other.empty()) return;
  tShipList targets;
  // A separate list, so that ships sunk during the stage can be taken out at once and are not
  // struck again, while the side's own list stays unchanged until cleanupTurn().
  copyLivingShips(other, targets);
  const bool carriers = kind == 0;
  int factor = 10;
  // Submarines against submarines only have half the chance: level 4 gives 20 in 1000 instead of
  // 40.
  if (!carriers && !side.empty() && !other.empty() && !findFirstNonSubmarine(side) &&
      !findFirstNonSubmarine(other))
    factor = 5;
  sSeaBattleRecord& record = currentSeaBattleRecord();
  for (cJednostkaMorska* ship : side) {
    if (targets.empty()) break;
    if (carriers ? !isCarrier(ship) : !isSubmarine(ship)) continue;
    const int n = techLevel(ship, carriers ? TB_NAVY : TB_SUBMARINES);
    const int attempts = carriers ? n : 1;
    const int chance = carriers ? n * 30 : n * factor;
    const std::wstring attackerLabel = label(ship);
    for (int i = 0; i < attempts && !targets.empty(); ++i) {
      if (randomInt(0, 1000) >= chance) continue;
      const int at = randomInt(0, static_cast<int>(targets.size()) - 1);
      cJednostkaMorska* target = targets[static_cast<size_t>(at)];
      // Held at 0, which the test for a destroyed ship below relies on.
      target->hp = std::max(0, target->hp - n);
      const std::wstring targetLabel = label(target);
      const bool destroyed = target->hp == 0;
      if (!destroyed) {
        record.stages += formatText(
            carriers ? "seabattle_aircraft_carrier_attack_hits" : "seabattle_submarine_attack_hits",
            attackerLabel, targetLabel, n);
      } else {
        record.stages += formatText(
            carriers ? "seabattle_aircraft_carrier_attack_destroys" : "seabattle_submarine_attack_destroys",
            attackerLabel, targetLabel);
        addLossReport(target, ship, carriers ? L"Aircraft carrier attack" : L"Submarine attack");
        targets.erase(targets.begin() + at);
      }
      // Records the strike's full strength n, which can exceed the hit points the target had left.
      stageLines.push_back({kind, attackerLabel, targetLabel, static_cast<float>(n), 0.0f, destroyed});
    }
  }
}

void cSeaBattle::addCaption(const char* style, const char* key, const cJednostkaMorska* ship) {
  cModel& game = *gModel();
  game.waitBeforeAiAction();
  game.addCaption(widen(style), seaBattleText(key), ship, -1, -1, captionDelay);
  // Spaces out captions that follow one another; nextShot() and endTurn() set the delay back to 0.
  captionDelay += 500.0f;
  game.waitAfterAiAction();
}

// Fires one shot or tries one retreat, then picks the next pair, starts the next turn or ends the
// battle. It returns true on every path, so callers must look at `over` to learn whether the
// battle has ended.
bool cSeaBattle::nextShot() {
  captionDelay = 0.0f;
  auto end = [&] {
    seaBattleShared().battleText = seaBattleText("seabattle_end");
    battleLog += L"\n" + seaBattleShared().battleText;
    finish();
    return true;
  };
  // 1.
  if (!selectedAttacker || !selectedDefender) return end();
  // 2.
  cJednostkaMorska* shooter = attackersToMove ? selectedAttacker : selectedDefender;
  const cCountry* owner = shooter->getCountry();
  // Ships of a human country never retreat by themselves; a ship without a country is handled like
  // a computer player's.
  if (owner && owner->isHumanControlled()) {
    regularShot();
    cleanupTurn();
  } else {
    const sGameConsts& k = constsOf(shooter);
    const int own = sumHitPoints(attackersToMove ? *attackers : *defenders);
    const int enemy = sumHitPoints(attackersToMove ? *defenders : *attackers);
    // Whole-number arithmetic: with a limit of 30 percent and 12 maximum hit points the bound is
    // 360 / 100 = 3, so a ship with 2 left tries to retreat and one with 3 fights on.
    const bool weak = shooter->hp < k.getInt(kSlot_ShipRetreats_RetreatWithStrengthPercentageLowerThan) *
                                        shooter->maxHp / 100;
    // Wide: a large battle's hit points times a rule's advantage pass an int.
    const bool outmatched = int64_t{own} * k.getInt(kSlot_ShipRetreats_RetreatWithEnemyAdvantage) < enemy;
    // Outmatched depends on the sides' total hit points: with an advantage of 3 and 10 points of
    // its own, a side's ship tries to leave against 31 enemy points but not against 30.
    if (weak || outmatched) {
      // No cleanup is needed here: a retreat damages nobody, and tryRetreat() takes the ship off
      // the lists itself.
      tryRetreat(shooter);
    } else {
      regularShot();
      cleanupTurn();
    }
  }
  // 3.
  if (attackers->empty() || defenders->empty()) return end();
  // 4.
  logLine(L"Nastepny szot w ssij batlu");
  auto ready = [](const tShipList& side) {
    return static_cast<int>(std::count_if(side.begin(), side.end(), [](const cJednostkaMorska* s) {
      return s->battleFlags[SBF_READY_TO_FIRE];
    }));
  };
  // Sunk and withdrawn ships are already off the lists, so these counts cover only ships that can
  // still act.
  const int i = ready(*attackers), j = ready(*defenders);
  if (i + j > 0) {
    // The sides take turns while both have ready ships; after that the side with ships left fires
    // them one after another.
    if (i > 0 && j > 0)
      attackersToMove = !attackersToMove;
    else
      attackersToMove = i > 0;
    // If no pair can be formed, a selection stays null and the next call ends the battle.
    pickRandomPair();
    return true;
  }
  // 5.
  endTurn();
  if (turnsLeft > 0) return true;
  // 6.
  return end();
}

// One shot of the selected pair. It only changes hit points and flags; nextShot() calls
// cleanupTurn() afterwards to remove a sunk target.
void cSeaBattle::regularShot() {
  cModel& game = *gModel();
  // 1.
  cJednostkaMorska* shooter = attackersToMove ? selectedAttacker : selectedDefender;
  cJednostkaMorska* target = attackersToMove ? selectedDefender : selectedAttacker;
  if (!target || !shooter) {
    logLine(attackersToMove ? L"Zabraklo defenderow w bitwie morskiej, zaraz sie wywali pewnie"
                            : L"Zabraklo atakerow w bitwie morskiej, zaraz sie wywali pewnie");
    return;
  }
  // 2.
  int chance = shooter->getHitChance();
  const cCountry* targetCountry = target->getCountry();
  // The commander's skill times the rule of the target's country comes off the chance: skill 3 at
  // 5 a point takes away 15.
  if (target->commander && targetCountry)
    chance -=
        target->commander->skill *
        targetCountry->consts.getInt(kSlot_PortStrike_AvoidingDamageInNavalCombatByGroupForEachSkillPoint);
  // Grid columns exist only on the sea-battle screen.
  if (isCarrier(target) && game.gameState() == GS_SEA_BATTLE_SCREEN && target->col >= 0 &&
      (target->col < 4 || target->col > 26))
    chance /= 2;
  // Halved when exactly one of the two holds, fully spotted or fleet active; with both or neither
  // the chance stays as it is.
  if (target->isFullySpotted() != fleetActive(target)) chance /= 2;
  // However large the deductions, a roll of 1 still hits. Example: 60 less 15 for the commander is
  // 45, halved to 22; a roll of 22 hits and 23 misses.
  chance = std::max(chance, 1);
  // 3.
  const int roll = randomInt(1, 100);
  battleLog += L"\n";
  // Sounds and captions are only for a battle a human side is following, not for one played out
  // automatically.
  const bool show = (attackersHuman || defendersHuman) && !autoPlay;
  if (show) playSoundEffect(kSoundNavalGun);
  const bool planes = isCarrier(shooter);
  std::wstring line;
  if (roll > chance) {
    // 4.
    line = formatText(planes ? "seabattle_planes_shot_misses" : "seabattle_shot_misses", shooter->name,
                      target->name);
    if (show)
      addCaption(planes ? "missed by planes" : "missed", planes ? "missed_by_planes" : "missed", target);
  } else {
    // 5.
    const int damage = shooter->rollTechCheck() ? 1 : 0;
    // A hit can do no damage: if the shooter's tech check fails, the shot is still logged as a
    // hit, with 0.
    target->hp -= damage;
    if (target->hp > 0) {
      line = formatText(planes ? "seabattle_planes_shot_hits" : "seabattle_shot_hits", shooter->name,
                        target->name, damage);
      if (show) addCaption(planes ? "hit by planes" : "hit", planes ? "hit_by_planes" : "hit", target);
    } else {
      target->hp = 0;
      line = wformat(L"%s sunk", target->name);
      addLossReport(target, shooter, L"Regular battle");
      if (show) addCaption("sunk", "sunk", target);
    }
  }
  // 6.
  battleLog += line;
  // A miss uses up the shot as well; the ship can fire again only after endTurn() has reset the
  // flags.
  shooter->battleFlags[SBF_READY_TO_FIRE] = false;
}

void cSeaBattle::tryRetreat(cJednostkaMorska* ship) {
  AppLockGuard lock(kSeaBattleTrace, 1056, 1083);
  const int chance = constsOf(ship).getInt(kSlot_ShipRetreats_RetreatChanceOfSuccess);
  if (randomInt(1, 100) < chance) {
    battleLog += L"\n" + wformat(L"%s (%s) tried to retreat with chance %d%%: success", ship->name,
                                 countryName(ship), chance);
    cModel* game = gModel();
    // Only a ship placed on the screen's grid has a cell to clear; column or row -1 means it has
    // none.
    if (game && game->gameState() == GS_SEA_BATTLE_SCREEN && ship->col > -1 && ship->row > -1)
      seaBattleScreen().clearSeaBattleCell(ship->col, ship->row);
    // The ship is on one of the two lists, and erasing it from the other changes nothing. It keeps
    // its hit points and stays in the model.
    for (tShipList* side : {attackers, defenders})
      side->erase(std::remove(side->begin(), side->end(), ship), side->end());
    // finish() counts a booked ship that is on neither list as destroyed, so one that got away has
    // to leave the book.
    hitPointBook.erase(ship->id);
  } else {
    battleLog += L"\n" + wformat(L"%s (%s) tried to retreat: failed", ship->name, countryName(ship));
  }
  // A failed attempt costs the ship its shot in this turn too.
  ship->battleFlags[SBF_READY_TO_FIRE] = false;
  ship->battleFlags[SBF_WITHDRAWN] = true;
}

// Draws a random living, ready ship of the side to move and a random living, targetable ship of
// the other. The result is always true; a missing ship shows only as a null selection, which
// callers must check.
bool cSeaBattle::pickRandomPair() {
  tShipList& moving = attackersToMove ? *attackers : *defenders;
  tShipList& other = attackersToMove ? *defenders : *attackers;
  tShipList shooters, targets;
  for (cJednostkaMorska* s : moving)
    if (s->hp > 0 && s->battleFlags[SBF_READY_TO_FIRE]) shooters.push_back(s);
  for (cJednostkaMorska* s : other)
    if (s->hp > 0 && s->battleFlags[SBF_TARGETABLE]) targets.push_back(s);
  auto pick = [](const tShipList& from) -> cJednostkaMorska* {
    if (from.empty()) return nullptr;
    return from[static_cast<size_t>(randomInt(0, static_cast<int>(from.size()) - 1))];
  };
  // Shooters and targets are mapped back to attackers and defenders, since the selections are kept
  // by side and not by role.
  tShipList& defenderSide = attackersToMove ? targets : shooters;
  tShipList& attackerSide = attackersToMove ? shooters : targets;
  selectedDefender = pick(defenderSide);
  selectedAttacker = pick(attackerSide);
  return true;
}

bool cSeaBattle::endTurn() {
  --turnsLeft;
  battleLog += L"\nTurn completed\n";
  // Gives the surviving ships their shots back and works out anew who can be targeted.
  for (const tShipList* side : {attackers, defenders})
    for (cJednostkaMorska* s : *side) resetSeaBattleFlags(*s);
  // The side to move is not changed here. If it has no ship to fire, the selection stays null,
  // which nextShot() takes as the end of the battle.
  pickRandomPair();
  captionDelay = 0.0f;
  return true;
}

// Sunk ships leave the battle lists first, then the selection, and only then are they killed, so
// the battle holds no pointer to a killed ship.
void cSeaBattle::cleanupTurn() {
  logLine(L"Sea battle turn cleanup...");
  auto sunk = [](const cJednostkaMorska* s) { return s->hp <= 0; };
  for (tShipList* side : {attackers, defenders})
    side->erase(std::remove_if(side->begin(), side->end(), sunk), side->end());
  // A side whose last human-controlled ship has sunk no longer counts as human.
  updateHumanFlags();
  cModel& game = *gModel();
  // Goes through all the game's ships, not just this battle's, and starts again after each kill
  // rather than continue a pass that the kill may have upset. It ends only because a killed ship
  // no longer turns up in game.ships with 0 hit points.
  for (bool found = true; found;) {
    found = false;
    for (cJednostkaMorska* s : pointers(game.ships)) {
      if (s->hp > 0) continue;
      if (selectedAttacker == s) selectedAttacker = nullptr;
      if (selectedDefender == s) selectedDefender = nullptr;
      s->kill(true);
      found = true;
      break;
    }
  }
  logLine(L"done");
}

// Compares the booked hit points with the ships still on the lists, so it must run after the last
// cleanupTurn() and before the lists are cleared.
int cSeaBattle::finish() {
  cModel& game = *gModel();
  // 1.
  turnsLeft = 0;
  logLine(L"Ending sea battle");
  // 2. in name order; ships of one name in ID order
  std::vector<std::pair<std::wstring, int>> order;
  // The pairs sort by name first and ID second, which gives the report a fixed order.
  for (const auto& [id, entry] : hitPointBook) order.emplace_back(entry.name, id);
  std::sort(order.begin(), order.end());
  std::wstring destroyed, damagedDefenders, damagedAttackers;
  for (const auto& [name, id] : order) {
    const int booked = hitPointBook[id].hitPoints;
    cJednostkaMorska* s = findShipById(*defenders, id);
    std::wstring* lines = &damagedDefenders;
    if (!s) {
      s = findShipById(*attackers, id);
      lines = &damagedAttackers;
    }
    // On neither list means sunk, because tryRetreat() has already struck withdrawn ships from the
    // book.
    if (!s) {
      destroyed += name + L"\n";
      continue;
    }
    // Booked with 8 and now at 5, a ship is listed as having lost 3; undamaged ships are left out.
    if (s->hp < booked) *lines += wformat(L"%s (%s) lost %d HP\n", s->name, countryName(s), booked - s->hp);
  }
  std::wstring report = battleLog;
  if (!destroyed.empty()) report += L"\n\nDestroyed ships:\n" + destroyed;
  if (!damagedDefenders.empty() || !damagedAttackers.empty())
    report += L"\n\nDamaged ships:\n" + damagedDefenders + damagedAttackers;
  // 3.
  attackers->clear();
  // These are the caller's lists, so the caller finds them empty after the battle, survivors
  // included.
  defenders->clear();
  selectedAttacker = selectedDefender = nullptr;
  for (int id : countries) {
    sReport r;
    r.type = RT_BATTLES_AT_SEA;
    r.countryId = id;
    r.text = report;
    game.addReport(r);
  }
  // 4.
  if (game.playByEmail)
    if (cGra* g = gGame()) g->pbemSeaBattleRecords.push_back(currentSeaBattleRecord());
  // 5.
  over = true;
  // The report goes in as an argument because it can contain a percent sign from a retreat line,
  // which must not be read as a format.
  logLine(L"%s", report);
  seaBattleScreen().disableBattleButtons();
  return 0;
}

}  // namespace vh
