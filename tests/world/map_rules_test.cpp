// The map's rules in a small running game: friendliness, railway cuts, weather, river
// mouths, railway codes, conquest, absorption, annexation, transfers, stripes, sea borders.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/random.h"
#include "base/text.h"
#include "world_fixture.h"

using namespace vh;
using vhtest::MapGame;

namespace {
bool rulesLogHas(const std::wstring& part) { return vhtest::readLogText().find(part) != std::wstring::npos; }
}  // namespace

TEST(HexRules, FriendlinessAndEntering) {
  MapGame g(4, 4, 4);
  g.alliance(1, AL_ALLIES);
  g.alliance(2, AL_ALLIES_LEADER);
  g.alliance(3, AL_AXIS);
  g.alliance(4, AL_NONE);
  g.war(3, 2);
  g.control(1, 1, 2, 3);  // held by 2, belongs to 3
  const sHex& h = g.hex(1, 1);
  struct Case {
    int country;
    bool friendly, fully, enterable, friendlyOrHostile;
  };
  for (Case k : {Case{1, true, false, true, true}, Case{2, true, false, true, true},
                 Case{3, false, false, true, true}, Case{4, false, false, false, false}}) {
    EXPECT_EQ(h.isFriendlyTo(k.country), k.friendly) << k.country;
    EXPECT_EQ(h.isFullyFriendlyTo(k.country), k.fully) << k.country;
    EXPECT_EQ(h.isEnterableBy(&g.country(k.country)), k.enterable) << k.country;
    EXPECT_EQ(h.isFriendlyOrHostileTo(&g.country(k.country)), k.friendlyOrHostile) << k.country;
  }
  g.control(2, 2, 2, 1);
  EXPECT_TRUE(g.hex(2, 2).isFullyFriendlyTo(2));  // both allied with 2
  EXPECT_TRUE(g.hex(2, 2).isFullyFriendlyTo(1));

  g.control(0, 0, 0);  // nobody's: friendly to "no country", enterable by all
  EXPECT_TRUE(g.hex(0, 0).isFriendlyTo(0));
  EXPECT_FALSE(g.hex(0, 0).isFriendlyTo(1));
  EXPECT_FALSE(g.hex(0, 0).isFullyFriendlyTo(1));
  EXPECT_TRUE(g.hex(0, 0).isEnterableBy(&g.country(4)));

  g.hex(3, 3).terrain = HT_MOUNTAIN;
  EXPECT_FALSE(g.hex(3, 3).isEnterableBy(&g.country(1)));
  g.water(3, 2);
  EXPECT_FALSE(g.hex(3, 2).isEnterableBy(&g.country(1)));
  EXPECT_FALSE(g.hex(3, 2).isFriendlyOrHostileTo(&g.country(1)));
  cJednostkaLadowa* u = g.unit(1, 0, 1);
  EXPECT_FALSE(g.hex(0, 1).isEnterableBy(&g.country(1)));
  u->inReserve = true;  // a unit off the map blocks nothing
  EXPECT_TRUE(g.hex(0, 1).isEnterableBy(&g.country(1)));
}

TEST(HexRules, RailwayIsCutOnlyByANewControllerAtWar) {
  struct Case {
    int newController;
    bool cut;
  };
  for (Case k : {Case{1, false}, Case{3, false}, Case{2, true}}) {
    MapGame g(5, 5, 3);
    g.war(1, 2);
    for (int r = 1; r <= 3; ++r) g.hex(2, r).rail = 1;
    g.map().fixRailroads();
    ASSERT_EQ(g.hex(2, 2).rail, 200);
    g.hex(2, 2).setController(k.newController);
    EXPECT_EQ(g.hex(2, 2).controllerId, k.newController);
    if (k.cut) {
      EXPECT_EQ(g.hex(2, 2).rail, 0);
      EXPECT_EQ(g.hex(2, 2).railRestore, 3);
      EXPECT_EQ(g.hex(2, 2).oldRail, 200);  // drawn as it was, with a cut marker
      EXPECT_EQ(g.hex(2, 1).rail, 128);     // the neighbours lost the connection
      EXPECT_EQ(g.hex(2, 1).oldRail, 128 | 8);
      // The railway comes back.
      g.map().setRailState(2, 2, 1);
      g.hex(2, 2).railRestore = 0;
      EXPECT_EQ(g.hex(2, 2).rail, 200);
      EXPECT_EQ(g.hex(2, 1).rail, 128 | 8);
    } else {
      EXPECT_EQ(g.hex(2, 2).rail, 200) << k.newController;
      EXPECT_EQ(g.hex(2, 2).railRestore, 0);
    }
  }
}

TEST(MapRules, WeatherWithChancesZeroAndHundred) {
  struct Case {
    int snow, mud;
    int weather;
  };
  for (Case k : {Case{0, 0, WEATHER_GOOD}, Case{100, 0, WEATHER_SNOW}, Case{0, 100, WEATHER_MUD},
                 Case{100, 100, WEATHER_SNOW}}) {
    MapGame g(6, 6, 1);
    seedRandom(12345);
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r) {
        g.hex(c, r).weather = 7;  // anything the roll overwrites
        g.hex(c, r).snowChance[3] = static_cast<uint8_t>(k.snow);
        g.hex(c, r).mudChance[3] = static_cast<uint8_t>(k.mud);
      }
    g.water(0, 0);
    g.hex(1, 1).weatherEnabled = 0;
    g.map().rollWeather(3);
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r) {
        bool untouched = (c == 0 && r == 0) || (c == 1 && r == 1);
        EXPECT_EQ(g.hex(c, r).weather, untouched ? 7 : k.weather) << c << "," << r;
      }
  }
}

TEST(MapRules, WeatherDrawsGoColumnsFirst) {
  MapGame g(2, 2, 1);
  for (auto [c, r] : {std::pair{0, 0}, std::pair{1, 0}}) g.hex(c, r).snowChance[0] = 50;
  for (auto [c, r] : {std::pair{0, 1}, std::pair{1, 1}}) g.hex(c, r).mudChance[0] = 50;
  // Draws of 1 or 100: (0,0) snow; (0,1) no snow, mud; (1,0) no snow, no mud; (1,1) the same.
  queueRandomDraws({0, 32767, 0, 32767, 32767, 32767, 32767});
  g.map().rollWeather(0);
  clearQueuedRandomDraws();
  EXPECT_EQ(g.hex(0, 0).weather, WEATHER_SNOW);
  EXPECT_EQ(g.hex(0, 1).weather, WEATHER_MUD);
  EXPECT_EQ(g.hex(1, 0).weather, WEATHER_GOOD);
  EXPECT_EQ(g.hex(1, 1).weather, WEATHER_GOOD);
}

TEST(MapRules, RiverMouthsAndWaterOwners) {
  // A river on side 1 marks the neighbour in direction 0 with bit 1 and the one in direction 2
  // with bit 4, each with 64, when they are water; in both column parities.
  for (int column : {2, 3}) {
    MapGame g(6, 6, 2);
    int n0c, n0r, n2c, n2r;
    cMap::neighbourPosition(column, 3, 0, n0c, n0r);
    cMap::neighbourPosition(column, 3, 2, n2c, n2r);
    g.water(n0c, n0r);
    g.water(n2c, n2r);
    g.hex(n0c, n0r).ownerId = 2;
    g.hex(n0c, n0r).fortification = 3;
    g.hex(column, 3).rivers = 1 << 1;
    g.map().applyRiverCrossings();
    EXPECT_EQ(g.hex(n0c, n0r).rivers, 64 | (1 << 1)) << column;
    EXPECT_EQ(g.hex(n2c, n2r).rivers, 64 | (1 << 4)) << column;
    EXPECT_EQ(g.hex(n0c, n0r).ownerId, 0);
    EXPECT_EQ(g.hex(n0c, n0r).fortification, 0);
    EXPECT_FALSE(g.hex(n0c, n0r).hasRiverOnSide(1));
    // Land across the side's ends gets nothing.
    int n1c, n1r;
    cMap::neighbourPosition(column, 3, 1, n1c, n1r);
    EXPECT_EQ(g.hex(n1c, n1r).rivers, 0);
  }
}

TEST(MapRules, RailwayCodes) {
  struct Case {
    std::vector<int> dirs;
    int code;
  };
  const std::vector<Case> cases = {
      {{0, 3}, 200},
      {{2, 5}, 209},
      {{}, 128},
      {{0, 1}, 198},
      {{4, 5}, 212},
      {{0, 2, 4}, 128 | 1 | 4 | 16},
      {{0, 1, 2, 3, 4, 5}, 128 | 63},
  };
  for (int column : {2, 3})
    for (const Case& k : cases) {
      MapGame g(6, 6, 1);
      g.hex(column, 2).rail = 1;
      for (int d : k.dirs) g.map().getNeighbour(column, 2, d)->rail = 1;
      g.map().fixRailroads();
      EXPECT_EQ(g.hex(column, 2).rail, k.code) << "column " << column << " code " << k.code;
    }
  // A water neighbour never counts, whatever its railway byte says.
  MapGame g(6, 6, 1);
  g.hex(2, 2).rail = 1;
  g.hex(2, 1).rail = 1;
  g.water(2, 3);
  g.hex(2, 3).rail = 1;
  g.map().fixRailroads();
  EXPECT_EQ(g.hex(2, 2).rail, 128 | 1);
  // setRailState leaves water alone.
  uint8_t waterRail = g.hex(2, 3).rail;
  g.map().setRailState(2, 3, 0);
  EXPECT_EQ(g.hex(2, 3).rail, waterRail);
  g.map().setRailState(-1, 0, 5);
}

namespace {

// 7x7, everything held by country 2 (at war with 1); country 3 is neutral.
struct ConquestGame : MapGame {
  ConquestGame() : MapGame(7, 7, 3) {
    for (int c = 0; c < 7; ++c)
      for (int r = 0; r < 7; ++r) control(c, r, 2);
    war(1, 2);
    alliance(1, AL_ALLIES);
    alliance(2, AL_AXIS);
    // Around (3,3): N (3,2) free; NE (4,2) railway; SE (4,3) city; S (3,4) railway awaiting
    // repair; SW (2,3) neutral; NW (2,2) next to an enemy unit at (1,2).
    hex(4, 2).rail = 1;
    city(4, 3);
    hex(3, 4).railRestore = 2;
    control(2, 3, 3);
    unit(2, 1, 2);
  }
};

}  // namespace

TEST(MapControl, ConquestAndAdjacentCapture) {
  ConquestGame g;
  g.map().conquerHex(1, 3, 3);
  struct Case {
    int c, r, controller;
  };
  for (Case k : {Case{3, 3, 1}, Case{3, 2, 1}, Case{4, 2, 2}, Case{4, 3, 2}, Case{3, 4, 2}, Case{2, 3, 3},
                 Case{2, 2, 2}, Case{1, 2, 2}, Case{5, 5, 2}})
    EXPECT_EQ(g.hex(k.c, k.r).controllerId, k.controller) << k.c << "," << k.r;
  EXPECT_EQ(g.hex(3, 3).ownerId, 2);  // control changes, ownership does not
  const auto& undo = g.game().temp.moveUndo.changedHexes;
  ASSERT_EQ(undo.size(), 2u);
  EXPECT_EQ(undo[0].column, 3);
  EXPECT_EQ(undo[0].row, 3);
  EXPECT_EQ(undo[0].previousController, 2);
  EXPECT_EQ(undo[1].row, 2);
}

TEST(MapControl, ConqueringAHexNotAtWarStillTakesFreeEnemyHexesAround) {
  ConquestGame g;
  g.control(3, 3, 3);
  g.map().conquerHex(1, 3, 3);
  EXPECT_EQ(g.hex(3, 3).controllerId, 3);
  EXPECT_EQ(g.hex(3, 2).controllerId, 1);
  EXPECT_EQ(g.game().temp.moveUndo.changedHexes.size(), 1u);
}

TEST(MapControl, CapturedPortSendsItsFleetsToSea) {
  ConquestGame g;
  g.water(6, 0);
  int zone = g.seaNode(SNK_SEA_ZONE, 6, 0, L"North Sea");
  int port = g.seaNode(SNK_PORT, 5, 5, L"Harbour");
  g.link(port, zone);
  g.city(5, 5, CT_PORT, L"Harbour");
  auto* fleet = new cFleet();
  fleet->name = L"Fleet 1";
  fleet->ownerId = 2;
  fleet->seaNodeId = port;
  g.game().fleets.emplace_back(fleet);
  auto* elsewhere = new cFleet();
  elsewhere->seaNodeId = zone;
  g.game().fleets.emplace_back(elsewhere);
  g.map().conquerHex(1, 5, 5);
  EXPECT_EQ(g.hex(5, 5).controllerId, 1);
  EXPECT_EQ(fleet->seaNodeId, zone);
  EXPECT_EQ(elsewhere->seaNodeId, zone);
  EXPECT_TRUE(rulesLogHas(L"Fleet 1 left port which became enemy controlled and moved to North Sea"));
}

TEST(MapControl, AbsorptionOfCutOffHexes) {
  // One row is a chain of neighbours: country 1's city at (0,0), its hexes up to (2,0); country 2
  // holds (3,0) to (5,0) without a city. Only (3,0) touches country 1's connected land.
  struct Case {
    int mulberryOwner;
    float supply;
    bool unitOnHex;
    int expected;
  };
  for (Case k : {Case{0, 0, false, 1}, Case{2, 3, false, 2}, Case{2, 2, false, 1}, Case{3, 3, false, 2},
                 Case{1, 9, false, 1}, Case{0, 0, true, 2}}) {
    MapGame g(6, 1, 3);
    g.alliance(1, AL_ALLIES);
    g.alliance(2, AL_AXIS);
    g.alliance(3, AL_AXIS_LEADER);
    g.war(1, 2);
    for (int c = 3; c < 6; ++c) g.control(c, 0, 2);
    g.city(0, 0);
    if (k.mulberryOwner) {
      g.unit<cMulberry>(k.mulberryOwner, 5, 0);  // distance 2 from (3,0)
      g.country(k.mulberryOwner).consts.setReal(kSlot_Mulberry_SupplyGeneratedByMulberry, k.supply);
    }
    if (k.unitOnHex) g.unit(2, 3, 0);
    g.map().absorbUnsuppliedHexes();
    EXPECT_EQ(g.hex(3, 0).controllerId, k.expected)
        << "mulberry of " << k.mulberryOwner << " supply " << k.supply << " unit " << k.unitOnHex;
    EXPECT_EQ(g.hex(4, 0).controllerId, 2);  // not next to the reached land
    EXPECT_EQ(g.hex(3, 0).ownerId, 2);
    EXPECT_TRUE(rulesLogHas(L"Wchlaniam hexy bez zaopatrzenia"));
  }
}

TEST(MapControl, AnnexationReturnAndTransfer) {
  MapGame g(5, 1, 3);
  g.alliance(1, AL_ALLIES);
  g.alliance(2, AL_AXIS);
  g.alliance(3, AL_COMINTERN);
  g.war(1, 2);
  g.control(0, 0, 2, 2);
  g.control(1, 0, 2, 3);  // 2 occupies a hex of 3
  g.control(2, 0, 3, 2);  // 3 occupies a hex of 2
  g.control(3, 0, 1, 1);
  g.control(4, 0, 2, 2);
  for (int c = 0; c < 5; ++c) g.hex(c, 0).originalOwnerId = 3;
  cJednostkaLadowa* own = g.unit(2, 0, 0);
  cJednostkaLadowa* enemy = g.unit(1, 4, 0);
  g.map().annexHexesOf(2, 1);
  struct Case {
    int c, controller, owner;
  };
  for (Case k : {Case{0, 1, 1}, Case{1, 3, 3}, Case{2, 3, 3}, Case{3, 1, 1}, Case{4, 1, 1}}) {
    EXPECT_EQ(g.hex(k.c, 0).controllerId, k.controller) << k.c;
    EXPECT_EQ(g.hex(k.c, 0).ownerId, k.owner) << k.c;
    EXPECT_EQ(g.hex(k.c, 0).originalOwnerId, 3);
  }
  EXPECT_TRUE(own->inReserve);
  EXPECT_EQ(g.hex(0, 0).unit, nullptr);
  ASSERT_EQ(g.game().reservePool.size(), 1u);
  EXPECT_FALSE(enemy->inReserve);
  EXPECT_EQ(g.hex(4, 0).unit, enemy);
  EXPECT_TRUE(rulesLogHas(L"map --> reserve pool: Unit1"));

  // Peace for country 3: hexes it occupies or has lost go back to their owners.
  g.control(0, 0, 3, 1);
  g.control(1, 0, 1, 3);
  g.control(2, 0, 1, 2);
  g.map().returnOccupiedHexes(3);
  EXPECT_EQ(g.hex(0, 0).controllerId, 1);
  EXPECT_EQ(g.hex(1, 0).controllerId, 3);
  EXPECT_EQ(g.hex(2, 0).controllerId, 1);

  // Country 1's hexes go to 3; a unit of 1 (not allied with 3) leaves for the reserve.
  g.map().transferHexesOf(1, 3);
  for (int c : {0, 2, 3, 4}) {
    EXPECT_EQ(g.hex(c, 0).controllerId, 3) << c;
    EXPECT_EQ(g.hex(c, 0).ownerId, 3) << c;
    EXPECT_EQ(g.hex(c, 0).originalOwnerId, 3) << c;
  }
  EXPECT_TRUE(enemy->inReserve);
}

TEST(MapControl, StripesAcceptedAndRefused) {
  struct Case {
    int column, row, length;
    bool applied;
  };
  for (Case k : {Case{1, 3, 3, true}, Case{1, 4, 3, false}, Case{1, 0, 6, true}, Case{1, 0, 0, false},
                 Case{-1, 0, 2, false}, Case{4, 0, 1, false}, Case{1, 5, 0x7FFFFFFF, false}}) {
    for (bool allOwners : {false, true}) {
      MapGame g(4, 6, 3);
      g.alliance(2, AL_AXIS);
      g.alliance(3, AL_AXIS);
      cJednostkaLadowa* stranger = g.unit(1, 1, 5);
      cJednostkaLadowa* ally = g.unit(3, 1, 4);
      if (allOwners)
        g.map().setStripeAllOwners(k.column, k.row, k.length, 2);
      else
        g.map().setStripeControllerAndOwner(k.column, k.row, k.length, 2);
      for (int r = 0; r < 6; ++r) {
        bool in = k.applied && r >= k.row && r < k.row + k.length;
        EXPECT_EQ(g.hex(1, r).controllerId, in ? 2 : 1) << k.row << "+" << k.length << " row " << r;
        EXPECT_EQ(g.hex(1, r).ownerId, in ? 2 : 1);
        EXPECT_EQ(g.hex(1, r).originalOwnerId, in && allOwners ? 2 : 1);
      }
      bool strangerHit = k.applied && 5 >= k.row && 5 < k.row + k.length;
      EXPECT_EQ(stranger->inReserve, strangerHit);
      EXPECT_FALSE(ally->inReserve);
      if (!k.applied) {
        std::wstring args = std::to_wstring(k.column) + L"_" + std::to_wstring(k.row) + L"_" +
                            std::to_wstring(k.length) + L"_2";
        std::wstring spaced = std::to_wstring(k.column) + L" " + std::to_wstring(k.row) + L" " +
                              std::to_wstring(k.length) + L" 2";
        EXPECT_TRUE(rulesLogHas(args) || rulesLogHas(spaced)) << toUtf8(vhtest::readLogText());
      }
    }
  }
}

// A stripe that runs into the sea leaves the water to nobody, as every load of the map does: a
// water hex with a controller would not survive a save and its reload.
TEST(MapControl, StripesLeaveTheWaterToNobody) {
  for (bool allOwners : {false, true}) {
    MapGame g(4, 6, 3);
    g.water(1, 4, g.seaNode(SNK_SEA_ZONE, 1, 4, L"Sea"));
    if (allOwners)
      g.map().setStripeAllOwners(1, 2, 4, 2);
    else
      g.map().setStripeControllerAndOwner(1, 2, 4, 2);
    for (int r = 0; r < 6; ++r) {
      const int expected = r == 4 ? 0 : r >= 2 ? 2 : 1;
      EXPECT_EQ(g.hex(1, r).controllerId, expected) << "row " << r;
      EXPECT_EQ(g.hex(1, r).ownerId, expected) << "row " << r;
      EXPECT_EQ(g.hex(1, r).originalOwnerId, r == 4 ? 0 : allOwners && r >= 2 ? 2 : 1) << "row " << r;
    }
  }
}

TEST(MapBorders, SeaZoneBordersFollowNodeKinds) {
  MapGame g(3, 3, 1);
  int zone1 = g.seaNode(SNK_SEA_ZONE, 0, 0, L"One");
  int zone2 = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Two");
  int port = g.seaNode(SNK_PORT, 0, 0, L"Port");
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) g.water(c, r, zone1);
  // (1,1) is an odd column: directions 1, 2, 3 lead to (2,0), (2,1), (1,2).
  g.water(2, 0, port);
  g.water(2, 1, zone2);
  g.hex(1, 1).borders = BORDER_SEA_NE | BORDER_SEA_S;
  g.hex(2, 0).borders = BORDER_SEA_SE;  // a port's own water is left alone
  g.map().initBorders();
  EXPECT_EQ(g.hex(1, 1).borders, BORDER_SEA_SE);
  EXPECT_EQ(g.hex(2, 0).borders, BORDER_SEA_SE);
  EXPECT_EQ(g.hex(0, 0).borders, 0);
}

TEST(MapObject, EnemyUnitsNearAndSelection) {
  MapGame g(5, 5, 3);
  g.war(1, 2);
  g.unit(2, 2, 2);
  g.unit(3, 4, 4);
  EXPECT_TRUE(g.map().hasEnemyUnitNear(1, 2, 2));
  EXPECT_TRUE(g.map().hasEnemyUnitNear(1, 1, 2));
  EXPECT_FALSE(g.map().hasEnemyUnitNear(1, 0, 2));
  EXPECT_FALSE(g.map().hasEnemyUnitNear(1, 4, 3));  // a neutral's unit
  EXPECT_FALSE(g.map().hasEnemyUnitNear(3, 2, 2));

  g.game().mapActionMode = 9;
  g.hex(1, 1).setHighlight(HL_SELECTED, -1);
  g.game().temp.selectedHex = &g.hex(1, 1);
  cUnit* none[6] = {};
  g.game().temp.createAssaultPlan(g.hex(2, 2).unit, 2, 2, none);
  g.map().clearSelection();
  EXPECT_EQ(g.game().mapActionMode, 0);
  EXPECT_EQ(g.game().temp.selectedHex, nullptr);
  EXPECT_EQ(g.game().temp.assaultPlan, nullptr);
  EXPECT_EQ(g.hex(1, 1).highlight, 0u);
  EXPECT_TRUE(g.map().getMarkedHexes().empty());
}

TEST(MapFile, GameLimitsCheckCountriesAndSeaNodes) {
  MapGame g(2, 2, 3);
  g.seaNode(SNK_SEA_ZONE, 0, 0, L"One");
  sMapLimits l = mapLimitsOfGame();
  EXPECT_EQ(l.countryCount, 3);
  EXPECT_EQ(l.seaNodeCount, 1);
  cMap m(2, 1);
  m.getHex(1, 0)->terrain = HT_PLAIN;
  m.getHex(1, 0)->ownerId = 4;
  vhtest::writeFile(g.dir() / "map.wim", m.encode());
  cMap target;
  std::wstring error = target.load(g.dir() / "map.wim", l).message;
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find(L"hex (1,0) names owner 4, but there are 3 countries"), std::wstring::npos)
      << toUtf8(error);
  // Of two such hexes the first column by column is named, as the game's own check names it.
  {
    cMap two(2, 2);
    two.getHex(1, 0)->ownerId = 4;
    two.getHex(0, 1)->controllerId = 5;
    vhtest::writeFile(g.dir() / "map.wim", two.encode());
    error = target.load(g.dir() / "map.wim", l).message;
    EXPECT_NE(error.find(L"hex (0,1) names controller 5, but there are 3 countries"), std::wstring::npos)
        << toUtf8(error);
  }

  // The sea graph comes after the map: its node count checks the zones then.
  m.getHex(1, 0)->ownerId = 3;
  m.getHex(0, 0)->seaZoneId = 2;
  vhtest::writeFile(g.dir() / "map.wim", m.encode());
  sLoadResult loaded = target.load(g.dir() / "map.wim", sMapLimits{3, -1});
  ASSERT_TRUE(loaded) << toUtf8(loaded.message);
  EXPECT_TRUE(target.checkSeaZoneIds(2));
  sLoadResult checked = target.checkSeaZoneIds(1);
  EXPECT_FALSE(checked);
  EXPECT_EQ(checked.failure, eLoadFailure::Malformed);
  error = checked.message;
  EXPECT_NE(error.find(L"map.wim: hex (0,0) names sea zone 2, but there are 1 sea-graph nodes"),
            std::wstring::npos)
      << toUtf8(error);
}

TEST(MapObject, SeaZoneHexesAndReachableZones) {
  MapGame g(4, 1, 2);
  int north = g.seaNode(SNK_SEA_ZONE, 0, 0, L"North");
  int strait = g.seaNode(SNK_SEA_ZONE, 1, 0, L"Strait");
  int closed = g.seaNode(SNK_SEA_ZONE, 2, 0, L"Closed");
  g.water(0, 0, north);
  g.water(1, 0, strait);
  g.water(2, 0, closed);
  g.link(north, strait);
  g.game().seaGraph.getNode(north)->links.push_back({closed, 3, 0});  // through the strait hex (3,0)
  g.control(3, 0, 2);
  g.game().temp.currentCountry = &g.country(1);
  g.map().markSeaZoneHexes(north, HL_SEA_ZONE, true);
  EXPECT_EQ(g.hex(0, 0).highlight, static_cast<uint32_t>(HL_SEA_ZONE));
  EXPECT_EQ(g.hex(1, 0).highlight, static_cast<uint32_t>(HL_REACHABLE_ZONE));
  EXPECT_EQ(g.hex(2, 0).highlight, 0u);  // the strait is held by another country
  g.map().clearHighlights(0xFFFFFFFFu, false);
  g.control(3, 0, 1);
  g.map().markSeaZoneHexes(north, HL_SEA_ZONE, true);
  EXPECT_EQ(g.hex(2, 0).highlight, static_cast<uint32_t>(HL_REACHABLE_ZONE));
  EXPECT_EQ(g.map().getMarkedHexes().size(), 3u);
}

// The fatal paths end the process with code 1 after their log line.
TEST(MapFatal, BrokenMapEndsTheGame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "map.wim", std::string(300, 'x'));
  std::wstring pattern = pathToWide(dir.path()) + L"/%s";
  EXPECT_EXIT(cMap{pattern}, testing::ExitedWithCode(1), "");
  std::filesystem::remove(dir / "map.wim");
  EXPECT_EXIT(cMap{pattern}, testing::ExitedWithCode(1), "");
  cMap small(2, 2);
  vhtest::writeFile(dir / "map.wim", small.encode());
  cMap loaded(pattern);
  EXPECT_EQ(loaded.getWidth(), 2);
}

// A port the sea graph does not know, and a unit of a stranger to the annexed country: the
// game goes on with the error in the log.
TEST(MapControl, PortWithoutSeaNodeAndUnitOfAStrangerKeepTheGameGoing) {
  {
    MapGame g(3, 3, 2);
    g.war(1, 2);
    g.control(1, 1, 2);
    g.city(1, 1, CT_SUPPLY_PORT, L"Lost");
    g.map().conquerHex(1, 1, 1);
    EXPECT_EQ(g.hex(1, 1).controllerId, 1);
    EXPECT_TRUE(rulesLogHas(L"critical_error!_port_Lost_(1,1)_not_found_in_sea_graph!"));
  }
  {
    MapGame g(3, 3, 3);
    g.control(1, 1, 2);
    cJednostkaLadowa* stranger = g.unit(3, 1, 1);  // neither allied with nor at war with the annexed country
    g.map().annexHexesOf(2, 1);
    EXPECT_EQ(g.hex(1, 1).controllerId, 1);
    EXPECT_EQ(g.hex(1, 1).unit, nullptr);
    EXPECT_TRUE(stranger->inReserve);
    ASSERT_EQ(g.game().reservePool.size(), 1u);
    EXPECT_TRUE(rulesLogHas(L"critical_error!_while_annexing,_unit_Unit1_was_found"));
  }
}

// A fleet in a port linked to no sea zone cannot leave it; the loader refuses such a graph, so only
// a graph built in code gets here.
TEST(MapFatal, FleetInPortLinkedToNoSeaZone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MapGame g(3, 3, 2);
        g.war(1, 2);
        g.control(1, 1, 2);
        int port = g.seaNode(SNK_PORT, 1, 1, L"Landlocked");
        g.city(1, 1, CT_PORT, L"Landlocked");
        auto* f = new cFleet();
        f->seaNodeId = port;
        g.game().fleets.emplace_back(f);
        g.map().conquerHex(1, 1, 1);
      },
      testing::ExitedWithCode(1), "");
}
