// The counters of units: the cell of each type and level, what each spotted level shows,
// blinking on an injected clock, grey reserve ships.
#include <gtest/gtest.h>

#include <algorithm>

#include "unit_fixture.h"
#include "units/unit_draw.h"
#include "world/skin.h"

namespace {

using namespace vh;

// A sprite-set level with every element on: placement i at (i, i, 10, 10) and, for the
// markers, a 16 x 16 source at (16 i, 0).
sSpriteSetLevel fullSet(int rows) {
  sSpriteSetLevel set;
  // Odd entries matter to the blinking test, which looks pieces up by source: index 11 gives {176,
  // 0, 192, 16} and index 13 gives {208, 0, 224, 16}, so no two markers share a source.
  for (int i = 0; i < rows; ++i)
    set.rects.push_back(i % 2 == 0 ? plat::Rect{i, i, i + 10, i + 10}
                                   : plat::Rect{16 * i, 0, 16 * i + 16, 16});
  // The three labels are stacked without overlap, from 20 to 30, 30 to 40 and 40 to 50.
  for (int i = 0; i < 3; ++i) {
    sLabelStyle s;
    s.rect = {0, 20 + 10 * i, 40, 30 + 10 * i};
    s.color = 0xFFFFFFFFu;
    set.labels.push_back(s);
  }
  return set;
}

// Pieces with text are passed over, so the source field of a label can never count as a sprite
// match.
bool hasSource(const tCounter& c, const plat::Rect& src) {
  return std::any_of(c.begin(), c.end(),
                     [&](const sCounterPiece& p) { return p.text.empty() && p.source == src; });
}
// A shadow is a text piece of its own, so one label adds two to this count and strength plus
// action points add four.
int textCount(const tCounter& c) {
  return static_cast<int>(
      std::count_if(c.begin(), c.end(), [](const sCounterPiece& p) { return !p.text.empty(); }));
}

TEST(UnitDrawing, CounterCellOfEachTypeAndLevel) {
  // A cell is 128 x 100 and a level moves it down by 100: a corps of level 1 starts at 500, so
  // level 3 lands at 700. The carrier does not follow that step. It is asked for at level 3 and
  // still expects 500, just above the battleship at 600.
  const struct {
    int type, level;
    plat::Rect cell;
  } cases[] = {
      {UT_INFANTRY_DIVISION, 1, {0, 0, 128, 100}},
      {UT_INFANTRY_CORPS, 3, {0, 700, 128, 800}},
      {UT_MECHANIZED_DIVISION, 2, {128, 100, 256, 200}},
      {UT_MECHANIZED_CORPS, 1, {128, 500, 256, 600}},
      {UT_ARMOURED_DIVISION, 5, {256, 400, 384, 500}},
      {UT_ARMOURED_CORPS, 2, {256, 600, 384, 700}},
      {UT_AIRBORNE_DIVISION, 4, {384, 300, 512, 400}},
      {UT_MULBERRY, 1, {512, 600, 640, 700}},
      {UT_FIGHTER, 5, {512, 400, 640, 500}},
      {UT_TACTICAL_BOMBER, 1, {640, 0, 768, 100}},
      {UT_STRATEGIC_BOMBER, 3, {768, 200, 896, 300}},
      {UT_AIRCRAFT_CARRIER, 3, {384, 500, 512, 600}},
      {UT_BATTLESHIP, 1, {384, 600, 512, 700}},
      {UT_CRUISER, 1, {384, 700, 512, 800}},
      {UT_SUBMARINE, 1, {384, 800, 512, 900}},
      {UT_CARGO, 1, {384, 900, 512, 1000}},
      {UT_AMPHIBIOUS, 1, {512, 500, 640, 600}},
      {UT_NONE, 1, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unitSheetCell(c.type, c.level), c.cell) << c.type << " level " << c.level;
}

TEST(UnitDrawing, WhatEachSpottedLevelShows) {
  vhtest::UnitWorld w;
  cJednostkaLadowa unit;
  unit.setType(UT_INFANTRY_CORPS);
  unit.level = 3;
  unit.ownerId = 2;
  unit.actionPoints = 3;
  const sSpriteSetLevel set = fullSet(25);
  const struct {
    int spotted;
    int viewer;
    size_t pieces;  // sprites and texts
    bool typePicture, unidentified, markers;
  } cases[] = {
      {0, 1, 0, false, false, false},  // not drawn at all
      {1, 1, 2, false, true, false},   // background and the unknown picture
      {2, 1, 2, false, true, false},
      {4, 1, 3, true, false, false},  // an enemy at 4: background, type and level, flag
      {6, 1, 0, true, false, true},   // an enemy seen fully: markers and texts
      {6, 2, 0, true, false, true},   // the owner's own unit
  };
  for (const auto& c : cases) {
    unit.spottedLevel = c.spotted;
    // A new counter for each case keeps the size and the searches below to the pieces of this one
    // call.
    tCounter counter;
    layoutUnitCounter(unit, set, c.viewer, 100, 50, 0.5f, 0, false, counter);
    // Zero in the table leaves the exact size unchecked; those rows are judged by their sources
    // and texts alone.
    if (c.pieces) {
      EXPECT_EQ(counter.size(), c.pieces) << "spotted " << c.spotted;
    }
    // The unit has level 3, so the picture searched for is the cell {0, 700, 128, 800}; a layout
    // that ignored the level would miss it.
    EXPECT_EQ(hasSource(counter, unitSheetCell(UT_INFANTRY_CORPS, 3)), c.typePicture)
        << "spotted " << c.spotted;
    EXPECT_EQ(hasSource(counter, kUnidentifiedCell), c.unidentified) << "spotted " << c.spotted;
    EXPECT_EQ(textCount(counter) > 0, c.markers) << "spotted " << c.spotted;
  }
  // The counter's pieces stand at its placement, the markers in front of it.
  unit.spottedLevel = 6;
  tCounter counter;
  layoutUnitCounter(unit, set, 2, 100, 50, 0.5f, 0, false, counter);
  // Pieces 0 and 2 are read below, so a shorter counter has to end the test here.
  ASSERT_GE(counter.size(), 3u);
  EXPECT_FLOAT_EQ(counter[0].x, 100.0f);
  EXPECT_FLOAT_EQ(counter[0].depth, 0.5f);
  // The first piece is the background, tinted with the owner's colour; the OR sets the alpha byte
  // to fully opaque.
  EXPECT_EQ(counter[0].colour, 0xFF000000u | countryUnitColor(2, 0));
  // A smaller depth is nearer the viewer: markers sit 0.001 in front of the counter's 0.5.
  EXPECT_FLOAT_EQ(counter[2].depth, 0.499f);
  // Strength, then action points: shadow first, one pixel down and right.
  EXPECT_EQ(textCount(counter), 4);
}

TEST(UnitDrawing, OwnMarkersBlinkOnTheInjectedClock) {
  vhtest::UnitWorld w;
  // Static, so that the lambda can read it without a capture while the loop below changes it.
  static uint32_t now = 0;
  setUnitBlinkClock([] { return now; });
  const struct {
    uint32_t ms;
    int phase;
  } times[] = {{0, 0}, {99, 0}, {100, 1}, {250, 2}, {399, 3}, {599, 5}, {600, 0}};
  // A phase lasts 100 ms and six of them make a cycle: 250 / 100 gives 2, 599 gives 5, and 600
  // wraps round to 0.
  for (const auto& t : times) {
    now = t.ms;
    EXPECT_EQ(unitBlinkPhase(), t.phase) << t.ms;
  }
  // The clock is shared state that would outlast this test. The layouts below take the phase as an
  // argument and need no clock.
  setUnitBlinkClock(nullptr);

  cJednostkaLadowa unit;
  unit.setType(UT_INFANTRY_DIVISION);
  unit.ownerId = 1;
  unit.spottedLevel = 6;
  unit.actionPoints = 2;
  cCommander commander;
  unit.commander = &commander;
  const sSpriteSetLevel set = fullSet(25);
  // The alternate picture lies one 16 pixel row below the normal one, in the same column: {176,
  // 16, 192, 32} under {176, 0, 192, 16}.
  const plat::Rect ready = set.rects[11], readyAlt{ready.left, 16, ready.right, 32};
  const plat::Rect leader = set.rects[13];
  for (int phase : {0, 1, 2, 3}) {
    tCounter own, enemy;
    layoutUnitCounter(unit, set, 1, 0, 0, 0.5f, phase, false, own);
    // Same unit and phase, but seen by country 3, which does not own it.
    layoutUnitCounter(unit, set, 3, 0, 0, 0.5f, phase, false, enemy);
    // Only the parity of the phase picks the picture, so phases 1 and 3 both expect the alternate.
    const bool alt = phase % 2 == 1;
    EXPECT_EQ(hasSource(own, readyAlt), alt) << phase;
    EXPECT_EQ(hasSource(own, ready), !alt) << phase;
    EXPECT_TRUE(hasSource(enemy, ready)) << "another country's markers never blink";
    EXPECT_TRUE(hasSource(own, leader)) << "the commander marker never blinks";
  }
  // The commander is declared after the unit and is destroyed first; clearing the pointer keeps
  // the unit from holding a dead object meanwhile.
  unit.commander = nullptr;
}

TEST(UnitDrawing, AReserveShipIsGrey) {
  vhtest::UnitWorld w;
  cJednostkaMorska ship;
  ship.setType(UT_CRUISER);
  ship.ownerId = 2;
  ship.maxHp = 2;
  ship.hp = 1;
  const uint32_t ownerColour = 0xFF000000u | countryUnitColor(2, 0);
  // One turn of waiting is the boundary: 0 keeps the owner's colour, 1 and 3 both turn the ship
  // grey.
  for (int turns : {0, 1, 3}) {
    ship.availableInTurns = turns;
    tCounter c;
    layoutShipCounter(ship, fullSet(13), 0, 0, 0.5f, false, true, c);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c[0].source, kShipBackgroundCell);
    EXPECT_EQ(c[0].colour, turns >= 1 ? plat::argb(255, 204, 204, 204) : ownerColour) << turns;
    // The separate colour function has to agree with the background actually laid out, in the grey
    // and the coloured case alike.
    EXPECT_EQ(shipCounterColour(ship), c[0].colour);
  }
}

TEST(UnitDrawing, TheHitPointBarIsRedUnderGreen) {
  vhtest::UnitWorld w;
  // Sets the scale of the bar: the full 80 pixels stand for 4 hit points.
  w.setInt(kSlot_MaximumStrengthOfNavalUnits_UnitType41, 4);
  cJednostkaMorska ship;
  ship.setType(UT_CRUISER);
  ship.ownerId = 1;
  ship.maxHp = 2;
  ship.hp = 1;
  sSpriteSetLevel set = fullSet(13);
  set.rects[8] = {10, 80, 90, 82};  // 80 long, 2 wide
  tCounter c;
  layoutShipCounter(ship, set, 0, 0, 0.5f, false, true, c);
  // Bars are collected in the counter's order, so index 0 being red also checks that red is laid
  // down before green.
  std::vector<sCounterPiece> bars;
  for (const auto& p : c)
    if (p.colour == plat::argb(255, 255, 0, 0) || p.colour == plat::argb(255, 0, 255, 0)) bars.push_back(p);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_FLOAT_EQ(bars[0].width, 40.0f);  // 80 x 2 / 4, centred
  // Centring leaves (80 - 40) / 2 = 20 pixels on each side, and the area starts at 10, which gives
  // 30.
  EXPECT_FLOAT_EQ(bars[0].x, 30.0f);
  // Green covers 1 of 2 hit points, so it takes half of the red 40.
  EXPECT_FLOAT_EQ(bars[1].width, 20.0f);  // half its hit points
}

TEST(UnitDrawing, TheViewerIsTheHumanCountry) {
  vhtest::UnitWorld w;
  EXPECT_EQ(counterViewerId(true), 0);  // no human country yet: nothing is drawn
  // Country 2 has the turn but is not under human control yet, so the answer falls back to the
  // last human country, 1.
  w.model().temp.lastPlayerCountry = &w.country(1);
  w.model().temp.currentCountry = &w.country(2);
  EXPECT_EQ(counterViewerId(true), 1);
  w.country(2).humanControlled = true;
  EXPECT_EQ(counterViewerId(true), 2);
  EXPECT_EQ(counterViewerId(false), 1);  // air units: always the last human country
}

}  // namespace
