// The unit files: land, air and naval units, fleets, commanders, unit names, temporary
// visibility and pending air attacks, read and written; the placing, carried-unit and fleet steps
// and the next free IDs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/helpers.h"
#include "base/paths.h"
#include "base/text.h"
#include "unit_fixture.h"
#include "units/unit_files.h"

namespace {

using namespace vh;
using vhtest::UnitWorld;

const std::string kLandHead =
    "#Land units\r\n#ID;Name;Country ID;Hex X;Hex Y;Type;Level (1-5);Current strength (1-100);Action Points;"
    "Attacked [0=false 1=true];Was attacked [0=false 1=true];Supply source X;Supply source Y;Starting AP;"
    "TransporterID (-1=not on transporter);CommanderID (-1=no commander assigned);InReserve [0=false 1=true];"
    "ShoreBombEffect;Freeze time;AI - order;AI - targetX;AI - targetY;AI- ultimate target X;AI - ultimate "
    "targetY;Supply;EventsEffect;Number of turns from last paradrop;mulberry remaining time (months);Turns "
    "without supply;Trench bonus multiplier;Last X;Last Y;Available in turns;Special move used;Exp;Air "
    "strike "
    "effect;";
const std::string kAirHead =
    "#Air units\r\n#ID;Name;Country ID;Hex X;Hex Y;Type;Level (1-5);Strength;Commander ID (-1 = no commander "
    "assigned);Attacked [0=false 1=true];Was attacked [0=false 1=true];Supply source X;Supply source "
    "Y;Action "
    "Points;Starting AP;In reserve [0=false 1=true];Supply;Air recon done? [0=false 1=true];Available in "
    "turns;Exp"
    "\r\n#On map";
const std::string kNavalHead =
    "#Naval units\r\n#ID;Name;Country ID;Type;Fleet ID;HP;Max HP;Commander ID (-1 = no commander "
    "assigned);In "
    "reserve [0=false 1=true];Shore bombardment done? [0=false 1=true];Airstrike done? [0=false "
    "1=true];Available "
    "in turns;Recon done? [0=false 1=true] ;Can be repaired? [0=false 1=true];Exp;Special naval unit "
    "kind;Last "
    "turn in port\r\n#On map";

// A land row: the 36 values with the given ID, name, place, type, transporter, commander,
// reserve flag and months.
std::string landRow(int id, const std::string& name, int col, int row, int type = 0, int transporter = -1,
                    int commander = -1, int reserve = 0, int months = -1) {
  return std::to_string(id) + ";" + name + ";1;" + std::to_string(col) + ";" + std::to_string(row) + ";" +
         std::to_string(type) + ";2;80;3;1;0;4;5;3;" + std::to_string(transporter) + ";" +
         std::to_string(commander) + ";" + std::to_string(reserve) + ";0.500000;0;2;6;7;8;9;10;0;1;" +
         std::to_string(months) + ";0;2;3;4;0;1;15;0.25;";
}

// A long list is written in stretches by several threads: the rows come out in the list's order,
// each the same bytes as when written alone.
TEST(LandUnitsFile, ALongListIsWrittenInItsOrder) {
  UnitWorld w;
  std::string rows;
  for (int id = 0; id < 2000; ++id)
    rows += "\r\n" +
            landRow(id, "Dywizja \xE9 " + std::to_string(id), id % 40, id / 40, id % 3, -1, -1, id % 7 == 0);
  ASSERT_TRUE(readLandUnitsText(kLandHead + rows, L"land_units.csv", w.model().landUnits));
  ASSERT_EQ(w.model().landUnits.size(), 2000u);
  const std::string written = landUnitsText(w.model());
  LandUnitList all = std::move(w.model().landUnits);
  std::string alone;
  for (auto& u : all) {
    w.model().landUnits.clear();
    w.model().landUnits.push_back(std::move(u));
    const std::string one = landUnitsText(w.model());
    alone += one.substr(one.find("\r\n", kLandHead.size()));
    u = std::move(w.model().landUnits[0]);
  }
  EXPECT_EQ(written.substr(written.find("\r\n", kLandHead.size())), alone);
  w.model().landUnits = std::move(all);
}

// A machine that cannot make a thread (any of the stretches' or all of them) still gets the whole
// list, in its order, as the caller writes the stretches left itself.
TEST(LandUnitsFile, ALongListIsWrittenWhenNoThreadCanBeMade) {
  UnitWorld w;
  std::string rows;
  for (int id = 0; id < 1200; ++id)
    rows += "\r\n" + landRow(id, "Korpus " + std::to_string(id), id % 40, id / 40);
  ASSERT_TRUE(readLandUnitsText(kLandHead + rows, L"land_units.csv", w.model().landUnits));
  const std::string expected = landUnitsText(w.model());
  struct HookReset {
    ~HookReset() { setStretchThreadFaultHook({}); }
  } reset;
  const struct {
    const char* name;
    std::function<bool(int start)> refused;
  } cases[] = {
      {"every thread", [](int) { return true; }},
      {"the second thread on", [](int start) { return start >= 1; }},
      {"the third thread on", [](int start) { return start >= 2; }},
  };
  for (const auto& c : cases) {
    int starts = 0;
    setStretchThreadFaultHook([&] { return c.refused(starts++); });
    std::string written;
    ASSERT_NO_THROW(written = landUnitsText(w.model())) << c.name;
    EXPECT_EQ(written, expected) << c.name;
  }
}

TEST(LandUnitsFile, RowsOf35And36Values) {
  UnitWorld w;
  const std::string full = landRow(7, "Guards", 2, 3);
  std::string short35 = full.substr(0, full.rfind(';', full.size() - 2) + 1);  // the last value dropped
  LandUnitList list;
  Warnings warnings;
  ASSERT_TRUE(
      readLandUnitsText(kLandHead + "\r\n" + short35 + "\r\n" + full, L"land_units.csv", list, &warnings));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->name, L"Guards");
  EXPECT_FLOAT_EQ(list[0]->airStrikeEffect, 0.25f);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(L"land_units.csv line 3: 35 values"), std::wstring::npos) << toUtf8(warnings[0]);
  // An empty name drops its field: 35 values again.
  ASSERT_TRUE(readLandUnitsText(kLandHead + "\r\n" + landRow(8, "", 2, 3), L"land_units.csv", list));
  EXPECT_TRUE(list.empty());
}

TEST(LandUnitsFile, EveryColumnSurvivesAWriteAndARead) {
  UnitWorld w;
  cCommander* k = w.commander(5, 1, UC_LAND, 3);
  const std::string text = kLandHead + "\r\n" + landRow(7, "Guards", 2, 3, 1, -1, 5) + "\r\n" +
                           landRow(9, "Harbour", 4, 4, UT_MULBERRY, -1, -1, 0, 6);
  ASSERT_TRUE(readLandUnitsText(text, L"land_units.csv", w.model().landUnits));
  ASSERT_EQ(w.model().landUnits.size(), 2u);
  cJednostkaLadowa& u = *w.model().landUnits[0];
  EXPECT_EQ(u.commander, k);
  EXPECT_EQ(k->unit, &u);
  EXPECT_TRUE(u.attacked);
  EXPECT_EQ(u.aiUltimateTargetRow, 9);
  EXPECT_FLOAT_EQ(u.shoreBombardmentEffect, 0.5f);
  auto* h = dynamic_cast<cMulberry*>(w.model().landUnits[1].get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->remainingMonths, 6);
  EXPECT_EQ(h->spottedLevel, 6);
  EXPECT_EQ(h->actionPoints, 0);  // the harbour ignores the row's action points
  // What a harbour gains in play comes back: experience, trench bonus, turns without supply,
  // last place, the special move and the computer's ultimate target.
  EXPECT_EQ(h->experience, 15);
  EXPECT_EQ(h->trenchBonusMultiplier, 2);
  EXPECT_EQ(h->turnsWithoutSupply, 0);
  EXPECT_EQ(h->lastCol, 3);
  EXPECT_EQ(h->lastRow, 4);
  EXPECT_TRUE(h->specialMoveUsed);
  EXPECT_EQ(h->aiUltimateTargetRow, 9);
  EXPECT_EQ(h->supply, 10);  // always full supply
  EXPECT_EQ(h->commander, nullptr);
  // The unit's row comes back as it was read, with the spotted level saves add (a row without
  // it: unseen).
  std::string written = landUnitsText(w.model());
  const std::string expected = kLandHead + "Spotted level;Effectiveness;Commander in range;\r\n" +
                               landRow(7, "Guards", 2, 3, 1, -1, 5) + "0;;;";
  EXPECT_EQ(written.substr(0, expected.size()), expected);
  LandUnitList again;
  ASSERT_TRUE(readLandUnitsText(written, L"land_units.csv", again));
  EXPECT_EQ(dynamic_cast<cMulberry*>(again[1].get())->remainingMonths, 6);
  // The harbour's row, once written, reads back to the same row: nothing is lost on the way.
  w.model().landUnits = std::move(again);
  EXPECT_EQ(landUnitsText(w.model()), written);
}

// A load computes the effectiveness of the units on the map again, not of those in the reserve:
// theirs (a unit bought before a doctrine advance) comes back from the save, while a unit on the
// map writes none. A row without the value (an older save, a scenario) gives 100.
TEST(LandUnitsFile, EffectivenessOfReserveUnitsComesBack) {
  UnitWorld w;
  const std::string rows = landRow(7, "Recruits", -1, -1, 0, -1, -1, 1) + "\r\n" + landRow(8, "Guards", 2, 3);
  ASSERT_TRUE(readLandUnitsText(kLandHead + "\r\n" + rows, L"land_units.csv", w.model().landUnits));
  ASSERT_EQ(w.model().landUnits.size(), 2u);
  for (const auto& u : w.model().landUnits) EXPECT_EQ(u->effectiveness, 100) << toUtf8(u->name);
  w.model().landUnits[0]->effectiveness = 78;
  w.model().landUnits[1]->effectiveness = 91;
  const std::string written = landUnitsText(w.model());
  EXPECT_NE(written.find(";0;78;-1;\r\n"), std::string::npos) << written;
  EXPECT_EQ(written.substr(written.size() - 5), ";0;;;") << written;
  LandUnitList again;
  ASSERT_TRUE(readLandUnitsText(written, L"land_units.csv", again));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(again[0]->inReserve);
  EXPECT_EQ(again[0]->effectiveness, 78);
  EXPECT_EQ(again[1]->effectiveness, 100);  // the load computes it
}

// A unit aboard a ship keeps the commander in range it had when it embarked (a unit off the map
// keeps its value) and lands with him; a load chooses again only for the units on the map, so
// only the others write it. A row without the value (an older save, a scenario) gives none.
TEST(LandUnitsFile, CommanderInRangeOfAUnitAboardComesBack) {
  UnitWorld w;
  const std::string rows = landRow(7, "Marines", -1, -1, 0, 12) + "\r\n" + landRow(8, "Guards", 2, 3);
  ASSERT_TRUE(readLandUnitsText(kLandHead + "\r\n" + rows, L"land_units.csv", w.model().landUnits));
  ASSERT_EQ(w.model().landUnits.size(), 2u);
  cJednostkaMorska ship;
  ship.id = 12;
  w.model().landUnits[0]->transporter = &ship;
  for (const auto& u : w.model().landUnits) u->commanderInRangeId = 3;
  const std::string written = landUnitsText(w.model());
  w.model().landUnits[0]->transporter = nullptr;
  EXPECT_NE(written.find(";0;100;3;\r\n"), std::string::npos) << written;
  EXPECT_EQ(written.substr(written.size() - 5), ";0;;;") << written;
  LandUnitList again;
  ASSERT_TRUE(readLandUnitsText(written, L"land_units.csv", again));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0]->commanderInRangeId, 3);
  EXPECT_EQ(again[1]->commanderInRangeId, -1);  // the load chooses it
  const struct {
    const char* tail;
    int expected;
  } older[] = {{"", -1}, {"0;", -1}, {"0;78;", -1}, {"0;78;5;", 5}};
  for (const auto& o : older) {
    LandUnitList list;
    ASSERT_TRUE(readLandUnitsText(kLandHead + "\r\n" + landRow(7, "Marines", -1, -1, 0, 12) + o.tail,
                                  L"land_units.csv", list))
        << o.tail;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->commanderInRangeId, o.expected) << o.tail;
  }
}

// A harbour aboard a ship keeps its effectiveness and commander in range through a save and a
// reload, as every unit aboard does; one on the map writes neither and reads 100 and none.
TEST(LandUnitsFile, AHarbourAboardAShipKeepsItsEffectivenessAndCommanderInRange) {
  UnitWorld w;
  cFleet* f = w.fleet(1, 1, 1);
  cJednostkaMorska* ship = w.ship(1, UT_CARGO, f);
  const std::string rows = landRow(7, "Harbour", -1, -1, UT_MULBERRY, ship->id, -1, 0, 5) + "6;185;1;\r\n" +
                           landRow(8, "Shore Harbour", 2, 3, UT_MULBERRY, -1, -1, 0, 4) + "6;;;";
  ASSERT_TRUE(readLandUnitsText(kLandHead + "\r\n" + rows, L"land_units.csv", w.model().landUnits));
  ASSERT_EQ(w.model().landUnits.size(), 2u);
  const cJednostkaLadowa& aboard = *w.model().landUnits[0];
  EXPECT_EQ(aboard.effectiveness, 185);
  EXPECT_EQ(aboard.commanderInRangeId, 1);
  EXPECT_EQ(w.model().landUnits[1]->effectiveness, 100);
  EXPECT_EQ(w.model().landUnits[1]->commanderInRangeId, -1);
  // Written again while aboard, the row holds what it was read with.
  ASSERT_TRUE(linkCarriedUnits(w.model()));
  const std::string written = landUnitsText(w.model());
  EXPECT_NE(written.find(";5;0;2;3;4;0;1;15;0.25;6;185;1;"), std::string::npos) << written;
}

TEST(LandUnitsFile, HarbourMonthsOfMinusOneComeFromTheRules) {
  UnitWorld w;
  w.model().consts.setReal(kSlot_Mulberry_MonthsRunning, 9.7f);
  w.country(1).consts.setReal(kSlot_Mulberry_MonthsRunning, 5.9f);
  LandUnitList list;
  ASSERT_TRUE(readLandUnitsText(kLandHead + "\r\n" + landRow(1, "M", 1, 1, UT_MULBERRY), L"f", list));
  EXPECT_EQ(dynamic_cast<cMulberry&>(*list[0]).remainingMonths, 5);  // the owner's, truncated
}

TEST(LandUnitsFile, DuplicateIdIsLoggedAndBothLoad) {
  UnitWorld w;
  LandUnitList list;
  ASSERT_TRUE(readLandUnitsText(kLandHead + "\r\n" + landRow(4, "A", 1, 1) + "\r\n" + landRow(4, "B", 2, 2),
                                L"f", list));
  EXPECT_EQ(list.size(), 2u);
  std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"Blad: Numer ID=4 sie powtarza."), std::wstring::npos);
}

TEST(LandUnitsFile, RefusesNumbersThatAreNoneAndOwnersThatDoNotExist) {
  UnitWorld w;
  LandUnitList list;
  sLoadResult r =
      readLandUnitsText(kLandHead + "\r\n" + landRow(4, "A", 1, 1) + "\r\n" +
                            "5;B;42;1;1;0;2;80;3;1;0;4;5;3;-1;-1;0;0.5;0;2;6;7;8;9;10;0;1;-1;0;2;3;4;0;"
                            "1;15;0.25;",
                        L"land_units.csv", list);
  ASSERT_FALSE(r);
  EXPECT_NE(r.message.find(L"land_units.csv line 4: land unit B belongs to country 42"), std::wstring::npos)
      << toUtf8(r.message);
  std::string bad = landRow(4, "A", 1, 1);
  bad.replace(bad.find(";2;80;"), 6, ";2;8x;");
  r = readLandUnitsText(kLandHead + "\r\n" + bad, L"land_units.csv", list);
  ASSERT_FALSE(r);
  EXPECT_NE(r.message.find(L"line 3, column 8"), std::wstring::npos) << toUtf8(r.message);
}

// The two effectiveness penalties are range-checked as the level and the supply are: a value
// no play gives (here down to -2^31, which overflowed the effectiveness worked out at the load)
// refuses the row, naming the file, line and column.
TEST(LandUnitsFile, PenaltiesOutsideTheirRangeRefuseTheRow) {
  UnitWorld w;
  struct Case {
    std::string shore, air;
    const wchar_t* refusal;  // null: read
  } cases[] = {
      {"0.500000", "0.25", nullptr},
      {"-1000000.000000", "1000000.00", nullptr},
      {"-2147483648.000000", "0.25",
       L"line 3, column 18 (ShoreBombEffect): \"-2147483648.000000\" is outside"},
      {"-3000000000.000000", "0.25", L"column 18 (ShoreBombEffect)"},
      {"0.500000", "-2147483648.00", L"line 3, column 36 (Air strike effect): \"-2147483648.00\" is outside"},
      {"0.500000", "1000000.01", L"column 36 (Air strike effect)"},
      {"3e9", "0.25", L"column 18 (ShoreBombEffect)"},
  };
  for (const Case& c : cases) {
    std::string row = landRow(4, "A", 1, 1);
    row.replace(row.find(";0.500000;"), 10, ";" + c.shore + ";");
    row.replace(row.rfind(";0.25;"), 6, ";" + c.air + ";");
    LandUnitList list;
    const sLoadResult r = readLandUnitsText(kLandHead + "\r\n" + row, L"land_units.csv", list);
    EXPECT_EQ(static_cast<bool>(r), c.refusal == nullptr) << c.shore << " " << c.air;
    if (c.refusal) {
      EXPECT_NE(r.message.find(c.refusal), std::wstring::npos) << toUtf8(r.message);
    }
  }
}

// The events effect and the experience are range-checked the same way: a land unit's
// experience stays within 0..100; aircraft and ships of older saves may hold more (a strategic
// bombing raised it unchecked), so theirs is only bounded far above.
TEST(UnitFiles, EventsEffectAndExperienceOutsideTheirRangeRefuseTheRow) {
  UnitWorld w;
  struct Case {
    const char* file;  // land, air or naval
    std::string events, experience;
    const wchar_t* refusal;  // null: read
  } cases[] = {
      {"land", "-1000000", "0", nullptr},
      {"land", "1000000", "100", nullptr},
      {"land", "2147483647", "15", L"line 3, column 26 (EventsEffect): \"2147483647\" is outside"},
      {"land", "-1000001", "15", L"column 26 (EventsEffect)"},
      {"land", "1", "101", L"line 3, column 35 (Exp): \"101\" is outside"},
      {"land", "1", "-1", L"column 35 (Exp)"},
      {"land", "1", "-2147483648", L"column 35 (Exp)"},
      {"air", "", "104", nullptr},
      {"air", "", "1000000", nullptr},
      {"air", "", "2147483647", L"line 4, column 20 (Exp): \"2147483647\" is outside"},
      {"air", "", "-1", L"column 20 (Exp)"},
      {"naval", "", "104", nullptr},
      {"naval", "", "-2147483648", L"line 4, column 15 (Exp): \"-2147483648\" is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.events + " " + c.experience);
    sLoadResult r;
    if (std::string(c.file) == "land") {
      std::string row = landRow(4, "A", 1, 1);
      row.replace(row.find(";0;1;-1;"), 8, ";" + c.events + ";1;-1;");
      row.replace(row.rfind(";15;0.25;"), 9, ";" + c.experience + ";0.25;");
      LandUnitList list;
      r = readLandUnitsText(kLandHead + "\r\n" + row, L"land_units.csv", list);
    } else if (std::string(c.file) == "air") {
      AirUnitList list;
      r = readAirUnitsText(
          kAirHead + "\r\n1;Wing;1;3;4;20;1;10;-1;0;0;-1;-1;5;5;0;5;0;0;" + c.experience + ";0;",
          L"air_units.csv", list);
    } else {
      ShipList list;
      r = readNavalUnitsText(kNavalHead + "\r\n7;S;1;41;1;5;5;-1;0;0;0;0;0;1;" + c.experience + ";0;0;",
                             L"naval_units.csv", list);
    }
    EXPECT_EQ(static_cast<bool>(r), c.refusal == nullptr) << toUtf8(r.message);
    if (c.refusal) {
      EXPECT_NE(r.message.find(c.refusal), std::wstring::npos) << toUtf8(r.message);
    }
  }
}

TEST(UnitNamesInRows, BreakersAreReplacedAndAnEmptyNameGetsAPlaceholder) {
  UnitWorld w;
  cJednostkaLadowa* u = w.land(1, 1, 1);
  u->setName(L"Bad;name\r\nhere");
  EXPECT_EQ(u->name, L"Bad name  here");
  cJednostkaLadowa* nameless = w.land(1, 2, 2);
  nameless->name.clear();
  nameless->name = L"x;y";  // set directly: the writer cleans it too
  cJednostkaLadowa* empty = w.land(1, 3, 3);
  empty->name.clear();
  LandUnitList list;
  ASSERT_TRUE(readLandUnitsText(landUnitsText(w.model()), L"f", list));
  ASSERT_EQ(list.size(), 3u);  // no unit lost
  EXPECT_EQ(list[1]->name, L"x y");
  EXPECT_EQ(list[2]->name, L"-");
  cCommander c;
  c.setName(L"A;B");
  EXPECT_EQ(c.name, L"A B");
  u->setName(std::wstring(150, L'n'));
  EXPECT_EQ(u->name.size(), kUnitNameMax);
}

TEST(AirUnitsFile, ReserveAndPositionMustAgree) {
  UnitWorld w;
  const std::string rows = kAirHead +
                           "\r\n1;Wing;1;3;4;20;1;10;-1;0;0;-1;-1;5;5;0;5;2;0;0;1;"    // 21 values: locked
                           "\r\n2;Ghost;1;3;4;20;1;10;-1;0;0;-1;-1;5;5;1;5;1;0;0;"     // in reserve on a hex
                           "\r\n3;Open;1;5;5;20;1;10;-1;0;0;-1;-1;5;5;0;5;1;0;0;1;7;"  // 22 values
                           "\r\n#In reserve"
                           "\r\n4;Spare;1;-1;-1;21;1;10;-1;0;0;-1;-1;0;0;1;5;0;2;0;";
  AirUnitList list;
  Warnings warnings;
  ASSERT_TRUE(readAirUnitsText(rows, L"air_units.csv", list, &warnings));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0]->interceptionLocked);
  EXPECT_FALSE(list[0]->airReconDone);  // 2 is not done
  EXPECT_FALSE(list[1]->interceptionLocked);
  EXPECT_TRUE(list[1]->airReconDone);
  EXPECT_TRUE(list[2]->inReserve);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1], L"Ghost;3;4;1");
  EXPECT_FALSE(airUnitsLeftOut(warnings));  // the one message box is due
  EXPECT_NE(vhtest::readLogText().find(L"Invalid entries from air_units.csv:"), std::wstring::npos);
}

// An ID is used twice only when a listed unit holds it: a row left out (in reserve on a hex)
// does not count.
TEST(AirUnitsFile, AnIdIsUsedTwiceOnlyBesideAListedUnit) {
  UnitWorld w;
  const std::string rows = kAirHead +
                           "\r\n2;Ghost;1;3;4;20;1;10;-1;0;0;-1;-1;5;5;1;5;1;0;0;"  // left out
                           "\r\n2;Wing;1;3;4;20;1;10;-1;0;0;-1;-1;5;5;0;5;0;0;0;"
                           "\r\n2;Twin;1;5;5;20;1;10;-1;0;0;-1;-1;5;5;0;5;0;0;0;";
  AirUnitList list;
  Warnings warnings;
  ASSERT_TRUE(readAirUnitsText(rows, L"air_units.csv", list, &warnings));
  ASSERT_EQ(list.size(), 2u);
  const std::vector<std::wstring> twice = {L"air_units.csv line 6: air unit ID 2 is used twice"};
  std::vector<std::wstring> told;
  for (const std::wstring& s : warnings)
    if (s.find(L"used twice") != std::wstring::npos) told.push_back(s);
  EXPECT_EQ(told, twice);
}

TEST(NavalUnitsFile, KindsAtTheirBounds) {
  UnitWorld w;
  std::string rows = kNavalHead;
  for (int kind : {0, 1, 11, 12, -1})
    rows +=
        "\r\n" + std::to_string(kind + 10) + ";S;1;41;1;5;5;-1;0;0;0;0;0;1;0;" + std::to_string(kind) + ";0;";
  ShipList list;
  ASSERT_TRUE(readNavalUnitsText(rows, L"naval_units.csv", list));
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]->navalKind, NK_NONE);
  EXPECT_EQ(list[1]->navalKind, NK_LIGHT_CARRIER);
  EXPECT_EQ(list[2]->navalKind, NK_LONG_RANGE_SUBMARINE);
  EXPECT_EQ(list[3]->navalKind, NK_NONE);
  EXPECT_EQ(list[4]->navalKind, NK_NONE);
  std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"ERROR: invalid naval unit kind 11 (12 in file) of naval unit S (ID=22)"),
            std::wstring::npos);
  EXPECT_EQ(log.find(L"(0 in file)"), std::wstring::npos);
}

// The sea graph counts ships by type and would end the game at a type that is none: the row is
// refused when read, naming the file and the line.
TEST(NavalUnitsFile, OnlyShipTypesAreRead) {
  UnitWorld w;
  for (int type : {39, 40, 45, 46, 0, 3, -1, 2147483647}) {
    SCOPED_TRACE(type);
    ShipList list;
    sLoadResult r =
        readNavalUnitsText(kNavalHead + "\r\n7;S;1;" + std::to_string(type) + ";1;5;5;-1;0;0;0;0;0;1;0;0;0;",
                           L"naval_units.csv", list);
    if (type >= UT_FIRST_SHIP && type <= UT_LAST_SHIP) {
      EXPECT_TRUE(r) << toUtf8(r.message);
      continue;
    }
    EXPECT_EQ(r.failure, eLoadFailure::Malformed);
    EXPECT_NE(
        r.message.find(L"naval_units.csv line 4: naval unit S (ID=7) has type " + std::to_wstring(type)),
        std::wstring::npos)
        << toUtf8(r.message);
  }
}

TEST(NavalUnitsFile, ReserveShipsAreWrittenWithoutFleetOrCommander) {
  UnitWorld w;
  cFleet* f = w.fleet(1, 3, 1);
  cJednostkaMorska* s = w.ship(1, UT_CRUISER, f);
  cJednostkaMorska* r = w.ship(1, UT_SUBMARINE, nullptr);
  r->inReserve = true;
  w.commander(1, 1, UC_NAVAL, 2)->assignUnit(r);
  w.commander(2, 1, UC_NAVAL, 2)->assignUnit(s);
  std::string text = navalUnitsText(w.model());
  EXPECT_NE(text.find("\r\n1;Ship1;1;42;3;5;5;2;0;"), std::string::npos) << text;
  EXPECT_NE(text.find("#In reserve\r\n2;Ship2;1;43;-1;5;5;-1;1;"), std::string::npos) << text;
}

TEST(UnitPlacing, OffTheMapGoesToReserveWithoutCommanderUnlessAboard) {
  UnitWorld w;
  cCommander* a = w.commander(1, 1, UC_LAND, 2);
  cCommander* b = w.commander(2, 1, UC_LAND, 2);
  const std::string text = kLandHead + "\r\n" + landRow(1, "Half", 5, -1, 0, -1, 1) + "\r\n" +
                           landRow(2, "Aboard", -1, -1, 0, 30, 2);
  ASSERT_TRUE(readLandUnitsText(text, L"land_units.csv", w.model().landUnits));
  ASSERT_TRUE(placeLoadedLandUnits(w.model(), w.model().landUnits));
  cJednostkaLadowa& half = *w.model().landUnits[0];
  cJednostkaLadowa& aboard = *w.model().landUnits[1];
  EXPECT_TRUE(half.inReserve);
  EXPECT_EQ(half.commander, nullptr);
  EXPECT_EQ(a->state, CS_ON_WAY_TO_HQ);
  EXPECT_EQ(a->unit, nullptr);
  // The unit aboard keeps its commander through the load.
  EXPECT_EQ(aboard.commander, b);
  EXPECT_EQ(b->unit, &aboard);
  // Its ship comes with the naval file; then it is aboard and no longer in reserve.
  sLoadResult missing = linkCarriedUnits(w.model());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.message.find(L"is aboard ship 30, which naval_units.csv does not hold"),
            std::wstring::npos);
  cJednostkaMorska* s = w.ship(1, UT_CRUISER, w.fleet(1, 1, 1));
  s->id = 30;
  sLoadResult notTransport = linkCarriedUnits(w.model());
  ASSERT_FALSE(notTransport);
  EXPECT_NE(notTransport.message.find(L"is aboard ship 30, which is not a transport"), std::wstring::npos);
  EXPECT_EQ(s->carriedUnit, nullptr);
  s->type = UT_CARGO;
  ASSERT_TRUE(linkCarriedUnits(w.model()));
  EXPECT_EQ(aboard.transporter, s);
  EXPECT_EQ(s->carriedUnit, &aboard);
  EXPECT_FALSE(aboard.inReserve);
  // Written again, it names its ship and its commander.
  EXPECT_NE(landUnitsText(w.model()).find(landRow(2, "Aboard", -1, -1, 0, 30, 2)), std::string::npos);
}

TEST(UnitPlacing, TwoUnitsOnOneHexFailTheLoad) {
  UnitWorld w;
  const std::string text = kLandHead + "\r\n" + landRow(1, "First", 3, 3) + "\r\n" +
                           landRow(2, "Second", 3, 3) + "\r\n" + landRow(3, "Third", 4, 4) + "\r\n" +
                           landRow(4, "Far", 40, 4);
  ASSERT_TRUE(readLandUnitsText(text, L"land_units.csv", w.model().landUnits));
  sLoadResult r = placeLoadedLandUnits(w.model(), w.model().landUnits);
  ASSERT_FALSE(r);
  EXPECT_NE(
      r.message.find(
          L"ERROR: land_units.csv line 4: Trying to place land unit Second (ID=2) to hex (3, 3) occupied by "
          L"First (ID=1)"),
      std::wstring::npos)
      << toUtf8(r.message);
  EXPECT_NE(r.message.find(L"line 6: land unit Far (ID=4) stands at (40, 4), outside the map"),
            std::wstring::npos);
  EXPECT_EQ(w.hex(4, 4).unit, w.model().landUnits[2].get());  // the rest is still placed
  // An air unit on a land unit's hex is the same error.
  AirUnitList air;
  ASSERT_TRUE(
      readAirUnitsText(kAirHead + "\r\n9;Wing;1;4;4;20;1;10;-1;0;0;-1;-1;5;5;0;5;0;0;0;0;", L"f", air));
  EXPECT_FALSE(placeLoadedAirUnits(w.model(), air));
}

TEST(FleetStep, ShipsJoinTheirFleetsAndAnUnknownFleetFails) {
  UnitWorld w;
  cFleet* f = w.fleet(1, 7, 1);
  ShipList& ships = w.model().ships;
  ASSERT_TRUE(readNavalUnitsText(kNavalHead + "\r\n1;A;1;41;7;5;5;-1;0;0;0;0;0;1;0;0;0;" +
                                     "\r\n#In reserve\r\n2;B;1;42;-1;5;5;-1;1;0;0;0;0;1;0;0;0;",
                                 L"naval_units.csv", ships));
  ASSERT_TRUE(checkFleetMembership(w.model()));
  EXPECT_EQ(ships[0]->fleet, f);
  EXPECT_EQ(f->ships.size(), 1u);
  // A ship on the map whose Fleet ID is -1 (a reserve ship moved to the map by hand).
  ASSERT_TRUE(readNavalUnitsText(kNavalHead + "\r\n3;C;1;41;-1;5;5;-1;0;0;0;0;0;1;0;0;0;", L"naval_units.csv",
                                 ships));
  sLoadResult r = checkFleetMembership(w.model());
  ASSERT_FALSE(r);
  EXPECT_NE(r.message.find(L"Data integrity error: C belongs to fleet id=-1, but no such fleet exists"),
            std::wstring::npos);
}

struct NextShipCase {
  std::vector<int> onMap;
  std::vector<int> reserve;
  int next;
};

class NextShipIds : public ::testing::TestWithParam<NextShipCase> {};

TEST_P(NextShipIds, FromTheShipsOnTheMapAndInReserve) {
  UnitWorld w;
  for (int id : GetParam().onMap) w.ship(1, UT_CRUISER, nullptr)->id = id;
  for (int id : GetParam().reserve) {
    auto s = std::make_unique<cJednostkaMorska>();
    s->id = id;
    w.model().navalReserve.push_back(std::move(s));
  }
  initNextIds(w.model());
  EXPECT_EQ(nextFreeShipId(w.model()), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Cases, NextShipIds,
                         ::testing::Values(NextShipCase{{9, 4}, {12}, 13}, NextShipCase{{4, 9}, {}, 11},
                                           NextShipCase{{}, {}, 2}, NextShipCase{{}, {5}, 6}));

TEST(NextIds, FleetsAreSortedAndUnitsCounted) {
  UnitWorld w;
  for (int id : {7, 3, 5}) w.fleet(1, id, 1);
  initNextIds(w.model());
  EXPECT_EQ(nextFreeFleetId(w.model()), 8);
  EXPECT_EQ(w.model().fleets[0]->id, 3);
  EXPECT_EQ(w.model().fleets[2]->id, 7);
  const std::string saved = fleetsText(w.model().fleets);  // the next save writes them sorted
  EXPECT_LT(saved.find("\r\n3;Fleet3;"), saved.find("\r\n5;Fleet5;"));
  EXPECT_LT(saved.find("\r\n5;Fleet5;"), saved.find("\r\n7;Fleet7;"));
  EXPECT_EQ(nextFreeLandUnitId(w.model()), 1);
  EXPECT_EQ(nextFreeAirUnitId(w.model()), 1);
  w.land(1, 1, 1)->id = 40;
  auto reserve = std::make_unique<cJednostkaLotnicza>();
  reserve->id = 17;
  w.model().reservePool.push_back(std::move(reserve));
  w.model().fleets.clear();
  initNextIds(w.model());
  EXPECT_EQ(nextFreeLandUnitId(w.model()), 41);
  EXPECT_EQ(nextFreeAirUnitId(w.model()), 18);
  EXPECT_EQ(nextFreeFleetId(w.model()), 1);
}

TEST(FleetsFile, ShortRowsSkippedAndOwnersChecked) {
  const std::string head =
      "#Fleets\r\n#ID;Name;Country ID;Sea node ID;Formation [0=regular 1=raiders];Has Moved? [0=false "
      "1=true];"
      "Order (AI);Destination sea node ID (AI);Invasion hex X(AI);Invasion hex Y (AI);Is active? [0=false "
      "1=true]";
  std::vector<std::unique_ptr<cFleet>> fleets;
  Warnings warnings;
  const std::string text = head + "\r\n1;Home;1;3;0;2;0;-1;-1;-1;1;\r\n2;Short;1;3;0;0;0;-1;-1;-1;";
  ASSERT_TRUE(readFleetsText(text, L"fleets.csv", 3, 2, fleets, &warnings));
  ASSERT_EQ(fleets.size(), 1u);
  EXPECT_TRUE(fleets[0]->hasMoved);  // any value but 0
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(fleetsText(fleets),
            head + ";Patrol mode (AI);Patrol sea zone (AI)\r\n1;Home;1;3;0;1;0;-1;-1;-1;1;0;-1;");
  sLoadResult r = readFleetsText(head + "\r\n1;Home;3;3;0;0;0;-1;-1;-1;1;", L"fleets.csv", 3, 2, fleets);
  ASSERT_FALSE(r);
  EXPECT_NE(r.message.find(L"fleets.csv line 3: fleet 1 belongs to country 3"), std::wstring::npos);
}

TEST(CommandersFile, ReadsWritesAndChecksCountries) {
  UnitWorld w;
  const std::string head =
      "#Commanders\r\n#ID;Name;Country ID;Type [0=land 1=air 2=naval];Skill;Experience;State [0=not assigned "
      "1=on "
      "his way to HQ 2=assigned]";
  const std::string text = head + "\r\n1;Hannibal;2;0;5;30;2;\r\n2;Scipio;1;1;4;10;0;";
  CommanderList list;
  ASSERT_TRUE(readCommandersText(text + "\r\n3;Short;1;1;4;10;", L"commanders.csv", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->experience, 30);
  EXPECT_EQ(commandersText(list), text);
  EXPECT_FALSE(readCommandersText(head + "\r\n1;Nobody;9;0;5;30;2;", L"commanders.csv", list));
  EXPECT_EQ(list.size(), 2u);  // unchanged on failure
}

TEST(UnitNamesFile, HeaderColumnsNameTheCountries) {
  UnitWorld w(8);
  const std::string text =
      "# comment\r\nignored;row\r\n;Default;4;7;0;99\r\n3;Motorised;;Motorisierte;;;Extra\r\n"
      "18;Out of range;x;y\r\nx;Not a number\r\n;\r\n1;Infantry;A;B;C;D;E;F";
  Warnings warnings;
  ASSERT_TRUE(readUnitNamesText(text, L"unit_names.csv", w.model(), &warnings));
  ASSERT_NE(w.country(4).getUnitNamePattern(UT_MECHANIZED_DIVISION), nullptr);
  EXPECT_EQ(*w.country(4).getUnitNamePattern(UT_MECHANIZED_DIVISION), L"Motorised");  // empty: the default
  EXPECT_EQ(*w.country(7).getUnitNamePattern(UT_MECHANIZED_DIVISION), L"Motorisierte");
  EXPECT_EQ(*w.country(4).getUnitNamePattern(UT_INFANTRY_DIVISION), L"A");
  EXPECT_EQ(*w.country(6).getUnitNamePattern(UT_INFANTRY_DIVISION), L"F");  // past the header: position - 2
  EXPECT_EQ(w.country(1).getUnitNamePattern(UT_INFANTRY_DIVISION), nullptr);
  // The columns of country 0 and 99, and the two bad template rows.
  EXPECT_EQ(warnings.size(), 4u);
  EXPECT_FALSE(readUnitNamesText("1;A;B\r\n", L"unit_names.csv", w.model()));  // no header row
}

// A trailing ';' ends a row with an empty field: the column past the header gets the default.
TEST(UnitNamesFile, TrailingSeparatorGivesTheDefaultToTheLastColumn) {
  UnitWorld w(3);
  Warnings warnings;
  ASSERT_TRUE(readUnitNamesText(";Default;3;\r\n5;Armoured;A;\r\n", L"unit_names.csv", w.model(), &warnings));
  EXPECT_EQ(*w.country(3).getUnitNamePattern(UT_ARMOURED_DIVISION), L"A");
  ASSERT_NE(w.country(2).getUnitNamePattern(UT_ARMOURED_DIVISION), nullptr);
  EXPECT_EQ(*w.country(2).getUnitNamePattern(UT_ARMOURED_DIVISION), L"Armoured");
  EXPECT_TRUE(warnings.empty());
}

TEST(UnitNamesFile, WrittenBackByteForByte) {
  UnitWorld w(2);
  vhtest::TempDir dir;
  const std::string text = "#odd  spacing ;;\r\n;;1;2\n1;Inf; ;\r\n\r\n2;Corps;;x";
  vhtest::writeFile(dir.path() / "unit_names.csv", text);
  std::string bytes;
  std::wstring format = pathToWide(dir.path()) + L"/%s";
  ASSERT_TRUE(loadUnitNames(format, w.model(), bytes));
  vhtest::TempDir out;
  ASSERT_TRUE(writeUnitNames(pathToWide(out.path()), bytes));
  EXPECT_EQ(vhtest::readFile(out.path() / "unit_names.csv"), text);
}

TEST(TemporaryVisibleFile, TablesComeBackThroughThePositions) {
  UnitWorld w(3);
  cJednostkaLadowa* a = w.land(2, 3, 4);
  cJednostkaLotnicza* b = w.air(2, 5, 6);
  w.country(1).spottedEnemies.emplace(a, 4);
  w.country(1).spottedEnemies.emplace(b, 3);
  std::string text = temporaryVisibleText(w.model());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_EQ(text.find("Country;1;"), text.find("\r\n") + 2);
  w.country(1).spottedEnemies.clear();
  Warnings warnings;
  text += "\r\n3;4;6;\r\nCountry;9;\r\n5;6;1;\r\nCountry;2;\r\n1;2;\r\n-1;-1;3;\r\n7;7;3;";
  ASSERT_TRUE(readTemporaryVisibleText(text, L"temporary_visible.csv", w.model(), &warnings));
  EXPECT_EQ(w.country(1).spottedEnemies.size(), 2u);
  EXPECT_EQ(w.country(1).spottedEnemies[a], 4);  // the level read first stays
  EXPECT_EQ(w.country(1).spottedEnemies[b], 3);
  EXPECT_TRUE(w.country(2).spottedEnemies.empty());
  EXPECT_EQ(warnings.size(), 3u);  // country 9, a short line, a hex off the map
  for (cCountry* c : pointers(w.model().countries)) c->spottedEnemies.clear();
  EXPECT_EQ(temporaryVisibleText(w.model()), "#Hexes with temporary visible units and their visibility");
}

// The table is kept by the units' addresses; the file lists its lines by place, so the same
// game writes the same bytes whichever unit the heap put first.
TEST(TemporaryVisibleFile, LinesGoByPlaceNotByAddress) {
  UnitWorld w(3);
  cJednostkaLadowa* first = w.land(2, 1, 1);
  cJednostkaLadowa* second = w.land(2, 2, 2);
  cJednostkaLotnicza* plane = w.air(2, 8, 0);
  // The lower address stands on the farther hex, so an order by address would put it first.
  cJednostkaLadowa* low = std::less<>()(first, second) ? first : second;
  cJednostkaLadowa* high = low == first ? second : first;
  w.hex(1, 1).unit = w.hex(2, 2).unit = nullptr;
  low->col = low->row = 9;
  high->col = 4;
  high->row = 7;
  w.hex(9, 9).unit = low;
  w.hex(4, 7).unit = high;
  w.country(3).spottedEnemies = {{low, 2}, {plane, 5}, {high, 4}};
  const std::string expected =
      "#Hexes with temporary visible units and their visibility\r\nCountry;3;\r\n4;7;4;\r\n8;0;5;\r\n9;9;2;";
  EXPECT_EQ(temporaryVisibleText(w.model()), expected);
}

TEST(AirshipAttacksFile, Utf16WithLfAndTextsEndAtTheFirstSemicolon) {
  UnitWorld w(2);
  w.country(2).pendingAirAttackReports = {L"Bombs on Caen \x0141\x00F3d\x017A", L"Second"};
  std::string bytes = airshipAttacksText(w.model());
  EXPECT_EQ(fromUtf16le(bytes.data(), bytes.size()),
            L"#Defender country ID;report\n2;Bombs on Caen \x0141\x00F3d\x017A;\n2;Second;");
  w.country(2).pendingAirAttackReports.clear();
  std::string more;
  appendUtf16le(more, L"\n1;Cut;here;\n7;Nobody;");
  Warnings warnings;
  ASSERT_TRUE(readAirshipAttacksText(bytes + more, L"airship_attacks.csv", w.model(), &warnings));
  EXPECT_EQ(w.country(2).pendingAirAttackReports.size(), 2u);
  ASSERT_EQ(w.country(1).pendingAirAttackReports.size(), 1u);
  EXPECT_EQ(w.country(1).pendingAirAttackReports[0], L"Cut");
  EXPECT_EQ(warnings.size(), 1u);
}

// Reading adds to the reports a country holds: the loader reads into a game without any, and
// a written file read into such a game gives the same file again. (A harness that read every
// input into one game doubled the lists with each round trip until it timed out.)
TEST(AirshipAttacksFile, ReadingAddsToTheReportsThere) {
  UnitWorld w(2);
  w.country(1).pendingAirAttackReports = {L"Raid on Brest"};
  w.country(2).pendingAirAttackReports = {L"One", L"Two"};
  const std::string written = airshipAttacksText(w.model());
  ASSERT_TRUE(readAirshipAttacksText(written, L"airship_attacks.csv", w.model(), nullptr));
  EXPECT_EQ(w.country(2).pendingAirAttackReports.size(), 4u);
  for (cCountry* c : pointers(w.model().countries)) c->pendingAirAttackReports.clear();
  ASSERT_TRUE(readAirshipAttacksText(written, L"airship_attacks.csv", w.model(), nullptr));
  EXPECT_EQ(airshipAttacksText(w.model()), written);
}

}  // namespace
