// Every effect of the event script on the sample scenario: each family changes what it names,
// and afterwards every unit stands in exactly one list, one to a hex, fleets and ships agree,
// and owners and controllers name real countries. The refusals of bad arguments in one table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/helpers.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "events/event_effects.h"
#include "events/event_methods.h"
#include "events/sample_game.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "test_paths.h"
#include "test_util.h"
#include "turn/convoys.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/sea_graph.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

using vhtest::SampleGame;

// Builds one script line as the executor receives it. The numbers fill e.params from slot 0 in the
// order written, and slots past the end of the list keep what sEventEffect gives them. The list
// must not be longer than e.params, because the loop copies without a bound; the longest list used
// here has nine numbers. What s0 means depends on the method: a unit name, the path of a constant
// or a commander's name.
sEventEffect effect(const wchar_t* method, std::vector<double> params, std::wstring s0 = L"Event unit") {
  sEventEffect e;
  e.method = method;
  e.line = 9;
  for (size_t i = 0; i < params.size(); ++i) e.params[i] = params[i];
  e.paramString0 = std::move(s0);
  return e;
}

// Hands the effect to the executor and returns its verdict. The information texts go to the
// caller's vector when one is given, otherwise to a local one that is dropped. Both branches of
// the conditional are lvalues of one type, so the reference binds to the caller's vector itself
// and not to a copy.
bool run(const sEventEffect& e, std::vector<std::wstring>* info = nullptr) {
  std::vector<std::wstring> texts;
  return executeEventEffect(e, info ? *info : texts);
}

// The invariants every effect keeps. Failures name the broken rule.
void expectConsistent(cGra& g) {
  // Keyed by address, so a unit found in two lists, or twice in one, reaches 2. The map is used
  // again below to ask whether a ship held by a fleet still belongs to a list.
  std::map<const cUnit*, int> seen;
  // A generic lambda, because the lists own different unit classes; each pointer converts to the
  // common base cUnit for the key.
  auto count = [&](const auto& list) {
    for (const auto& u : list) ++seen[u.get()];
  };
  count(g.landUnits);
  count(g.seaTransportedUnits);
  count(g.amphibiousUnits);
  count(g.airUnits);
  count(g.ships);
  count(g.reservePool);
  count(g.navalReserve);
  for (const auto& [u, n] : seen) EXPECT_EQ(n, 1) << "unit in more than one list: " << toUtf8(u->name);

  // From the unit to its hex. The ASSERT leaves just this lambda, which is enough to keep getHex
  // from being asked for a place off the map; the remaining units are still checked. A Mulberry is
  // the one type allowed to stand on water.
  auto onMap = [&](const cUnit* u) {
    ASSERT_TRUE(g.map->isInside(u->col, u->row)) << toUtf8(u->name);
    EXPECT_EQ(g.map->getHex(u->col, u->row)->unit, u) << "hex does not hold " << toUtf8(u->name);
    EXPECT_FALSE(u->inReserve) << toUtf8(u->name);
    EXPECT_FALSE(g.map->getHex(u->col, u->row)->isWater() && u->type != UT_MULBERRY) << toUtf8(u->name);
  };
  for (const auto& u : g.landUnits) onMap(u.get());
  for (const auto& u : g.airUnits) onMap(u.get());
  for (const auto& u : g.reservePool) {
    EXPECT_TRUE(u->inReserve) << toUtf8(u->name);
    // Column -1 is the mark of a unit that stands nowhere. A unit moved to the reserve with its
    // old column kept would fail here.
    EXPECT_EQ(u->col, -1) << toUtf8(u->name);
  }
  // One unit per hex, and the hex's unit is one of the on-map lists.
  for (size_t i = 0; i < g.map->hexCount(); ++i) {
    const sHex& h = g.map->hexData()[i];
    // An upper bound alone: id 0 passes, and an id above the number of countries fails.
    EXPECT_LE(h.controllerId, g.countryCount()) << h.column << "," << h.row;
    EXPECT_LE(h.ownerId, g.countryCount()) << h.column << "," << h.row;
    if (!h.unit) continue;
    // From the hex back to its unit, the opposite direction of onMap. A unit that moved while its
    // old hex kept the pointer shows up here, since its col and row then name another hex.
    EXPECT_EQ(h.unit->col, h.column);
    EXPECT_EQ(h.unit->row, h.row);
    // The lookup compares addresses in the land and air lists, the two whose units stand on the
    // map. A hex pointing at a reserve, transported or naval unit therefore fails.
    bool listed =
        std::any_of(g.landUnits.begin(), g.landUnits.end(),
                    [&](const auto& u) { return u.get() == h.unit; }) ||
        std::any_of(g.airUnits.begin(), g.airUnits.end(), [&](const auto& u) { return u.get() == h.unit; });
    EXPECT_TRUE(listed) << "hex " << h.column << "," << h.row << " holds a unit of no on-map list";
  }
  // Fleets and ships agree.
  for (const auto& f : g.fleets) {
    EXPECT_NE(g.country(f->ownerId), nullptr);
    // The link between fleet and ship is stored on both sides, so it is checked from both: here
    // each ship a fleet holds must name that fleet, and further down each ship naming a fleet must
    // be among its ships.
    for (const cJednostkaMorska* s : f->ships) {
      EXPECT_EQ(s->fleet, f.get()) << toUtf8(s->name);
      EXPECT_EQ(seen.count(s), 1u) << "fleet holds a freed ship";
    }
  }
  // A ship without a fleet is accepted here and skipped; the check is for one that names a fleet
  // which does not hold it.
  for (const auto& s : g.ships)
    if (s->fleet) {
      const auto& ships = s->fleet->ships;
      EXPECT_NE(std::find(ships.begin(), ships.end(), s.get()), ships.end()) << toUtf8(s->name);
    }
  for (const auto& s : g.navalReserve) EXPECT_EQ(s->fleet, nullptr) << toUtf8(s->name);
  // A carried unit and its transporter point at each other. The ASSERT leaves the whole function
  // on a null transporter, because the next line reads through it.
  for (const auto* list : {&g.seaTransportedUnits, &g.amphibiousUnits})
    for (const auto& u : *list) {
      ASSERT_NE(u->transporter, nullptr) << toUtf8(u->name);
      EXPECT_EQ(u->transporter->carriedUnit, u.get());
    }
  // Covers the units of all seven lists at once, since seen holds each of them as a key.
  for (const auto& [u, n] : seen) EXPECT_NE(g.country(u->ownerId), nullptr) << toUtf8(u->name);
}

// Driven by the table itself, so a method added to effectMethods() without code behind it fails
// here with its name.
TEST(EventEffectsSample, EveryEffectOfTheTableIsBuilt) {
  for (const sEffectMethod& m : effectMethods()) EXPECT_TRUE(isBuiltEventEffect(m.name)) << toUtf8(m.name);
}

// Each effect of the table once with plain numbers: none may end the process or break the lists.
TEST(EventEffectsSample, EveryEffectRunsOnTheSample) {
  // One game serves the whole table, so an effect meets whatever the effects before it left
  // behind. Checking after each one ties a broken rule to the effect that has just run.
  SampleGame s;
  // The computer plays everybody: a human country's doctrine step would leave a dialog behind.
  for (const auto& c : s.g().countries) c->humanControlled = false;
  for (const sEffectMethod& m : effectMethods()) {
    // The same nine numbers go to each method, whatever it reads them as. Many combinations may be
    // refused, which is why the result of run is not looked at: what counts is that the lists stay
    // consistent.
    sEventEffect e = effect(m.name, {1, 2, 3, 4, 5, 6, 1, 1, 1});
    e.paramString1 = L"3";
    run(e);
    expectConsistent(s.g());
  }
}

TEST(EventEffectsSample, CountryPointsAndPoliticalValues) {
  SampleGame s;
  cCountry& c = *s.g().country(2);
  // The old values are kept because the two Set effects below add to them instead of replacing
  // them.
  const int dp = c.diplomacyPoints;
  const double pp = c.productionPoints;
  ASSERT_TRUE(run(effect(L"Country.SetDiplomaticPoints", {2, 5})));
  EXPECT_EQ(c.diplomacyPoints, dp + 5);  // adds, as scripts expect
  ASSERT_TRUE(run(effect(L"Country.SetProductionPoints", {2, 10.5})));
  EXPECT_DOUBLE_EQ(c.productionPoints, pp + 10.5);
  // A loss far larger than the balance stops at 0 instead of going negative.
  ASSERT_TRUE(run(effect(L"Country.ChangeSMP", {2, -100000})));
  EXPECT_EQ(c.strategicMovePoints, 0);
  // 150 is stored as given, so this value is not cut to 100.
  ASSERT_TRUE(run(effect(L"Country.SetPoliticalStrength", {2, 150})));
  EXPECT_EQ(c.politicalStrength, 150);
  // A zone outside the three blocs is a script's to set.
  ASSERT_TRUE(run(effect(L"Country.SetZoneOfInfluence", {2, 5})));
  EXPECT_EQ(c.zoneOfInfluence, 5);
  EXPECT_FALSE(c.isZoneMatchingOrientation());
  // Investments stay within 0 to 3. Raising by 5 ends at 3, and taking 5 from that would give -2
  // but ends at 0.
  ASSERT_TRUE(run(effect(L"Country.SetTechInvestment", {2, 3, 1})));
  ASSERT_TRUE(run(effect(L"Country.ChangeTechInvestment", {2, 3, 5})));
  EXPECT_EQ(c.techInvestments[3], 3);
  ASSERT_TRUE(run(effect(L"Country.ChangeTechInvestment", {2, 3, -5})));
  EXPECT_EQ(c.techInvestments[3], 0);
  // The kinds are packed without gaps: 0 to 6 take slots 0 to 6, 20 takes slot 7, so 21 lands in
  // slot 8. Kind 44 lies just past the last range and is refused.
  ASSERT_TRUE(run(effect(L"Country.NewUnitPurchasePreferences", {2, 21, 7})));
  EXPECT_EQ(c.aiData.NewUnitPurchasePreferences[8], 7);
  EXPECT_FALSE(run(effect(L"Country.NewUnitPurchasePreferences", {2, 44, 7})));
  EXPECT_NE(vhtest::readLogText().find(L"Valid value ranges [0-6,20-22,40-43]"), std::wstring::npos);
  c.doctrineMonths = {0, 0, 3, 5, 8};
  ASSERT_TRUE(run(effect(L"Country.ChangeMonthsToReachWarfareDoctrineLevel", {2, 2})));
  // +2 where a counter still runs, then the doctrine step's month off every counter.
  EXPECT_EQ(c.doctrineMonths, (std::array<int, 5>{-1, -1, 4, 6, 9}));
  // 59999 is the last flag. 60000 is already outside, although the message gives it as the
  // maximum.
  ASSERT_TRUE(run(effect(L"Flag.SetValue", {59999, 4})));
  EXPECT_EQ(s.g().eventFlags[59999], 4);
  EXPECT_FALSE(run(effect(L"Flag.SetValue", {60000, 4})));
  EXPECT_NE(vhtest::readLogText().find(L"ERR: Flag.SetValue arg out of range: 60000, max is 60000"),
            std::wstring::npos);
  // All nine numbers are priorities, so none is left to name a country; country 5 is read as a
  // sample.
  ASSERT_TRUE(run(effect(L"Country.SetAICarrierTargetsPriorities", {9, 8, 7, 6, 5, 4, 3, 2, 1})));
  EXPECT_EQ(s.g().country(5)->aiData.CarrierTargetsPriorities[0], 9);
  // Here the country comes first and the position counts from 1, so position 9 is index 8.
  ASSERT_TRUE(run(effect(L"Country.ChangeAICarrierTargetsPriorities", {5, 9, 42})));
  EXPECT_EQ(s.g().country(5)->aiData.CarrierTargetsPriorities[8], 42);
  expectConsistent(s.g());
}

TEST(EventEffectsSample, ChangeConstKeepsTheWholeFloat) {
  SampleGame s;
  cCountry& c = *s.g().country(1);
  const float before = c.consts.getReal(kSlot_Mulberry_MulberryStrength);
  ASSERT_TRUE(run(effect(L"Country.ChangeConst", {1, 0.0001234567}, L"Mulberry/MulberryStrength")));
  // The sum is made in double and rounded once to float, and the comparison is exact. An increment
  // this small would be lost if the value passed through a text with few decimals.
  EXPECT_EQ(c.consts.getReal(kSlot_Mulberry_MulberryStrength), static_cast<float>(before + 0.0001234567));
}

TEST(EventEffectsSample, BlocsJoinAndLeadersAreKept) {
  SampleGame s;
  cGra& g = s.g();
  // The Allies' leader at full entry stays the leader.
  ASSERT_TRUE(run(effect(L"Country.ChangeAllianceEntry", {1, 0})));
  EXPECT_EQ(g.country(1)->alliance, AL_ALLIES_LEADER);
  // A neutral leaning to the Axis joins it at 100.
  std::vector<std::wstring> info;
  // Both calls write to the same vector, so the single text counted after them shows that 99
  // reports nothing and 100 reports the joining.
  ASSERT_TRUE(run(effect(L"Country.SetAllianceEntry", {7, 99}), &info));
  EXPECT_EQ(g.country(7)->alliance, AL_NONE);
  ASSERT_TRUE(run(effect(L"Country.SetAllianceEntry", {7, 100}), &info));
  EXPECT_EQ(g.country(7)->alliance, AL_AXIS);
  EXPECT_EQ(info.size(), 1u);
  // An alliance can also be set directly by its number, without the entry level; 3 is the
  // Comintern.
  ASSERT_TRUE(run(effect(L"Country.SetAlliance", {8, 3})));
  EXPECT_EQ(g.country(8)->alliance, AL_COMINTERN);
  expectConsistent(g);
}

// The information text of a bloc joined at full entry, in the game's own texts: the percent sign
// of its string-base text is shown once.
TEST(EventEffectsSample, FullEntryTextShowsOnePercentSign) {
  SampleGame s;
  ASSERT_TRUE(stringBase().load(pathToWide(fs::path(vhtest::gameDir()) / "lang_LANGID.db"), true));
  std::vector<std::wstring> info;
  // Country 3 is taken out of its bloc and put at 95, so that adding 10 crosses the threshold. The
  // sum would be 105, yet the text reports 100%.
  s.g().country(3)->alliance = AL_NONE;
  s.g().country(3)->allianceEntry = 95;
  // The result is kept in a variable so that the string base is cleared before any ASSERT can
  // leave the test. With the ASSERT around the call, a failure would leave the texts loaded for
  // later tests.
  const bool ran = run(effect(L"Country.ChangeAllianceEntry", {3, 10}), &info);
  stringBase().clear();  // the tests after this one see no texts
  ASSERT_TRUE(ran);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0], L"Alliance entry level in Polonia reaches 100% and Polonia joins Allies");
}

TEST(EventEffectsSample, MakePeaceOfALeaderFindsASuccessorOrTurnsTheLeaners) {
  SampleGame s;
  cGra& g = s.g();
  // Germania leads the Axis with Italia as member: Italia takes the lead.
  g.relations.setWar(4, 3, true);
  // War is entered for both orders of the pair, so the peace has a complete war to end.
  g.relations.setWar(3, 4, true);
  ASSERT_TRUE(run(effect(L"Country.MakePeace", {4, 1})));
  EXPECT_EQ(g.country(4)->alliance, AL_NONE);
  EXPECT_EQ(g.country(5)->alliance, AL_AXIS_LEADER);
  // The Comintern has no member: the countries leaning to it turn to the Allies or the Axis.
  g.relations.setWar(6, 3, true);
  g.relations.setWar(3, 6, true);
  // Gives the Comintern one country leaning to it, which has to turn elsewhere when country 6
  // leaves the bloc.
  g.country(9)->orientation = OR_PRO_COMMUNIST;
  ASSERT_TRUE(run(effect(L"Country.MakePeace", {6, 0})));
  EXPECT_EQ(g.country(6)->alliance, AL_NONE);
  // Either side is accepted; the test does not fix which of the two is chosen.
  EXPECT_TRUE(g.country(9)->orientation == OR_PRO_ALLIED || g.country(9)->orientation == OR_PRO_AXIS);
  expectConsistent(g);
}

TEST(EventEffectsSample, TerritoryStripesAndAnnexation) {
  SampleGame s;
  cGra& g = s.g();
  auto [c, r] = s.find([](const sHex& h) { return h.controllerId == 3 && h.isLand(); });
  // find returns column -1 when no hex matches, so this stops the test before the hex is used.
  ASSERT_GE(c, 0);
  // The numbers are column, row, length and country. The double() casts are needed throughout
  // these tests: a braced list for a vector of double does not accept an int variable, since that
  // is a narrowing conversion.
  ASSERT_TRUE(run(effect(L"HexStripe.ChangeControllerAndOwner", {double(c), double(r), 1, 4})));
  EXPECT_EQ(s.hex(c, r).controllerId, 4);
  EXPECT_EQ(s.hex(c, r).ownerId, 4);
  expectConsistent(g);
  const double ppA = g.country(4)->productionPoints, ppB = g.country(3)->productionPoints;
  // Country 3 gets the hex back, original ownership included, so the annexation below has a known
  // hex to hand over.
  ASSERT_TRUE(run(effect(L"HexStripe.ChangeControllerOwnerAndOriginalOwner", {double(c), double(r), 1, 3})));
  // A mark on the hex: the annexation has to change its owners and leave the rail as it is.
  s.hex(c, r).rail = 1;
  ASSERT_TRUE(run(effect(L"Country.AnnexOtherCountry", {4, 3})));
  EXPECT_DOUBLE_EQ(g.country(4)->productionPoints, ppA + ppB);
  // The points are added to the annexing country but not taken from the annexed one.
  EXPECT_DOUBLE_EQ(g.country(3)->productionPoints, ppB);
  EXPECT_EQ(s.hex(c, r).originalOwnerId, 4);
  EXPECT_EQ(s.hex(c, r).rail, 1);
  for (const auto& u : g.landUnits) EXPECT_NE(u->ownerId, 3);
  // Hands over what country 4 controls, after which the search for a hex of country 4 must come
  // back empty.
  ASSERT_TRUE(run(effect(L"Country.ChangeTerritoryController", {4, 6})));
  EXPECT_EQ(s.find([](const sHex& h) { return h.controllerId == 4; }).first, -1);
  ASSERT_TRUE(run(effect(L"Country.ChangeTerritoryControllerOwnerAndOriginalOwner", {6, 1})));
  expectConsistent(g);
}

TEST(EventEffectsSample, HexesCitiesPortsAndWeather) {
  SampleGame s;
  cGra& g = s.g();
  auto [c, r] = s.freeLand();
  ASSERT_TRUE(run(effect(L"Hex.SetFortLevel", {double(c), double(r), 2})));
  // 2 - 3 would be -1 and ends at 0. The next change adds 300 to that and ends at kMaxFortLevel.
  ASSERT_TRUE(run(effect(L"Hex.ChangeFortLevel", {double(c), double(r), -3})));
  EXPECT_EQ(s.hex(c, r).fortification, 0);
  ASSERT_TRUE(run(effect(L"Hex.ChangeFortLevel", {double(c), double(r), 300})));
  EXPECT_EQ(s.hex(c, r).fortification, kMaxFortLevel);
  ASSERT_TRUE(run(effect(L"Hex.SetFortLevel", {double(c), double(r), 12})));
  EXPECT_EQ(s.hex(c, r).fortification, kMaxFortLevel);  // never beyond what a saved map holds

  cCity& city = *g.cities.front();
  // Held as double so that they can go straight into the parameter lists.
  const double cc = city.col, cr = city.row;
  city.supply = 4;
  // 4 - 10 would be -6; supply stops at 0.
  ASSERT_TRUE(run(effect(L"City.ChangeOwnSupply", {cc, cr, -10})));
  EXPECT_EQ(city.supply, 0);
  ASSERT_TRUE(run(effect(L"City.SetProductionPoints", {cc, cr, 12.5})));
  ASSERT_TRUE(run(effect(L"City.ChangeProductionPoints", {cc, cr, 1})));
  EXPECT_FLOAT_EQ(city.productionPoints, 13.5f);
  // A city becomes a port only where the sea graph has its node.
  for (cCity* inland : pointers(g.cities)) {
    // Looks for the first city without a sea node and tries that one alone. Should all cities have
    // a node, the refusal goes untested and the loop ends quietly.
    if (g.seaGraph.findNodeAtHex(inland->col, inland->row) != -1) continue;
    const int type = inland->type;
    EXPECT_FALSE(run(effect(L"City.SetType", {double(inland->col), double(inland->row), double(CT_PORT)})));
    EXPECT_EQ(inland->type, type);
    break;
  }
  ASSERT_TRUE(run(effect(L"City.SetType", {cc, cr, double(CT_PORT)})));
  EXPECT_EQ(city.type, CT_PORT);

  const int port = s.nodeOf(SNK_PORT);
  ASSERT_GT(port, 0);
  // The rows run in order on one port, and the Change rows start from what the row before left.
  // Sizes are cut to whole numbers and kept within 1 to 10: 0 gives 1, 9.7 gives 9, 25 gives 10, 3
  // - 5 gives 1, and 1 + 4.5 = 5.5 gives 5.
  struct Size {
    const wchar_t* method;
    double value;
    int expect;
  } sizes[] = {{L"Port.SetSize", 0, 1}, {L"Port.SetSize", 9.7, 9},   {L"Port.SetSize", 25, 10},
               {L"Port.SetSize", 3, 3}, {L"Port.ChangeSize", -5, 1}, {L"Port.ChangeSize", 4.5, 5}};
  for (const Size& k : sizes) {
    ASSERT_TRUE(run(effect(k.method, {double(port), k.value})));
    EXPECT_EQ(g.seaGraph.getNode(port)->sizeCurrent, k.expect) << toUtf8(k.method) << " " << k.value;
  }

  // The columns run from 5 to 4. Such an area holds no hex, and the effect still counts as carried
  // out.
  ASSERT_TRUE(run(effect(L"New.StartWinterArea", {5, 5, 4, 9, 1})));  // empty column range
  // An area of a single hex, with the same corner given twice. The last number ends up in
  // weatherEnabled, and ending the mud puts that back to 1 along with weather 0.
  ASSERT_TRUE(run(effect(L"New.StartMudArea", {double(c), double(r), double(c), double(r), 0})));
  EXPECT_EQ(s.hex(c, r).weather, 2);
  EXPECT_EQ(s.hex(c, r).weatherEnabled, 0);
  ASSERT_TRUE(run(effect(L"New.EndMudArea", {double(c), double(r), double(c), double(r)})));
  EXPECT_EQ(s.hex(c, r).weather, 0);
  EXPECT_EQ(s.hex(c, r).weatherEnabled, 1);
  auto [wc, wr] = s.find([](const sHex& h) { return h.isWater(); });
  const int before = s.hex(wc, wr).weather;
  // Winter passes over water: the effect succeeds, but the sea hex keeps its weather.
  ASSERT_TRUE(run(effect(L"New.StartWinterArea", {double(wc), double(wr), double(wc), double(wr), 1})));
  EXPECT_EQ(s.hex(wc, wr).weather, before);
  expectConsistent(g);
}

TEST(EventEffectsSample, NewLandAirAndNavalUnitsEnterThePlayLists) {
  SampleGame s;
  cGra& g = s.g();
  auto [c, r] = s.freeLand();
  // Sizes before any effect; the checks below count from these, so the order of the calls matters.
  const size_t land = g.landUnits.size(), reserve = g.reservePool.size(), air = g.airUnits.size();
  g.temp.currentCountry = g.country(4);  // a computer country's turn: nobody looks
  g.country(4)->humanControlled = false;
  // After the hex come the owner, 2, and the land type, 4, which is an armoured division.
  ASSERT_TRUE(run(effect(L"Hex.AddLandUnit", {double(c), double(r), 2, 4, 2, 80})));
  ASSERT_EQ(g.landUnits.size(), land + 1);
  cJednostkaLadowa& u = *g.landUnits.back();
  EXPECT_EQ(s.hex(c, r).unit, &u);
  EXPECT_EQ(u.ownerId, 2);
  EXPECT_EQ(u.type, UT_ARMOURED_DIVISION);
  EXPECT_EQ(u.spottedLevel, SL_NOT_SEEN);
  EXPECT_EQ(u.supply, g.country(2)->consts.getInt(kSlot_SupplyLevels_MaximumSupply));
  EXPECT_EQ(u.name, L"Event unit");
  // On a human player's turn the new unit of an ally shows at once.
  g.temp.currentCountry = g.country(1);
  g.country(1)->humanControlled = true;
  auto [c2, r2] = s.freeLand();
  // The same owner as before, but now with a human player of its alliance on turn, so the unit is
  // fully spotted from the start.
  ASSERT_TRUE(run(effect(L"Hex.AddLandUnit", {double(c2), double(r2), 2, 0, 1, 50})));
  EXPECT_TRUE(g.landUnits.back()->isFullySpotted());
  // Takes this unit away again, so that the land count returns to land + 1 for the check on the
  // occupied hex.
  ASSERT_TRUE(run(effect(L"Hex.KillUnit", {double(c2), double(r2)})));
  // Occupied: nothing; (-1, -1): the reserve.
  ASSERT_TRUE(run(effect(L"Hex.AddLandUnit", {double(c), double(r), 2, 0, 1, 50})));
  EXPECT_EQ(g.landUnits.size(), land + 1);
  ASSERT_TRUE(run(effect(L"Hex.AddLandUnitWithExp", {-1, -1, 2, 0, 1, 50, 40})));
  ASSERT_EQ(g.reservePool.size(), reserve + 1);
  EXPECT_EQ(g.reservePool.back()->spottedLevel, SL_FULL);
  EXPECT_EQ(g.reservePool.back()->experience, 40);
  // An air unit on a taken hex goes to the reserve.
  ASSERT_TRUE(run(effect(L"Hex.AddAirUnit", {2, double(c), double(r), 20, 1, 8})));
  EXPECT_EQ(g.airUnits.size(), air);
  EXPECT_EQ(g.reservePool.size(), reserve + 2);
  // Ships: the naval reserve; at a sea zone a fleet there.
  const size_t navalReserve = g.navalReserve.size(), ships = g.ships.size();
  // Type 41 becomes a small battleship. No place is given, so it waits in the naval reserve
  // without a fleet.
  ASSERT_TRUE(run(effect(L"Hex.AddNavalUnit", {1, 41, 4})));
  ASSERT_EQ(g.navalReserve.size(), navalReserve + 1);
  EXPECT_EQ(g.navalReserve.back()->navalKind, NK_SMALL_BATTLESHIP);
  const int zone = s.nodeOf(SNK_SEA_ZONE);
  const int full = g.country(1)->consts.getInt(kSlot_MaximumStrengthOfNavalUnits_UnitType42);
  // Asks for 20 more than the country's maximum for type 42; the ship arrives with exactly the
  // maximum.
  ASSERT_TRUE(run(effect(L"SeaNode.AddNavalUnit", {double(zone), 1, 42, double(full + 20)})));
  ASSERT_EQ(g.ships.size(), ships + 1);
  EXPECT_EQ(g.ships.back()->hp, full);
  EXPECT_EQ(g.ships.back()->fleet->seaNodeId, zone);
  // Two transports at one zone share a fleet; one with a destination gets its own.
  ASSERT_TRUE(run(effect(L"SeaNode.AddLandUnit", {double(zone), 44, 1, 0, 1, 100})));
  ASSERT_TRUE(run(effect(L"SeaNode.AddLandUnit", {double(zone), 45, 1, 1, 1, 100})));
  EXPECT_EQ(g.ships[g.ships.size() - 1]->fleet, g.ships[g.ships.size() - 2]->fleet);
  EXPECT_EQ(g.seaTransportedUnits.back()->transporter, g.ships[g.ships.size() - 2].get());
  EXPECT_EQ(g.amphibiousUnits.back()->transporter, g.ships.back().get());
  // The destination is the zone the ship already stands in, so the separate fleet comes from
  // having a destination at all, not from the place.
  ASSERT_TRUE(run(effect(L"SeaNode.AddLandUnitWithDest", {double(zone), 44, 1, 0, 1, 100, double(zone), 3})));
  EXPECT_NE(g.ships.back()->fleet, g.ships[g.ships.size() - 2]->fleet);
  EXPECT_EQ(g.ships.back()->fleet->order, 3);
  auto [ic, ir] = s.find([](const sHex& h) { return h.isLand() && h.seaZoneId == 0; });
  // A land hex with sea zone 0 cannot be reached from the sea. The unit and its ship are still
  // created, but the fleet gets no destination, and the log says why.
  ASSERT_TRUE(
      run(effect(L"SeaNode.AddLandingLandUnit", {double(zone), 45, 1, 0, 1, 100, double(ic), double(ir)})));
  EXPECT_EQ(g.ships.back()->fleet->destinationNodeId, -1);
  EXPECT_NE(vhtest::readLogText().find(L"ktory jest srodladowy"), std::wstring::npos);
  expectConsistent(g);
}

TEST(EventEffectsSample, KillingMovingAndFreezingUnits) {
  SampleGame s;
  cGra& g = s.g();
  ASSERT_FALSE(g.landUnits.empty());
  cJednostkaLadowa* u = g.landUnits.front().get();
  // Copied now, because u changes its place with the teleport and is gone after the removal by id.
  const int c = u->col, r = u->row, id = u->id;
  auto [fc, fr] = s.freeLand();
  ASSERT_TRUE(run(effect(L"Unit.Teleport", {double(c), double(r), double(fc), double(fr)})));
  EXPECT_EQ(s.hex(fc, fr).unit, u);
  EXPECT_EQ(s.hex(c, r).unit, nullptr);
  ASSERT_TRUE(run(effect(L"Unit.Freeze", {double(fc), double(fr), 3})));
  EXPECT_EQ(u->freezeTime, 3);
  // The country number differs from the owner's: 4 gives 5, and 9 gives 1. The effect therefore
  // succeeds without touching the unit, and the freeze stays at 3 instead of 5.
  ASSERT_TRUE(
      run(effect(L"Unit.FreezeIfOwnedByCountry", {double(fc), double(fr), 5, double(u->ownerId % 9 + 1)})));
  EXPECT_EQ(u->freezeTime, 3);
  ASSERT_TRUE(run(effect(L"Unit.Unfreeze", {double(fc), double(fr)})));
  EXPECT_EQ(u->freezeTime, 0);
  expectConsistent(g);
  // The first two numbers leave country and kind open, so the id alone picks the unit. u must not
  // be used after this line.
  ASSERT_TRUE(run(effect(L"Unit.Remove", {0, -1, double(id)})));
  EXPECT_EQ(s.hex(fc, fr).unit, nullptr);
  expectConsistent(g);
  // Land and air are counted together, because with id -1 as well the effect may take its one unit
  // from either list.
  const size_t onMap = g.landUnits.size() + g.airUnits.size();
  ASSERT_TRUE(run(effect(L"Unit.Remove", {0, -1, -1})));
  EXPECT_EQ(g.landUnits.size() + g.airUnits.size(), onMap - 1);
  // Fetched anew, since the removal above may have taken the unit that stood at the front.
  const cUnit* next = g.landUnits.front().get();
  ASSERT_TRUE(run(effect(L"Hex.KillUnit", {double(next->col), double(next->row)})));
  EXPECT_EQ(g.landUnits.size() + g.airUnits.size(), onMap - 2);
  expectConsistent(g);
  // -1 stands for all kinds: afterwards country 4 has neither land nor air units on the map.
  ASSERT_TRUE(run(effect(L"Country.MoveAllUnitsOfKindToReserve", {4, -1})));
  for (const auto& l : g.landUnits) EXPECT_NE(l->ownerId, 4);
  for (const auto& a : g.airUnits) EXPECT_NE(a->ownerId, 4);
  expectConsistent(g);
  ASSERT_TRUE(run(effect(L"Country.KillAllUnitsInReserve", {4})));
  for (const auto& p : g.reservePool) EXPECT_NE(p->ownerId, 4);
  expectConsistent(g);
}

TEST(EventEffectsSample, ShipsSinkAndCommandersAreNumbered) {
  SampleGame s;
  cGra& g = s.g();
  ASSERT_FALSE(g.ships.empty());
  // Read before the damage, while the fleet still exists.
  const int node = g.ships.front()->fleet->seaNodeId;
  size_t atNode = 0;
  for (const auto& sh : g.ships) atNode += sh->fleet && sh->fleet->seaNodeId == node ? 1 : 0;
  const size_t ships = g.ships.size();
  // Country 0 limits nothing, and with both numbers at 1.0 each ship at the node sinks. That is
  // why atNode counts ships without regard to owner.
  ASSERT_TRUE(run(effect(L"Country.DamageRandomShipsInSeaZone", {0, double(node), 1.0, 1.0})));
  EXPECT_EQ(g.ships.size(), ships - atNode);
  expectConsistent(g);
  // The ships at that node may have been all there were, so the removal by id runs just when one
  // is left.
  if (!g.ships.empty()) {
    const int id = g.ships.front()->id;
    ASSERT_TRUE(run(effect(L"Unit.KillNavalUnitByID", {double(id)})));
    EXPECT_EQ(g.findShip(id), nullptr);
  }
  expectConsistent(g);
  int largest = 0;
  // Searches for the largest id instead of taking the last entry, so the list need not be sorted.
  // The new commander must get the next number.
  for (const auto& k : g.commanders) largest = std::max(largest, k->id);
  ASSERT_TRUE(run(effect(L"Commander.AddNew", {3, 2, 10}, L"General Nowak")));
  EXPECT_EQ(g.commanders.back()->id, largest + 1);
  EXPECT_EQ(g.commanders.back()->countryId, 3);
  EXPECT_EQ(g.commanders.back()->name, L"General Nowak");
}

TEST(EventEffectsSample, MulberryOnlyOnAFreeCoastalLandHex) {
  SampleGame s;
  cGra& g = s.g();
  auto [c, r] = s.find([](const sHex& h) { return h.isLand() && h.isCoastal() && !h.unit; });
  ASSERT_GE(c, 0);
  const size_t land = g.landUnits.size();
  ASSERT_TRUE(run(effect(L"Hex.AddMulberry", {1, double(c), double(r)}, L"Port A")));
  ASSERT_EQ(g.landUnits.size(), land + 1);
  EXPECT_EQ(g.landUnits.back()->type, UT_MULBERRY);
  EXPECT_EQ(s.hex(c, r).unit, g.landUnits.back().get());
  // Taken now: no second harbour, half the cost back.
  const double pp = g.country(1)->productionPoints;
  // The second call returns true although nothing is built. The effect takes no payment here, so
  // the country ends above pp by half the installation cost.
  ASSERT_TRUE(run(effect(L"Hex.AddMulberry", {1, double(c), double(r)}, L"Port B")));
  EXPECT_EQ(g.landUnits.size(), land + 1);
  EXPECT_DOUBLE_EQ(g.country(1)->productionPoints,
                   pp + 0.5 * g.country(1)->consts.getReal(kSlot_Mulberry_CostOfInstallingMulberry));
  expectConsistent(g);
}

// Arguments that would end the game, wrap or corrupt it are refused with a line naming the
// effect, and nothing changes.
TEST(EventEffectsSample, RefusedArguments) {
  SampleGame s;
  cGra& g = s.g();
  // Hexes for the cases below: free water to refuse a teleport, land without a city to refuse an
  // invasion port, and a land unit to try to move.
  auto [wc, wr] = s.find([](const sHex& h) { return h.isWater() && !h.unit; });
  auto [lc, lr] = s.find([](const sHex& h) { return h.isLand() && !h.city && !h.unit; });
  auto [uc, ur] = s.find([](const sHex& h) { return h.unit != nullptr && h.unit->category == UC_LAND; });
  // Two cases depend on this: country 7 joining the Comintern, and country 2 declaring war on
  // country 6.
  g.country(6)->alliance = AL_COMINTERN;  // the Comintern without a leader
  // A stripe off the map is the map's to refuse, with its string-base message.
  auto stripeText = [](int column, int row, int length) {
    return formatText(
        "error:_hexstripe.changecontrollerandowner(%i_%i_%i_%i)_incorrect_parameter(s)!_ignoring_this...",
        column, row, length, 4);
  };
  // The table keeps bare pointers into these two strings, so they must live as long as the table
  // does. The second one is expected from the effect that also sets the original owner: both
  // stripe effects report with the same text.
  const std::wstring stripeDown = stripeText(1, 1, 9999), stripeLeft = stripeText(-3, 1, 1);
  struct Case {
    const wchar_t* method;
    std::vector<double> params;
    const wchar_t* log;
  } cases[] = {
      {L"Country.SetAlliance", {7, 3}, L"has no other leader"},
      {L"Country.SetAlliance", {1, 1}, L"has no other leader"},
      {L"Country.SetOrientation", {2, 6}, L"outside 0..5"},
      {L"Country.SetOrientation", {2, -1}, L"outside 0..5"},
      {L"AI.AddPortForObligatoryInvasion", {1, double(lc), double(lr), 1}, L"there is no city"},
      {L"Country.DeclareWarOnCountry", {2, 2}, L"cannot declare war on itself"},
      {L"Country.DeclareWarOnCountry", {2, 6}, L"would join has no leader"},
      {L"Country.ChangeTechInvestment", {2, 7, 1}, L"Valid range [0,7]"},
      {L"AI.SetDesiredTechLevel", {2, -1, 1}, L"Valid range [0,7]"},
      {L"Country.SetDesiredLandForcesStructure", {2, 6, 1}, L"outside 1..5"},
      {L"Country.ChangeAICarrierTargetsPriorities", {2, 0, 1}, L"outside 1..9"},
      {L"Flag.ChangeValue", {-1, 1}, L"flag outside"},
      {L"Flag.SetValue", {-1, 1}, L"flag outside"},
      {L"Country.SetProductionPoints", {11, 1}, L"no such country"},
      {L"Hex.SetFortLevel", {-3, 0, 1}, L"outside the map"},
      {L"Hex.AddLandUnit", {9999, 2, 1, 0, 1, 100}, L"outside the map"},
      {L"Hex.AddLandUnit", {1, 1, 1, 9, 1, 100}, L"outside 0..6"},
      {L"SeaNode.AddNavalUnit", {9999, 1, 41}, L"no such sea node"},
      {L"SeaNode.AddLandUnit", {1, 41, 1, 0, 1, 100}, L"outside 44..45"},
      {L"Unit.Teleport", {double(uc), double(ur), double(wc), double(wr)}, L"taken or water"},
      {L"HexStripe.ChangeControllerAndOwner", {1, 1, 1, 0}, L"no such country"},
      {L"HexStripe.ChangeControllerAndOwner", {1, 1, 9999, 4}, stripeDown.c_str()},
      {L"HexStripe.ChangeControllerOwnerAndOriginalOwner", {-3, 1, 1, 4}, stripeLeft.c_str()},
      {L"Country.AnnexOtherCountry", {3, 3}, L"the same country twice"},
      {L"Commander.AddNew", {0, 1, 1}, L"no such country"},
      {L"Area.ChangeEffectivityOfAllUnits", {0, 0, 500, 500, 1, 5}, L"outside the map"},
  };
  // Each case starts with its own log in a new directory, so a line left by an earlier case cannot
  // satisfy a later one. The log is read while that directory still exists.
  for (const Case& c : cases) {
    vhtest::TempDir dir;
    vhtest::resetLog(dir);
    // The sum covers the lists that the unit effects in the table would add to, so a refusal that
    // had already created its unit is noticed.
    const size_t units = g.landUnits.size() + g.reservePool.size() + g.ships.size() + g.navalReserve.size();
    EXPECT_FALSE(run(effect(c.method, c.params))) << toUtf8(c.method);
    const std::wstring log = vhtest::readLogText();
    EXPECT_NE(log.find(c.log), std::wstring::npos) << toUtf8(c.method) << " logged: " << toUtf8(log);
    EXPECT_EQ(g.landUnits.size() + g.reservePool.size() + g.ships.size() + g.navalReserve.size(), units)
        << toUtf8(c.method);
  }
  // The countries that the first two cases tried to move must stand where they stood, and country
  // 2 must not be at war with itself.
  EXPECT_EQ(g.country(7)->alliance, AL_NONE);
  EXPECT_EQ(g.country(1)->alliance, AL_ALLIES_LEADER);
  EXPECT_FALSE(g.relations.isAtWar(2, 2));
  expectConsistent(g);
}

}  // namespace
