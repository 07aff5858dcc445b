// The relations and losses matrix and its three files.
#include <gtest/gtest.h>

#include <limits>

#include "base/game_limits.h"
#include "base/text.h"
#include "countries/relations.h"
#include "countries/world.h"

using namespace vhtest;

namespace {

// IDs follow the order of adding: Alpha is 1, Beta 2, Gamma 3. The tests below rely on these
// numbers, and the country names reach the expected file texts and log lines.
void three(World& w) {
  w.add({{L"Alpha", 4, 0, 1, 50, 0}, {L"Beta", 5, 1, 2, 50, 0}, {L"Gamma", 0, 3, 0, 50, 0}});
}

// The loaders take a format whose %s stands for the file name, while tryWriteAll takes the plain
// folder path.
std::wstring folderFormat(const TempDir& d) { return vh::pathToWide(d.path()) + L"\\%s"; }

// Row a, column b holds a's war on b, so Alpha and Beta are at war both ways here. The text is
// compared byte for byte with what the matrix writes: two heading lines, no semicolon after the
// last value and no line break at the end.
const char* kRelations3 =
    "#Relations matrix [0=peace, 1=war]\r\n#Country ID;Country Name;Relations with all countries [0=peace, "
    "1=war]"
    "\r\n1;Alpha;0;1;0\r\n2;Beta;1;0;0\r\n3;Gamma;0;0;0";
// The row is the dealer and the column the victim: 2.5 in Alpha's second value is getLosses(1, 2).
// Unlike the relations rows, these end in a semicolon and print six decimals.
const char* kLosses3 =
    "#Losses matrix:\r\n#Country ID;Country Name;Casualties dealt against all countries"
    "\r\n1;Alpha;0.000000;2.500000;0.000000;\r\n2;Beta;1.000000;0.000000;0.000000;\r\n3;Gamma;0.000000;0."
    "000000;0.000000;";

}  // namespace

// Each direction has its own flag, so a war that should be mutual takes two setWar calls.
TEST(Relations, WarIsPerDirectionAndNeverWithItself) {
  World w;
  three(w);
  vh::cRelationsMatrix& m = w.game->relations;
  m.setWar(1, 2, true);
  EXPECT_TRUE(m.isAtWar(1, 2));
  EXPECT_FALSE(m.isAtWar(2, 1));
  // A war of a country on itself is dropped without an error.
  m.setWar(3, 3, true);
  EXPECT_FALSE(m.isAtWar(3, 3));
  // Country 3 is at war with 1, but 1 has no war on 3, which sets up the one-sided case for
  // makePeaceWithAll.
  m.setWar(3, 1, true);
  // Peace of 1 clears both directions only where 1's own direction was set.
  m.makePeaceWithAll(1);
  // 1's own flag against 2 was set, so it is cleared. 1 had none against 3, so 3's war on 1
  // survives the peace.
  EXPECT_FALSE(m.isAtWar(1, 2));
  EXPECT_TRUE(m.isAtWar(3, 1));
}

// The divisor is the sum of active dealers only, 30 from country 1, but each dealer's own losses
// are still divided by it. The shares can therefore add up to more than 1: here 1.0 and 20 / 30.
TEST(Relations, LossSharesCountOnlyActiveDealersInTheTotal) {
  World w;
  three(w);
  vh::cRelationsMatrix& m = w.game->relations;
  m.addLosses(1, 3, 30.0f);
  m.addLosses(2, 3, 10.0f);
  // A second call for the same pair adds to the first: 10 + 10 gives the 20 checked at the end.
  m.addLosses(2, 3, 10.0f);
  // The flag has to change before updateLossShares, which builds the totals from the dealers
  // active at that moment.
  w.c(2).isActive = false;
  m.updateLossShares();
  EXPECT_FLOAT_EQ(m.sumLossesInflictedOn(3), 30.0f);
  EXPECT_FLOAT_EQ(m.getLossShare(1, 3), 1.0f);
  EXPECT_FLOAT_EQ(m.getLossShare(2, 3), 20.0f / 30.0f);  // inactive dealers still get their share
  // A victim with a total of zero gets a share of 0 and no division by zero.
  EXPECT_FLOAT_EQ(m.getLossShare(1, 2), 0.0f);           // nothing dealt to 2
  EXPECT_FLOAT_EQ(m.getLosses(2, 3), 20.0f);
}

TEST(Relations, CasualtiesAreScaledByTheVictimsConstantsAndRounded) {
  World w;
  three(w);
  // Only the first unit kind is halved. The loop gives the other four a factor of 1, so 1, 2, 3
  // and 4 pass unchanged while 7 x 0.5 = 3.5 becomes 4.
  w.setCountryConst(2, "UnitComposition/KilledPartOnStrengthDecrease[0]", "0.5");
  for (int k = 1; k < 5; ++k)
    w.setCountryConst(2, ("UnitComposition/KilledPartOnStrengthDecrease[" + std::to_string(k) + "]").c_str(),
                      "1");
  w.game->relations.addCasualties(1, 2, {7, 1, 2, 3, 4});
  EXPECT_EQ(w.game->relations.getCasualties(1, 2), (vh::sUnitComposition{4, 1, 2, 3, 4}));  // 3.5 rounds up
  // Casualties are kept per direction too: what 1 dealt to 2 does not show up as dealt by 2 to 1.
  EXPECT_EQ(w.game->relations.getCasualties(2, 1), vh::sUnitComposition{});
}

TEST(Relations, CasualtiesBufferOfAnotherCountLeavesZeros) {
  World w;
  three(w);
  vh::cRelationsMatrix& m = w.game->relations;
  m.addCasualties(1, 2, {10, 0, 0, 0, 0});
  std::string bytes = m.serializeCasualties();
  // The buffer is a 4-byte country count followed by 20 bytes for each of the 3 x 3 ordered pairs,
  // the diagonal included: 184 bytes.
  ASSERT_EQ(bytes.size(), 4u + 20u * 9u);
  vh::cRelationsMatrix other;
  other.reset(4);
  // A matrix of 4 countries refuses a buffer made for 3: it returns 0 and keeps its zeros, with no
  // partial copy.
  EXPECT_EQ(other.readCasualties(bytes), 0u);
  EXPECT_EQ(other.getCasualties(1, 2), vh::sUnitComposition{});
  vh::cRelationsMatrix same;
  same.reset(3);
  // On a matching count the return value is the full size of the buffer.
  EXPECT_EQ(same.readCasualties(bytes), bytes.size());
  EXPECT_EQ(same.getCasualties(1, 2), m.getCasualties(1, 2));
}

TEST(Relations, FilesReadAndWriteBack) {
  World w;
  three(w);
  writeFile(w.dir / "relations.csv", kRelations3);
  writeFile(w.dir / "losses.csv", kLosses3);
  vh::cRelationsMatrix& m = w.game->relations;
  // No cmplosses.dat has been written at this point, and the load still succeeds: that file may be
  // absent, the other two may not.
  ASSERT_EQ(m.tryLoad(folderFormat(w.dir), 3).message, L"");
  EXPECT_TRUE(m.isAtWar(1, 2));
  EXPECT_TRUE(m.isAtWar(2, 1));
  EXPECT_FALSE(m.isAtWar(1, 3));
  EXPECT_FLOAT_EQ(m.getLosses(1, 2), 2.5f);
  // Writing back must reproduce the files read, down to the separators and the number of decimals.
  EXPECT_EQ(m.relationsText(), kRelations3);
  EXPECT_EQ(m.lossesText(), kLosses3);

  TempDir out;
  ASSERT_TRUE(m.tryWriteAll(vh::pathToWide(out.path())));
  EXPECT_EQ(readFile(out / "relations.csv"), kRelations3);
  // The casualties file is exactly the serialized buffer, with nothing before or after it.
  EXPECT_EQ(readFile(out / "cmplosses.dat"), m.serializeCasualties());
}

TEST(Relations, MalformedFilesNameTheFileAndLine) {
  struct Row {
    const char* what;
    // An empty losses or cmplosses text means that the file is not created. The cut cmplosses row
    // passes its length, 8, because the bytes contain zeros that would end a plain C string; its
    // count of 3 calls for 4 + 20 x 9 = 184 bytes.
    std::string relations, losses, cmplosses;
    std::wstring error;  // the start of the error line
  } rows[] = {
      {"short relations row", "#h\r\n#h\r\n1;Alpha;0;1;0\r\n2;Beta;1;0\r\n3;Gamma;0;0;0", kLosses3, "",
       L"relations.csv line no. 4: 2 values for 3 countries"},
      {"an empty field shortens the row", "1;Alpha;0;;1\r\n2;Beta;1;0;0\r\n3;Gamma;0;0;0", kLosses3, "",
       L"relations.csv line no. 1: 2 values"},
      {"row ID 0", "0;Alpha;0;1;0\r\n2;Beta;1;0;0\r\n3;Gamma;0;0;0", kLosses3, "",
       L"relations.csv line no. 1\nwrong_country_id"},
      {"row ID beyond the count", "1;A;0;1;0\r\n2;B;1;0;0\r\n4;C;0;0;0", kLosses3, "",
       L"relations.csv line no. 3\nwrong_country_id"},
      {"short losses row", kRelations3, "1;A;0;2;0;\r\n2;B;1;0;\r\n3;C;0;0;0;", "",
       L"losses.csv line no. 2: 2 values for 3 countries"},
      {"losses missing", kRelations3, "", "", L"losses.csv: no such file"},
      {"cmplosses.dat cut short", kRelations3, kLosses3, std::string("\x03\0\0\0\x01\0\0\0", 8),
       L"cmplosses.dat: 8 bytes, 184 expected"},
  };
  for (const Row& r : rows) {
    World w;
    three(w);
    writeFile(w.dir / "relations.csv", r.relations);
    if (!r.losses.empty()) writeFile(w.dir / "losses.csv", r.losses);
    if (!r.cmplosses.empty()) writeFile(w.dir / "cmplosses.dat", r.cmplosses);
    std::wstring err = w.game->relations.tryLoad(folderFormat(w.dir), 3).message;
    EXPECT_NE(err.find(r.error), std::wstring::npos) << r.what << ": " << vh::toUtf8(err);
  }
}

TEST(Relations, ExtraValuesAndAnotherCasualtiesCountAreAccepted) {
  World w;
  three(w);
  // The first row has five values for three countries and a name that matches no country. The
  // extra values are ignored and the name is not checked; heading lines may be missing too.
  writeFile(w.dir / "relations.csv", "1;Any name at all;0;1;0;1;1\r\n2;B;1;0;0\r\n3;C;0;0;0\r\n");
  writeFile(w.dir / "losses.csv", kLosses3);
  // A well-formed file for 12 countries: the count, then 12 x 12 = 144 pairs of 20 bytes.
  std::string twelve(4 + 20 * 144, '\0');
  twelve[0] = 12;
  // The first byte after the count belongs to the pair (1, 1). Had the reader taken the data
  // despite the other count, getCasualties(1, 1) would not be empty below.
  twelve[4] = 9;
  writeFile(w.dir / "cmplosses.dat", twelve);
  ASSERT_EQ(w.game->relations.tryLoad(folderFormat(w.dir), 3).message, L"");
  EXPECT_TRUE(w.game->relations.isAtWar(1, 2));
  EXPECT_EQ(w.game->relations.getCasualties(1, 1), vh::sUnitComposition{});
}

TEST(Relations, CountryIdZeroEndsTheProcessWithItsLogLine) {
  struct Row {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so each row can carry its own
    // call.
    void (*call)(vh::cRelationsMatrix&);
    const char* logged;
  } rows[] = {
      {"isAtWar", [](vh::cRelationsMatrix& m) { m.isAtWar(0, 1); },
       "ERROR: Country ID parameter was 0 while checking relations"},
      {"makePeaceWithAll", [](vh::cRelationsMatrix& m) { m.makePeaceWithAll(0); },
       "ERROR: Country ID parameter was 0 while checking relations"},
      {"setWar", [](vh::cRelationsMatrix& m) { m.setWar(1, 0, true); },
       "country_id_parameter_was_0_while_setting_war."},
      {"addLosses", [](vh::cRelationsMatrix& m) { m.addLosses(0, 1, 1.0f); },
       "country_id_parameter_was_0_while_changing_losses"},
      {"getLosses", [](vh::cRelationsMatrix& m) { m.getLosses(0, 1); },
       "country_id_parameter_was_0_while_checking_losses"},
      {"getLossShare", [](vh::cRelationsMatrix& m) { m.getLossShare(1, 0); },
       "country_id_parameter_was_0_while_checking_losses'_share"},
      {"beyond the count", [](vh::cRelationsMatrix& m) { m.isAtWar(1, 4); },
       "ERROR: Country ID 4 outside 1..3"},
  };
  for (const Row& r : rows) {
    TempDir d;
    // The block runs in a child process, which ends with code 1. The empty pattern accepts any
    // stderr output; the message itself is checked in the log file, which outlives the child.
    EXPECT_EXIT(
        {
          resetLog(d);
          vh::cRelationsMatrix m;
          m.reset(3);
          r.call(m);
        },
        ::testing::ExitedWithCode(1), "")
        << r.what;
    // The log is UTF-16LE and has to be converted before a narrow text can be searched in it.
    EXPECT_NE(vh::toUtf8(vh::fromUtf16le(readFile(d / "ConsoleOut.txt").data(),
                                         readFile(d / "ConsoleOut.txt").size()))
                  .find(r.logged),
              std::string::npos)
        << r.what;
  }
}

TEST(Relations, LoadingAWrongRowIdIsFatalWithBothLines) {
  TempDir d;
  writeFile(d / "relations.csv", "1;A;0;1\r\n7;B;1;0");
  writeFile(d / "losses.csv", kLosses3);
  // load ends the process on the error that tryLoad would return as a message. The matrix is for 2
  // countries, so ID 7 on the second line is out of range.
  EXPECT_EXIT(
      {
        resetLog(d);
        vh::cRelationsMatrix m;
        m.load(folderFormat(d), 2);
      },
      ::testing::ExitedWithCode(1), "");
  std::string log = readFile(d / "ConsoleOut.txt");
  std::wstring text = vh::fromUtf16le(log.data(), log.size());
  // The message's two parts, parted by a line feed in tryLoad's result, are separate log lines
  // here, the reason indented by three spaces.
  EXPECT_NE(text.find(L"relations.csv line no. 2\r\n"), std::wstring::npos) << vh::toUtf8(text);
  EXPECT_NE(text.find(L"   wrong_country_id\r\n"), std::wstring::npos) << vh::toUtf8(text);
}

TEST(Relations, ACountryWithoutARowKeepsTheDefaultsAndIsLogged) {
  struct Row {
    const char* what;
    std::string relations, losses;
    const wchar_t* logged;
  } rows[] = {
      {"relations.csv", "1;A;0;1;0\r\n2;B;1;0;0", kLosses3,
       L"relations.csv has no row for country 3 (Gamma); it keeps the defaults"},
      {"losses.csv", kRelations3, "#h\r\n3;C;1.5;0;0;\r\n1;A;0;2;0;",
       L"losses.csv has no row for country 2 (Beta); it keeps the defaults"},
  };
  for (const Row& r : rows) {
    World w;
    three(w);
    writeFile(w.dir / "relations.csv", r.relations);
    writeFile(w.dir / "losses.csv", r.losses);
    vh::sLoadResult loaded = w.game->relations.tryLoad(folderFormat(w.dir), 3);
    ASSERT_TRUE(loaded) << r.what << ": " << vh::toUtf8(loaded.message);
    EXPECT_NE(readLogText().find(r.logged), std::wstring::npos)
        << r.what << ": " << vh::toUtf8(readLogText());
    EXPECT_TRUE(w.game->relations.isAtWar(1, 2)) << r.what;  // the rows that are there are read
    // In the first case country 3 has no relations row, so this is the default, peace.
    EXPECT_FALSE(w.game->relations.isAtWar(3, 1)) << r.what;
  }
  World w;
  three(w);
  writeFile(w.dir / "relations.csv", "1;A;0;1;0\r\n2;B;1;0;0");
  // Rows are placed by their ID and not by their position: the row of 3 comes first and still
  // fills 3's losses, while 2 without a row stays at zero.
  writeFile(w.dir / "losses.csv", "#h\r\n3;C;1.5;0;0;\r\n1;A;0;2;0;");
  ASSERT_TRUE(w.game->relations.tryLoad(folderFormat(w.dir), 3));
  EXPECT_FLOAT_EQ(w.game->relations.getLosses(3, 1), 1.5f);
  EXPECT_FLOAT_EQ(w.game->relations.getLosses(2, 1), 0.0f);
}

TEST(Relations, AValueThatIsNoNumberNamesFileLineAndColumn) {
  struct Row {
    const char* what;
    std::string relations, losses;
    // Columns count from 1 and include the ID and the name, so the second value is column 4. The
    // whole field must be a number: "2.5x" is refused although it starts with one.
    const wchar_t* error;
  } rows[] = {
      {"war flag", "1;A;0;1;0\r\n2;B;1;war;0\r\n3;C;0;0;0", kLosses3,
       L"relations.csv line 2, column 4: \"war\" is not a number"},
      {"row ID", "1;A;0;1;0\r\nB;B;1;0;0\r\n3;C;0;0;0", kLosses3,
       L"relations.csv line 2, column 1 (Country ID): \"B\" is not a number"},
      {"loss", kRelations3, "1;A;0;2.5x;0;\r\n2;B;1;0;0;\r\n3;C;0;0;0;",
       L"losses.csv line 1, column 4: \"2.5x\" is not a number"},
  };
  for (const Row& r : rows) {
    World w;
    three(w);
    writeFile(w.dir / "relations.csv", r.relations);
    writeFile(w.dir / "losses.csv", r.losses);
    vh::sLoadResult loaded = w.game->relations.tryLoad(folderFormat(w.dir), 3);
    EXPECT_EQ(loaded.failure, vh::eLoadFailure::Malformed) << r.what;
    EXPECT_NE(loaded.message.find(r.error), std::wstring::npos)
        << r.what << ": " << vh::toUtf8(loaded.message);
  }
}

// The longest rows the writer makes, the most countries a game may hold each with the largest
// losses a float holds, read back as written.
TEST(Relations, TheLongestRowsWrittenReadBack) {
  const int n = vh::limits::kMostCountries;
  vh::cRelationsMatrix m;
  m.reset(n);
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= n; ++b) {
      // The negative maximum makes the longest field: a minus sign, 39 digits, the point and six
      // decimals, 47 characters. Alternating the sign by a + b mixes both extremes in every row.
      m.addLosses(a, b, (a + b) % 2 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max());
      if (a != b) m.setWar(a, b, true);
    }
  TempDir out;
  ASSERT_TRUE(m.tryWriteAll(vh::pathToWide(out.path())));
  vh::cRelationsMatrix back;
  const vh::sLoadResult loaded = back.tryLoad(folderFormat(out), n);
  ASSERT_TRUE(loaded) << vh::toUtf8(loaded.message);
  // Comparing the texts covers every pair at once, at the precision the files keep.
  EXPECT_EQ(back.lossesText(), m.lossesText());
  EXPECT_EQ(back.relationsText(), m.relationsText());
}
