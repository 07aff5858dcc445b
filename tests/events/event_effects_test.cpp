// The country operations of the event script, through the effect executor and directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/locks.h"
#include "base/text.h"
#include "countries/country.h"
#include "events/event_effects.h"
#include "units/unit_fixture.h"
#include "world/camera.h"

using namespace vh;
using vhtest::readLogText;
using vhtest::UnitWorld;

namespace {

// Builds one script effect by hand. The line number is fixed at 7, which is the number the refusal
// test looks for in the log. Parameters are copied by index with no bound check, so a list longer
// than the params array would write past it; slots the list does not reach keep what a fresh
// sEventEffect holds.
sEventEffect effectOf(const wchar_t* method, std::vector<double> params, std::wstring s0 = {},
                      std::wstring s1 = {}) {
  sEventEffect e;
  e.method = method;
  e.line = 7;
  for (size_t i = 0; i < params.size(); ++i) e.params[i] = params[i];
  e.paramString0 = std::move(s0);
  e.paramString1 = std::move(s1);
  return e;
}

// Drops the texts an effect adds to its info list. Tests that check an announcement call
// executeEventEffect themselves and keep the list.
bool runEffect(const sEventEffect& e) {
  std::vector<std::wstring> info;
  return executeEventEffect(e, info);
}

// Each setWar call names one ordered pair, so a mutual war takes two calls, just as the tests read
// isAtWar in both directions.
void warBoth(UnitWorld& w, int a, int b) {
  w.model().relations.setWar(a, b, true);
  w.model().relations.setWar(b, a, true);
}

// Every operation once with good arguments and once with an argument that names nothing:
// the good call runs, the bad one is refused and logged and changes nothing.
TEST(EventCountryEffects, ValidAndOutOfRangeArguments) {
  // In each row the bad list differs from the good one in a single argument, so a refusal can only
  // come from that value. SetTechLevel, for example, goes from branch 6 to branch 7, with the
  // country and the level unchanged.
  struct Case {
    const wchar_t* method;
    std::vector<double> good;
    std::vector<double> bad;
  } cases[] = {
      {L"Country.ChangeAllianceEntry", {2, 10}, {0, 10}},
      {L"Country.ChangePoliticalStrength", {2, 10}, {4, 10}},
      {L"Country.ChangeSocialUnrest", {2, 1.5}, {-1, 1.5}},
      {L"Country.SetSocialUnrest", {2, 3}, {99, 3}},
      {L"Country.SetTechLevel", {2, 6, 2}, {2, 7, 2}},
      {L"Country.ChangeTechLevel", {2, 3, 1}, {2, -1, 1}},
      {L"Country.SetAlliance", {3, 1}, {3, 0}},
      {L"Country.DeclareWarOnCountry", {2, 3}, {2, 4}},
      {L"View.CenterAt", {5, 6}, {12, 6}},
      {L"Country.KillAllLandUnits", {2}, {4}},
      {L"Country.KillAllAirUnits", {2}, {0}},
      {L"Country.KillAllNavalUnits", {2}, {4}},
      {L"Country.UnFreezeAllUnits", {2}, {4}},
      {L"Country.SetFreezeLevelForAllFreezedUnits", {2, 3}, {2, -1}},
      {L"AI.RemoveDoNotAttackCity", {2, 3, 4}, {4, 3, 4}},
      {L"Country.ChangeOwnershipOfAllNavalUnits", {2, 3}, {2, 4}},
      {L"Country.ChangeOwnershipOfAllAirUnits", {2, 3}, {2, 0}},
      {L"Country.MakePeace", {2, 1}, {5, 1}},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh world, because rows that kill units, start wars or hand over navies
    // would otherwise change what the next row finds.
    UnitWorld w;
    w.country(1).alliance = AL_ALLIES_LEADER;
    EXPECT_TRUE(runEffect(effectOf(c.method, c.good))) << c.method;

    EXPECT_FALSE(runEffect(effectOf(c.method, c.bad))) << c.method;
    // Ties the logged refusal to its effect through the line number set in effectOf and the method
    // name. Changing either here or there breaks the match.
    EXPECT_NE(readLogText().find(L"[EVENT ERROR] line no. 7  method: \"" + std::wstring(c.method)),
              std::wstring::npos)
        << c.method;
  }
}

TEST(EventCountryEffects, UnknownOrMiscasedMethodChangesNothing) {
  UnitWorld w;
  // Only the case of the first letter after the dot differs from the real name, so the lookup has
  // to compare case.
  EXPECT_FALSE(runEffect(effectOf(L"Country.killAllLandUnits", {1})));
  EXPECT_FALSE(runEffect(effectOf(L"", {1})));
}

TEST(EventCountryEffects, ArgumentsAreTruncatedAndOutOfRangeTechChangesNothing) {
  UnitWorld w;
  cCountry& c = w.country(2);
  c.politicalStrength = 40;
  // 2.9 is cut to country 2, and 40 + 150 = 190 is capped at 100.
  ASSERT_TRUE(runEffect(effectOf(L"Country.ChangePoliticalStrength", {2.9, 150})));
  EXPECT_EQ(c.politicalStrength, 100);
  ASSERT_TRUE(runEffect(effectOf(L"Country.SetTechLevel", {2, 6, 2.7})));
  EXPECT_EQ(c.getTechLevel(TB_NUKES), 2);
  // Truncation goes towards zero, so -0.5 becomes 0 and the level stays 2. Rounding down would
  // give -1 and leave level 1.
  ASSERT_TRUE(runEffect(effectOf(L"Country.ChangeTechLevel", {2, 6, -0.5})));
  EXPECT_EQ(c.getTechLevel(TB_NUKES), 2);

  ASSERT_FALSE(runEffect(effectOf(L"Country.SetTechLevel", {2, 7, 4})));
  EXPECT_NE(readLogText().find(L"param1(7) invalid. Valid range [0,7]"), std::wstring::npos);
  // Walks all the branches, so a refused level 4 written into a neighbouring slot would show. Only
  // TB_NUKES may differ from 0, with the 2 set earlier in this test.
  for (int b = 0; b < kTechBranches; ++b) EXPECT_EQ(c.getTechLevel(b), b == TB_NUKES ? 2 : 0);
  // Unrest is held within 0 to 100 at both ends: 140 is stored as 100, and the later change of
  // -250 would give -150 but stops at 0.
  ASSERT_TRUE(runEffect(effectOf(L"Country.SetSocialUnrest", {2, 140})));
  EXPECT_EQ(c.socialUnrest, 100.0f);
  ASSERT_TRUE(runEffect(effectOf(L"Country.ChangeSocialUnrest", {2, -250})));
  EXPECT_EQ(c.socialUnrest, 0.0f);
}

// Joining happens at exactly 100. The first call gives 80 + 19 = 99 and leaves the country
// unaligned without a text; the second gives 99 + 30 = 129, capped at 100, and makes it a member
// of the bloc it leans to. One info list serves both calls, so its final size of 1 covers the two
// together.
TEST(EventCountryEffects, FullAllianceEntryJoinsTheLeaningBloc) {
  UnitWorld w;
  w.country(1).alliance = AL_AXIS_LEADER;
  cCountry& c = w.country(2);
  c.orientation = OR_PRO_AXIS;
  c.allianceEntry = 80;
  std::vector<std::wstring> info;
  ASSERT_TRUE(executeEventEffect(effectOf(L"Country.ChangeAllianceEntry", {2, 19}), info));
  EXPECT_EQ(c.allianceEntry, 99);
  EXPECT_EQ(c.alliance, AL_NONE);
  EXPECT_TRUE(info.empty());
  ASSERT_TRUE(executeEventEffect(effectOf(L"Country.ChangeAllianceEntry", {2, 30}), info));
  EXPECT_EQ(c.allianceEntry, 100);
  EXPECT_EQ(c.alliance, AL_AXIS);
  EXPECT_EQ(info.size(), 1u);
}

// An effect runs under the application lock, traced at the line it is taken at and at the line
// it is left at.
TEST(EventCountryEffects, TheLockIsTracedWhereItIsTakenAndWhereItIsLeft) {
  UnitWorld w;
  createAppLock();
  // The result is kept and checked only after the lock is deleted. An ASSERT here would return
  // early on failure and leave the lock in place for later tests.
  const bool ran = runEffect(effectOf(L"Country.ChangeAllianceEntry", {2, 19}));
  deleteAppLock();
  EXPECT_TRUE(ran);
  const std::wstring log = readLogText();
  // The space that ends each search text keeps 1033 from matching the start of a longer number.
  const size_t enter = log.find(L"AC:zdarzenia:1033 "), leave = log.find(L"RC:zdarzenia:3009 ");
  ASSERT_NE(enter, std::wstring::npos) << toUtf8(log);
  ASSERT_NE(leave, std::wstring::npos) << toUtf8(log);
  EXPECT_LT(enter, leave);
}

TEST(EventCountryEffects, DeclareWarLeavesTheText) {
  UnitWorld w;
  std::vector<std::wstring> info;
  ASSERT_TRUE(executeEventEffect(effectOf(L"Country.DeclareWarOnCountry", {2, 3}), info));
  EXPECT_TRUE(w.model().relations.isAtWar(2, 3));
  EXPECT_TRUE(w.model().relations.isAtWar(3, 2));
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0], L"Country2 declares war on Country3!");
  // A country cannot declare war on itself. The same list is passed again, so a size still at 1
  // shows that the refused call added no text.
  EXPECT_FALSE(executeEventEffect(effectOf(L"Country.DeclareWarOnCountry", {2, 2}), info));
  EXPECT_EQ(info.size(), 1u);
}

TEST(EventCountryEffects, CenterAtStoresTheViewForTheNextHumanCountry) {
  UnitWorld w;
  // The effect carries only a hex and no country, so the stored view has to find its country
  // through this flag.
  w.country(3).humanControlled = true;
  ASSERT_TRUE(runEffect(effectOf(L"View.CenterAt", {5, 6})));
  EXPECT_EQ(cameraTarget().column, 5);
  EXPECT_EQ(cameraTarget().row, 6);
  // The saved view is in scaled units, not hexes: 5 * 83 = 415 across and 6 * 98 = 588 down. Small
  // whole numbers are exact in a float, so plain equality is enough.
  EXPECT_EQ(w.country(3).savedView[0], 5.0f * 83.0f);
  EXPECT_EQ(w.country(3).savedView[1], 6.0f * 98.0f);
  EXPECT_EQ(w.country(1).savedView[2], -100.0f);
}

TEST(EventCountryEffects, RuleConstantsByName) {
  UnitWorld w;
  cCountry& c = w.country(2);
  // SetConst takes the constant's name in the first string and its new value as text in the
  // second, while ChangeConst takes its difference as a number.
  ASSERT_TRUE(runEffect(effectOf(L"Country.SetConst", {2}, L"SupplyLevels/MaximumSupply", L"12")));
  EXPECT_EQ(c.consts.getInt(kSlot_SupplyLevels_MaximumSupply), 12);
  // For an integer constant the difference is truncated before it is added: -2.9 becomes -2, and
  // 12 - 2 = 10.
  ASSERT_TRUE(runEffect(effectOf(L"Country.ChangeConst", {2, -2.9}, L"SupplyLevels/MaximumSupply")));
  EXPECT_EQ(c.consts.getInt(kSlot_SupplyLevels_MaximumSupply), 10);
  EXPECT_EQ(w.country(1).consts.getInt(kSlot_SupplyLevels_MaximumSupply), 10);  // others keep theirs
  // A real constant keeps the fraction, so adding 0.25 to a starting 4 gives 4.25.
  ASSERT_TRUE(runEffect(effectOf(L"Country.ChangeConst", {2, 0.25}, L"Mulberry/MulberryStrength")));
  EXPECT_FLOAT_EQ(c.consts.getReal(kSlot_Mulberry_MulberryStrength), 4.25f);
  EXPECT_FALSE(runEffect(effectOf(L"Country.ChangeConst", {2, 1}, L"No/SuchKey")));
  EXPECT_FALSE(runEffect(effectOf(L"Country.SetConst", {0}, L"SupplyLevels/MaximumSupply", L"3")));
}

// Country 2 has land units in three places: on the map, aboard a cargo ship and aboard an
// amphibious ship. All three lists must lose them, while its battleship, which carries nobody, and
// country 3's unit remain.
TEST(EventCountryOperations, KillAllLandUnitsSinksTheirShipsToo) {
  UnitWorld w;
  w.land(2, 1, 1);
  w.land(2, 2, 2);
  cJednostkaLadowa* other = w.land(3, 3, 3);
  cFleet* f = w.fleet(2, 1, 1);
  cJednostkaMorska* cargo = w.ship(2, UT_CARGO, f);
  w.aboard(cargo);
  cJednostkaMorska* amph = w.ship(2, UT_AMPHIBIOUS, f);
  w.aboard(amph);
  cJednostkaMorska* battleship = w.ship(2, UT_BATTLESHIP, f);
  ASSERT_TRUE(runEffect(effectOf(L"Country.KillAllLandUnits", {2})));
  // The size is asserted before the first element is read, as indexing an emptied list would be
  // undefined.
  ASSERT_EQ(w.model().landUnits.size(), 1u);
  EXPECT_EQ(w.model().landUnits[0].get(), other);
  EXPECT_TRUE(w.model().seaTransportedUnits.empty());
  EXPECT_TRUE(w.model().amphibiousUnits.empty());
  ASSERT_EQ(w.model().ships.size(), 1u);  // the two carriers of land units are gone
  EXPECT_EQ(w.model().ships[0].get(), battleship);
  // The hex keeps its own pointer to the unit, which must be cleared along with the unit or it
  // would point at a destroyed object.
  EXPECT_EQ(w.hex(1, 1).unit, nullptr);
}

TEST(EventCountryOperations, KillAllAirAndNavalUnitsOfOneCountry) {
  UnitWorld w;
  w.air(2, 1, 1);
  w.air(2, 2, 1);
  cJednostkaLotnicza* keep = w.air(3, 3, 1);
  cFleet* f = w.fleet(2, 1, 1);
  w.ship(2, UT_CRUISER, f);
  // The reverse of the land case: here the ship is the target, and the land unit it carries has to
  // go with it.
  cJednostkaMorska* cargo = w.ship(2, UT_CARGO, f);
  w.aboard(cargo);
  cJednostkaMorska* enemy = w.ship(3, UT_CRUISER, w.fleet(3, 2, 1));
  ASSERT_TRUE(runEffect(effectOf(L"Country.KillAllAirUnits", {2})));
  ASSERT_EQ(w.model().airUnits.size(), 1u);
  EXPECT_EQ(w.model().airUnits[0].get(), keep);
  ASSERT_TRUE(runEffect(effectOf(L"Country.KillAllNavalUnits", {2})));
  ASSERT_EQ(w.model().ships.size(), 1u);
  EXPECT_EQ(w.model().ships[0].get(), enemy);
  EXPECT_TRUE(w.model().seaTransportedUnits.empty());
}

TEST(EventCountryOperations, FreezingAndUnfreezing) {
  UnitWorld w;
  cJednostkaLadowa* frozen = w.land(2, 1, 1);
  cJednostkaLadowa* free = w.land(2, 2, 2);
  cJednostkaLadowa* foreign = w.land(3, 3, 3);
  // All three start without action points, so points found later can only come from the
  // unfreezing.
  for (cJednostkaLadowa* u : {frozen, free, foreign}) u->actionPoints = 0;
  frozen->freezeTime = 4;
  foreign->freezeTime = 4;
  ASSERT_TRUE(runEffect(effectOf(L"Country.SetFreezeLevelForAllFreezedUnits", {2, 2})));
  EXPECT_EQ(frozen->freezeTime, 2);
  EXPECT_EQ(free->freezeTime, 0);  // unfrozen units stay unfrozen
  EXPECT_EQ(foreign->freezeTime, 4);
  ASSERT_TRUE(runEffect(effectOf(L"Country.SetFreezeLevelForAllFreezedUnits", {2, 0})));
  EXPECT_EQ(frozen->freezeTime, 0);
  EXPECT_EQ(frozen->actionPoints, 0);  // no fresh action points this way
  // Frozen again because the call before brought the level to 0, and UnFreezeAllUnits gives points
  // only to units it finds frozen.
  frozen->freezeTime = 3;
  ASSERT_TRUE(runEffect(effectOf(L"Country.UnFreezeAllUnits", {2})));
  EXPECT_EQ(frozen->freezeTime, 0);
  EXPECT_GT(frozen->actionPoints, 0);
  EXPECT_EQ(free->actionPoints, 0);  // was not frozen
  EXPECT_EQ(foreign->freezeTime, 4);
}

TEST(EventCountryOperations, RemoveDoNotAttackCityTakesTheFirstAtThatHex) {
  UnitWorld w;
  cCity* a = w.city(3, 4, 1);
  cCity* b = w.city(5, 6, 1);
  // The access table is shared by the whole program, so it is copied here and put back at the end;
  // otherwise later tests would run with this test's position function.
  sAiCityAccess saved = gameAiCityAccess();
  gameAiCityAccess().position = [](const cCity* c) { return std::make_pair(c->col, c->row); };
  // City a is listed twice to show that one call removes one entry: {a, b, a} becomes {b, a}.
  w.country(2).aiData.DoNotAttackCities = {a, b, a};
  ASSERT_TRUE(runEffect(effectOf(L"AI.RemoveDoNotAttackCity", {2, 3, 4})));
  EXPECT_EQ(w.country(2).aiData.DoNotAttackCities, (std::vector<cCity*>{b, a}));
  // A hex that matches no listed city is not an error: the effect still succeeds and the list
  // keeps its two entries.
  ASSERT_TRUE(runEffect(effectOf(L"AI.RemoveDoNotAttackCity", {2, 9, 9})));
  EXPECT_EQ(w.country(2).aiData.DoNotAttackCities.size(), 2u);
  gameAiCityAccess() = saved;
}

TEST(EventCountryOperations, NavyGoesToTheNewOwnerWithItsCargoAndReserve) {
  UnitWorld w;
  cFleet* f = w.fleet(2, 1, 1);
  cJednostkaMorska* cargo = w.ship(2, UT_CARGO, f);
  cJednostkaLadowa* aboard = w.aboard(cargo);
  cFleet* foreign = w.fleet(1, 2, 1);
  cJednostkaMorska* foreignShip = w.ship(1, UT_CRUISER, foreign);
  // This ship has neither fleet nor hex, so a change of owner that walked only the fleets would
  // miss it.
  auto* reserve = new cJednostkaMorska();
  reserve->ownerId = 2;
  w.model().navalReserve.emplace_back(reserve);
  ASSERT_TRUE(runEffect(effectOf(L"Country.ChangeOwnershipOfAllNavalUnits", {2, 3})));
  EXPECT_EQ(f->ownerId, 3);
  EXPECT_EQ(cargo->ownerId, 3);
  EXPECT_EQ(aboard->ownerId, 3);
  EXPECT_EQ(reserve->ownerId, 3);
  EXPECT_EQ(foreign->ownerId, 1);
  EXPECT_EQ(foreignShip->ownerId, 1);
}

TEST(EventCountryOperations, AirForceOnHexesAtWarWithTheNewOwnerGoesToTheReserve) {
  UnitWorld w;
  warBoth(w, 1, 3);  // country 1 holds every hex of the fixture's map
  // Country 2 holds this hex itself and is not at war with country 3, so the air unit here can
  // stay on the map under its new owner.
  w.control(5, 5, 2);
  cJednostkaLotnicza* atWar = w.air(2, 1, 1);
  cJednostkaLotnicza* friendly = w.air(2, 5, 5);
  cCommander* general = w.commander(1, 2, UC_AIR, 2);
  general->assignUnit(atWar);
  // Set by hand so that the unit has both links to a commander, the assigned one and the one in
  // range. Both must be cleared when it leaves the map.
  atWar->commanderInRangeId = 1;
  auto* inReserve = new cJednostkaLotnicza();
  inReserve->ownerId = 2;
  inReserve->inReserve = true;
  w.model().reservePool.emplace_back(inReserve);
  ASSERT_TRUE(runEffect(effectOf(L"Country.ChangeOwnershipOfAllAirUnits", {2, 3})));
  EXPECT_EQ(atWar->ownerId, 3);
  EXPECT_TRUE(atWar->inReserve);
  EXPECT_EQ(atWar->col, -1);
  EXPECT_EQ(atWar->row, -1);
  EXPECT_EQ(atWar->commander, nullptr);
  EXPECT_EQ(atWar->commanderInRangeId, -1);
  // The general does not change sides with his unit: he is detached and sent towards headquarters.
  EXPECT_EQ(general->state, CS_ON_WAY_TO_HQ);
  EXPECT_EQ(general->unit, nullptr);
  EXPECT_EQ(w.hex(1, 1).unit, nullptr);
  EXPECT_EQ(friendly->ownerId, 3);
  EXPECT_FALSE(friendly->inReserve);
  EXPECT_EQ(w.hex(5, 5).unit, friendly);
  EXPECT_EQ(inReserve->ownerId, 3);
  // The unit sent away now belongs to the reserve pool's list, not the map's.
  ASSERT_EQ(w.model().airUnits.size(), 1u);
  // The unit that was in the pool from the start plus the one taken off the map make 2.
  EXPECT_EQ(w.model().reservePool.size(), 2u);
}

TEST(EventCountryOperations, MakePeace) {
  {  // in an alliance but at war with nobody: left as it is
    UnitWorld w;
    w.country(1).alliance = AL_ALLIES_LEADER;
    w.country(2).alliance = AL_ALLIES;
    // The call succeeds although there is no war to end, and the alliance survives. In the cases
    // below, where wars do end, country 2 drops to AL_NONE.
    ASSERT_TRUE(runEffect(effectOf(L"Country.MakePeace", {2, 1})));
    EXPECT_EQ(w.country(2).alliance, AL_ALLIES);
  }
  // Runs the same position with the second argument at 0 and at 1, which decides whether occupied
  // hexes go back to their owner.
  for (bool release : {false, true}) {
    UnitWorld w;
    w.country(2).alliance = AL_AXIS;
    warBoth(w, 1, 2);
    // A second war, with a country that owns none of the hexes involved, shows that peace ends all
    // of country 2's wars and not just the one over territory.
    warBoth(w, 2, 3);
    w.hex(4, 4).controllerId = 2;  // occupied by 2, owned by 1
    cJednostkaLadowa* occupier = w.land(2, 4, 4);
    cJednostkaLadowa* onForeign = w.land(2, 6, 6);  // on a hex 1 controls
    cJednostkaLadowa* bystander = w.land(3, 7, 7);  // neither side is country 2
    ASSERT_TRUE(runEffect(effectOf(L"Country.MakePeace", {2, release ? 1.0 : 0.0})));
    EXPECT_FALSE(w.model().relations.isAtWar(1, 2));
    EXPECT_FALSE(w.model().relations.isAtWar(3, 2));
    EXPECT_EQ(w.country(2).alliance, AL_NONE);
    EXPECT_EQ(w.hex(4, 4).controllerId, release ? 1 : 2);
    // The occupier follows its hex: with release the hex returns to country 1 and the unit goes to
    // the reserve, without it the hex stays with country 2 and the unit stays put.
    EXPECT_EQ(occupier->inReserve, release) << release;
    // This unit stands on a hex that country 1 controls either way, so it is sent to the reserve
    // in both runs.
    EXPECT_TRUE(onForeign->inReserve);
    EXPECT_FALSE(bystander->inReserve);
  }
}

}  // namespace
