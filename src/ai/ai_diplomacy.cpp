// The computer's diplomacy (its own alliance entry and the pressure on the countries listed
// for it, through the diplomatic actions of the diplomacy panel) and its declarations of war
// on the controllers of its current targets.
#include <set>

#include "ai/ai_economy.h"
#include "ai/country_ai.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "countries/diplomacy.h"
#include "game/gra.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/world_links.h"

namespace vh {

namespace {

// Every action's outcome is shown, whoever watches; the wait is without the lock.
bool showOutcome(const cCountry& country, const std::wstring& text) {
  cModel* game = gModel();
  return !game || game->showInformation(text, country.getDisplayName(), 684);
}

}  // namespace

void cCountryAI::diplomacy() {
  if (!country) return;
  const int me = country->id;
  std::wstring text;
  bool acted = false;
  {
    cWorkerStep step;
    const int policy = country->aiData.AllianceEntryPolicy;
    if (policy == AEP_DELAY_OWN_ENTRY && country->allianceEntry > 20 && canDelayWarEntry(me, text)) {
      delayWarEntry(me, text);
      acted = true;
    } else if (policy == AEP_HASTEN_OWN_ENTRY && canHasteWarEntry(me, text)) {
      hasteWarEntry(me, text);
      acted = true;
    }
  }
  if (acted && !showOutcome(*country, text)) return;
  const std::list<int> pressed = country->aiData.CountriesToPress;
  for (int id : pressed) {
    acted = false;
    {
      cWorkerStep step;
      const cCountry* target = countryById(id);
      // An ID that names no country (or the country itself) is passed over.
      if (!target || id == me || !canExertPressure(me, id, text)) continue;
      if (target->hasSimilarOrientation(*country) || target->allianceEntry >= 30) {
        exertPressure(me, id, text);
        acted = true;
      }
    }
    if (acted && !showOutcome(*country, text)) return;
  }
}

float buildUpArrivedRatio(const std::vector<cJednostkaLadowa*>& units) {
  float going = 0.0f, arrived = 0.0f;
  for (const cJednostkaLadowa* u : units) {
    if (u->aiOrder == AIO_BUILD_UP) going += 1.0f;
    if (u->aiOrder == AIO_BUILD_UP_STUCK) arrived += 1.0f;
  }
  return going + arrived == 0.0f ? 0.0f : arrived / (going + arrived);
}

// The target list is left as it is: the build-up step drops the targets whose owner is already
// at war with the country or friendly to it, and a controller already at war is passed over
// here, so a standing target never pays for the same declaration twice.
void cCountryAI::declareWars() {
  cGra* game = gGame();
  if (!country || !game || !game->map) return;
  const int me = country->id;
  std::vector<int> targets;
  {
    cWorkerStep step;
    if (country->aiData.CurrentTargets.empty()) return;
    if (!(buildUpArrivedRatio(ownLandUnits) > 0.7f)) return;
    std::set<int> seen;
    for (const sAiTriple& t : country->aiData.CurrentTargets) {
      // Off the map is no target (not the map's first hex).
      if (!game->map->isInside(t.a, t.b)) continue;
      const int controller = game->map->getHex(t.a, t.b)->controllerId;
      if (controller <= 0 || controller == me || !countryById(controller) || countriesAtWar(me, controller))
        continue;
      // Once per controller, however many of its hexes are targets.
      if (seen.insert(controller).second) targets.push_back(controller);
    }
  }
  for (int target : targets) {
    const bool shown = game->temp.showActions && !game->computerOnly;
    {
      cWorkerStep step;
      if (countriesAtWar(me, target)) continue;  // an earlier declaration spread to it
      declareWar(me, target, true);
      const cCountry* other = countryById(target);
      const std::wstring attacker = country->getDisplayName();
      const std::wstring defender = other ? other->getDisplayName() : std::wstring();
      // The player is told as many as a save keeps; the log has every one.
      if (game->warDeclarationTexts.size() < static_cast<size_t>(limits::kMostWarDeclarationsTold))
        game->warDeclarationTexts.push_back(wformat(L"%s declares war on %s!", attacker, defender));
      logLine(L"[AI]: %s DECLARED WAR ON %s!!", attacker, defender);
      record_.declaredWarOn.push_back(target);
    }
    // The pause lets a watching player take it in; a headless game does not wait.
    if (shown && !sleepTraced(2000, __FILE_NAME__, __LINE__)) return;
  }
}

}  // namespace vh
