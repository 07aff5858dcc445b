// The class tree: types and categories, IDs, names, experience, levels, naval kinds.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "countries/country.h"
#include "unit_fixture.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "units/unit_hooks_fallbacks.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

TEST(UnitTypeTest, TypeGivesItsCategory) {
  struct Case {
    int type;
    int category;
  } cases[] = {{0, UC_LAND},   {1, UC_LAND},   {2, UC_LAND},   {3, UC_LAND},   {4, UC_LAND},  {5, UC_LAND},
               {6, UC_LAND},   {60, UC_LAND},  {20, UC_AIR},   {21, UC_AIR},   {22, UC_AIR},  {40, UC_NAVAL},
               {41, UC_NAVAL}, {42, UC_NAVAL}, {43, UC_NAVAL}, {44, UC_NAVAL}, {45, UC_NAVAL}};
  for (const Case& c : cases) {
    cJednostkaMorska u;  // any class: the category follows the type
    // No row expects 7, so a setType that left the category alone would fail in each row.
    u.category = 7;
    u.setType(c.type);
    EXPECT_EQ(u.type, c.type);
    EXPECT_EQ(u.category, c.category) << "type " << c.type;
  }
}

struct WarningCatcher {
  static inline std::wstring title, text;
  // The counter and texts are static and outlive a single row, so the loop has to reset the count
  // before each call.
  static inline int calls = 0;
  static void box(std::wstring_view t, std::wstring_view x) {
    title = t;
    text = x;
    ++calls;
  }
};

// setType stores the unknown number anyway and leaves the category as it was. The two can then
// disagree: a unit of type 23 may still be a land unit.
TEST(UnitTypeTest, UnknownTypeKeepsTheOldCategoryAndWarns) {
  UnitWorld w;
  struct Messages : cLoggedUnitMessages {
    void warningBox(std::wstring_view title, std::wstring_view text) override {
      WarningCatcher::box(title, text);
    }
  } messages;
  // Declared after messages, the scope is destroyed before it, so the slot never points at a dead
  // object. The optional lets the test end the scope early.
  std::optional<tScopedService<iUnitMessages>> scoped;
  scoped.emplace(unitMessagesSlot(), messages);
  struct Case {
    int startCategory;
    int type;
  } cases[] = {{UC_LAND, 23}, {UC_AIR, 7}, {UC_NAVAL, -1}, {UC_LAND, 99}, {UC_AIR, 46}};
  for (const Case& c : cases) {
    WarningCatcher::calls = 0;
    cJednostkaMorska u;
    u.id = 17;
    u.name = L"Odd";
    u.category = c.startCategory;
    u.setType(c.type);
    EXPECT_EQ(u.type, c.type);
    EXPECT_EQ(u.category, c.startCategory);
    EXPECT_EQ(WarningCatcher::calls, 1);
    EXPECT_EQ(WarningCatcher::title, L"DBG WARNING");
    EXPECT_EQ(WarningCatcher::text,
              L"DBGINF: Unknown unit type (" + std::to_wstring(c.type) + L") for unit Odd (ID=17)");
  }
  scoped.reset();
  // The override above writes no log, so this line shows that the warning reaches the log as well
  // as the message box.
  EXPECT_NE(vhtest::readLogText().find(L"DBGINF: Unknown unit type (23) for unit Odd (ID=17)"),
            std::wstring::npos);
}

TEST(UnitIdTest, LandAndAirCountApartAndShipsTakeNone) {
  UnitWorld w;
  cModel& m = w.model();
  m.nextLandUnitId = 10;
  m.nextAirUnitId = 40;
  m.nextShipId = 70;
  // The counter is raised first and then used, so a counter of 10 gives ID 11. A cMulberry counts
  // as a land unit and takes the next number, 12.
  auto a = std::make_unique<cJednostkaLadowa>();
  auto b = std::make_unique<cMulberry>();
  auto p = std::make_unique<cJednostkaLotnicza>();
  auto s = std::make_unique<cJednostkaMorska>();
  EXPECT_EQ(a->id, 11);
  EXPECT_EQ(b->id, 12);
  EXPECT_EQ(p->id, 41);
  // A ship is built with -1 and leaves nextShipId alone, so whoever creates the ship has to number
  // it.
  EXPECT_EQ(s->id, -1);
  EXPECT_EQ(m.nextLandUnitId, 12);
  EXPECT_EQ(m.nextAirUnitId, 41);
  EXPECT_EQ(m.nextShipId, 70);
  // A copy keeps its ID and takes none.
  cJednostkaLadowa copy(*a);
  EXPECT_EQ(copy.id, 11);
  EXPECT_EQ(m.nextLandUnitId, 12);
}

TEST(UnitIdTest, NewUnitsStartWithTheirDefaults) {
  UnitWorld w;
  // The land unit's constructor reads this setting, so it must be set before the unit is built. A
  // new unit starts with the full waiting time of 4 turns already behind it.
  w.setInt(kSlot_Paratroopers_NumberOfTurnsBetweenParadrop, 4);
  cJednostkaLadowa land;
  cJednostkaLotnicza air;
  cJednostkaMorska ship;
  EXPECT_EQ(land.turnsWithoutSupply, 1);
  EXPECT_EQ(air.turnsWithoutSupply, 0);
  // The casts give the list one element type; without them the compiler can't deduce it from three
  // different pointer types.
  for (const cUnit* u : {static_cast<const cUnit*>(&land), static_cast<const cUnit*>(&air),
                         static_cast<const cUnit*>(&ship)}) {
    EXPECT_EQ(u->spottedLevel, 2);
    EXPECT_EQ(u->experience, 0);
    EXPECT_EQ(u->ownerId, -1);
    EXPECT_EQ(u->commanderInRangeId, -1);
    EXPECT_EQ(u->commander, nullptr);
  }
  EXPECT_EQ(land.turnsSinceParadrop, 4);
  EXPECT_EQ(land.aiTargetCol, -1);
  EXPECT_EQ(land.lastRow, -1);
  EXPECT_EQ(ship.category, UC_NAVAL);
  EXPECT_EQ(ship.navalKind, NK_NONE);
  EXPECT_EQ(ship.fleetIdFromFile, -1);
  EXPECT_EQ(ship.assignedSeaZoneId, -1);
}

// Deleting through a cUnit pointer needs a virtual destructor. Without one, the members of the
// derived classes would not be released properly.
TEST(UnitDeleteTest, AnyUnitIsDeletedThroughItsRoot) {
  UnitWorld w;
  std::unique_ptr<cUnit> units[] = {std::make_unique<cJednostkaLadowa>(), std::make_unique<cMulberry>(),
                                    std::make_unique<cJednostkaLotnicza>(),
                                    std::make_unique<cJednostkaMorska>()};
  // Even after setName cuts it to 99 characters, the name needs heap memory, so a destructor that
  // is skipped would leak it.
  units[0]->setName(std::wstring(500, L'x'));
  for (auto& u : units) u.reset();  // the sanitizers watch the frees
}

// Values beyond 0 or 100 stop at the limit, and the call returns the stored value, not the
// requested sum: 0 + 250 gives 100.
TEST(UnitExperienceTest, ClampsToTheScale) {
  struct Case {
    int start, delta, expected;
  } cases[] = {{0, -500, 0}, {0, 250, 100}, {50, 20, 70}, {100, 1, 100}, {1, -1, 0}, {30, 0, 30}};
  for (const Case& c : cases) {
    cJednostkaMorska u;
    u.experience = c.start;
    EXPECT_EQ(u.addExperience(c.delta), c.expected);
    EXPECT_EQ(u.experience, c.expected);
  }
}

// A change that would give level 0 or less is refused as a whole, not cut to 1: 2 - 5 leaves level
// 2 and recomputes nothing. 5 - 4 = 1 is still accepted.
TEST(UnitLevelTest, ChangesOnlyAboveZeroAndRecomputes) {
  UnitWorld w;
  struct Case {
    int level, delta, expectedLevel;
    bool recomputed;
  } cases[] = {{1, -1, 1, false}, {1, 1, 2, true}, {5, -4, 1, true}, {3, -3, 3, false}, {2, -5, 2, false}};
  for (const Case& c : cases) {
    auto* u = w.land(1, 1, 1);
    u->level = c.level;
    u->effectiveness = -77;  // a value no computation gives
    u->changeLevel(c.delta);
    EXPECT_EQ(u->level, c.expectedLevel);
    EXPECT_EQ(u->effectiveness != -77, c.recomputed) << c.level << " " << c.delta;
  }
}

// A name holds at most 99 characters, so one of 100 already loses its last. Percent signs must
// survive, because a name is plain text and not a format string.
TEST(UnitNameTest, LongNamesAreCutAndTextIsKept) {
  struct Case {
    std::wstring in;
    std::wstring out;
  } cases[] = {{std::wstring(150, L'a'), std::wstring(99, L'a')},
               {std::wstring(99, L'b'), std::wstring(99, L'b')},
               {std::wstring(100, L'c'), std::wstring(99, L'c')},
               {L"100% Panzer %s", L"100% Panzer %s"},
               {L"", L""}};
  for (const Case& c : cases) {
    cJednostkaMorska u;
    u.setName(c.in);
    EXPECT_EQ(u.name, c.out);
  }
  cCommander k;
  k.setName(std::wstring(120, L'g'));
  EXPECT_EQ(k.name.size(), 99u);
}

// The shift by one lets a stored 0 mean no kind, with NK_NONE as -1 in memory. Both directions are
// tested, so that saving and loading can't drift apart.
TEST(NavalKindTest, FileValueIsTheKindPlusOne) {
  struct Case {
    int stored, kind;
  } cases[] = {{0, NK_NONE}, {1, NK_LIGHT_CARRIER}, {3, NK_FLEET_CARRIER}, {11, NK_LONG_RANGE_SUBMARINE}};
  for (const Case& c : cases) {
    EXPECT_EQ(navalKindFromFile(c.stored), c.kind);
    EXPECT_EQ(navalKindToFile(c.kind), c.stored);
  }
}

TEST(UnitCorpsTest, CorpsAreTheOddLandTypes) {
  for (int t : {0, 1, 2, 3, 4, 5, 6, 20, 41, 60}) {
    cJednostkaMorska u;
    // The type is set directly and the category stays naval, yet 1, 3 and 5 count as corps:
    // isCorps looks at the type alone. Type 41 is odd too, but it isn't a land type.
    u.type = t;
    EXPECT_EQ(u.isCorps(), t == 1 || t == 3 || t == 5) << t;
  }
}

TEST(UnitCountryTest, OwnerLookupIsBoundsTested) {
  // The world has countries 1 and 2. Owner 0, the unowned value -1 and 3, one past the end, must
  // give null instead of reading outside the list.
  UnitWorld w(2);
  cJednostkaMorska u;
  struct Case {
    int owner;
    bool found;
  } cases[] = {{1, true}, {2, true}, {0, false}, {-1, false}, {3, false}};
  for (const Case& c : cases) {
    u.ownerId = c.owner;
    EXPECT_EQ(u.getCountry() != nullptr, c.found) << c.owner;
    if (c.found) {
      EXPECT_EQ(u.getCountry()->id, c.owner);
    }
  }
}

}  // namespace

namespace {

// A neighbour counts if it is land, empty and held by the unit's own country or by one on its
// side. A leader and a plain member of the same alliance are on one side, so country 2's hex
// passes and country 3's doesn't.
TEST(UnitNeighbourTest, FreeFriendlyNeighboursInDirectionOrder) {
  UnitWorld w(3);
  w.country(1).alliance = AL_AXIS;
  w.country(2).alliance = AL_AXIS_LEADER;
  auto* u =
      w.land(1, 4, 4);  // even column: neighbours N (4,3), NE (5,4), SE (5,5), S (4,5), SW (3,5), NW (3,4)
  w.land(1, 4, 3);      // occupied
  w.hex(5, 4).terrain = HT_WATER;
  w.control(5, 5, 2);  // an ally's
  w.control(4, 5, 3);  // a stranger's
  w.control(3, 5, 0);  // nobody's
  std::vector<sHex*> got = u->getFreeFriendlyNeighbours();
  ASSERT_EQ(got.size(), 2u);
  // The order follows the directions clockwise from north, so SE comes before NW. Callers that
  // take the first entry depend on it.
  EXPECT_EQ(got[0], &w.hex(5, 5));
  EXPECT_EQ(got[1], &w.hex(3, 4));
  auto* corner = w.land(1, 0, 0);
  EXPECT_EQ(corner->getFreeFriendlyNeighbours().size(), 3u);  // (1,0), (1,1) and (0,1) lie on the map
}

TEST(UnitRangeTest, InMoveRangeReadsTheReachableList) {
  UnitWorld w;
  auto* u = w.land(1, 1, 1);
  // The first two numbers of an entry are the column and row. The unit's own hex (1, 1) isn't
  // listed, so it counts as out of range.
  u->reachableHexes = {{2, 1, 0, 1}, {3, 2, 1, 2}};
  EXPECT_TRUE(u->isInMoveRange(3, 2));
  EXPECT_FALSE(u->isInMoveRange(1, 1));
  auto* a = w.air(1, 2, 2);
  // The air unit gets the very same list and still answers false for (3, 2), so for aircraft this
  // list doesn't decide the range.
  a->reachableHexes = u->reachableHexes;
  EXPECT_FALSE(a->isInMoveRange(3, 2));
}

}  // namespace
