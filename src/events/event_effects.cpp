// The executor of event effects and the effects on countries, blocs and wars, technology,
// rule constants, convoys, the event flags, the computer's settings and the view. Arguments
// are checked here, so that a script's numbers never index past a list or reach an operation
// that would end the game.
#include "events/event_effects.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/format.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "countries/diplomacy.h"
#include "events/effect_call.h"
#include "events/event_methods.h"
#include "game/gra.h"
#include "world/camera.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {

// A country's list of the computer's settings that the events add to keeps to the table of
// limits, so that ai_data.csv is always read back; past it the addition is logged and left out.
bool roomInAiList(size_t held, const wchar_t* kind) {
  if (held < limits::kMostAiListEntries) return true;
  logLine(L"WARNING: a country's %s hold the most a game keeps (%llu): no more are added", kind,
          static_cast<unsigned long long>(limits::kMostAiListEntries));
  return false;
}

std::wstring text(std::string_view key) { return stringBase().getText(key); }

// The script's texts are narrowed one character at a time; anything outside ASCII names no key.
std::string narrow(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t ch : text) out.push_back(ch >= 0 && ch < 128 ? static_cast<char>(ch) : '?');
  return out;
}

// The shortest text that reads back as the same float: a rule constant keeps every digit.
std::string floatText(float v) {
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return ec == std::errc() ? std::string(buf.data(), end) : std::string("0");
}

// When the alliance entry has reached 100 a country outside every bloc joins the bloc its
// orientation leans to. A member or leader is already in one: joining again would take a
// leader out of its own bloc.
void applyFullEntry(cCountry& c, std::vector<std::wstring>& infoTexts) {
  if (c.allianceEntry < 100 || c.alliance != AL_NONE) return;
  int bloc = orientationBloc(c.orientation);
  cModel* game = gModel();
  if (bloc == 0 || !game || !game->getAllianceLeader(bloc)) return;  // no bloc to join
  std::wstring blocName;
  c.formatOrientationAlliance(blocName);
  infoTexts.push_back(text("alliance_entry_level_in_") + c.getDisplayName() + text("_reaches_100%%_and_") +
                      formatText("%s_joins_%s", c.getDisplayName(), blocName));
  c.joinAlliance(bloc);
}

// The event flags the conditions read: param0 the flag (0..59999), param1 the value or delta.
bool setFlag(const cEffectCall& call, bool add) {
  cGra* game = gGame();
  int i = call.integer(0);
  if (!add && i >= kEventFlagCount) {
    logEventMessage(wformat(L"ERR: Flag.SetValue arg out of range: %d, max is %d", i, kEventFlagCount));
    return false;
  }
  if (!game || i < 0 || i >= static_cast<int>(game->eventFlags.size()))
    return call.refuse(0, L"flag outside 0..59999");
  int& flag = game->eventFlags[static_cast<size_t>(i)];
  flag = add ? addSaturated(flag, call.integer(1)) : call.integer(1);  // saturates, never wraps
  return true;
}

// A country's rule constant set by an event, kept only where its constants file reads back with
// it: the key's range, the rule tables' indices. A refusal logs the key and the reason.
bool setConst(const cEffectCall& call, cCountry& c, const std::string& name, const std::string& text) {
  const cModel& model = call.model;
  sLoadResult r = c.consts.setCheckedByName(name, text, c.getDisplayName(), model.consts);
  if (r) return true;
  std::wstring why = r.message;
  if (why.starts_with(L"ERROR: ")) why.erase(0, 7);
  return call.refuse(0, wformat(L"%s stays as it is: %s", widen(name), why));
}

// The technology branch of parameter i; the message names the range as the scripts know it.
bool branch(const cEffectCall& call, int i, int* out) {
  int b = call.integer(i);
  if (b < 0 || b >= kTechBranches) {
    logEventMessage(
        wformat(L"[EVENT ERROR] line no. %i  method: \"%s\" - param%i(%i) invalid. Valid range [0,7]",
                call.effect.line, call.effect.method, i, b));
    return false;
  }
  *out = b;
  return true;
}

// An effect on the country of param0 and one technology branch of param1.
EffectFn onBranch(void (*op)(cCountry&, int, const cEffectCall&)) {
  return [op](const cEffectCall& call) {
    cCountry* c = call.country(0);
    int b = 0;
    if (!c || !branch(call, 1, &b)) return false;
    op(*c, b, call);
    return true;
  };
}

// The city on the hex of params (1, 2), for the computer's city lists; null with a message.
cCity* aiCity(const cEffectCall& call) {
  sHex* hex = call.hex(1);
  if (hex && !hex->city) call.refuse(1, L"no city on that hex");
  return hex ? hex->city : nullptr;
}

// Country.MakePeace: out of every war and out of the bloc; a leader that left gets a successor,
// or, when its bloc has no member left, the countries leaning to that bloc turn elsewhere.
bool makePeace(const cEffectCall& call) {
  cCountry* c = call.country(0);
  if (!c) return false;
  const int a = c->alliance;
  std::wstring blocName;
  c->formatAllianceName(blocName, true);
  c->becomeNeutral(call.integer(1) == 1);
  if (!isLeaderCode(a) || c->alliance == a) return true;
  cGra* game = gGame();
  if (cCountry* leader = game ? game->findNewAllianceLeader(a) : nullptr) {
    leader->alliance = a;
    return true;
  }
  for (cCountry* o : pointers(call.model.countries)) {
    const int r = randomInt(1, 2);
    int to = -1;
    if (a == AL_ALLIES_LEADER && (o->orientation == OR_FIRM_DEMOCRACY || o->orientation == OR_PRO_ALLIED))
      to = r == 1 ? OR_PRO_AXIS : OR_PRO_COMMUNIST;
    else if (a == AL_AXIS_LEADER &&
             (o->orientation == OR_NATIONALIST_REGIME || o->orientation == OR_PRO_AXIS))
      to = r == 1 ? OR_PRO_ALLIED : OR_PRO_COMMUNIST;
    else if (a == AL_COMINTERN_LEADER &&
             (o->orientation == OR_COMMUNIST_REGIME || o->orientation == OR_PRO_COMMUNIST))
      to = r == 1 ? OR_PRO_ALLIED : OR_PRO_AXIS;
    if (to < 0) continue;
    o->orientation = to;
    logLine(L"%s", formatText("since_%s_is_eliminated_%s_changes_alignment_to_%i", blocName,
                              o->getDisplayName(), to));
  }
  return true;
}

// Country.NewUnitPurchasePreferences: unit types 0..6, 20..22 and 40..43 have one slot each.
bool purchasePreference(const cEffectCall& call) {
  cCountry* c = call.country(0);
  if (!c) return false;
  const int t = call.integer(1);
  int slot = t >= 0 && t <= 6 ? t : t >= 20 && t <= 22 ? t - 13 : t >= 40 && t <= 43 ? t - 30 : -1;
  if (slot < 0) {
    logEventMessage(
        wformat(L"[EVENT ERROR] line no. %i  method: \"%s\" - param1(%i) invalid. Valid value ranges "
                L"[0-6,20-22,40-43]",
                call.effect.line, call.effect.method, t));
    return false;
  }
  c->aiData.NewUnitPurchasePreferences[static_cast<size_t>(slot)] = call.integer(2);
  return true;
}

// Country.AddConvoy and Country.RemoveConvoy: the convoys of the turn rules.
bool convoyEffect(const cEffectCall& call, bool add) {
  cGra* game = gGame();
  cCountry* c = call.country(0);
  int kind = 0;
  if (!c || !call.inRange(1, 0, 1, &kind)) return false;
  if (!game || !game->convoys) return call.refuse(0, L"no convoys in this game");
  const int first = add ? 3 : 2;
  int v[4];
  for (int k = 0; k < 4; ++k) v[k] = call.integer(first + k);
  const bool every = !add && v[0] == -1 && v[1] == -1 && v[2] == -1 && v[3] == -1;
  if (!every && (!call.hex(first) || !call.hex(first + 2))) return false;
  if (add)
    game->convoys->addConvoy(c->id, kind, call.integer(2), v[0], v[1], v[2], v[3]);
  else
    game->convoys->removeConvoys(c->id, kind, v[0], v[1], v[2], v[3]);
  return true;
}

// Setters of one field of the computer's settings from param1.
#define AI_INT(field) \
  onCountry([](cCountry& c, const cEffectCall& call) { c.aiData.field = call.integer(1); })
#define AI_FLAG(field) onCountry([](cCountry& c, const cEffectCall& call) { c.aiData.field = call.flag(1); })
#define AI_REAL(field) onCountry([](cCountry& c, const cEffectCall& call) { c.aiData.field = call.real(1); })
#define COUNTRY_SET(...) onCountry([](cCountry& c, const cEffectCall& call) { __VA_ARGS__; })

}  // namespace

void addCountryEffects(EffectTable& t) {
  // --- points and political values
  t[L"Country.ChangeDiplomaticPoints"] = COUNTRY_SET(c.addDiplomacyPoints(call.integer(1)));
  // Adds, like the Change form: scenario scripts rely on it.
  t[L"Country.SetDiplomaticPoints"] = COUNTRY_SET(c.addDiplomacyPoints(call.integer(1)));
  t[L"Country.ChangeProductionPoints"] = COUNTRY_SET(c.addProductionPoints(call.value(1)));
  t[L"Country.SetProductionPoints"] = COUNTRY_SET(c.addProductionPoints(call.value(1)));
  t[L"Country.ChangeSTP"] = COUNTRY_SET(c.addSeaTransportPoints(call.integer(1)));
  t[L"Country.ChangeAIP"] = COUNTRY_SET(c.addAmphibiousPoints(call.integer(1)));
  t[L"Country.ChangeSMP"] = COUNTRY_SET(c.addStrategicMovePoints(call.integer(1));
                                        if (c.strategicMovePoints < 0) c.strategicMovePoints = 0);
  t[L"Country.ChangePoliticalStrength"] = COUNTRY_SET(c.addPoliticalStrength(call.integer(1)));
  t[L"Country.SetPoliticalStrength"] = COUNTRY_SET(c.politicalStrength = call.integer(1));
  t[L"Country.ChangeSocialUnrest"] = COUNTRY_SET(c.addSocialUnrest(call.real(1)));
  t[L"Country.SetSocialUnrest"] = COUNTRY_SET(c.setSocialUnrest(call.real(1)));
  t[L"Country.ChangeWarEconomy"] =
      COUNTRY_SET(c.warEconomy = static_cast<float>(static_cast<double>(c.warEconomy) + call.value(1)));
  t[L"Country.SetWarEconomy"] = COUNTRY_SET(c.warEconomy = call.real(1));
  t[L"Country.ChangeUpkeepCost"] = COUNTRY_SET(
      c.unitUpkeepModifier = static_cast<float>(static_cast<double>(c.unitUpkeepModifier) + call.value(1)));
  t[L"Country.SetUpkeepCost"] = COUNTRY_SET(c.unitUpkeepModifier = call.real(1));
  t[L"Country.SetWinterBattle"] = COUNTRY_SET(c.winterBattleModifier = call.real(1));
  t[L"Country.SetWinterMove"] = COUNTRY_SET(c.winterMoveModifier = call.real(1));
  t[L"Country.SetMudBattle"] = COUNTRY_SET(c.mudBattleModifier = call.real(1));
  t[L"Country.SetMudMove"] = COUNTRY_SET(c.mudMoveModifier = call.real(1));
  // Any zone is taken: one outside the three blocs names no bloc (no text, no match).
  t[L"Country.SetZoneOfInfluence"] = COUNTRY_SET(c.zoneOfInfluence = call.integer(1));
  t[L"Country.SetOrientation"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    int o = 0;
    if (!c || !call.inRange(1, OR_FIRM_DEMOCRACY, OR_PRO_COMMUNIST, &o)) return false;
    c->orientation = o;
    return true;
  };
  t[L"Country.SetActive"] = COUNTRY_SET(c.isActive = call.flag(1));

  // --- blocs and wars
  t[L"Country.ChangeAllianceEntry"] =
      COUNTRY_SET(c.addAllianceEntry(call.integer(1)); applyFullEntry(c, call.infoTexts));
  t[L"Country.SetAllianceEntry"] =
      COUNTRY_SET(c.allianceEntry = call.integer(1); applyFullEntry(c, call.infoTexts));
  t[L"Country.SetAlliance"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    int code = 0;
    if (!c || !call.inRange(1, AL_ALLIES, AL_COMINTERN, &code)) return false;
    // A bloc without a leader, or the leader itself turning member, leaves no one to lead.
    const cCountry* leader = call.model.getAllianceLeader(code);
    if (!leader || leader == c) return call.refuse(1, L"that bloc has no other leader");
    c->joinAlliance(code);
    return true;
  };
  t[L"Country.DeclareWarOnCountry"] = [](const cEffectCall& call) {
    cCountry* attacker = call.country(0);
    cCountry* target = call.country(1);
    if (!attacker || !target) return false;
    if (attacker == target) return call.refuse(1, L"a country cannot declare war on itself");
    // A target that is no bloc leader and whose zone matches its orientation joins the bloc it
    // leans to: that bloc must have a leader other than the target, or the join ends the game.
    if (!isLeaderCode(target->alliance) && target->isZoneMatchingOrientation()) {
      const cCountry* leader = call.model.getAllianceLeader(orientationBloc(target->orientation));
      if (!leader || leader == target) return call.refuse(1, L"the bloc the target would join has no leader");
    }
    declareWar(attacker->id, target->id, false);
    call.infoTexts.push_back(
        wformat(L"%s declares war on %s!", attacker->getDisplayName(), target->getDisplayName()));
    return true;
  };
  t[L"Country.MakePeace"] = makePeace;

  // --- technology and doctrine
  t[L"Country.SetTechLevel"] =
      onBranch([](cCountry& c, int b, const cEffectCall& call) { c.setTechLevel(b, call.integer(2)); });
  t[L"Country.ChangeTechLevel"] = onBranch([](cCountry& c, int b, const cEffectCall& call) {
    c.setTechLevel(b, c.getTechLevel(b) + call.integer(2));
  });
  t[L"Country.SetTechResearchProgress"] = onBranch([](cCountry& c, int b, const cEffectCall& call) {
    c.researchProgress[static_cast<size_t>(b)] = call.integer(2);
  });
  t[L"Country.ChangeTechResearchProgress"] = onBranch([](cCountry& c, int b, const cEffectCall& call) {
    int& p = c.researchProgress[static_cast<size_t>(b)];
    p = std::max(0, p + call.integer(2));
  });
  t[L"Country.SetTechInvestment"] = onBranch([](cCountry& c, int b, const cEffectCall& call) {
    c.techInvestments[static_cast<size_t>(b)] = call.integer(2);
  });
  t[L"Country.ChangeTechInvestment"] = onBranch([](cCountry& c, int b, const cEffectCall& call) {
    int& v = c.techInvestments[static_cast<size_t>(b)];
    v = std::clamp(v + call.integer(2), 0, 3);
  });
  t[L"Country.ChangeMonthsToReachWarfareDoctrineLevel"] =
      COUNTRY_SET(const int delta = call.integer(1);
                  for (int& m
                       : c.doctrineMonths) {
                    if (delta < 0)
                      m = std::max(0, m + delta);
                    else if (m >= 1)
                      m += delta;
                  }
                  // The doctrine step takes the lock for its own dialog wait and lets it go while waiting.
                  c.advanceDoctrine());

  // --- rule constants
  t[L"Country.SetConst"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    if (!c) return false;
    std::string name = narrow(call.effect.paramString0);
    if (!c->consts.findKey(name)) return call.refuse(0, L"no rule constant of that name");
    return setConst(call, *c, name, narrow(call.effect.paramString1));
  };
  t[L"Country.ChangeConst"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    if (!c) return false;
    std::string name = narrow(call.effect.paramString0);
    std::optional<sConstKey> key = c->consts.findKey(name);
    if (!key) return call.refuse(0, L"no rule constant of that name");
    if (key->type != 0)
      return setConst(call, *c, name,
                      floatText(static_cast<float>(c->consts.readValue(*key) + call.value(1))));
    // An integer saturates at its key's range.
    const int64_t largest = sGameConsts::largestIntegerOf(name);
    const int64_t changed = std::clamp(int64_t{c->consts.readInt(*key)} + call.integer(1), -largest, largest);
    return setConst(call, *c, name, std::to_string(changed));
  };

  // --- convoys and flags
  t[L"Country.AddConvoy"] = [](const cEffectCall& call) { return convoyEffect(call, true); };
  t[L"Country.RemoveConvoy"] = [](const cEffectCall& call) { return convoyEffect(call, false); };
  t[L"Flag.SetValue"] = [](const cEffectCall& call) { return setFlag(call, false); };
  t[L"Flag.ChangeValue"] = [](const cEffectCall& call) { return setFlag(call, true); };

  // --- the computer opponent's settings
  t[L"AI.SetMakesSeaInvasionsParameter"] = AI_FLAG(MakesSeaInvasions);
  t[L"AI.SetMaxNumberOfFrontsForSeaInvasion"] = AI_INT(MaxNumberOfFrontsForSeaInvasion);
  t[L"AI.AddInvasionTarget"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    if (!c || !call.hex(1) || !roomInAiList(c->aiData.CurrentTargets.size(), L"invasion targets"))
      return false;
    c->aiData.CurrentTargets.push_back({call.integer(1), call.integer(2), call.integer(3)});
    return true;
  };
  t[L"AI.RemoveInvasionTarget"] = COUNTRY_SET(
      const int col = call.integer(1); const int row = call.integer(2);
      c.aiData.CurrentTargets.remove_if([&](const sAiTriple& x) { return x.a == col && x.b == row; }));
  t[L"AI.AddPortForObligatoryInvasion"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    if (!c) return false;
    sHex* hex = call.model.map && call.model.map->isInside(call.integer(1), call.integer(2))
                    ? call.model.map->getHex(call.integer(1), call.integer(2))
                    : nullptr;
    if (!hex || !hex->city) {
      // The text scenario authors know; the effect is skipped, the game goes on.
      logEventMessage(
          L"Error in event method: AI.AddPortForObligatoryInvasion [there is no city or invalid hex "
          L"coordinates]");
      return false;
    }
    // A port already listed moves to the end asked for, so the list holds each port once.
    auto& list = c->aiData.ObligatorySeaInvasionTargets;
    list.remove(hex->city);
    if (!roomInAiList(list.size(), L"ports for obligatory invasion")) return false;
    if (call.flag(3))
      list.push_front(hex->city);
    else
      list.push_back(hex->city);
    return true;
  };
  t[L"AI.RemovePortForObligatoryInvasion"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    cCity* city = c ? aiCity(call) : nullptr;
    if (!city) return false;
    c->aiData.ObligatorySeaInvasionTargets.remove(city);
    return true;
  };
  t[L"AI.AddDoNotAttackCity"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    cCity* city = c ? aiCity(call) : nullptr;
    if (!city) return false;
    auto& list = c->aiData.DoNotAttackCities;
    if (std::find(list.begin(), list.end(), city) == list.end()) list.push_back(city);
    return true;
  };
  t[L"AI.RemoveDoNotAttackCity"] = COUNTRY_SET(c.removeAiCoordinate(call.integer(1), call.integer(2)));
  t[L"AI.AddExtraCityToGarrison"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    cCity* city = c ? aiCity(call) : nullptr;
    if (!city) return false;
    auto& list = c->aiData.ExtraCitiesToGarrison;
    if (std::find(list.begin(), list.end(), city) == list.end()) list.push_back(city);
    return true;
  };
  t[L"AI.AddSeaZoneToPatrolList"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    int kind = 0;
    if (!c || !call.seaNode(1) || !call.inRange(2, 0, 1, &kind)) return false;
    auto& list = c->aiData.SeaZonesToPatrol;
    const int node = call.integer(1);
    if (std::none_of(list.begin(), list.end(), [node](const sAiPair& p) { return p.key == node; }))
      list.push_back({node, kind});
    return true;
  };
  t[L"AI.RemoveSeaZoneFromPatrolList"] = COUNTRY_SET(
      auto& list = c.aiData.SeaZonesToPatrol; const int node = call.integer(1);
      auto it = std::find_if(list.begin(), list.end(), [node](const sAiPair& p) { return p.key == node; });
      if (it != list.end()) list.erase(it));
  t[L"AI.SetSeaZoneToPatrolEnemyBomberMaxValue"] = AI_REAL(SeaZoneToPatrolEnemyBomberMaxValue);
  t[L"AI.TransportUnitsToFrontsBySea"] = AI_FLAG(TransportsUnitsToFrontsBySea);
  t[L"AI.SetMultipleSideAttackPreferences"] = COUNTRY_SET(
      c.aiData.MultipleSideAttackPreferences = {call.integer(1), call.integer(2), call.integer(3)});
  t[L"AI.SetOneSideAttackPreferences"] =
      COUNTRY_SET(c.aiData.OneSideAttackPreferences = {call.integer(1), call.integer(2), call.integer(3)});
  t[L"AI.SetDesiredStrategicMovementPoints"] = AI_INT(DesiredStrategicMovementPoints);
  t[L"AI.SetDesiredTechLevel"] = onBranch([](cCountry& c, int b, const cEffectCall& call) {
    c.aiData.DesiredTechLevels[static_cast<size_t>(b)] = call.integer(2);
  });
  t[L"AI.SetFortLevelToHoldAtAllCost"] = AI_INT(FortLevelToHoldAtAllCost);
  t[L"AI.AddCountryToPress"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    cCountry* pressed = call.country(1);
    if (!c || !pressed || !roomInAiList(c->aiData.CountriesToPress.size(), L"countries to press"))
      return false;
    c->aiData.CountriesToPress.push_back(pressed->id);
    return true;
  };
  t[L"Country.SetMaxSafeMoveCost"] = AI_INT(MaxSafeMoveCost);
  t[L"Country.SetDesiredLandForcesStructure"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    int position = 0;
    if (!c || !call.inRange(1, 1, 5, &position)) return false;
    c->aiData.DesiredLandForcesStructure[static_cast<size_t>(position - 1)] = call.integer(2);
    return true;
  };
  t[L"Country.SetMinRatioToPatchFront"] = AI_REAL(MinRatioToPatchFront);
  t[L"Country.SetMaxUnitCountOnFront"] = AI_INT(MaxUnitCountOnFront);
  t[L"Country.SetMaxCoveringUnitDistance"] = AI_INT(MaxCoveringUnitDistance);
  // Validation asks only for param0: an absent param1 counts as on.
  t[L"Country.SetOverrideNavalSupremacy"] = AI_FLAG(OverrideNavalSupremacy);
  t[L"Country.NewUnitPurchasePreferences"] = purchasePreference;
  // param0 is no country here: the priorities of every country.
  t[L"Country.SetAICarrierTargetsPriorities"] = [](const cEffectCall& call) {
    for (cCountry* c : pointers(call.model.countries))
      for (int k = 0; k < 9; ++k)
        c->aiData.CarrierTargetsPriorities[static_cast<size_t>(k)] = call.integer(k);
    return true;
  };
  t[L"Country.ChangeAICarrierTargetsPriorities"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    int entry = 0;
    if (!c || !call.inRange(1, 1, 9, &entry)) return false;
    c->aiData.CarrierTargetsPriorities[static_cast<size_t>(entry - 1)] = call.integer(2);
    return true;
  };

  // --- the view
  t[L"View.CenterAt"] = [](const cEffectCall& call) {
    if (!call.hex(0)) return false;
    int col = call.integer(0), row = call.integer(1);
    CenterAtHex(col, row, false);
    if (cCountry* next = call.model.temp.nextHumanCountry(call.model.countries))
      next->setSavedView(static_cast<float>(col * kColumnPixels), static_cast<float>(row * kRowPixels),
                         settings().mapZoom.load());
    return true;
  };

  // Names the script accepts that change nothing.
  for (const wchar_t* none :
       {L"Commander.ChangeLevel", L"Commander.SetLevel", L"Hex.AddLandUnitAndPassControlOverHexIfEmpty"})
    t[none] = [](const cEffectCall&) { return true; };
}

#undef AI_INT
#undef AI_FLAG
#undef AI_REAL
#undef COUNTRY_SET

namespace {

const EffectTable& effects() {
  static const EffectTable table = [] {
    EffectTable t;
    addCountryEffects(t);
    addMapEffects(t);
    addUnitEffects(t);
    return t;
  }();
  return table;
}

}  // namespace

namespace {
thread_local cEventMessageCapture* t_capture = nullptr;
}

cEventMessageCapture::cEventMessageCapture() : outer_(t_capture) { t_capture = this; }
// An enclosing capture gets the lines too.
cEventMessageCapture::~cEventMessageCapture() {
  t_capture = outer_;
  if (outer_) outer_->lines.insert(outer_->lines.end(), lines.begin(), lines.end());
}

int eventIntegerParam(double value) {
  if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return 0;
  return static_cast<int>(value);
}

int flagChangedBy(const sEventEffect& effect) {
  const sEffectMethod* m = findEffectMethod(effect.method);
  if (!m || m->writes != EW_FLAG) return -1;
  return eventIntegerParam(effect.params[0]);
}

void logEventMessage(const std::wstring& line) {
  logLine(L"%s", line);
  if (t_capture) t_capture->lines.push_back(line);
}

bool isBuiltEventEffect(std::wstring_view method) { return effects().count(method) != 0; }

bool sEventEffect::requireParam(int index) const {
  if (index < 0 || index > 9) return false;
  if (params[static_cast<size_t>(index)] != kUndefinedEventParam) return true;
  logEventMessage(wformat(L"ERROR: param%i for effect at line %i is not defined!", index, line));
  return false;
}

bool sEventEffect::requireParams(int n) const {
  if (n > 9) return false;
  for (int i = 0; i < n; ++i)
    if (!requireParam(i)) return false;
  return true;
}

bool sEventEffect::requireParamStrings(int s) const {
  if (s > 3) return false;
  const std::wstring* texts[] = {&paramString0, &paramString1, &paramString2, &paramString3};
  for (int i = 0; i < s; ++i)
    if (texts[i]->empty()) {
      logEventMessage(wformat(L"ERROR: paramString%i for effect at line %i is not defined!", i, line));
      return false;
    }
  return true;
}

bool executeEventEffect(const sEventEffect& effect, std::vector<std::wstring>& infoTexts) {
  cModel* game = gModel();
  if (!game) return false;
  AppLockGuard lock("zdarzenia", 1033, 3009);
  const auto& table = effects();
  auto it = table.find(effect.method);
  if (it == table.end()) return false;
  return it->second(cEffectCall(effect, *game, infoTexts));
}

}  // namespace vh
