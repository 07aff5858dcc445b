// The operand and effect tables, the validation of a name and its parameters, and the
// operands' values. Every number the script passes is checked before it indexes anything:
// a country, hex, node, commander or index outside the game logs an "[EVENT ERROR]" line and
// the operand yields 0.
#include "events/event_methods.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "countries/country.h"
#include "game/gra.h"
#include "turn/convoys.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

// Converts the parameter in slot i with eventIntegerParam. The slot number itself is not checked
// here, so a caller must pass a slot the operand has; the fractional parameters (a convoy's value)
// are read from op.params directly instead.
int intParam(const sEventOperand& op, int i) { return eventIntegerParam(op.params[static_cast<size_t>(i)]); }

// Returns 0.0 so that a caller can log and give the operand's value in one statement, as techValue
// does. The message prints the parameter after its conversion to an integer.
double invalid(const sEventOperand& op, int i, std::wstring_view why) {
  logEventMessage(wformat(L"[EVENT ERROR] line no. %i  method: \"%s\" - param%i(%i) invalid: %s", op.line,
                          op.method, i, intParam(op, i), std::wstring(why)));
  return 0.0;
}

// The country of parameter i, or null after the error line.
cCountry* countryArg(const sEventOperand& op, cGra& game, int i) {
  cCountry* c = game.country(intParam(op, i));
  if (!c) invalid(op, i, L"no such country");
  return c;
}

// Reads two neighbouring parameters, the column at i and the row at i + 1, so a table entry that
// uses it needs both. An error line names just the column's slot, even when the row is the one
// outside the map.
const sHex* hexArg(const sEventOperand& op, cGra& game, int i) {
  int col = intParam(op, i), row = intParam(op, i + 1);
  if (!game.map || !game.map->isInside(col, row)) {
    invalid(op, i, L"hex outside the map");
    return nullptr;
  }
  return game.map->getHex(col, row);
}

// The parameter is a node's id for the sea graph to look up, not a position in a list, so null is
// the sole sign of a bad one.
const sWezelGrafuMorz* nodeArg(const sEventOperand& op, cGra& game, int i) {
  const sWezelGrafuMorz* node = game.seaGraph.getNode(intParam(op, i));
  if (!node) invalid(op, i, L"no such sea node");
  return node;
}

// A 0-based index of parameter i into a list of n entries; -1 after the error line.
int indexArg(const sEventOperand& op, int i, int first, int n) {
  // Wide: an index of INT_MIN minus first would overflow.
  const int64_t k = int64_t{intParam(op, i)} - first;
  // With first 1 and n 14, parameter 1 gives k 0 and parameter 14 gives k 13; parameters 0 and 15
  // give -1 and 14, which are refused with the range [1,14] in the log.
  if (k < 0 || k >= n) {
    invalid(op, i, wformat(L"valid range [%i,%i]", first, first + n - 1));
    return -1;
  }
  // The narrowing is lossless, because k now lies between 0 and n - 1 and n is an int.
  return static_cast<int>(k);
}

// Land units are types 0 to 6 plus the Mulberry, whose type is tested by itself. The occupation
// operands and the choice of lists in unitCount both rest on this, so a new land type must be
// added here.
bool isLandType(int type) { return (type >= 0 && type <= 6) || type == UT_MULBERRY; }
// A hex holding a unit of another kind counts as not occupied by land forces.
bool hasLandUnit(const sHex& hex) { return hex.unit && isLandType(hex.unit->type); }

// Takes the country from parameter 0 and hands it to f only when it exists, so f may dereference
// it freely. The cast lets f return an integer, a flag or a real.
template <class F>
double onCountry(const sEventOperand& op, cGra& game, F&& f) {
  cCountry* c = countryArg(op, game, 0);
  return c ? static_cast<double>(f(*c)) : 0.0;
}

// Builds a whole operand function from one expression, which must name the country c, the
// parameter of the inner lambda. A comma outside parentheses in the expression would split it into
// two macro arguments and not compile.
#define COUNTRY_VALUE(expr)                                             \
  [](const sEventOperand& op, cGra& game) {                             \
    return onCountry(op, game, [](const cCountry& c) { return expr; }); \
  }

// Serves three operands through which: 0 reads the tech level, 1 the research progress, and any
// other value the investments. Parameter 1 is the tech field, 0 to 6 in all three.
double techValue(const sEventOperand& op, cGra& game, int which) {
  cCountry* c = countryArg(op, game, 0);
  if (!c) return 0.0;
  int b = intParam(op, 1);
  // A field above 6 reads 0 without an error line when the level is asked for, but is logged for
  // progress and investment. A negative field is logged for all three. For example, field 7 is
  // silent with which 0 and logged with which 1; both yield 0.
  if (b < 0 || b > 6) return which == 0 && b > 6 ? 0.0 : invalid(op, 1, L"valid range [0,6]");
  if (which == 0) return c->getTechLevel(b);
  if (which == 1) return c->researchProgress[static_cast<size_t>(b)];
  return c->techInvestments[static_cast<size_t>(b)];
}

// Gives 1 when the hex's controller belongs to the bloc in parameter 2 and, if needUnit is set, a
// land unit stands there too. The unit's owner plays no part. The name is passed in for the log
// alone.
double hexAlliance(const sEventOperand& op, cGra& game, bool needUnit, const wchar_t* name) {
  const sHex* hex = hexArg(op, game, 0);
  if (!hex) return 0.0;
  const cCountry* controller = hex->getController();
  // The null test must come before isMemberOfBloc is called on the controller. A land hex that
  // nobody controls ends here as well, with the same message as a sea hex.
  if (!controller || hex->isWater()) {
    logEventMessage(wformat(L"ERROR %s called with arg pointing hex (%d, %d) which is sea hex", name,
                            intParam(op, 0), intParam(op, 1)));
    return 0.0;
  }
  bool member = controller->isMemberOfBloc(intParam(op, 2));
  return member && (!needUnit || hasLandUnit(*hex)) ? 1.0 : 0.0;
}

// The work of the conditions evaluated on this thread (eventConditionWork).
thread_local uint64_t t_conditionWork = 0;

// A list of the game walked by an operand: a unit of work for every 32 entries. An entry of a
// list at the bounds costs 6 to 8 ns, a line of the log about 0.1 to 0.3 us: so a check at its budget
// takes about as long whatever its conditions read.
void addListWork(size_t entries) { t_conditionWork += entries / 32; }

// Works on any list of pointers to things with an ownerId and a type, so the reserves, land units,
// aircraft and ships share it. An unknown type matches nothing and gives 0.
template <class List>
int countOwned(const List& list, int owner, int type) {
  // Charged by the length of the list, not by the matches, since the loop visits all of it. The
  // division rounds down: 31 entries add nothing, 100 entries add 3.
  addListWork(list.size());
  int n = 0;
  for (const auto& u : list) n += u->ownerId == owner && u->type == type ? 1 : 0;
  return n;
}

// Adds up a country's units of one type, those in reserve and those in play. The type decides
// which lists in play are worth walking.
double unitCount(const sEventOperand& op, cGra& game) {
  cCountry* c = countryArg(op, game, 0);
  if (!c) return 0.0;
  int type = intParam(op, 1);
  // Both reserves are counted before the type is sorted into land, air or sea, so a type that fits
  // none of the branches below can still be found in reserve.
  int n = countOwned(game.reservePool, c->id, type) + countOwned(game.navalReserve, c->id, type);
  // Land units are spread over three lists: on land, carried by sea and landing. Type 3, for
  // instance, is summed over these three and the two reserves; leaving one out would make units
  // vanish from the count while they travel.
  if (isLandType(type))
    n += countOwned(game.landUnits, c->id, type) + countOwned(game.seaTransportedUnits, c->id, type) +
         countOwned(game.amphibiousUnits, c->id, type);
  else if (type >= UT_FIGHTER && type <= UT_STRATEGIC_BOMBER)
    n += countOwned(game.airUnits, c->id, type);
  else if (type >= UT_FIRST_SHIP && type <= UT_LAST_SHIP)
    n += countOwned(game.ships, c->id, type);
  return n;
}

double shipsInZone(const sEventOperand& op, cGra& game) {
  cCountry* c = countryArg(op, game, 0);
  const sWezelGrafuMorz* node = nodeArg(op, game, 1);
  // Both parameters are looked up before this test, so a script with a bad country and a bad node
  // gets both error lines at once.
  if (!c || !node) return 0.0;
  int type = intParam(op, 2), n = 0;
  addListWork(game.ships.size());
  // A ship without a fleet has no sea zone and is not counted; the fleet is tested before its node
  // id is read.
  for (const auto& s : game.ships)
    n += s->ownerId == c->id && s->type == type && s->fleet && s->fleet->seaNodeId == node->id ? 1 : 0;
  return n;
}

// Looks for one convoy of the country that runs from hex (parameters 1, 2) to hex (3, 4) and whose
// value lies beyond parameter 5, above it or below it as greater says. The first match ends the
// search.
double convoyExists(const sEventOperand& op, cGra& game, bool greater) {
  cCountry* c = countryArg(op, game, 0);
  if (!c || !game.convoys) return 0.0;
  const std::vector<cKonwoj>* list = game.convoys->of(c->id);
  if (!list) return 0.0;
  int fc = intParam(op, 1), fr = intParam(op, 2), tc = intParam(op, 3), tr = intParam(op, 4);
  double value = op.params[5];
  // The seventh parameter is optional: the table demands six, and an undefined slot 6 accepts a
  // convoy of any kind.
  bool anyKind = op.params[6] == kUndefinedEventParam;
  addListWork(list->size());
  for (const cKonwoj& k : *list) {
    // The coordinates of both ends are read next, so a convoy that lacks an end has to be passed
    // over first.
    if (!k.departure || !k.arrival) continue;
    if (k.departure->col != fc || k.departure->row != fr || k.arrival->col != tc || k.arrival->row != tr)
      continue;
    if (!anyKind && k.kind != intParam(op, 6)) continue;
    // Both comparisons are strict. A convoy worth exactly 50 meets neither "greater than 50" nor
    // "less than 50".
    if (greater ? k.value > value : k.value < value) return 1.0;
  }
  return 0.0;
}

// Reads a named constant of the country. The name goes to findKey, and the type in the key it
// returns chooses between the integer and the real reader.
double getConst(const sEventOperand& op, cGra& game) {
  cCountry* c = countryArg(op, game, 0);
  if (!c) return 0.0;
  std::string name;
  // The lookup takes a narrow string, so a character outside ASCII becomes '?'. Two names that
  // differ only in such characters therefore ask for the same constant. The test for ch >= 0
  // matters where wchar_t is signed.
  for (wchar_t ch : op.paramString0) name.push_back(ch >= 0 && ch < 128 ? static_cast<char>(ch) : '?');
  std::optional<sConstKey> key = c->consts.findKey(name);
  // A constant that was not found reads 0 with no error line, so a script can test one that has
  // not been set yet.
  if (!key) return 0.0;
  if (key->type == 0) return c->consts.readInt(*key);
  if (key->type == 1) return c->consts.readValue(*key);
  logEventMessage(
      wformat(L"[EVENT ERROR] line no. %i  method: \"%s\" - constant %s is neither integer nor real", op.line,
              op.method, op.paramString0));
  return 0.0;
}

// Each row holds the script's name, how many numeric and string parameters must be defined, and
// the function that computes the value. A last field, where given, tells conditionReads what the
// value depends on. The number is a minimum: the convoy operands demand six and read a seventh.
// Validation guarantees these slots, so a function that reads a further one must cope with its
// being undefined.
const std::vector<sOperandMethod> kOperands = {
    {L"Country.GetProductionPoints", 1, 0, COUNTRY_VALUE(c.productionPoints)},
    {L"Country.GetDiplomaticPoints", 1, 0, COUNTRY_VALUE(c.diplomacyPoints)},
    {L"Country.GetVP", 1, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* c = countryArg(op, game, 0);
       if (!c) return 0.0;
       // The points are counted in a call that does not charge for itself, so the cost is added
       // here as one walk over the cities. The same is done for other searches hidden in calls,
       // such as findCommander and isAtWarWithAnyone.
       addListWork(game.cities.size());
       return static_cast<double>(game.countCountryVictoryPoints(c->id));
     }},
    {L"Country.GetPoliticalStrength", 1, 0, COUNTRY_VALUE(c.politicalStrength)},
    {L"Country.GetAllianceEntry", 1, 0, COUNTRY_VALUE(c.allianceEntry)},
    {L"Country.GetSocialUnrest", 1, 0, COUNTRY_VALUE(c.socialUnrest)},
    {L"Country.HasWarWithCountry", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* a = countryArg(op, game, 0);
       cCountry* b = countryArg(op, game, 1);
       // The ids are read only once both countries are known to exist; a failed lookup gives 0,
       // the same as peace.
       return a && b && game.relations.isAtWar(a->id, b->id) ? 1.0 : 0.0;
     }},
    {L"Country.HadConvoyInSeaZone", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* c = countryArg(op, game, 0);
       const sWezelGrafuMorz* node = nodeArg(op, game, 1);
       return c && node && node->convoyOwnersThisTurn.count(c->id) ? 1.0 : 0.0;
     }},
    {L"Country.IsActive", 1, 0, COUNTRY_VALUE(c.isActive ? 1 : 0)},
    {L"Country.GetZoneOfInfluence", 1, 0, COUNTRY_VALUE(c.zoneOfInfluence)},
    {L"Country.GetOrientation", 1, 0, COUNTRY_VALUE(c.orientation)},
    {L"Flag.GetValue", 1, 0,
     [](const sEventOperand& op, cGra& game) {
       // The flag's index has to stay in parameter 0, because addOperandReads takes that slot as
       // the flag an OR_FLAG operand depends on.
       int i = intParam(op, 0);
       if (i < 0 || i >= static_cast<int>(game.eventFlags.size())) {
         logEventMessage(wformat(L"ERR: Flag.GetValue arg out of range: %d, max is %d", i, kEventFlagCount));
         return 0.0;
       }
       return static_cast<double>(game.eventFlags[static_cast<size_t>(i)]);
     },
     OR_FLAG},
    {L"Commander.GetLevel", 1, 0,
     [](const sEventOperand& op, cGra& game) {
       addListWork(game.commanders.size());
       const cCommander* c = game.findCommander(intParam(op, 0));
       return c ? static_cast<double>(c->skill) : 0.0;  // an unknown commander reads 0
     }},
    {L"System.GetRandomNumber", 2, 0,
     [](const sEventOperand& op, cGra&) {
       // A new number is drawn at each evaluation, so the same condition can turn out differently
       // with nothing in the game changed. OR_RANDOM passes this on to whoever uses
       // conditionReads.
       return static_cast<double>(randomInt(intParam(op, 0), intParam(op, 1)));
     },
     OR_RANDOM},
    {L"Hex.ControlledByAliance", 3, 0,
     [](const sEventOperand& op, cGra& game) {
       return hexAlliance(op, game, false, L"Hex.ControlledByAliance");
     }},
    {L"Hex.Occupied", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       const sHex* hex = hexArg(op, game, 0);
       return hex && hasLandUnit(*hex) ? 1.0 : 0.0;
     }},
    {L"Hex.OccupiedAndControlledByAlliance", 3, 0,
     [](const sEventOperand& op, cGra& game) {
       return hexAlliance(op, game, true, L"Hex.OccupiedAndControlledByAlliance");
     }},
    {L"Country.IsAIControlled", 1, 0, COUNTRY_VALUE(c.isHumanControlled() ? 0 : 1)},
    {L"Country.GetWarEconomy", 1, 0, COUNTRY_VALUE(c.warEconomy)},
    {L"Country.GetAlliance", 1, 0, COUNTRY_VALUE(c.alliance)},
    {L"Country.GetStrategicMovementPoints", 1, 0, COUNTRY_VALUE(c.strategicMovePointsMax)},
    {L"Country.IsAtWar", 1, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* c = countryArg(op, game, 0);
       if (!c) return 0.0;
       addListWork(game.countries.size());
       return c->isAtWarWithAnyone() ? 1.0 : 0.0;
     }},
    {L"Country.GetShipsAmountInSeaZone", 3, 0, shipsInZone},
    {L"Hex.ControlledByCountry", 3, 0,
     [](const sEventOperand& op, cGra& game) {
       const sHex* hex = hexArg(op, game, 0);
       // Parameter 2 is compared as a plain id without a lookup, so a country that does not exist
       // causes no error line here.
       return hex && hex->controllerId == intParam(op, 2) ? 1.0 : 0.0;
     }},
    {L"Country.GetUnitPurchasePreferences", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* c = countryArg(op, game, 0);
       // Scripts count the 14 preferences from 1 while the array starts at 0. When the country is
       // unknown the index is not checked, which keeps the log to one error line.
       int k = c ? indexArg(op, 1, 1, 14) : -1;
       return k < 0 ? 0.0 : c->aiData.NewUnitPurchasePreferences[static_cast<size_t>(k)];
     }},
    {L"Country.GetTechLevel", 2, 0,
     [](const sEventOperand& op, cGra& game) { return techValue(op, game, 0); }},
    {L"Country.GetSTP", 1, 0, COUNTRY_VALUE(c.seaTransportPoints)},
    {L"Country.GetAIP", 1, 0, COUNTRY_VALUE(c.amphibiousPoints)},
    {L"Country.GetAICarrierTargetsPriorities", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* c = countryArg(op, game, 0);
       // Nine priorities, numbered from 1 in scripts: parameter 9 reads entry 8.
       int k = c ? indexArg(op, 1, 1, 9) : -1;
       return k < 0 ? 0.0 : c->aiData.CarrierTargetsPriorities[static_cast<size_t>(k)];
     }},
    {L"Get.WinterBattle", 0, 0, [](const sEventOperand&, cGra& game) { return double(game.winterBattle); }},
    {L"Get.WinterMove", 0, 0, [](const sEventOperand&, cGra& game) { return double(game.winterMove); }},
    {L"Country.GetWinterBattle", 1, 0, COUNTRY_VALUE(c.winterBattleModifier)},
    {L"Country.GetWinterMove", 1, 0, COUNTRY_VALUE(c.winterMoveModifier)},
    {L"Get.MudBattle", 0, 0, [](const sEventOperand&, cGra& game) { return double(game.mudBattle); }},
    {L"Get.MudMove", 0, 0, [](const sEventOperand&, cGra& game) { return double(game.mudMove); }},
    {L"Country.GetMudBattle", 1, 0, COUNTRY_VALUE(c.mudBattleModifier)},
    {L"Country.GetMudMove", 1, 0, COUNTRY_VALUE(c.mudMoveModifier)},
    {L"Country.GetMaxNumberOfFrontsForSeaInvasion", 1, 0,
     COUNTRY_VALUE(c.aiData.MaxNumberOfFrontsForSeaInvasion)},
    {L"Country.GetTechResearchProgress", 2, 0,
     [](const sEventOperand& op, cGra& game) { return techValue(op, game, 1); }},
    {L"Country.GetTechInvestment", 2, 0,
     [](const sEventOperand& op, cGra& game) { return techValue(op, game, 2); }},
    {L"AI.IsSeaZonePatrolled", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* c = countryArg(op, game, 0);
       if (!c) return 0.0;
       // The zone is matched against the keys of the patrol list as it stands; an id that is no
       // sea node is simply not found and reads 0.
       int zone = intParam(op, 1);
       addListWork(c->aiData.SeaZonesToPatrol.size());
       for (const sAiPair& p : c->aiData.SeaZonesToPatrol)
         if (p.key == zone) return 1.0;
       return 0.0;
     }},
    {L"Game.GetCurrentTurn", 0, 0, [](const sEventOperand&, cGra& game) { return double(game.turn); }},
    {L"Country.GetUpkeepCost", 1, 0, COUNTRY_VALUE(c.unitUpkeepModifier)},
    {L"Country.GetMaxSafeMoveCost", 1, 0, COUNTRY_VALUE(c.aiData.MaxSafeMoveCost)},
    {L"Country.GetMaxCoveringUnitDistance", 1, 0, COUNTRY_VALUE(c.aiData.MaxCoveringUnitDistance)},
    {L"Country.GetMaxUnitCountOnFront", 1, 0, COUNTRY_VALUE(c.aiData.MaxUnitCountOnFront)},
    {L"Country.GetMinRatioToPatchFront", 1, 0, COUNTRY_VALUE(c.aiData.MinRatioToPatchFront)},
    {L"Country.GetDesiredLandForcesStructure", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* c = countryArg(op, game, 0);
       int k = c ? indexArg(op, 1, 1, 5) : -1;
       return k < 0 ? 0.0 : c->aiData.DesiredLandForcesStructure[static_cast<size_t>(k)];
     }},
    {L"Country.GetUnitCount", 2, 0, unitCount},
    {L"Country.GetOverrideNavalSupremacy", 1, 0, COUNTRY_VALUE(c.aiData.OverrideNavalSupremacy ? 1 : 0)},
    {L"City.WasBombed", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       const sHex* hex = hexArg(op, game, 0);
       return hex && hex->city && hex->city->bombingLosses > 0 ? 1.0 : 0.0;
     }},
    {L"City.GetOwnSupply", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       const sHex* hex = hexArg(op, game, 0);
       if (!hex) return 0.0;
       // A valid hex without a city reads -1, which a script can tell from a city whose supply is
       // 0. A hex outside the map reads 0 like other bad parameters.
       return hex->city ? static_cast<double>(hex->city->supply) : -1.0;
     }},
    {L"Port.GetSize", 1, 0,
     [](const sEventOperand& op, cGra& game) {
       const sWezelGrafuMorz* node = nodeArg(op, game, 0);
       return node ? static_cast<double>(node->sizeCurrent) : 0.0;
     }},
    {L"Country.GetDifficultyLevel", 1, 0, COUNTRY_VALUE(c.difficultyLevel)},
    {L"Hex.OccupiedByUnitOwnedByCountry", 3, 0,
     [](const sEventOperand& op, cGra& game) {
       const sHex* hex = hexArg(op, game, 0);
       return hex && hasLandUnit(*hex) && hex->unit->ownerId == intParam(op, 2) ? 1.0 : 0.0;
     }},
    {L"Country.GetConst", 1, 1, getConst},
    {L"AI.GetSeaZoneToPatrolEnemyBomberMaxValue", 1, 0,
     COUNTRY_VALUE(c.aiData.SeaZoneToPatrolEnemyBomberMaxValue)},
    {L"Unit.IsNavalUnitAlive", 1, 0,
     [](const sEventOperand& op, cGra& game) {
       int id = intParam(op, 0);
       // Charged for both lists before the search, even when the ship turns up in the first one.
       addListWork(game.ships.size() + game.navalReserve.size());
       // A ship held in the naval reserve counts as alive too, so both places are searched before
       // the answer is 0.
       if (game.findShip(id)) return 1.0;
       for (const auto& s : game.navalReserve)
         if (s->id == id) return 1.0;
       return 0.0;
     }},
    {L"AI.GetDesiredTechLevel", 2, 0,
     [](const sEventOperand& op, cGra& game) {
       cCountry* c = countryArg(op, game, 0);
       // Unlike the other AI lists, this one is numbered from 0 in scripts, so 0 to 6 are valid
       // and match the tech fields of techValue.
       int k = c ? indexArg(op, 1, 0, 7) : -1;
       return k < 0 ? 0.0 : c->aiData.DesiredTechLevels[static_cast<size_t>(k)];
     }},
    {L"Country.ConvoyExistWithValueGreaterThan", 6, 0,
     [](const sEventOperand& op, cGra& game) { return convoyExists(op, game, true); }},
    {L"Country.ConvoyExistWithValueLessThan", 6, 0,
     [](const sEventOperand& op, cGra& game) { return convoyExists(op, game, false); }},
    // A scenario author's probe: logs where it stands and compares as 666. It shows no box, so
    // a forgotten one never stops the worker.
    {kDebugOperand, 1, 0,
     [](const sEventOperand& op, cGra&) {
       logEventMessage(wformat(L"Debug operand at line %i evaluated: 666", op.line));
       return 666.0;
     },
     OR_NOTHING},
};

#undef COUNTRY_VALUE

// Each row gives a name and the least number of numeric and string parameters; Country.SetConst,
// for example, needs one number and two strings. The rows carry no function: dispatchEventEffect
// runs the effect by its name, so a new row also needs a branch there. EW_FLAG marks the two
// effects that write an event flag.
const std::vector<sEffectMethod> kEffects = {
    {L"Country.ChangeDiplomaticPoints", 2, 0},
    {L"Country.ChangeProductionPoints", 2, 0},
    {L"Country.ChangePoliticalStrength", 2, 0},
    {L"Country.ChangeAllianceEntry", 2, 0},
    {L"Country.SetAlliance", 2, 0},
    {L"Country.ChangeSocialUnrest", 2, 0},
    {L"Country.ChangeWarEconomy", 2, 0},
    {L"Country.SetDiplomaticPoints", 2, 0},
    {L"Country.SetProductionPoints", 2, 0},
    {L"Country.SetPoliticalStrength", 2, 0},
    {L"Country.SetAllianceEntry", 2, 0},
    {L"Country.SetSocialUnrest", 2, 0},
    {L"Country.SetWarEconomy", 2, 0},
    {L"Country.DeclareWarOnCountry", 2, 0},
    {L"Country.SetZoneOfInfluence", 2, 0},
    {L"Country.SetOrientation", 2, 0},
    {L"Flag.SetValue", 2, 0, EW_FLAG},
    {L"Flag.ChangeValue", 2, 0, EW_FLAG},
    {L"Commander.ChangeLevel", 2, 0},
    {L"Commander.SetLevel", 2, 0},
    {L"Commander.AddNew", 3, 1},
    {L"HexStripe.ChangeControllerAndOwner", 4, 0},
    {L"HexStripe.ChangeControllerOwnerAndOriginalOwner", 4, 0},
    {L"Country.ChangeTerritoryControllerOwnerAndOriginalOwner", 2, 0},
    {L"Country.ChangeTerritoryController", 2, 0},
    {L"Country.UnFreezeAllUnits", 1, 0},
    {L"AI.AddInvasionTarget", 4, 0},
    {L"AI.SetMakesSeaInvasionsParameter", 2, 0},
    {L"Country.SetFreezeLevelForAllFreezedUnits", 2, 0},
    {L"Unit.Teleport", 4, 0},
    {L"AI.RemoveDoNotAttackCity", 3, 0},
    {L"Unit.Unfreeze", 2, 0},
    {L"Country.KillAllLandUnits", 1, 0},
    {L"Country.KillAllAirUnits", 1, 0},
    {L"Country.KillAllNavalUnits", 1, 0},
    {L"Country.ChangeOwnershipOfAllNavalUnits", 2, 0},
    {L"Country.ChangeOwnershipOfAllAirUnits", 2, 0},
    {L"Country.KillAllUnitsInReserve", 1, 0},
    {L"Country.SetActive", 2, 0},
    {L"AI.AddCountryToPress", 2, 0},
    {L"Hex.SetFortLevel", 3, 0},
    {L"Hex.AddRailroads", 2, 0},
    {L"Hex.RemoveRailroads", 2, 0},
    {L"City.SetProductionPoints", 3, 0},
    {L"City.ChangeProductionPoints", 3, 0},
    {L"City.SetOwnSupply", 3, 0},
    {L"City.ChangeOwnSupply", 3, 0},
    {L"AI.SetDesiredStrategicMovementPoints", 2, 0},
    {L"AI.SetDesiredTechLevel", 3, 0},
    {L"Hex.KillUnit", 2, 0},
    {L"Country.ChangeEffectivityOfAllUnits", 3, 0},
    {L"Country.AddConvoy", 7, 0},
    {L"Country.RemoveConvoy", 6, 0},
    {L"Area.ChangeEffectivityOfAllUnits", 6, 0},
    {L"Hex.AddLandUnit", 6, 1},
    {L"Hex.AddLandUnitWithExp", 7, 1},
    {L"Country.NewUnitPurchasePreferences", 3, 0},
    {L"Hex.AddMulberry", 3, 1},
    {L"Hex.AddAirUnit", 6, 1},
    {L"Hex.AddNavalUnit", 2, 1},
    {L"SeaNode.AddNavalUnit", 3, 1},
    {L"SeaNode.AddLandUnit", 6, 1},
    {L"SeaNode.AddLandUnitWithDest", 8, 1},
    {L"SeaNode.AddLandingLandUnit", 8, 1},
    {L"Port.SetSize", 2, 0},
    {L"Port.ChangeSize", 2, 0},
    {L"Country.SetTechLevel", 3, 0},
    {L"Country.ChangeTechLevel", 3, 0},
    {L"Country.SetTechResearchProgress", 3, 0},
    {L"Country.SetTechInvestment", 3, 0},
    {L"Country.ChangeSTP", 2, 0},
    {L"Country.ChangeAIP", 2, 0},
    {L"Country.SetWinterBattle", 2, 0},
    {L"Country.SetOverrideNavalSupremacy", 1, 0},
    {L"Country.SetWinterMove", 2, 0},
    {L"Country.SetMudBattle", 2, 0},
    {L"Country.SetMudMove", 2, 0},
    {L"New.StartWinterArea", 5, 0},
    {L"New.EndWinterArea", 4, 0},
    {L"New.StartMudArea", 5, 0},
    {L"New.EndMudArea", 4, 0},
    {L"AI.SetMaxNumberOfFrontsForSeaInvasion", 2, 0},
    {L"AI.AddExtraCityToGarrison", 3, 0},
    {L"AI.AddDoNotAttackCity", 3, 0},
    {L"AI.RemoveInvasionTarget", 3, 0},
    {L"AI.AddSeaZoneToPatrolList", 3, 0},
    {L"AI.RemoveSeaZoneFromPatrolList", 2, 0},
    {L"AI.AddPortForObligatoryInvasion", 4, 0},
    {L"AI.RemovePortForObligatoryInvasion", 3, 0},
    {L"AI.TransportUnitsToFrontsBySea", 2, 0},
    {L"AI.SetMultipleSideAttackPreferences", 4, 0},
    {L"AI.SetOneSideAttackPreferences", 4, 0},
    {L"Country.MakePeace", 2, 0},
    {L"Unit.Freeze", 3, 0},
    {L"Unit.FreezeIfOwnedByCountry", 4, 0},
    {L"Hex.ChangeFortLevel", 3, 0},
    {L"City.SetType", 3, 0},
    {L"Country.ChangeSMP", 2, 0},
    {L"Hex.AddUnitAndPassControlOverHexIfEmpty", 6, 1},
    {L"Hex.AddLandUnitAndPassControlOverHexIfEmpty", 6, 1},
    {L"City.FirePartisans", 6, 1},
    {L"Country.ChangeUpkeepCost", 2, 0},
    {L"Country.SetUpkeepCost", 2, 0},
    {L"Country.SetMaxSafeMoveCost", 2, 0},
    {L"Country.SetDesiredLandForcesStructure", 3, 0},
    {L"Country.SetMinRatioToPatchFront", 2, 0},
    {L"Country.SetMaxUnitCountOnFront", 2, 0},
    {L"Country.SetMaxCoveringUnitDistance", 2, 0},
    {L"Country.DamageRandomShipsInSeaZone", 4, 0},
    {L"Country.ChangeMonthsToReachWarfareDoctrineLevel", 2, 0},
    {L"Country.ChangeTechInvestment", 3, 0},
    {L"Country.ChangeTechResearchProgress", 3, 0},
    {L"Unit.Remove", 3, 0},
    {L"View.CenterAt", 2, 0},
    {L"AI.SetFortLevelToHoldAtAllCost", 2, 0},
    {L"Country.SetConst", 1, 2},
    {L"Country.ChangeConst", 2, 1},
    {L"AI.SetSeaZoneToPatrolEnemyBomberMaxValue", 2, 0},
    {L"Unit.KillNavalUnitByID", 1, 0},
    {L"Country.MoveAllUnitsOfKindToReserve", 2, 0},
    {L"Unit.KillRandomNavalUnitOfKind", 1, 0},
    {L"Country.AnnexOtherCountry", 2, 0},
    {L"Country.SetAICarrierTargetsPriorities", 9, 0},
    {L"Country.ChangeAICarrierTargetsPriorities", 3, 0},
};

// These names must agree with the comparisons in sEventExpression::evaluate. A name added here
// alone would pass validation and then make its expressions false.
const wchar_t* const kOperators[] = {L"equals", L"notEquals",      L"greater",
                                     L"less",   L"greaterOrEqual", L"lessOrEqual"};

}  // namespace

const std::vector<sOperandMethod>& operandMethods() { return kOperands; }
const std::vector<sEffectMethod>& effectMethods() { return kEffects; }

// Compares whole names, case included, from the top of the table, so the first of two equal names
// would win. The pointer leads into a constant table and stays valid; null means the name is
// unknown.
const sOperandMethod* findOperandMethod(std::wstring_view name) {
  for (const sOperandMethod& m : kOperands)
    if (name == m.name) return &m;
  return nullptr;
}

const sEffectMethod* findEffectMethod(std::wstring_view name) {
  for (const sEffectMethod& m : kEffects)
    if (name == m.name) return &m;
  return nullptr;
}

// A parameter counts as missing when it equals kUndefinedEventParam, so a script cannot pass that
// very number as a value.
bool sEventOperand::hasAnyParam() const {
  return std::any_of(params.begin(), params.end(), [](double v) { return v != kUndefinedEventParam; });
}

bool sEventOperand::requireParam(int index) const {
  if (index < 0 || index > 9) return false;
  if (params[static_cast<size_t>(index)] != kUndefinedEventParam) return true;
  logEventMessage(wformat(L"ERROR: param %i for operand at line %i must be defined!", index, line));
  return false;
}

// Here n is a count, not an index: 3 checks parameters 0, 1 and 2. The first missing one ends the
// check, so later gaps are not logged until it is filled. A count of 0 passes.
bool sEventOperand::requireParams(int n) const {
  if (n > 9) return false;
  for (int i = 0; i < n; ++i)
    if (!requireParam(i)) return false;
  return true;
}

// An operand has a single string, so a demand for more than one fails without a message. An empty
// string counts as undefined.
bool sEventOperand::requireParamStrings(int s) const {
  if (s > 1) return false;
  if (s == 1 && paramString0.empty()) {
    logEventMessage(wformat(L"ERROR: paramString%i for operand at line %i is not defined!", 0, line));
    return false;
  }
  return true;
}

namespace {

// An operand's checks, each logging its message; `recognised` becomes true when the method is
// one of the table's with its parameters.
bool checkOperand(const sEventOperand& op, bool* recognised) {
  // An operand has to be either a method or a constant. This test and the next settle that first,
  // so the later steps deal with exactly one of them.
  if (op.method.empty() && !op.hasConst()) {
    logEventMessage(
        wformat(L"ERROR: operand element at line %i has neither 'method' nor 'constValue' attribute. "
                L"It must have one of them defined",
                op.line));
    return false;
  }
  if (!op.method.empty() && op.hasConst()) {
    // The leading 'n' is the message as scenario authors know it.
    logEventMessage(
        wformat(L"nERROR: operand element at line %i has both 'method' and 'constValue' attributes "
                L"defined. Only one of them can be defined",
                op.line));
    return false;
  }
  // The parameters are checked before the method is marked as recognised, so a known name with a
  // missing parameter fails with its own message and never reaches the unknown-method one.
  if (const sOperandMethod* m = findOperandMethod(op.method)) {
    if (!op.requireParams(m->numeric)) return false;
    if (m->strings > 0 && !op.requireParamStrings(m->strings)) return false;
    *recognised = true;
  }
  if (!*recognised && !op.hasConst()) {
    logEventMessage(
        wformat(L"ERROR: operand element at line %i has unknown method (%s)", op.line, op.method));
    return false;
  }
  // Just a warning: evaluate() returns the constant without looking at the parameters, so the
  // operand remains usable.
  if (op.hasConst() && op.hasAnyParam())
    logEventMessage(
        wformat(L"WARNING: operand element at line %i has defined 'constValue' attribute and at least "
                L"one from param0..param9 attributes.",
                op.line));
  return true;
}

}  // namespace

// Stores the outcome in the operand itself. The const evaluation of an expression calls
// checkOperand with local copies instead.
bool validateOperandMethod(sEventOperand& op) { return checkOperand(op, &op.recognised); }

bool validateEventOperator(const sEventExpression& expression) {
  for (const wchar_t* o : kOperators)
    if (expression.op == o) return true;
  logEventMessage(wformat(L"ERROR: attribute 'value' of <operator> at line %i has incorrect value (%s)",
                          expression.line, expression.op));
  return false;
}

bool validateEffectMethod(sEventEffect& effect) {
  // Cleared first, so an effect validated before and changed since cannot keep an old true; the
  // early return below for missing parameters leaves it false.
  effect.recognised = false;
  if (const sEffectMethod* m = findEffectMethod(effect.method)) {
    // The numbers are checked before the strings, and a missing number hides the message about a
    // missing string until it is put right.
    if (!effect.requireParams(m->numeric) || !effect.requireParamStrings(m->strings)) return false;
    effect.recognised = true;
  }
  if (!effect.recognised) {
    logEventMessage(
        wformat(L"ERROR: Effect at line %i has unknown method (%s)!", effect.line, effect.method));
    return false;
  }
  return true;
}

bool dispatchEventEffect(const sEventEffect& effect, std::vector<std::wstring>& infoTexts) {
  // Every name of the effect table has its branch (a test checks); an unknown name does nothing
  // and writes nothing.
  if (!isBuiltEventEffect(effect.method)) return false;
  return executeEventEffect(effect, infoTexts);
}

// --- what a condition reads

namespace {

void addOperandReads(const sEventOperand& op, sConditionReads& reads) {
  if (op.hasConst()) return;  // evaluate() gives the constant whatever the method
  const sOperandMethod* m = findOperandMethod(op.method);
  // A name that is not in the table is treated as reading the game, the broadest answer, so that a
  // dependency is not left out.
  switch (m ? m->reads : OR_GAME) {
    case OR_FLAG:
      // The index is recorded as the script gives it, with no range check; evaluation is what logs
      // a bad one and reads 0.
      reads.flags.push_back(intParam(op, 0));
      break;
    case OR_RANDOM:
      reads.random = true;
      break;
    case OR_NOTHING:
      break;
    case OR_GAME:
      reads.game = true;
  }
}

// Collects from both sides of each expression and from nested conditions at any depth. Evaluation
// may stop early, so the result covers all it could read, not what one run did read.
void addConditionReads(const sEventCondition& c, sConditionReads& reads) {
  for (const sEventExpression& e : c.expressions) {
    addOperandReads(e.left, reads);
    addOperandReads(e.right, reads);
  }
  for (const sEventCondition& sub : c.subConditions) addConditionReads(sub, reads);
}

}  // namespace

sConditionReads conditionReads(const sEventCondition& condition) {
  sConditionReads reads;
  addConditionReads(condition, reads);
  // std::unique drops only neighbouring duplicates, so the flags must be sorted first: 3, 1, 3
  // becomes 1, 3, 3 and then 1, 3.
  std::sort(reads.flags.begin(), reads.flags.end());
  reads.flags.erase(std::unique(reads.flags.begin(), reads.flags.end()), reads.flags.end());
  return reads;
}

// --- evaluation

uint64_t eventConditionWork() { return t_conditionWork; }

double sEventOperand::evaluate() const {
  // A constant is returned before the game and the method are looked up, so it works even when no
  // game is loaded.
  if (hasConst()) return constValue;
  cGra* game = gGame();
  const sOperandMethod* m = findOperandMethod(method);
  // An unknown method and an absent game share this exit, since the function in the table needs a
  // game to refer to.
  if (!m || !game) {
    logEventMessage(
        wformat(L"CRICITAL: Could not resolve operand at line %i! Method=%s unknown?", line, method));
    return 0.0;
  }
  return m->value(*this, *game);
}

bool sEventExpression::evaluate() const {
  // Checked again at every evaluation, its messages (the constValue warning too) logged again.
  bool leftKnown = left.recognised, rightKnown = right.recognised;
  bool ok = checkOperand(left, &leftKnown);
  // The check stands before "&& ok" so that it runs even when the left side has failed. Turned
  // round, the short circuit would skip it and the author would see the errors one at a time.
  ok = checkOperand(right, &rightKnown) && ok;
  ok = validateEventOperator(*this) && ok;
  if (!ok) {  // never after validation: the expression is then false, and the game goes on
    logEventMessage(L"CRITICAL: Expression was incorrect. Terminating program. See errors above.");
    return false;
  }
  logLine(L"Expression OK, starting resolving it...");
  // An expression costs one unit, on top of what its operands add for the lists they walk. One
  // that failed its checks adds nothing.
  ++t_conditionWork;
  // Two separate statements fix the order, left before right, so random draws and log lines come
  // in the order of the script.
  double l = left.evaluate();
  double r = right.evaluate();
  // The doubles are compared exactly, without a tolerance. Whole numbers of ordinary size are
  // unaffected, but a computed real of 0.30000000000000004 does not equal 0.3.
  if (op == L"equals") return l == r;
  if (op == L"notEquals") return l != r;
  if (op == L"greater") return l > r;
  if (op == L"less") return l < r;
  if (op == L"greaterOrEqual") return l >= r;
  if (op == L"lessOrEqual") return l <= r;
  return false;
}

bool sEventCondition::evaluate() const {
  // A condition with nothing in it holds. Nested inside one of kind 1, an empty condition
  // therefore makes the whole true.
  if (empty()) return true;
  // Kind 1 needs one true member; any other kind needs all of them to be true.
  const bool any = kind == 1;
  // One test serves both kinds, as any is also the result that settles the matter: the first true
  // decides kind 1, the first false decides the others. What follows is not evaluated, so its log
  // lines, work and random draws do not happen. Expressions go before nested conditions.
  for (const sEventExpression& e : expressions)
    if (e.evaluate() == any) return any;
  for (const sEventCondition& c : subConditions)
    if (c.evaluate() == any) return any;
  // Reached when no member settled it. Under kind 1 all were false and the result is false;
  // otherwise all were true and the result is true.
  return !any;
}

}  // namespace vh
