/*
 * Prices, checks and carries out a country's diplomatic actions: war declarations, shifts in
 * alliance entry, elections, changes of orientation, pressure and coups. For everything a country
 * starts, a check beginning with "can" compares state and points and fills the text shown to the
 * player, and a matching action then pays, rolls dice and changes the countries. The actions do
 * not repeat the checks, so a caller has to run the check first and act on the same state. Both
 * sides call the same price and chance functions, which keeps the quoted figures equal to the
 * charged ones. Alliance entry of 100 or more after hasting, pressure or a failed coup makes the
 * country join its bloc.
 */
#include "countries/diplomacy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fatal.h"
#include "base/log.h"
#include "base/random.h"
#include "countries/country.h"
#include "countries/rule_values.h"
#include "countries/texts.h"
#include "world/model.h"

namespace vh {

namespace {

// Every ID reaching these rules comes from the country list; one that does not is a fault
// of the caller, and nothing may be paid or changed for it.
cCountry& countryOf(int id) {
  // The reference points into the live model. The code relies on fatalExit not returning, because
  // the last line dereferences c without another test.
  cModel* g = gModel();
  cCountry* c = g ? g->country(id) : nullptr;
  if (!c) fatalExit(1, wformat(L"ERROR: country ID %i is not in the country list", id));
  return *c;
}

// N d S + A with N, S and A truncated to integers.
int rollDice(double n, double s, double a) {
  // Each part is cut before rolling: n 2.5, s 6.9 and a 1.9 roll two six-sided dice and add 1.
  int count = static_cast<int>(n), sides = static_cast<int>(s);
  return randomSum(count, 1, sides) + static_cast<int>(a);
}

// Dice counted one by one while fewer than n have been rolled (2.5 dice are three), A added
// before the total is truncated.
int rollDiceCounting(double n, double s, double a) {
  // The two dice rules also part on a negative fraction in a: a total of 3 with a of -0.5 gives 2
  // here, while rollDice cuts -0.5 to 0 and gives 3. With n of zero or less no die is rolled and
  // the result is a truncated.
  int sides = static_cast<int>(s);
  double total = 0.0;
  for (int rolled = 0; rolled < n; ++rolled) total += randomInt(1, sides);
  return static_cast<int>(total + a);
}

// Completes the prefix with three fixed endings, so a rule group must hold all three values under
// exactly these spellings. The counting flag picks the dice rule; switching it changes the results
// wherever the number of dice is fractional.
int rollOwn(const sGameConsts& c, const char* prefix, bool counting) {
  std::string p(prefix);
  double n = ruleValue(c, (p + "NumberOfDices").c_str());
  double s = ruleValue(c, (p + "SidesOfDice").c_str());
  double a = ruleValue(c, (p + "Add").c_str());
  return counting ? rollDiceCounting(n, s, a) : rollDice(n, s, a);
}

// Builds keys such as Diplomacy/DelayWarEntryModifierForRegimes, so action must be the exact word
// used in the rule names. The values come from the country's own constants, not the global ones,
// and two countries may therefore pay by different modifiers.
double entryModifier(const cCountry& c, const char* action) {
  std::string base = std::string("Diplomacy/") + action + "WarEntryModifierFor";
  switch (c.orientation) {
    case OR_FIRM_DEMOCRACY:
    case OR_PRO_ALLIED:
      return ruleValue(c.consts, (base + "DemoCrasiesAndProallies").c_str());
    case OR_PRO_AXIS:
    case OR_PRO_COMMUNIST:
      return ruleValue(c.consts, (base + "ProaxisAndProcommies").c_str());
    case OR_NATIONALIST_REGIME:
    case OR_COMMUNIST_REGIME:
      return ruleValue(c.consts, (base + "Regimes").c_str());
    // An orientation outside the cases above leaves the price at plain political strength.
    default:
      return 1.0;
  }
}

// The product is truncated and then held at 1 or more: strength 45 with modifier 0.5 costs 22, and
// strength 0 still costs 1 point.
int entryCost(int countryId, const char* action) {
  const cCountry& c = countryOf(countryId);
  return std::max(1, static_cast<int>(c.politicalStrength * entryModifier(c, action)));
}

// Indexed directly by getDeclareWarRow, so the order here must match the numbers it returns, which
// have to stay within 0 to 8. The words are also parts of rule keys and cannot be respelled alone.
const char* kDeclareWarRows[9] = {"CominternLeader", "AxisLeader",         "AlliesLeader",
                                  "CominternMember", "AxisMember",         "AlliesMember",
                                  "NeutralCommie",   "NeutralNationalist", "NeutralDemocracy"};
// Indexed by getDeclareWarColumn, 0 to 5. Ordinary bloc members have no column; canDeclareWar
// turns such targets away before it asks for a price.
const char* kDeclareWarColumns[6] = {"LeaderOfComintern",
                                     "LeaderOfAxis",
                                     "LeaderOfAllies",
                                     "NeutralWithCommieOrProcommie",
                                     "NeutralWithNationalistOrProaxis",
                                     "NeutralWithDemocracyOrProallied"};

// Row 1 against column 2 in the cost table reads WarDeclarationCost/AxisLeaderOnLeaderOfAllies.
// The attacker always gives the row and the target the column, so swapping the IDs asks for a
// different rule.
int declareWarTable(const char* table, int attackerId, int targetId) {
  const cCountry& a = countryOf(attackerId);
  const cCountry& t = countryOf(targetId);
  std::string key = std::string(table) + "/" + kDeclareWarRows[a.getDeclareWarRow()] + "On" +
                    kDeclareWarColumns[t.getDeclareWarColumn()];
  return ruleInt(globalConsts(), key.c_str());
}

// War is written in both directions so that a lookup from either country finds it. The model is
// not tested for null here: the callers have already fetched their countries through countryOf,
// which ends the program without one.
void setWarBothWays(int a, int b) {
  cRelationsMatrix& rel = gModel()->relations;
  rel.setWar(a, b, true);
  rel.setWar(b, a, true);
}

std::wstring notEnoughDp(int price, int dp) {
  return formatStringBase(L"diplomacy_not_enough_dp", price, dp);
}

}  // namespace

// ---------------------------------------------------------------- war

int warDeclarationCost(int attackerId, int targetId) {
  // The table value is a percentage of the target's political strength. Multiplying before
  // dividing keeps the precision: 150 on strength 45 is 6750 / 100, which gives 67.
  return declareWarTable("WarDeclarationCost", attackerId, targetId) * countryOf(targetId).politicalStrength /
         100;
}

// Unlike the cost, this value is used as it stands and is not scaled by the target's strength.
int warDeclarationUnrest(int attackerId, int targetId) {
  return declareWarTable("RiseOfSocialUnrestAfterWarDeclaration", attackerId, targetId);
}

// Returns the number of the case that applied, 1 to 3 for an attacker without an alliance and 4 to
// 6 for one in an alliance. There is no case for a target with alliance code 1 to 3, so
// canDeclareWar has to have refused it. Passing payCosts as false skips both the points and the
// unrest.
int declareWar(int attackerId, int targetId, bool payCosts) {
  cCountry& a = countryOf(attackerId);
  cCountry& t = countryOf(targetId);
  cModel* g = gModel();
  // Paid before any alliance changes below, because the rules are looked up by whether each side
  // is a leader, a member or neutral.
  if (payCosts) {
    a.addDiplomacyPoints(-warDeclarationCost(attackerId, targetId));
    a.addSocialUnrest(static_cast<float>(warDeclarationUnrest(attackerId, targetId)));
  }
  auto logCase = [&](int n) {
    logLine(L"%s declares war on %s (CASE %i)", a.getDisplayName(), t.getDisplayName(), n);
  };

  // A lone attacker: against a leader it takes on the whole alliance, against a neutral only that
  // country, which may then join a bloc.
  if (a.alliance == AL_NONE) {
    if (isLeaderCode(t.alliance)) {
      logCase(3);
      a.declareWarOnAlliance(t.alliance);
      return 3;
    }
    if (t.isZoneMatchingOrientation()) {
      logCase(2);
      // The war is recorded before the target joins, so it enters its bloc already at war with the
      // attacker.
      setWarBothWays(a.id, t.id);
      t.joinAlliance(t.getOrientationAlliance());
      return 2;
    }
    logCase(1);
    setWarBothWays(a.id, t.id);
    return 1;
  }
  // Both sides have an alliance. The two countries are set at war directly, then each member of
  // the leader's bloc declares war on the attacker's alliance.
  if (isLeaderCode(t.alliance)) {
    logCase(6);
    setWarBothWays(a.id, t.id);
    for (const auto& m : g->countries)
      if (m->isMemberOfBloc(t.alliance)) m->declareWarOnAlliance(a.alliance);
    return 6;
  }
  // A neutral whose zone does not match its orientation joins nobody. It faces the attacker's
  // whole alliance alone, and the declaration is made from its side.
  if (!t.isZoneMatchingOrientation()) {
    logCase(4);
    t.declareWarOnAlliance(a.alliance);
    return 4;
  }
  logCase(5);
  // The target joins before the loop, so the membership test runs on the bloc with the target
  // already in it. Its members then declare war on the attacker's alliance as in case 6.
  int bloc = t.getOrientationAlliance();
  setWarBothWays(a.id, t.id);
  t.joinAlliance(bloc);
  for (const auto& m : g->countries)
    if (m->isMemberOfBloc(bloc)) m->declareWarOnAlliance(a.alliance);
  return 5;
}

// Fills text on either result: the reason when refused, the price and consequences when allowed.
// The order of the tests decides which reason is shown when several apply.
bool canDeclareWar(int attackerId, int targetId, std::wstring& text) {
  cCountry& a = countryOf(attackerId);
  cCountry& t = countryOf(targetId);
  if (a.isAlliedWith(targetId)) {
    text = stringBaseText(L"diplomacy_can_declare_war_not_on_ally");
    return false;
  }
  if (a.hasSimilarOrientation(t)) {
    text = stringBaseText(L"diplomacy_can_declare_war_similar_orientation");
    return false;
  }
  if (a.isAtWarWith(targetId)) {
    text = formatStringBase(L"diplomacy_can_declare_war_already_war_with_country", t.getDisplayName());
    return false;
  }
  // These are the codes of ordinary members, the same ones hasteWarEntry hands to joinAlliance.
  // Leaders carry other codes and pass. This test must stay ahead of the price, which has no table
  // column for members.
  if (t.alliance >= 1 && t.alliance <= 3) {
    text = formatStringBase(L"diplomacy_can_declare_war_country_is_member_of_alliance_declare_war_on_leader",
                            t.getDisplayName());
    return false;
  }
  int cost = warDeclarationCost(attackerId, targetId);
  // Having exactly the price is enough: 67 points pay a cost of 67.
  if (a.diplomacyPoints < cost) {
    text = notEnoughDp(cost, a.diplomacyPoints);
    return false;
  }
  int unrest = warDeclarationUnrest(attackerId, targetId);
  // The longer text, which warns that the target will join a bloc, belongs to cases 2 and 5 of
  // declareWar. This condition must follow the tests there, or the player is told the wrong
  // outcome.
  if (t.alliance != AL_NONE || !t.isZoneMatchingOrientation()) {
    text = formatStringBase(L"diplomacy_can_declare_war_on_country_social_unrest_increase",
                            t.getDisplayName(), cost, unrest);
  } else {
    std::wstring bloc;
    t.formatOrientationAlliance(bloc);
    text =
        formatStringBase(L"diplomacy_can_declare_war_on_country_social_unrest_increase_country_join_alliance",
                         t.getDisplayName(), cost, unrest, t.getDisplayName(), bloc);
  }
  return true;
}

// ---------------------------------------------------------------- prices and chances

int delayWarEntryCost(int countryId) { return entryCost(countryId, "Delay"); }
int hasteWarEntryCost(int countryId) { return entryCost(countryId, "Haste"); }

// A similar target costs its full political strength. For a different one the modifier scales the
// price, whatever its key suggests: strength 40 with 1.5 costs 60. There is no minimum as in
// entryCost, so strength 0 is free.
int exertPressureCost(int initiatorId, int targetId) {
  const cCountry& i = countryOf(initiatorId);
  const cCountry& t = countryOf(targetId);
  double x = i.hasSimilarOrientation(t)
                 ? 1.0
                 : ruleValue(globalConsts(), "ExertPressure/SuccessModifierForDifferent");
  return static_cast<int>(x * t.politicalStrength);
}

// The result is compared with a roll of 1 to 100, so 100 for similar countries always succeeds.
// Otherwise strength 40 with modifier 0.5 gives (100 - 40) * 0.5 = 30. The value is not clamped:
// above 100 it acts as certain, at 0 or below as impossible.
int exertPressureChance(int initiatorId, int targetId) {
  const cCountry& i = countryOf(initiatorId);
  const cCountry& t = countryOf(targetId);
  if (i.hasSimilarOrientation(t)) return 100;
  double f = 1.0;
  if (t.orientation >= 0 && t.orientation <= 2)
    f = ruleValue(globalConsts(), "ExertPressure/SuccessModifierForFirm");
  else if (t.orientation >= 3 && t.orientation <= 5)
    f = ruleValue(globalConsts(), "ExertPressure/SuccessModifierForNonFirm");
  return static_cast<int>((100 - t.politicalStrength) * f);
}

// The initiator has no influence on the chance; it is fetched only so that an unknown ID ends the
// program. Orientations 0 to 2 take the firm modifier and everything else the other one.
int coupDEtatChance(int initiatorId, int targetId) {
  countryOf(initiatorId);
  const cCountry& t = countryOf(targetId);
  double f = t.orientation >= 0 && t.orientation <= 2
                 ? ruleValue(globalConsts(), "CoupDEtat/ModifierForTargetWithFirm")
                 : ruleValue(globalConsts(), "CoupDEtat/ModifierForTargetWithNonFirm");
  return static_cast<int>((100 - t.politicalStrength) * f);
}

// Depends on the target alone, as the chance does, and is truncated to whole points.
int coupDEtatCost(int initiatorId, int targetId) {
  countryOf(initiatorId);
  return static_cast<int>(ruleValue(globalConsts(), "CoupDEtat/CostModifier") *
                          countryOf(targetId).politicalStrength);
}

// ---------------------------------------------------------------- alliance entry

bool canDelayWarEntry(int countryId, std::wstring& text) {
  cCountry& c = countryOf(countryId);
  if (c.alliance != AL_NONE) {
    text = formatStringBase(L"diplomacy_country_already_in_alliance", c.getDisplayName());
    return false;
  }
  // With nothing left to lower, the attempt would only waste the points.
  if (c.allianceEntry <= 0) {
    text = stringBaseText(L"diplomacy_alliance_already_at_minimum_level");
    return false;
  }
  if (c.doneDelayWarEntry) {
    text = stringBaseText(L"diplomacy_delaying_alliance_entry_only_once_per_turn");
    return false;
  }
  int price = delayWarEntryCost(countryId);
  if (c.diplomacyPoints >= price) {
    text = formatStringBase(L"diplomacy_attempt_to_keep_away_from_joining_alliance", price);
    return true;
  }
  text = notEnoughDp(price, c.diplomacyPoints);
  return false;
}

// Charges and sets the once-per-turn mark without testing either, so canDelayWarEntry must have
// agreed. The text reads the entry back after the change and so reports what addAllianceEntry
// really left, not the rolled drop.
void delayWarEntry(int countryId, std::wstring& text) {
  cCountry& c = countryOf(countryId);
  c.addDiplomacyPoints(-delayWarEntryCost(countryId));
  c.doneDelayWarEntry = true;
  int drop = rollOwn(c.consts, "Diplomacy/DelayWarEntry", true);
  int old = c.allianceEntry;
  c.addAllianceEntry(-drop);
  text =
      formatStringBase(L"diplomacy_country_delay_alliance_entry", c.getDisplayName(), old, c.allianceEntry);
}

bool canHasteWarEntry(int countryId, std::wstring& text) {
  cCountry& c = countryOf(countryId);
  if (c.alliance != AL_NONE) {
    text = formatStringBase(L"diplomacy_country_already_in_alliance", c.getDisplayName());
    return false;
  }
  if (c.doneHasteWarEntry) {
    text = stringBaseText(L"diplomacy_hasting_alliance_entry_only_once_per_turn");
    return false;
  }
  int price = hasteWarEntryCost(countryId);
  if (c.diplomacyPoints >= price) {
    text = formatStringBase(L"diplomacy_attempt_to_bring_closer_to_alliance", price);
    return true;
  }
  text = notEnoughDp(price, c.diplomacyPoints);
  return false;
}

// The price and the mark are spent before the roll. An entry still below 100 is only reported;
// from 100 on the country joins the bloc of its orientation at once.
void hasteWarEntry(int countryId, std::wstring& text) {
  cCountry& c = countryOf(countryId);
  c.addDiplomacyPoints(-hasteWarEntryCost(countryId));
  c.doneHasteWarEntry = true;
  int old = c.allianceEntry;
  c.addAllianceEntry(rollOwn(c.consts, "Diplomacy/HasteWarEntry", false));
  if (c.allianceEntry < 100) {
    text = formatStringBase(L"diplomacy_haste_war_entry_country_increase_alliance_entry", c.getDisplayName(),
                            old, c.allianceEntry);
    return;
  }
  // Both variables are set only for blocs 1 to 3. The default branch has to end the program, since
  // the lines after the switch use them.
  int code;
  const wchar_t* blocKey;
  switch (orientationBloc(c.orientation)) {
    case 1:
      code = 1;
      blocKey = L"diplomacy_haste_war_entry_joined_alliance_name_allies";
      break;
    case 2:
      code = 2;
      blocKey = L"diplomacy_haste_war_entry_joined_alliance_name_axis";
      break;
    case 3:
      code = 3;
      blocKey = L"diplomacy_haste_war_entry_joined_alliance_name_comintern";
      break;
    default:
      fatalExit(1, L"Error 1: Orientation not specified");
  }
  std::wstring blocText = stringBaseText(blocKey);
  c.joinAlliance(code);
  text = formatStringBase(L"diplomacy_haste_war_entry_country_join_alliance", c.getDisplayName(), blocText);
}

// ---------------------------------------------------------------- elections and orientation

bool canHoldElections(int countryId, std::wstring& text) {
  cCountry& c = countryOf(countryId);
  if (c.orientation == OR_NATIONALIST_REGIME || c.orientation == OR_COMMUNIST_REGIME) {
    text = stringBaseText(L"diplomacy_elections_not_possible_in_regimes");
    return false;
  }
  if (c.doneParliamentaryElections) {
    text = stringBaseText(L"diplomacy_elections_only_once_per_game");
    return false;
  }
  if (c.isAtWarWithAnyone()) {
    text = stringBaseText(L"diplomacy_elections_not_possible_during_war");
    return false;
  }
  if (c.alliance != AL_NONE) {
    text = stringBaseText(L"diplomacy_elections_not_possible_only_neutral");
    return false;
  }
  // Only the prompt differs here. The choice is not passed in, so the caller must offer a firm
  // democracy the weaker orientations alone; holdElections accepts any code from 0 to 5.
  text = stringBaseText(c.orientation == OR_FIRM_DEMOCRACY
                            ? L"diplomacy_elections_firm_democracies_only_to_weaker"
                            : L"diplomacy_elections_choose_winning_orientation");
  return true;
}

void holdElections(int countryId, int o, std::wstring& text) {
  cCountry& c = countryOf(countryId);
  c.doneParliamentaryElections = true;
  // Rolled for every outcome, though only a swing between two blocs uses it, so the random numbers
  // drawn do not depend on the winner.
  int drop = rollOwn(c.consts, "Diplomacy/Elections", false);
  if (o < 0 || o > 5) fatalExit(1, L"Elections - orientaion unknown. ERROR");
  const std::wstring name = c.getDisplayName();
  int old = c.allianceEntry;
  // For a swing from one pro-bloc orientation to another: entry gained towards the old bloc is
  // partly lost. The plain variant below leaves the entry alone.
  auto dropTo = [&](int orientation, const wchar_t* key) {
    c.addAllianceEntry(-drop);
    c.orientation = orientation;
    text = formatStringBase(key, name, old, c.allianceEntry);
  };
  auto plainTo = [&](int orientation, const wchar_t* key) {
    c.orientation = orientation;
    text = formatStringBase(key, name);
  };
  switch (o) {
    case OR_PRO_ALLIED:
      // A country leaning to another bloc loses entry; one coming from a firm democracy, or
      // already pro-allied, keeps it. The next two cases apply the same rule to their own blocs.
      if (c.orientation == OR_PRO_AXIS || c.orientation == OR_PRO_COMMUNIST)
        dropTo(o, L"diplomacy_elections_in_country_orientation_changed_to_pro_allied_alliance_entry_dropped");
      else
        plainTo(o, L"diplomacy_elections_in_country_orientation_changed_to_pro_allied");
      break;
    case OR_PRO_AXIS:
      if (c.orientation == OR_PRO_ALLIED || c.orientation == OR_PRO_COMMUNIST)
        dropTo(o, L"diplomacy_elections_in_country_orientation_changed_to_pro_axis_alliance_entry_dropped");
      else
        plainTo(o, L"diplomacy_elections_in_country_orientation_changed_to_pro_axis_report_bug");
      break;
    case OR_PRO_COMMUNIST:
      if (c.orientation == OR_PRO_ALLIED || c.orientation == OR_PRO_AXIS)
        dropTo(o,
               L"diplomacy_elections_in_country_orientation_changed_to_pro_communist_alliance_entry_dropped");
      else
        plainTo(o, L"diplomacy_elections_in_country_orientation_changed_to_pro_communist_report_bug");
      break;
    default: {
      // Codes 0 to 2 end here, with the entry untouched. The orientation is set first because
      // formatOrientation describes the country's current one.
      c.orientation = o;
      std::wstring orientationText;
      c.formatOrientation(orientationText);
      text = formatStringBase(L"diplomacy_elections_in_country_country_becomes_orientation", name, name,
                              orientationText);
    }
  }
}

// Success leaves text as it was, unlike the other checks here, so the caller must not show it
// then.
bool canChangeOrientation(int countryId, std::wstring& text) {
  cCountry& c = countryOf(countryId);
  if (c.doneTurnInOrientation) {
    text = stringBaseText(L"diplomacy_can_change_orientation_only_once_per_turn");
    return false;
  }
  int price = c.politicalStrength;
  if (c.diplomacyPoints < price) {
    text = notEnoughDp(price, c.diplomacyPoints);
    return false;
  }
  if (c.isAtWarWithAnyone()) {
    text = stringBaseText(L"diplomacy_can_change_orientation_not_possible_during_war");
    return false;
  }
  if (c.alliance != AL_NONE) {
    text = stringBaseText(L"diplomacy_can_change_orientation_not_possible_in_alliance");
    return false;
  }
  // The limit itself is refused: 74.9 passes and 75 does not.
  if (c.socialUnrest >= 75.0f) {
    text = stringBaseText(L"diplomacy_can_change_orientation_not_possible_social_unrest");
    return false;
  }
  return true;
}

void changeOrientation(int countryId, int o, std::wstring& text) {
  cCountry& c = countryOf(countryId);
  // All three rolls are made before it is known which apply. Moving them into the branches or
  // reordering them would change the numbers every later roll receives.
  int entryDrop = rollOwn(c.consts, "Diplomacy/OrientationChangeEntryDropdown", false);
  int blocUnrest = rollOwn(c.consts, "Diplomacy/OrientationChangeSocialUnrest", false);
  int sameUnrest = rollOwn(c.consts, "Diplomacy/OrientationNotChangeSocialUnrest", false);
  c.addDiplomacyPoints(-c.politicalStrength);
  c.doneTurnInOrientation = true;
  // By now the points are paid and the turn's change is used up, and text stays unset, so the
  // caller must pass a code from 0 to 5.
  if (o < 0 || o > 5) return;

  const std::wstring name = c.getDisplayName();
  double oldUnrest = c.socialUnrest;
  auto withinBloc = [&](int to, const wchar_t* key) {
    c.addSocialUnrest(static_cast<float>(sameUnrest));
    c.orientation = to;
    text = formatStringBase(key, name, oldUnrest, static_cast<double>(c.socialUnrest));
  };
  int cur = c.orientation;
  // A firm orientation can only soften to the leaning of its own bloc, so for these three o is not
  // consulted at all.
  if (cur == OR_FIRM_DEMOCRACY)
    return withinBloc(OR_PRO_ALLIED, L"diplomacy_change_orientation_to_pro_allied");
  if (cur == OR_NATIONALIST_REGIME)
    return withinBloc(OR_PRO_AXIS, L"diplomacy_change_orientation_to_pro_axis");
  if (cur == OR_COMMUNIST_REGIME)
    return withinBloc(OR_PRO_COMMUNIST, L"diplomacy_change_orientation_to_pro_communist");
  if (cur < 3 || cur > 5) return;
  // Leanings 3 to 5 stand in the same order as the firm forms 0 to 2, so subtracting 3 gives the
  // firm form of the same bloc: 4 leads to 1, the nationalist regime, and keys[1]. Renumbering the
  // orientations would break both this test and the array.
  if (o == cur - 3) {
    static const wchar_t* keys[3] = {L"diplomacy_change_orientation_to_firm_democracy",
                                     L"diplomacy_change_orientation_to_nationalist_regime",
                                     L"diplomacy_change_orientation_to_communist_regime"};
    return withinBloc(o, keys[o]);
  }
  // Any other choice counts as leaving the bloc: it takes the other unrest roll and also lowers
  // alliance entry. The old values are saved first for the text.
  int oldEntry = c.allianceEntry;
  c.addSocialUnrest(static_cast<float>(blocUnrest));
  c.addAllianceEntry(-entryDrop);
  c.orientation = o;
  std::wstring orientationText;
  c.formatOrientation(orientationText);
  text =
      formatStringBase(L"diplomacy_change_orientation_to_other_then_pro_orientation", name, orientationText,
                       oldUnrest, static_cast<double>(c.socialUnrest), oldEntry, c.allianceEntry);
}

// ---------------------------------------------------------------- pressure and coups

bool canExertPressure(int initiatorId, int targetId, std::wstring& text) {
  cCountry& i = countryOf(initiatorId);
  cCountry& t = countryOf(targetId);
  if (t.alliance != AL_NONE) {
    text = formatStringBase(L"diplomacy_can_extern_pressure_country_already_in_alliance", t.getDisplayName());
    return false;
  }
  // The marks sit on the target, one for each bloc. Two countries of one bloc therefore share a
  // single try on it, while another bloc can still make its own.
  int bloc = orientationBloc(i.orientation);
  if (t.doneExertPressureAllied && bloc == 1) {
    text =
        formatStringBase(L"diplomacy_can_exert_pressure_only_once_per_turn_note_allies", t.getDisplayName());
    return false;
  }
  if (t.doneExertPressureAxis && bloc == 2) {
    text = formatStringBase(L"diplomacy_can_exert_pressure_only_once_per_turn_note_axis", t.getDisplayName());
    return false;
  }
  if (t.doneExertPressureComintern && bloc == 3) {
    text = formatStringBase(L"diplomacy_can_exert_pressure_only_once_per_turn_note_comintern",
                            t.getDisplayName());
    return false;
  }
  int cost = exertPressureCost(initiatorId, targetId);
  if (i.diplomacyPoints >= cost) {
    // For a similar country no chance is quoted, since exertPressureChance gives 100.
    if (i.hasSimilarOrientation(t))
      text = formatStringBase(L"diplomacy_can_exert_pressure_hasten_alliance_entry_of_country_cost",
                              t.getDisplayName(), cost);
    else
      text = formatStringBase(L"diplomacy_can_exert_pressure_decrease_alliance_entry_of_country_cost_chance",
                              t.getDisplayName(), cost, exertPressureChance(initiatorId, targetId));
    return true;
  }
  text = notEnoughDp(cost, i.diplomacyPoints);
  return false;
}

void exertPressure(int initiatorId, int targetId, std::wstring& text) {
  cCountry& i = countryOf(initiatorId);
  cCountry& t = countryOf(targetId);
  // Points and the bloc's mark are spent before the roll, so a failed attempt uses them up too.
  i.addDiplomacyPoints(-exertPressureCost(initiatorId, targetId));
  switch (orientationBloc(i.orientation)) {
    case 1:
      t.doneExertPressureAllied = true;
      break;
    case 2:
      t.doneExertPressureAxis = true;
      break;
    case 3:
      t.doneExertPressureComintern = true;
      break;
    default:
      break;
  }
  int r = randomInt(1, 100);
  // With a chance of 30, rolls 1 to 30 succeed and 31 to 100 fail.
  if (exertPressureChance(initiatorId, targetId) < r) {
    text = formatStringBase(L"diplomacy_exert_pressure_country_tries_to_exert_pressure_on_country_but_fails",
                            i.getDisplayName(), t.getDisplayName());
    return;
  }
  const sGameConsts& g = globalConsts();
  int roll = rollDice(ruleValue(g, "ExertPressure/NumberOfDices"), ruleValue(g, "ExertPressure/SidesOfDice"),
                      ruleValue(g, "ExertPressure/Add"));
  int old = t.allianceEntry;
  // Similar countries push the target towards its alliance, different ones pull it away by the
  // same amount.
  t.addAllianceEntry(i.hasSimilarOrientation(t) ? roll : -roll);
  if (t.allianceEntry < 100) {
    text =
        formatStringBase(L"diplomacy_exert_pressure_alliance_entry_of_country_changed_pressure_from_country",
                         t.getDisplayName(), old, t.allianceEntry, i.getDisplayName());
    return;
  }
  // The target joins the bloc of its own orientation, not the initiator's alliance as such.
  t.joinAlliance(t.getOrientationAlliance());
  std::wstring bloc;
  t.formatOrientationAlliance(bloc);
  text = formatStringBase(L"diplomacy_exert_pressure_country_joins_alliance_pressure_from_country",
                          t.getDisplayName(), bloc, i.getDisplayName());
}

bool canStageCoup(int initiatorId, int targetId, std::wstring& text) {
  cCountry& i = countryOf(initiatorId);
  cCountry& t = countryOf(targetId);
  if (t.alliance != AL_NONE) {
    text = stringBaseText(L"diplomacy_can_coup_detat_only_in_neutral");
    return false;
  }
  if (t.isAtWarWithAnyone()) {
    text = stringBaseText(L"diplomacy_can_coup_detat_only_in_countries_not_at_war");
    return false;
  }
  // Only an identical orientation is refused. A similar but not equal one passes, which is why
  // stageCoup still has to test for similarity when the coup fails.
  if (i.orientation == t.orientation) {
    text = formatStringBase(L"diplomacy_can_coup_detat_same_orientation_of_country", t.getDisplayName());
    return false;
  }
  int price = coupDEtatCost(initiatorId, targetId);
  if (i.diplomacyPoints >= price) {
    text = formatStringBase(L"diplomacy_can_coup_detat_try_to_stage_in_country_cost_chance",
                            t.getDisplayName(), coupDEtatChance(initiatorId, targetId), price);
    return true;
  }
  text = notEnoughDp(price, i.diplomacyPoints);
  return false;
}

void stageCoup(int initiatorId, int targetId, std::wstring& text) {
  cCountry& i = countryOf(initiatorId);
  cCountry& t = countryOf(targetId);
  i.addDiplomacyPoints(-coupDEtatCost(initiatorId, targetId));
  // One roll decides success, and the price is already gone either way.
  int r = randomInt(1, 100);
  const sGameConsts& g = globalConsts();
  const std::wstring name = t.getDisplayName();
  if (coupDEtatChance(initiatorId, targetId) >= r) {
    std::wstring before, after;
    t.formatOrientation(before);
    // The names are taken on both sides of the shift because formatOrientation reads the current
    // state; before would otherwise show the new orientation.
    t.shiftOrientationAfterCoup(i.orientation);
    t.formatOrientation(after);
    int drop = rollOwn(g, "CoupDEtat/LossOfAlianceEntryInCaseOfFail", true);
    int old = t.allianceEntry;
    t.addAllianceEntry(-drop);
    text = formatStringBase(L"diplomacy_coup_detat_in_country_orientation_changed_alliance_entry_dropped",
                            name, before, after, old, t.allianceEntry);
    return;
  }
  bool similar = i.hasSimilarOrientation(t);
  int old = t.allianceEntry;
  // A failed coup by a different side drives the target towards its own bloc. One by a similar
  // side leaves the entry alone, and so its text mentions only the gain in strength.
  if (!similar) t.addAllianceEntry(rollOwn(g, "CoupDEtat/GrowthOfAlianceEntryInCaseOfFail", true));
  // The gain is truncated before use, so a rule value of 3.7 adds and reports 3.
  int gain = static_cast<int>(ruleValue(g, "CoupDEtat/PoliticalStrenghtInTargetGrowthInCaseOfFail"));
  t.addPoliticalStrength(gain);
  if (t.allianceEntry < 100) {
    if (similar)
      text = formatStringBase(L"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased",
                              name, name, gain);
    else
      text = formatStringBase(
          L"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased_alliance_entry_"
          L"increased",
          name, name, gain, old, t.allianceEntry);
    return;
  }
  // The orientation did not change in a failed coup, so the target joins the bloc it already
  // leaned to.
  t.joinAlliance(t.getOrientationAlliance());
  std::wstring bloc;
  t.formatOrientationAlliance(bloc);
  text = formatStringBase(
      L"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased_country_joins_alliance",
      name, name, gain, name, bloc);
}

}  // namespace vh
