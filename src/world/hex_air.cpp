// The air strike on a hex: the interceptor first, then the unit, the city and the port on a
// land hex, or the ships of the sea zone on a water hex; the report text of the combat result
// and the captions over the hex. The combat rules themselves belong to the units, the city and
// the sea graph.
#include <algorithm>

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

namespace vh {

namespace {

std::wstring text(std::string_view key) { return stringBase().getText(key); }

// The removal of an attacker that the strike killed; the pointer is dead afterwards.
void removeAttacker(cUnit* attacker) {
  if (auto* ship = dynamic_cast<cJednostkaMorska*>(attacker))
    ship->kill(true);
  else
    attacker->kill();
}

// The captions of one strike: the same style and hex, each one 600 ms after the one before,
// twice as long after a unit was destroyed.
class cStrikeCaptions {
 public:
  cStrikeCaptions(cModel& game, int column, int row) : game_(game), column_(column), row_(row) {}
  void first(const std::wstring& text) { game_.addCaption(kStyle, text, nullptr, column_, row_, 0.0f); }
  void next(const std::wstring& text) { at(text, column_, row_); }
  void at(const std::wstring& text, int column, int row) {
    game_.addCaption(kStyle, text, nullptr, column, row, delay_);
    delay_ += 600.0f;
  }
  // Doubles the running delay instead of adding a step: posted at 600 ms, the next caption comes
  // at 1200; posted at 1200, the next comes at 2400.
  void destroyed(int column, int row) {
    game_.addCaption(kStyle, text("destroyed_!_"), nullptr, column, row, delay_);
    delay_ *= 2.0f;
  }

 private:
  static constexpr std::wstring_view kStyle = L"air strike";
  cModel& game_;
  int column_;
  int row_;
  // When the next caption appears, in milliseconds; it starts at 600 because first() posts at 0
  // and does not advance it.
  float delay_ = 600.0f;
};

}  // namespace

// Walks the game's air units and keeps the strongest fighter that passes the tests on war, lock,
// range and strength. Without a game, or with an attacker ID no country has, it returns null.
cUnit* sHex::findInterceptor(int attackerCountryId) const {
  cModel* game = gModel();
  logLine(L"Searching for interceptor while attacking hex (%i, %i / land)", column, row);
  cUnit* best = nullptr;
  int bestPower = -1;
  if (game) {
    const cCountry* attacker = game->country(attackerCountryId);
    for (cJednostkaLotnicza* u : pointers(game->airUnits)) {
      if (u->type != UT_FIGHTER || !attacker || !attacker->isAtWarWith(u->ownerId) || u->interceptionLocked)
        continue;
      if (hexDistance(u->col, u->row, column, row) > u->getAttackRange()) continue;
      const cCountry* own = u->getCountry();
      // Integer division rounds down: a maximum of 5 gives 2, so a strength of 3 passes and 2 does
      // not. A unit without a country gets 0 and needs only a strength above zero.
      int half = own ? own->consts.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20) / 2 : 0;
      if (u->getStrengthValue() <= half) continue;
      int power = u->getStrengthValue() + airCombatSupplyShift(u->supply) + u->level;
      logLine(L"Possible interceptor: %s, power: %i", u->name, power);
      // Strictly greater, so on equal power the unit that comes earlier in the list stays chosen.
      if (power > bestPower) {
        best = u;
        bestPower = power;
        logLine(L"Interceptor above is best so far!");
      }
    }
  }
  logLine(best ? L"Searching for interceptor finished"
               : L"Searching for interceptor finished, no interceptor found");
  return best;
}

// Runs the strike in fixed order: interception, costs, then either the sea zone or the unit, city
// and port in turn. The attacker can die at several of these steps, so each later one must first
// make sure it still exists. Missing arguments or no game end the call before anything changes.
void sHex::airStrike(sCombatResult* resultOut, cUnit* attacker) {
  cModel* game = gModel();
  if (!game || !attacker || !resultOut) return;
  sCombatResult& result = *resultOut;
  // Paired with waitAfterAiAction: each return below this line has to call it.
  game->waitBeforeAiAction();
  // A reference into the caller's result, so every line appended here is in the result at once,
  // also on an early return.
  std::wstring& report = result.defenderInfoText;
  cStrikeCaptions captions(*game, column, row);

  // 1. the interceptor
  const int targetCountry = unit ? unit->ownerId : controllerId;
  sWezelGrafuMorz* zone = isWater() ? game->seaGraph.getNode(seaZoneId) : nullptr;
  cUnit* interceptor = nullptr;
  // On land the country under attack looks for the interceptor: the owner of the unit on the hex,
  // or the controller when no unit stands there. On water the zone's node does the search, and
  // without a node there is no interception.
  if (isLand()) {
    if (cCountry* target = game->country(targetCountry))
      interceptor = target->findBestInterceptor(column, row);
  } else if (zone) {
    interceptor = zone->findInterceptor(attacker->ownerId);
  }
  captions.first(text("air_strike"));

  // The category is checked as well as the class because land units are cJednostka too, as the
  // cast of the target further down shows.
  auto* aircraft = attacker->category == UC_AIR ? dynamic_cast<cJednostka*>(attacker) : nullptr;
  auto* carrier = dynamic_cast<cJednostkaMorska*>(attacker);

  // 2. the interception ends the strike when it succeeds
  if (interceptor) {
    // Taken before the interception, which may cost strength, so that the caption can show the
    // difference: 7.5 falling to 6.0 reads "-1.5".
    float strengthBefore = aircraft ? aircraft->getStrength() : 0.0f;
    if (attacker->tryIntercept(interceptor, &result)) {
      captions.next(text("air_strike_intercepted"));
      // An aircraft shot down was removed by the interception itself; a carrier is removed here.
      const bool killed = result.attackerUnitDestroyed;
      // An aircraft that was killed must not be touched here; it falls through to the carrier
      // test, where the pointer is null. A carrier still exists at this point and is marked before
      // its removal below.
      if (aircraft && !killed) {
        aircraft->addActionPoints(-1);
        float change = aircraft->getStrength() - strengthBefore;
        if (change != 0.0f) captions.next(wformat(L"%.1f", static_cast<double>(change)));
      } else if (carrier) {
        carrier->airstrikeDone = true;
      }
      if (killed) {
        logLine(L"Przechwycenie przy bombowaniu heksa udane, ataker zabijany");
        if (carrier) carrier->kill(true);
      }
      game->waitAfterAiAction();
      return;
    }
  }

  // 3. the strike goes through
  const cCountry* attackerCountry = attacker->getCountry();
  const sGameConsts& k = attackerCountry ? attackerCountry->consts : game->consts;
  // Earned for flying the strike, before its outcome is known; the cast drops the fraction, so 1.9
  // points add 1.
  attacker->addExperience(static_cast<int>(k.getReal(kSlot_UnitExperience_Air_PointsForAirStrike)));
  if (attacker->isFullySpotted())
    playSoundEffect(attacker->type == UT_STRATEGIC_BOMBER || attacker->type == UT_AIRCRAFT_CARRIER
                        ? kSoundStrategicBombardment
                        : kSoundAirStrike);
  // The same price as in the interception branch, which returned earlier, so a strike is paid for
  // once on either path: one action point for an aircraft, the airstrikeDone flag for a carrier.
  if (aircraft) {
    aircraft->addActionPoints(-1);
    result.kind = isLand() ? CK_AIR_STRIKE_LAND : CK_AIR_STRIKE_SEA_ZONE;
  } else {
    if (carrier) carrier->airstrikeDone = true;
    result.kind = isLand() ? CK_CARRIER_AIR_STRIKE_LAND : CK_CARRIER_AIR_STRIKE_SEA_ZONE;
  }
  result.attackerCountryId = attacker->ownerId;
  result.defenderCountryId = targetCountry;
  const int attackerColumn = attacker->col, attackerRow = attacker->row;
  bool attackerKilled = false;
  // Removes the attacker and clears the captured pointer. result.attackerUnitDestroyed stays set
  // afterwards, so the later steps go by attackerKilled, which keeps them from using the null
  // pointer or removing the unit twice.
  auto killAttacker = [&](const wchar_t* where, bool caption) {
    logLine(L"Attacker zabity podczas nalotu na hex (%s)", where);
    if (caption) captions.destroyed(attackerColumn, attackerRow);
    removeAttacker(attacker);
    attacker = nullptr;
    attackerKilled = true;
  };

  if (isWater()) {
    // 4. the ships of the sea zone
    report += text("report_bombardment_sea_zone_affected") + L"\n";
    // With no node, or one that is not a sea zone, the strike leaves only its line in the report.
    if (zone && zone->kind == SNK_SEA_ZONE) {
      zone->bombard(result, attacker, this);
      if (result.attackerUnitDestroyed) killAttacker(L"sea zone na heksie", false);
    }
    game->waitAfterAiAction();
    return;
  }

  // 5. the unit on the land hex
  if (unit && unit != attacker) {
    cUnit* target = unit;
    // Raises the level to at least 3 and never lowers it: 1 becomes 3, 5 stays 5.
    target->spottedLevel = std::max(target->spottedLevel, 3);
    if (cCountry* seer = game->country(attacker->ownerId)) seer->spottedEnemies[target] = 3;
    report += text("report_bombardment_affected_unit") + L"\n";
    auto* land = dynamic_cast<cJednostka*>(target);
    // Both measures are taken before the strike, since the counter and the strength in points each
    // get their own caption when they change.
    int counterBefore = land ? land->getStrengthValue() : 0;
    float strengthBefore = land ? land->getStrength() : 0.0f;
    target->sufferAirStrike(&result, attacker, this);
    if (result.attackerUnitDestroyed) killAttacker(L"jednostke na heksie", false);
    // Tested before the second reading of land, so a destroyed unit is not read for its strength.
    if (result.defenderDestroyed) {
      captions.destroyed(column, row);
    } else if (land) {
      int counterChange = land->getStrengthValue() - counterBefore;
      float strengthChange = land->getStrength() - strengthBefore;
      if (counterChange != 0) captions.next(wformat(L"%i", counterChange));
      if (strengthChange != 0.0f) captions.next(wformat(L"%.1f", static_cast<double>(strengthChange)));
    }
  } else {
    report += text("report_bombardment_no_unit") + L"\n";
  }

  // 6. a strategic bomber hits the city
  if (!attackerKilled && attacker->type == UT_STRATEGIC_BOMBER) {
    if (city) {
      report += text("report_bombardment_affected_city") + L"\n";
      float ppBefore = city->productionPoints;
      city->strategicBombardment(result, attacker);
      if (result.attackerUnitDestroyed) killAttacker(L"miasto na heksie", true);
      // Reads only the city, so it also works when the bomber was removed on the line before.
      float ppChange = city->productionPoints - ppBefore;
      if (ppChange != 0.0f) captions.next(wformat(L"%.1f PP", static_cast<double>(ppChange)));
    } else {
      report += text("report_bombardment_no_city");
    }
  }

  // 7. the port of the city
  sWezelGrafuMorz* portNode = seaNodeMarker ? game->seaGraph.getNode(seaNodeMarker) : nullptr;
  // Any attacker still alive hits the port, not only a strategic bomber, and a bomber does so
  // after hitting the city.
  if (!attackerKilled && city && city->isPort() && seaNodeMarker) {
    report += text("report_bombardment_port_affected");
    if (portNode && portNode->kind == SNK_PORT) {
      int sizeBefore = portNode->sizeCurrent;
      portNode->bombard(result, attacker, this);
      // The change is signed: a port going from 4 to 2 shows "-2.0 " followed by the port size
      // text.
      if (portNode->sizeCurrent != sizeBefore)
        captions.next(wformat(L"%.1f ", static_cast<double>(portNode->sizeCurrent - sizeBefore)) +
                      text("port_size"));
      if (result.attackerUnitDestroyed) killAttacker(L"port na heksie", true);
    }
  } else {
    report += text("report_bombardment_no_port");
  }
  game->waitAfterAiAction();
}

}  // namespace vh
