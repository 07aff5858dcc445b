// The map object: geometry and neighbours, hex records, highlights, the map file and the
// developer converter.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "base/log.h"
#include "base/text.h"
#include "test_util.h"
#include "units/unit.h"
#include "world/map.h"

using namespace vh;

namespace {

// The header's 268 bytes are 260 bytes of text area, a 4-byte float at 260 and two 16-bit sizes,
// the width at 264 and the height at 266.
constexpr size_t kHeader = 268;
// Bytes 0 to 38 of a record carry the hex's fields, except byte 36. Byte 36 and bytes 39 to 58 are
// ignored on load.
constexpr size_t kRecord = 59;

// Records lie row by row, so the map's width decides the offset. In a 3-wide map hex (2,1) is
// record 1 * 3 + 2 = 5 and starts at byte 268 + 5 * 59 = 563.
size_t recordAt(int width, int c, int r) { return kHeader + (static_cast<size_t>(r) * width + c) * kRecord; }

bool contains(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

}  // namespace

// Directions run clockwise from 0, straight up, to 5. Even columns sit half a hex lower, so
// direction 1 keeps the row in an even column and goes one row up in an odd one: (2,3) gives
// (3,3), while (3,3) gives (4,2).
TEST(MapGeometry, NeighboursInEvenAndOddColumns) {
  struct Case {
    int c, r, dir, nc, nr;
  };
  const Case cases[] = {
      {2, 3, 0, 2, 2},   {2, 3, 1, 3, 3},   {2, 3, 2, 3, 4}, {2, 3, 3, 2, 4},  {2, 3, 4, 1, 4},
      {2, 3, 5, 1, 3},   {3, 3, 0, 3, 2},   {3, 3, 1, 4, 2}, {3, 3, 2, 4, 3},  {3, 3, 3, 3, 4},
      {3, 3, 4, 2, 3},   {3, 3, 5, 2, 2},   {0, 0, 1, 1, 0}, {1, 0, 1, 2, -1}, {1, 5, 4, 0, 5},
      {-2, 0, 1, -1, 0}, {-1, 0, 1, 0, -1},
  };
  // Coordinates are computed even when they leave the 6x6 map, as (1,0) in direction 1 gives
  // (2,-1); only hasNeighbour and getNeighbour look at the bounds. Negative columns must keep
  // their parity too: -1 counts as odd, so a plain test for a remainder of 1 would fail there.
  cMap map(6, 6);
  for (const Case& k : cases) {
    int c = 99, r = 99;
    map.getNeighbourCoords(k.c, k.r, k.dir, &c, &r);
    EXPECT_EQ(c, k.nc) << k.c << "," << k.r << " dir " << k.dir;
    EXPECT_EQ(r, k.nr) << k.c << "," << k.r << " dir " << k.dir;
    bool inside = map.isInside(k.nc, k.nr);
    EXPECT_EQ(map.hasNeighbour(k.c, k.r, k.dir), inside);
    EXPECT_EQ(map.getNeighbour(k.c, k.r, k.dir) != nullptr, inside);
  }
  // A direction outside 0 to 5 must leave the outputs untouched, so the caller's 7 and 8 survive
  // the call.
  int c = 7, r = 8;
  map.getNeighbourCoords(2, 2, 6, &c, &r);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(r, 8);
  EXPECT_EQ(map.getNeighbour(2, 2, -1), nullptr);
  EXPECT_FALSE(map.hasNeighbour(2, 2, 6));
}

// The answer is the neighbour direction plus one, which leaves 0 free for "the same hex" and "not
// adjacent". From (2,3), hex (3,3) lies in direction 1 and gives 2, while (4,3), two columns away,
// gives 0.
TEST(MapGeometry, DirectionBetween) {
  cMap map(8, 8);
  struct Case {
    int c1, r1, c2, r2, dir;
  };
  for (const Case& k : std::vector<Case>{{2, 3, 3, 3, 2},
                                         {3, 3, 2, 3, 5},
                                         {3, 3, 3, 3, 0},
                                         {2, 3, 2, 2, 1},
                                         {2, 3, 2, 4, 4},
                                         {2, 3, 3, 4, 3},
                                         {2, 3, 1, 4, 5},
                                         {2, 3, 1, 3, 6},
                                         {3, 3, 4, 2, 2},
                                         {3, 3, 4, 3, 3},
                                         {3, 3, 2, 2, 6},
                                         {3, 3, 4, 4, 0},
                                         {2, 3, 3, 2, 0},
                                         {2, 3, 4, 3, 0},
                                         {2, 3, 2, 5, 0}})
    EXPECT_EQ(map.directionBetween(k.c1, k.r1, k.c2, k.r2), k.dir)
        << k.c1 << "," << k.r1 << " -> " << k.c2 << "," << k.r2;
  // Every neighbour of the table is found again by its direction, but for the first and last
  // direction, which the answer puts the other way round, in both column parities.
  for (int c : {2, 3})
    for (int d = 0; d < 6; ++d) {
      int nc = 0, nr = 0;
      cMap::neighbourPosition(c, 3, d, nc, nr);
      int got = map.directionBetween(c, 3, nc, nr);
      // For each of the six directions this works out to d + 1. Anyone passing a directionBetween
      // result on to getNeighbour has to subtract that one again.
      int expected = d == 0 ? 1 : d == 3 ? 4 : d == 1 ? 2 : d == 2 ? 3 : d == 4 ? 5 : 6;
      EXPECT_EQ(got, expected) << "column " << c << " dir " << d;
    }
}

TEST(MapGeometry, HexLookupAndPixels) {
  cMap map(5, 4);
  // A position off the map yields hex (0,0), not null, so a caller can't detect the edge from the
  // pointer and has to ask isInside first. Null comes back only from a map that has no hexes at
  // all.
  EXPECT_EQ(map.getHex(-1, 0), map.getHex(0, 0));
  EXPECT_EQ(map.getHex(5, 0), map.getHex(0, 0));
  EXPECT_EQ(map.getHex(0, 4), map.getHex(0, 0));
  EXPECT_EQ(map.getHex(3, 2)->column, 3);
  EXPECT_EQ(map.getHex(3, 2)->row, 2);
  // The array is laid out by rows, like the file's records: (3,2) in a map 5 wide is element 13.
  EXPECT_EQ(map.getHex(3, 2), map.hexData() + 2 * 5 + 3);
  EXPECT_EQ(cMap::pixelX(3), 249);
  // Row 1 starts at 98 pixels, and the even column adds half a row height, 49. The odd column on
  // the next line gets no such shift.
  EXPECT_EQ(cMap::pixelY(2, 1), 98 + 49);
  EXPECT_EQ(cMap::pixelY(3, 1), 98);
  EXPECT_EQ(map.maxCameraX, 5 * 83);
  EXPECT_EQ(map.maxCameraY, 4 * 98);
  cMap empty;
  EXPECT_EQ(empty.getHex(0, 0), nullptr);
}

TEST(HexRecord, BlankRiversAndMouths) {
  sHex blank;
  EXPECT_EQ(blank.column, -1);
  EXPECT_EQ(blank.row, -1);
  EXPECT_EQ(blank.weatherEnabled, 1);
  // A blank record has highlight value 0, whereas a hex read from a map file starts with -1.
  EXPECT_EQ(blank.highlightValue, 0);
  EXPECT_EQ(blank.unit, nullptr);

  sHex h;
  h.terrain = HT_PLAIN;
  h.rivers = 0b100010;  // sides 1 and 5
  struct Case {
    int side;
    bool river;
  };
  // Each river bit stands for one side, so 0b100010 answers true for 1 and 5. Sides -1 and 6 must
  // give false instead of shifting by an invalid count or reading a neighbouring bit.
  for (Case k : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{5, true}, Case{6, false}})
    EXPECT_EQ(h.hasRiverOnSide(k.side), k.river) << k.side;
  bool v[6];
  h.ZwrocWektorRzek(v);
  EXPECT_TRUE(v[1] && v[5] && !v[0] && !v[2] && !v[3] && !v[4]);

  h.rivers = 64 | 2;  // a water hex with river-mouth bits reports no river
  EXPECT_FALSE(h.hasRiverOnSide(1));
  h.ZwrocWektorRzek(v);
  for (bool b : v) EXPECT_FALSE(b);

  // A hex is coastal only with both a sea zone other than 0 and the flag set; either one alone is
  // not enough.
  h.seaZoneId = 3;
  h.coastal = 0;
  EXPECT_FALSE(h.isCoastal());
  h.coastal = 1;
  EXPECT_TRUE(h.isCoastal());
  h.seaZoneId = 0;
  EXPECT_FALSE(h.isCoastal());
}

TEST(HexRecord, HighlightsKeepOneListEntryPerHex) {
  cMap map(4, 4);
  sHex* a = map.getHex(1, 1);
  sHex* b = map.getHex(2, 2);
  // The first mark puts the hex on the map's list. Later marks add their bit and replace the
  // value, so after the next line hex a is listed once, carries both bits and holds 5.
  a->setHighlight(HL_SELECTED, -1);
  a->setHighlight(HL_RANGE_1, 5);  // already marked: not listed again
  b->setHighlight(HL_RANGE_2, 3);
  ASSERT_EQ(map.getMarkedHexes().size(), 2u);
  EXPECT_EQ(a->highlightValue, 5);

  // Clearing takes the bits of the mask from the listed hexes and resets the value to -1, even
  // when another mark stays. Hex a still has HL_RANGE_1, but its 5 is gone.
  map.clearHighlights(HL_SELECTED, false);  // a keeps a mark and stays listed
  EXPECT_EQ(a->highlight, static_cast<uint32_t>(HL_RANGE_1));
  EXPECT_EQ(a->highlightValue, -1);
  EXPECT_EQ(map.getMarkedHexes().size(), 2u);
  map.clearHighlights(HL_RANGE_1 | HL_RANGE_2, false);
  EXPECT_TRUE(map.getMarkedHexes().empty());

  // A single hex can also be cleared directly; with the second argument true it leaves the map's
  // list at once.
  b->setHighlight(HL_ROUTE, -1);
  b->clearHighlight(HL_ROUTE, true);
  EXPECT_TRUE(map.getMarkedHexes().empty());

  // Writing the field directly bypasses the list, so a clear that walks only listed hexes would
  // miss this one. The HL_RECON bit shows that the full sweep still respects the mask.
  map.getHex(3, 3)->highlight = HL_DIM | HL_RECON;  // unlisted bit-24 marks go with allHexes
  map.clearHighlights(HL_DIM, true);
  EXPECT_EQ(map.getHex(3, 3)->highlight, static_cast<uint32_t>(HL_RECON));
  // A listed hex that only carried bit 24 leaves the list, whatever the mask.
  map.getHex(0, 3)->setHighlight(HL_DIM, -1);
  map.clearHighlights(HL_SELECTED, true);
  EXPECT_TRUE(map.getMarkedHexes().empty());
  // Having left the list, the hex must be able to enter it again. A leftover mark that made it
  // look listed would keep the size at 0 here.
  map.getHex(0, 3)->setHighlight(HL_SELECTED, -1);
  EXPECT_EQ(map.getMarkedHexes().size(), 1u);

  // A record of its own (not in a live map) is marked without a list.
  sHex own;
  own.setHighlight(HL_BATTLE_CELL_A, 1);
  EXPECT_EQ(own.highlight, static_cast<uint32_t>(HL_BATTLE_CELL_A));
}

TEST(MapObject, UnitRangeAndCoastIndex) {
  cMap map(9, 9);
  // Range 2 around the middle of a 9x9 map stays clear of the edges, so the count is the full 1 +
  // 6 + 12 = 19.
  map.markRange(2, map.getHex(4, 4));
  int marked = 0;
  for (int c = 0; c < 9; ++c)
    for (int r = 0; r < 9; ++r) marked += (map.getHex(c, r)->highlight & HL_UNIT_RANGE) != 0;
  EXPECT_EQ(marked, 19);  // a hex and two rings
  map.clearHighlights(0xFFFFFFFFu, false);
  // From the corner the range reaches column 3 and stops before column 4. Positions off the map
  // have to be skipped: getHex would turn them into (0,0).
  map.markRange(3, map.getHex(0, 0));  // cut at the edges
  EXPECT_TRUE(map.getHex(3, 0)->highlight & HL_UNIT_RANGE);
  EXPECT_FALSE(map.getHex(4, 0)->highlight & HL_UNIT_RANGE);

  cMap coast(4, 3);
  for (int r = 0; r < 3; ++r) {
    coast.getHex(0, r)->terrain = HT_WATER;
    coast.getHex(0, r)->seaZoneId = 2;
    coast.getHex(1, r)->terrain = HT_PLAIN;
    coast.getHex(1, r)->seaZoneId = 2;
    coast.getHex(2, r)->terrain = HT_PLAIN;
    coast.getHex(3, r)->terrain = HT_PLAIN;
  }
  // This hex has no water beside it, yet it is indexed under zone 1. The index goes by the zone
  // number of land hexes, leaving out water and hexes without a zone.
  coast.getHex(3, 1)->seaZoneId = 1;
  // The index is a snapshot of the fields at this moment, so it has to be built after terrain and
  // zones are set.
  coast.buildZoneCoastIndex();
  EXPECT_EQ(coast.getZoneCoastHexes(2), (std::vector<sMapPos>{{1, 0}, {1, 1}, {1, 2}}));
  EXPECT_EQ(coast.getZoneCoastHexes(1), (std::vector<sMapPos>{{3, 1}}));
  EXPECT_TRUE(coast.getZoneCoastHexes(7).empty());
  // Zones without coast share one empty list, so the reference returned stays valid and needs no
  // null check.
  EXPECT_EQ(&coast.getZoneCoastHexes(7), &coast.getZoneCoastHexes(8));
}

TEST(MapBorders, OwnerAndControllerBitsAreOneSided) {
  // Column 1 (odd): neighbours in directions 1, 2, 3 are (2,0), (2,1), (1,2).
  cMap map(3, 3);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      map.getHex(c, r)->terrain = HT_PLAIN;
      map.getHex(c, r)->ownerId = map.getHex(c, r)->controllerId = 1;
    }
  sHex& h = *map.getHex(1, 1);
  map.getHex(2, 0)->ownerId = 2;
  map.getHex(2, 1)->controllerId = 3;
  map.getHex(1, 2)->terrain = HT_WATER;
  map.getHex(1, 2)->ownerId = 4;
  // The owners above were written straight into the fields, which updates no border, so the whole
  // map is computed here. Hex (1,2) has another owner but is water, so no south bit appears on h.
  map.initBorders();
  EXPECT_EQ(h.borders, BORDER_OWNER_NE | BORDER_CONTROLLER_SE);

  // A change of owner recomputes the hexes whose directions 1-3 point back here: (1,0), (0,0), (0,1).
  h.setOwner(5);
  // Owner 5 now differs from 2 in the northeast and from 1 in the southeast; the south is water.
  // The mask drops the controller bit, which is still set from before.
  EXPECT_EQ(h.borders & 7, BORDER_OWNER_NE | BORDER_OWNER_SE);
  EXPECT_TRUE(map.getHex(1, 0)->borders & BORDER_OWNER_S);
  EXPECT_TRUE(map.getHex(0, 0)->borders & BORDER_OWNER_SE);
  EXPECT_TRUE(map.getHex(0, 1)->borders & BORDER_OWNER_NE);
  // Direction 2 from (0,1) leads to (1,2), the water hex, so no bit is set although the owners
  // differ.
  EXPECT_FALSE(map.getHex(0, 1)->borders & BORDER_OWNER_SE);
  // Hex (2,1) already has controller 3, so the border between them vanishes, while (0,0), still
  // under controller 1, gains one towards h.
  h.setController(3);
  EXPECT_FALSE(h.borders & BORDER_CONTROLLER_SE);
  EXPECT_TRUE(map.getHex(0, 0)->borders & BORDER_CONTROLLER_SE);
  // Water keeps no owner borders.
  map.getHex(1, 2)->borders = 0;
  // Owner 4 here faces owner 1 on two sides, yet the result stays 0 because the hex itself is
  // water.
  map.updateBorderFlags(*map.getHex(1, 2));
  EXPECT_EQ(map.getHex(1, 2)->borders, 0);
}

// ---- The map file ----

namespace {

// A 3x2 map with every field of hex (1,0) set.
std::unique_ptr<cMap> sampleMap() {
  auto mp = std::make_unique<cMap>(3, 2);
  cMap& m = *mp;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) m.getHex(c, r)->terrain = HT_PLAIN;
  sHex& h = *m.getHex(1, 0);
  h.terrain = HT_FOREST;
  h.mapByte1 = 0xAB;
  h.rivers = 0b010001;
  // The two bytes differ, so a swapped byte order in the file would show up as another zone.
  h.seaZoneId = 0x0102;
  h.spriteVariant = 5;
  h.controllerId = 2;
  h.ownerId = 3;
  h.originalOwnerId = 1;
  h.fortification = 4;
  // Each month has its own number in both tables, so a shifted month or an exchange of mud and
  // snow is noticed.
  for (int i = 0; i < 12; ++i) {
    h.mudChance[i] = static_cast<uint8_t>(i);
    h.snowChance[i] = static_cast<uint8_t>(100 - i);
  }
  h.weather = WEATHER_MUD;
  h.coastal = 1;
  h.weatherEnabled = 0;
  h.rail = 0;  // cut by a capture, two turns to go
  h.railRestore = 2;
  m.getHex(2, 1)->rail = 200;
  m.getHex(0, 1)->terrain = HT_WATER;
  return mp;
}

}  // namespace

TEST(MapFile, LayoutAndRoundTrip) {
  auto mp = sampleMap();
  cMap& m = *mp;
  std::string bytes = m.encode();
  ASSERT_EQ(bytes.size(), kHeader + 6 * kRecord);
  EXPECT_EQ(bytes.substr(0, 5), "VRHv2");
  // The text is NUL-terminated inside its area: five characters of magic and version, then the
  // description.
  EXPECT_EQ(std::string(bytes.c_str() + 5), "Map for Varnhold v1.06 created by Tarnwick.");
  float one;
  std::memcpy(&one, bytes.data() + 260, 4);
  EXPECT_EQ(one, 1.0f);
  EXPECT_EQ(bytes[264], 3);
  EXPECT_EQ(bytes[266], 2);
  const auto* rec = reinterpret_cast<const uint8_t*>(bytes.data() + recordAt(3, 1, 0));
  EXPECT_EQ(rec[0], HT_FOREST);
  EXPECT_EQ(rec[1], 0xAB);
  // Numbers are stored low byte first, so zone 0x0102 becomes 02 01.
  EXPECT_EQ(rec[3], 0x02);
  EXPECT_EQ(rec[4], 0x01);
  EXPECT_EQ(rec[6], 2);
  EXPECT_EQ(rec[7], 3);
  EXPECT_EQ(rec[8], 1);
  // Twelve mud bytes fill 10 to 21 and twelve snow bytes 22 to 33, so month 11 of mud is byte 21
  // and month 0 of snow byte 22.
  EXPECT_EQ(rec[10 + 11], 11);
  EXPECT_EQ(rec[22], 100);
  EXPECT_EQ(rec[34], WEATHER_MUD);
  // The second flag is inverted: it is set when weatherEnabled is 0, so a zero byte means weather
  // is on.
  EXPECT_EQ(rec[35], 3);  // coastal, weather disabled
  EXPECT_EQ(rec[37], 0);  // a cut railway is stored as none with its counter
  EXPECT_EQ(rec[38], 2);
  EXPECT_EQ(static_cast<uint8_t>(bytes[recordAt(3, 2, 1) + 37]), 1);  // any railway code is stored as 1

  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  vhtest::writeFile(dir / "map.wim", bytes);
  cMap back;
  // The limits are inclusive. Owner 3 and zone 0x0102 are the highest the sample uses and just
  // pass.
  sLoadResult loaded = back.load(dir / "map.wim", sMapLimits{3, 0x0102});
  ASSERT_TRUE(loaded) << toUtf8(loaded.message);
  const sHex& b = *back.getHex(1, 0);
  EXPECT_EQ(b.column, 1);
  EXPECT_EQ(b.row, 0);
  EXPECT_EQ(b.mapByte1, 0xAB);
  EXPECT_EQ(b.seaZoneId, 0x0102);
  EXPECT_EQ(b.coastal, 1);
  EXPECT_EQ(b.weatherEnabled, 0);
  EXPECT_EQ(b.weather, WEATHER_MUD);
  EXPECT_EQ(b.rail, 0);
  EXPECT_EQ(b.railRestore, 2);
  EXPECT_EQ(b.highlightValue, -1);
  EXPECT_EQ(back.getHex(2, 1)->rail, 1);
  EXPECT_EQ(back.getHex(2, 1)->oldRail, 1);
  // Encoding again gives the same bytes although railway code 200 came back as 1, since either is
  // written as 1.
  EXPECT_EQ(back.encode(), bytes);
  std::wstring log = vhtest::readLogText();
  EXPECT_TRUE(contains(log, L"------ Loading map ------"));
  EXPECT_TRUE(contains(log, L"Map size: 3x2"));
  EXPECT_TRUE(contains(log, L"Loading hexes data..."));
}

TEST(MapFile, ReservedBytesAreIgnored) {
  auto mp = sampleMap();
  cMap& m = *mp;
  std::string bytes = m.encode();
  for (size_t i = 0; i < 6; ++i) {
    // Byte 36 and the bytes from 39 on get values that differ from what encode writes, so carrying
    // them over on load would break the comparison at the end.
    bytes[kHeader + i * kRecord + 36] = '\x7F';
    for (size_t k = 39; k < kRecord; ++k) bytes[kHeader + i * kRecord + k] = static_cast<char>(k);
  }
  for (size_t k = 60; k < 260; ++k) bytes[k] = 'x';  // behind the text's NUL
  bytes[261] = 9;                                    // the float is ignored
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  vhtest::writeFile(dir / "map.wim", bytes);
  cMap back;
  ASSERT_TRUE(back.load(dir / "map.wim", sMapLimits{}));
  EXPECT_EQ(back.encode(), m.encode());
}

TEST(MapFile, SizeLimits) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  // 100 hexes a side is the largest size load accepts; the cases below take 101 in each direction
  // and then zero.
  cMap big(100, 100);
  vhtest::writeFile(dir / "big.wim", big.encode());
  cMap loaded;
  EXPECT_TRUE(loaded.load(dir / "big.wim", sMapLimits{}));
  EXPECT_EQ(loaded.getWidth(), 100);

  struct Case {
    int w, h;
    const wchar_t* partLine;
  };
  for (Case k :
       {Case{101, 1, L"ERROR: Wrong map file version"}, Case{1, 101, L"ERROR: Wrong map file version"},
        Case{0, 0, L"ERROR: Map cannot have 0 heigth or 0 width"},
        Case{5, 0, L"ERROR: Map cannot have 0 heigth or 0 width"}}) {
    vhtest::resetLog(dir);
    cMap m(k.w, k.h);
    vhtest::writeFile(dir / "m.wim", m.encode());
    // The target has a size of its own, so a load that replaced the hexes before finishing its
    // checks would be seen.
    cMap target(2, 2);
    sLoadResult r = target.load(dir / "m.wim", sMapLimits{});
    EXPECT_EQ(r.failure, eLoadFailure::Malformed) << k.w << "x" << k.h;
    const std::wstring& error = r.message;
    EXPECT_TRUE(contains(vhtest::readLogText(), k.partLine)) << k.w << "x" << k.h;
    EXPECT_TRUE(contains(error, L"m.wim")) << toUtf8(error);
    EXPECT_EQ(target.getWidth(), 2);  // a failed load changes nothing
    EXPECT_EQ(target.hexCount(), 4u);
  }
}

TEST(MapFile, TruncatedAndHostileFilesAreRefused) {
  const std::string good = sampleMap()->encode();
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
    const wchar_t* mentions;
  };
  // Errors name the hex at fault. Cutting at recordAt(3, 1, 1) + 10, byte 514, ends the file ten
  // bytes into the fifth record, which is hex (1,1).
  const std::vector<Case> cases = {
      {"empty file", [](std::string& b) { b.clear(); }, L"header"},
      {"header cut", [](std::string& b) { b.resize(200); }, L"header"},
      {"no records", [](std::string& b) { b.resize(kHeader); }, L"hex (0,0)"},
      {"last record cut", [](std::string& b) { b.pop_back(); }, L"hex (2,1)"},
      {"record 4 cut", [](std::string& b) { b.resize(recordAt(3, 1, 1) + 10); }, L"hex (1,1)"},
      {"huge raw size", [](std::string& b) { b[264] = b[265] = b[266] = b[267] = '\x7F'; }, L"version"},
      {"bad magic", [](std::string& b) { b[0] = 'X'; }, L"version"},
      {"bad version", [](std::string& b) { b[4] = '3'; }, L"version"},
      {"raw map magic", [](std::string& b) { std::memcpy(b.data(), "MeQv", 4); }, L"version"},
      {"size 65535", [](std::string& b) { b[264] = b[265] = '\xFF'; }, L"65535"},
      {"controller", [](std::string& b) { b[recordAt(3, 2, 0) + 6] = 10; }, L"hex (2,0) names controller 10"},
      {"owner", [](std::string& b) { b[recordAt(3, 0, 1) + 7] = '\xFF'; }, L"hex (0,1) names owner 255"},
      {"original owner", [](std::string& b) { b[recordAt(3, 1, 1) + 8] = 4; },
       L"hex (1,1) names original owner 4"},
      {"sea zone", [](std::string& b) { b[recordAt(3, 2, 1) + 3] = 8; }, L"hex (2,1) names sea zone 8"},
      {"weather", [](std::string& b) { b[recordAt(3, 0, 0) + 34] = 7; }, L"hex (0,0) has weather 7"},
      {"fortification", [](std::string& b) { b[recordAt(3, 2, 1) + 9] = 6; },
       L"hex (2,1) has fortification level 6, not 0 to 5"},
  };
  vhtest::TempDir dir;
  for (const Case& k : cases) {
    vhtest::resetLog(dir);
    std::string bytes = good;
    // Make the record 4 bytes valid except for what each case spoils.
    bytes[recordAt(3, 1, 0) + 3] = 1;
    // The sample's zone 258 exceeds the limit of 7 used below. Left in place, it would be refused
    // at hex (1,0) and hide the faults that the cases put into later records.
    bytes[recordAt(3, 1, 0) + 4] = 0;
    k.spoil(bytes);
    vhtest::writeFile(dir / "bad.wim", bytes);
    cMap target(1, 1);
    sLoadResult r = target.load(dir / "bad.wim", sMapLimits{3, 7});
    EXPECT_EQ(r.failure, eLoadFailure::Malformed) << k.what;
    const std::wstring& error = r.message;
    EXPECT_TRUE(contains(error, L"bad.wim")) << k.what << ": " << toUtf8(error);
    EXPECT_TRUE(contains(error, k.mentions)) << k.what << ": " << toUtf8(error);
    EXPECT_EQ(target.hexCount(), 1u) << k.what;
  }
  cMap target;
  // A file that can't be opened has its own failure code, so callers can tell it from one with bad
  // contents.
  EXPECT_EQ(target.load(dir / "missing.wim", sMapLimits{}).failure, eLoadFailure::CannotOpen);
  EXPECT_TRUE(contains(vhtest::readLogText(), L"Loading from "));
  EXPECT_TRUE(contains(vhtest::readLogText(), L"missing.wim... FAILED"));
}

TEST(MapFile, SaveWritesThroughATemporaryFileAndReportsFailure) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  auto mp = sampleMap();
  cMap& m = *mp;
  std::filesystem::create_directories(dir / "save");
  std::wstring folder = pathToWide(dir / "save");
  ASSERT_TRUE(m.save(folder));
  EXPECT_EQ(vhtest::readFile(dir / "save/map.wim"), m.encode());
  // After a successful save the folder holds map.wim alone; the temporary file has been renamed or
  // removed.
  for (auto& e : std::filesystem::directory_iterator(dir / "save")) EXPECT_EQ(e.path().filename(), "map.wim");

  // With a pattern the folder argument is left empty, and the name filled in is output_map.wim, so
  // the result can't replace map.wim in the same folder.
  std::wstring pattern = pathToWide(dir / "save") + L"\\%s";
  ASSERT_TRUE(m.save(L"", &pattern));
  EXPECT_EQ(vhtest::readFile(dir / "save/output_map.wim"), m.encode());

  // A folder that cannot take the file: reported, and the previous map stays.
  vhtest::writeFile(dir / "file", "not a folder");
  // The target path runs through an ordinary file, so nothing can be created below it.
  EXPECT_EQ(m.save(pathToWide(dir / "file")).failure, eLoadFailure::CannotWrite);
  EXPECT_TRUE(contains(vhtest::readLogText(), L"Saving map to \""));
  EXPECT_TRUE(contains(vhtest::readLogText(), L"FAILED"));
}

TEST(MapFile, PathPatternsAreFilledNotFormatted) {
  EXPECT_EQ(fillPathPattern(L"data\\scenarios\\X\\%s", L"map.wim"), L"data\\scenarios\\X\\map.wim");
  // A doubled percent sign becomes a single one, and only the first %s takes the name. Other
  // specifiers pass through as text, so a folder name containing %d or %n can't read arguments
  // that were never given.
  EXPECT_EQ(fillPathPattern(L"100%%\\%s", L"map.wim"), L"100%\\map.wim");
  EXPECT_EQ(fillPathPattern(L"%d\\%n\\%s\\%s", L"f"), L"%d\\%n\\f\\%s");
}

// ---- The developer converter ----

namespace {

// A size of 0 is allowed: the loops don't run and the result is a header without records.
std::string rawMap(int w, int h) {
  cMap m(w, h);
  for (int c = 0; c < w; ++c)
    for (int r = 0; r < h; ++r) m.getHex(c, r)->terrain = HT_PLAIN;
  return m.encode(eMapFileKind::Meq);
}

std::wstring patternOf(const vhtest::TempDir& dir) { return pathToWide(dir.path()) + L"/%s"; }

// Reading the written file back, instead of looking at the converter's own map, also checks what
// was saved.
std::unique_ptr<cMap> convertedMap(const vhtest::TempDir& dir) {
  auto out = std::make_unique<cMap>();
  EXPECT_TRUE(out->load(dir / "output_map.wim", sMapLimits{}));
  return out;
}

}  // namespace

TEST(MapConverter, AreasCoverTheirRectangles) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  vhtest::writeFile(dir / "map.meq", rawMap(8, 8));
  vhtest::writeFile(dir / "winter_area.csv",
                    "# x1;y1;x2;y2;months\n\n3;4;5;6;10;20;30;40;50;60;70;80;90;100;110;120\n"
                    "0;0;1;1;5;5;5;5;5;5;5;5;5;5;5;5\n"
                    "6;6;20;20;1;1;1;1;1;1;1;1;1;1;1;1\n"
                    "3;4;5;6;250;0;0;0;0;0;0;0;0;0;0;0\n"
                    "1;1;1;2;1;2;3\n");
  // Empty month fields count as 0 and only log a warning. Here 7 lands in month 1 and 9 in month
  // 11.
  vhtest::writeFile(dir / "mud_area.csv", "2;2;2;3;;7;;;;;;;;;;9\r\n");
  cMap map;
  ASSERT_EQ(map.convert(patternOf(dir), nullptr), cMap::eConvertResult::Ok);
  auto outp = convertedMap(dir);
  cMap& out = *outp;
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 8; ++r) {
      const sHex& h = *out.getHex(c, r);
      // The second column is inclusive and the second row exclusive: 3;4;5;6 covers columns 3 to 5
      // and rows 4 and 5. Areas reaching past the map are cut, and the row with only three months
      // is skipped, leaving (1,1) at 0.
      bool inRect = c >= 3 && c <= 5 && r >= 4 && r < 6;
      // 10 + 250 wraps as an 8-bit number.
      EXPECT_EQ(h.snowChance[0], inRect               ? 4
                                 : (c <= 1 && r == 0) ? 5
                                 : (c >= 6 && r >= 6) ? 1
                                                      : 0)
          << c << "," << r;
      EXPECT_EQ(h.snowChance[11], inRect               ? 120
                                  : (c <= 1 && r == 0) ? 5
                                  : (c >= 6 && r >= 6) ? 1
                                                       : 0)
          << c << "," << r;
      // The same rule for rows makes 2;2;2;3 a single hex, (2,2).
      bool mud = c == 2 && r == 2;
      EXPECT_EQ(h.mudChance[1], mud ? 7 : 0);
      EXPECT_EQ(h.mudChance[0], 0);
      EXPECT_EQ(h.mudChance[11], mud ? 9 : 0);
    }
  std::wstring log = vhtest::readLogText();
  EXPECT_TRUE(contains(log, L"Loading weather state from weather.csv"));
  EXPECT_TRUE(contains(log, L"ERROR: file does not exist"));  // no weather.csv
  EXPECT_TRUE(contains(log, L"Loading winter_area.csv"));
  EXPECT_TRUE(contains(log, L"Loading mud_area.csv"));
  EXPECT_TRUE(contains(log, L"WARNING: empty field in file "));
  EXPECT_TRUE(contains(log, L"mud_area.csv (line 1)"));
}

TEST(MapConverter, WeatherTableAndRawMap) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  cMap raw(4, 3);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) raw.getHex(c, r)->terrain = c == 0 ? HT_WATER : HT_PLAIN;
  raw.getHex(1, 1)->rivers = 1 << 5;  // the ends of its side touch (0,1), water, and (1,0)
  raw.getHex(0, 1)->ownerId = 3;
  raw.getHex(2, 1)->rail = 1;
  raw.getHex(3, 1)->rail = 1;
  vhtest::writeFile(dir / "map.meq", raw.encode(eMapFileKind::Meq));
  // The last two columns are the weather and whether it is enabled. The row for (9,9) lies off the
  // 4x3 map and is passed over without stopping the conversion.
  vhtest::writeFile(dir / "weather.csv", "#c;r;w;f\n1;2;1;1\n2;2;2;0\n9;9;1;1\n3;0;1\n");
  cMap map;
  ASSERT_EQ(map.convert(patternOf(dir), nullptr), cMap::eConvertResult::Ok);
  // The converter's own map now holds the converted hexes with their railways connected.
  EXPECT_EQ(map.getWidth(), 4);
  // The railway at (3,1) lies in direction 1 from here, so bit 1 joins the 128, giving 130.
  EXPECT_EQ(map.getHex(2, 1)->rail, 128 | (1 << 1));
  EXPECT_EQ(map.getHex(0, 1)->ownerId, 0);
  // Only the end of the river that touches water becomes a mouth: 64 + 32 = 96 on (0,1), and
  // nothing on the land hex (1,0). The owner of the water hex has been reset to 0 as well.
  EXPECT_EQ(map.getHex(0, 1)->rivers, 64 | (1 << 5));
  EXPECT_EQ(map.getHex(1, 0)->rivers, 0);
  auto outp = convertedMap(dir);
  cMap& out = *outp;
  EXPECT_EQ(out.getHex(1, 2)->weather, WEATHER_SNOW);
  EXPECT_EQ(out.getHex(1, 2)->weatherEnabled, 1);
  EXPECT_EQ(out.getHex(2, 2)->weather, WEATHER_MUD);
  EXPECT_EQ(out.getHex(2, 2)->weatherEnabled, 0);
  EXPECT_EQ(out.getHex(3, 0)->weather, WEATHER_GOOD);  // three fields: skipped
}

TEST(MapConverter, Failures) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  cMap map(2, 2);
  std::wstring error;
  EXPECT_EQ(map.convert(patternOf(dir), &error), cMap::eConvertResult::RawMapFailed);
  EXPECT_TRUE(contains(error, L"map.meq"));

  // A map.wim is not a raw map.
  vhtest::writeFile(dir / "map.meq", cMap(3, 3).encode());
  EXPECT_EQ(map.convert(patternOf(dir), &error), cMap::eConvertResult::RawMapFailed);
  // A failed conversion leaves the map as it was, 2x2.
  EXPECT_EQ(map.getWidth(), 2);

  // A hostile size is refused before anything is allocated for it.
  std::string huge = rawMap(1, 1);
  // Both sizes become 0x7FFF, or 32767, while the file holds a single record. Reading goes along
  // the row, so the first record found lacking is that of (1,0).
  huge[264] = huge[266] = '\xFF';
  huge[265] = huge[267] = '\x7F';
  vhtest::writeFile(dir / "map.meq", huge);
  EXPECT_EQ(map.convert(patternOf(dir), &error), cMap::eConvertResult::RawMapFailed);
  EXPECT_NE(error.find(L"ends inside the record of hex (1,0)"), std::wstring::npos) << toUtf8(error);

  // Raw maps have no limit of 100.
  vhtest::writeFile(dir / "map.meq", rawMap(120, 1));
  EXPECT_EQ(map.convert(patternOf(dir), &error), cMap::eConvertResult::Ok);
  // This looks at the map in memory, since load refuses widths above 100.
  EXPECT_EQ(map.getWidth(), 120);

  // A raw map of size 0 is only logged: the tables go on over the map as it is.
  vhtest::writeFile(dir / "map.meq", rawMap(0, 0));
  // The map is still the 120x1 one from the step before, so hex (1,0) exists and takes the
  // weather.
  vhtest::writeFile(dir / "weather.csv", "1;0;2;1\n");
  EXPECT_EQ(map.convert(patternOf(dir), &error), cMap::eConvertResult::Ok);
  EXPECT_TRUE(contains(vhtest::readLogText(), L"ERROR: Map cannot have 0 heigth or 0 width"));
  EXPECT_EQ(map.getHex(1, 0)->weather, WEATHER_MUD);

  // A field that is not a number stops the conversion with a line naming the file.
  vhtest::writeFile(dir / "map.meq", rawMap(3, 3));
  vhtest::writeFile(dir / "weather.csv", "# header\n1;x;2;1\n");
  EXPECT_EQ(map.convert(patternOf(dir), &error), cMap::eConvertResult::Stopped);
  EXPECT_TRUE(contains(error, L"weather.csv line 2"));
  vhtest::writeFile(dir / "weather.csv", "1;1;3;1\n");
  // A number that parses but names no weather stops the run as well, and the message quotes the
  // value.
  EXPECT_EQ(map.convert(patternOf(dir), &error), cMap::eConvertResult::Stopped);
  EXPECT_TRUE(contains(error, L"weather.csv line 1: weather 3")) << toUtf8(error);
}
