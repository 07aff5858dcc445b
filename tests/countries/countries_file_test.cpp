// countries.csv: reading, writing back, and the sample scenario's round trip.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/fatal.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/world.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "test_paths.h"
#include "turn/generated_game.h"

using namespace vhtest;
namespace fs = std::filesystem;

namespace {

fs::path sampleDir() { return fs::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939"; }
// The loaders take a pattern rather than a path: the directory, a backslash, then a %s left for
// the file name, so the same pattern can lead to countries.csv or ai_data.csv.
std::wstring formatOf(const fs::path& dir) { return vh::pathToWide(dir) + L"\\%s"; }

// The sample file's two header lines and one row per given 69- or 70-field text.
std::string fileWith(const std::vector<std::string>& rows) {
  std::string sample = readFile(sampleDir() / "countries.csv");
  size_t second = sample.find("\r\n") + 2;
  std::string out = sample.substr(0, sample.find("\r\n", second));
  for (const std::string& r : rows) out += "\r\n" + r;
  return out;
}

// A row of 69 fields (no skins name) with the given ID, name, unrest, PBEM player and human flag.
std::string row69(int id, const std::string& name, const std::string& unrest = "0.000000", int pbem = 0,
                  int human = 0) {
  // Other tests edit this text by searching for runs such as ";0;0;4;0;1;100;" (columns 6 to 11),
  // so changing a fixed value here can leave them without a match. The reals carry six decimals
  // because the row is also compared with the writer's output. The closing semicolon lets a caller
  // append "BetaSkin;" as field 70.
  std::string r = std::to_string(id) + ";1;" + name + ";FF0000;FFFFFF;0;0;4;0;1;100;50;0;" +
                  std::to_string(human) +
                  ";1;1;0;1;1;1;0;100.000000;20;10;2;0;10;0;0;0;0;0;0;0;0;0;0;0;0;0;0;100;100;0;0;0;0;" +
                  unrest + ";0.000000;1;3;2;0;5;0;6;12;24;36;0;0;0;" + std::to_string(pbem) +
                  ";1.000000;0.000000;0.000000;0.000000;0.000000;0;";
  return r;
}

}  // namespace

// An empty message means the load succeeded. Entries sit in ID order from 1, so list[0] is country
// 1 and list[9] is country 10. The political strength of -1 and the tech investment of -1 have to
// come through unclamped, or the written text could not match the file.
TEST(CountriesFile, SampleScenarioWritesBackByteForByte) {
  World w;
  vh::CountryList list;
  ASSERT_EQ(vh::tryLoadCountries(formatOf(sampleDir()), L"Sample1939", list).message, L"");
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list[0]->name, L"Britannia");
  EXPECT_EQ(list[0]->alliance, 4);
  EXPECT_EQ(list[9]->politicalStrength, -1);
  EXPECT_EQ(list[9]->specialFlags, 1);
  EXPECT_EQ(list[3]->techInvestments[vh::TB_LAND_DOCTRINE], -1);
  EXPECT_EQ(vh::countriesText(list), readFile(sampleDir() / "countries.csv"));
  // Britannia's own constants file overrides the global record.
  EXPECT_EQ(list[0]->consts.differs, 1);
  EXPECT_NE(readLogText().find(L"Added country Britannia (ID: 1, AllianceID: 4)"), std::wstring::npos);
}

// The weather columns are the share of a country's strength and movement that snow and mud take
// away (the rules subtract them from the battle and add them to the move's cost): never negative,
// or snow would speed a country up and strengthen it. The generated game sets its own.
TEST(CountriesFile, TheSamplesWeatherHindersEveryCountry) {
  // The ASSERT in this lambda returns from the lambda only, so an empty list is reported for its
  // scenario and the loop goes on to the next. For the same reason the lambda must return void.
  auto check = [](const std::string& scenario, const vh::CountryList& list) {
    ASSERT_FALSE(list.empty()) << scenario;
    for (const auto& c : list) {
      if (c->specialFlags == 1) continue;  // the impulse's closing pseudo-country fights nowhere
      const std::string who = scenario + " " + vh::toUtf8(c->name);
      EXPECT_GT(c->winterBattleModifier, 0.0f) << who;
      EXPECT_GT(c->winterMoveModifier, 0.0f) << who;
      EXPECT_GT(c->mudBattleModifier, 0.0f) << who;
      EXPECT_GT(c->mudMoveModifier, 0.0f) << who;
    }
  };
  for (const char* scenario : {"Sample1939", "Breakthrough", "Invasion"}) {
    World w;
    vh::CountryList list;
    const fs::path dir = fs::path(vhtest::sourceDir()) / "data" / "scenarios" / scenario;
    ASSERT_EQ(vh::tryLoadCountries(formatOf(dir), vh::widen(scenario), list).message, L"") << scenario;
    check(scenario, list);
  }
  std::wstring error;
  auto game =
      vh::makeGeneratedGame({}, fs::path(vhtest::gameDir()) / "data" / "scenarios" / "Sample1939", &error);
  ASSERT_NE(game, nullptr) << vh::toUtf8(error);
  check("generated", game->countries);
  game.reset();
  // The list belongs to the game, so it is checked before the reset. Clearing the current-game
  // pointer afterwards keeps later tests from reaching the destroyed object through it.
  vh::setGame(nullptr);
}

TEST(CountriesFile, RowsAsTheReaderTakesThem) {
  World w;
  writeFile(w.dir / "countries.csv",
            fileWith({row69(1, "Alpha", "-5.000000"), row69(2, "Beta", "250.000000") + "BetaSkin;",
                      "3;1;Short;1;2;3", row69(3, "Gamma;;")}));
  vh::CountryList list;
  ASSERT_EQ(vh::tryLoadCountries(formatOf(w.dir.path()), L"", list).message, L"");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->skinsName, L"Alpha");  // 69 fields: the skins name is the name
  EXPECT_EQ(list[1]->skinsName, L"BetaSkin");
  // Unrest is clamped to the range 0 to 100 on reading: -5 becomes 0 and 250 becomes 100.
  EXPECT_FLOAT_EQ(list[0]->socialUnrest, 0.0f);
  EXPECT_FLOAT_EQ(list[1]->socialUnrest, 100.0f);
  EXPECT_EQ(list[2]->name, L"Gamma");  // empty fields are dropped
  EXPECT_NE(readLogText().find(L"WARNING: wrong tokens (columns/values) amount (6) in "), std::wstring::npos);
  EXPECT_NE(readLogText().find(L"at line 5 (counting from 1)"), std::wstring::npos);

  // Written back, the 69-field row gains its skins name.
  std::string text = vh::countriesText(list);
  // The expected row has the default unrest of 0.000000, so this also shows that the clamped
  // value, not the -5 in the file, is what gets saved.
  EXPECT_NE(text.find("\r\n" + row69(1, "Alpha") + "Alpha;"), std::string::npos) << text;
}

// The human column depends on the mode. Outside play by e-mail it is the humanControlled flag. In
// play by e-mail it is 1 when the country has a player ID, whatever the flag says: player 2 with
// flag 0 gives 1, and player 0 with flag 1 gives 0.
TEST(CountriesFile, SavedNamesAndHumanColumn) {
  struct Row {
    bool pbem;
    int alliance, pbemPlayer, human;
    const char* humanColumn;
  } rows[] = {
      {false, 4, 0, 1, ";1;"},
      {false, 0, 3, 0, ";0;"},
      {true, 4, 2, 0, ";1;"},
      {true, 4, 0, 1, ";0;"},
  };
  for (const Row& r : rows) {
    World w;
    w.add({{L"Alpha", r.alliance, 0, 1, 50, 0}});
    w.game->playByEmail = r.pbem;
    w.c(1).pbemPlayerId = r.pbemPlayer;
    w.c(1).humanControlled = r.human != 0;
    std::string text = vh::countriesText(w.game->countries);
    // ";50;0" is the political strength followed by the finished-turn value. Skipping its five
    // characters lands on the next semicolon, so three characters give ";1;" or ";0;".
    std::string afterFinished =
        text.substr(text.find(";50;0") + 5, 3);  // Finished turn?, then Human controlled?
    EXPECT_EQ(afterFinished, r.humanColumn) << r.pbem << " " << r.pbemPlayer << " " << r.human;
  }
  // A name with a string-base text is saved as that text; the skins name stays the key.
  World w;
  // The file on disk carries the language code ENG, while the load names it with LANGID in that
  // place. The load must come before countriesText, which needs the text at the time it writes the
  // name.
  writeFile(w.dir / "lang_ENG.db", *vh::buildLangDb({{"key_alpha", L"Alphaland"}}));
  vh::stringBase().load(vh::pathToWide(w.dir.path() / "lang_LANGID.db"), true);
  w.add({{L"key_alpha", 0, 0, 0, 50, 0}});
  std::string text = vh::countriesText(w.game->countries);
  EXPECT_NE(text.find(";Alphaland;"), std::string::npos);
  // ";key_alpha;" is 11 characters long, so the comparison also requires that nothing, not even a
  // line break, follows the last row.
  EXPECT_EQ(text.substr(text.size() - 11), ";key_alpha;");
}

TEST(CountriesFile, IdsOutOfSequenceAreAnErrorWithTheLine) {
  World w;
  writeFile(w.dir / "countries.csv", fileWith({row69(1, "Alpha"), row69(3, "Gamma")}));
  vh::CountryList list;
  std::wstring err = vh::tryLoadCountries(formatOf(w.dir.path()), L"", list).message;
  EXPECT_NE(err.find(L"line 4: country ID 3 where 2 was expected"), std::wstring::npos) << vh::toUtf8(err);
}

// EXPECT_EXIT runs the block in a child process, so ending it does not stop the test run. Where
// tryLoadCountries returns a result, loadCountries ends the process with code 1 if the directory
// holds no file.
TEST(CountriesFile, MissingFileIsFatal) {
  EXPECT_EXIT(
      {
        World w;
        w.game->loadCountries(formatOf(w.dir.path()), L"");
      },
      ::testing::ExitedWithCode(1), "");
}

// A side counts when an active country belongs to it, and Alpha's alliance 4 answers for side 1.
// Beta has alliance 5 but is inactive, so 5 yields false, and no row belongs to 3.
TEST(CountriesFile, QuickGameAsksForActiveBlocMembers) {
  World w;
  std::string inactiveAxis = row69(2, "Beta");
  inactiveAxis.replace(inactiveAxis.find(";1;Beta;"), 8, ";0;Beta;");
  // The edit covers columns 6 to 10 and turns the alliance in column 8 from 4 to 5. The length
  // given must equal that of the text searched for, or neighbouring fields would be damaged.
  inactiveAxis.replace(inactiveAxis.find(";0;0;4;0;1;"), 11, ";0;0;5;1;2;");
  writeFile(w.dir / "countries.csv", fileWith({row69(1, "Alpha"), inactiveAxis}));
  EXPECT_TRUE(vh::scenarioHasCountriesForSide(formatOf(w.dir.path()), 1));
  EXPECT_FALSE(vh::scenarioHasCountriesForSide(formatOf(w.dir.path()), 5));
  EXPECT_FALSE(vh::scenarioHasCountriesForSide(formatOf(w.dir.path()), 3));
}

TEST(CountriesFile, VhtoolRoundTripOfTheSampleScenario) {
  TempDir out;
  std::string tool = std::string(vhtest::binaryDir()) + "/vhtool";
  std::string cmd =
      tool + " countries-roundtrip '" + sampleDir().string() + "' '" + out.path().string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char* f : {"countries.csv", "relations.csv", "losses.csv"})
    EXPECT_EQ(readFile(out / f), readFile(sampleDir() / f)) << f;
  // The written AI blocks read back to the same file.
  TempDir again;
  // ai_data.csv is not compared with the sample, only the second pass with the first: what the
  // tool writes has to stay the same when it is read and written again.
  cmd = tool + " countries-roundtrip '" + out.path().string() + "' '" + again.path().string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(readFile(again / "ai_data.csv"), readFile(out / "ai_data.csv"));

  vhtest::CommandRun run = vhtest::runCommand(tool + " countries '" + sampleDir().string() + "'");
  EXPECT_EQ(run.status, 0);
  const std::string& listing = run.out;
  EXPECT_NE(listing.find("1;Britannia;4;0;80;420.00;60\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Wars:\nBritannia - Germania\n"), std::string::npos) << listing;
}

TEST(CountriesFile, AFieldThatIsNoNumberIsAnErrorNamingLineAndColumn) {
  struct Case {
    const char* what;
    std::string from, to;  // replaced in the second row
    // Only part of the message is searched for, so the overlong winter value needs just its first
    // digits here.
    const wchar_t* error;
  } cases[] = {
      {"alliance", ";0;0;4;0;1;100;", ";0;0;four;0;1;100;",
       L"countries.csv line 4, column 8 (Alliance): \"four\" is not a number"},
      {"colour", ";FF0000;", ";#FF0000;",
       L"countries.csv line 4, column 4 (Color1): \"#FF0000\" is not a number"},
      {"production points", ";100.000000;20;", ";100,5;20;",
       L"countries.csv line 4, column 22 (PPs): \"100,5\" is not a number"},
      {"active flag", "2;1;Beta;", "2;yes;Beta;",
       L"countries.csv line 4, column 2 (IsActive?): \"yes\" is not a number"},
      {"digits and more", ";100;50;0;", ";100;50x;0;",
       L"countries.csv line 4, column 12 (Polit. Str.): \"50x\" is not a number"},
      // A real no float holds once became -inf, which the writer wrote and the reader refused.
      {"winter battle beyond a float", ";1.000000;0.000000;",
       ";1.000000;-"
       "2022222222222222222222222222222222222222222222222222222222222222222222222222222222222222222"
       "22222.000000;",
       L"countries.csv line 4, column 65 (Winter battle): \"-2022222222222222222"},
      {"mud move beyond a float", ";0.000000;0;", ";1e39;0;",
       L"countries.csv line 4, column 68 (Mud move): \"1e39\" is out of range"},
  };
  for (const Case& c : cases) {
    World w;
    std::string second = row69(2, "Beta");
    // Without this check, a run missing from the row would make replace throw out_of_range instead
    // of naming the case.
    ASSERT_NE(second.find(c.from), std::string::npos) << c.what;
    second.replace(second.find(c.from), c.from.size(), c.to);
    writeFile(w.dir / "countries.csv", fileWith({row69(1, "Alpha"), second}));
    vh::CountryList list;
    vh::sLoadResult r = vh::tryLoadCountries(formatOf(w.dir.path()), L"", list);
    EXPECT_EQ(r.failure, vh::eLoadFailure::Malformed) << c.what;
    EXPECT_NE(r.message.find(c.error), std::wstring::npos) << c.what << ": " << vh::toUtf8(r.message);
  }
}

// Both kinds of failure exit with code 1, so the hook tells them apart: the line it logs must be
// present for the missing file and absent for bad contents.
TEST(CountriesFile, AiDataThatCannotBeOpenedEndsTheGameFirstBadContentsEndAtOnce) {
  struct Case {
    const char* what;
    const char* aiData;  // null: no file
    const wchar_t* logged;
    bool gameEnded;
  } cases[] = {
      {"missing file", nullptr, L"Blad otwarcia pliku! (nie istnieje?)", true},
      {"bad contents", "Country;1\r\nFlies;1",
       L"ERROR: line 2 in ai_data.csv has incorrect variable name (Flies)!", false},
      {"no number", "Country;1\r\nMaxSafeMoveCost;x", L"column 2 (MaxSafeMoveCost): \"x\" is not a number",
       false},
  };
  for (const Case& c : cases) {
    TempDir d;
    if (c.aiData) writeFile(d / "ai_data.csv", c.aiData);
    // The block runs in a child process whose memory the parent never sees. The log therefore goes
    // to directory d, created outside the block, and the parent reads it back from there as
    // UTF-16.
    EXPECT_EXIT(
        {
          World w;
          w.add({{L"Alpha", 4, 0, 1, 50, 0}});
          resetLog(d);
          vh::setFatalEndGameHook([] { vh::logLine(L"the game is ended"); });
          w.game->loadAiData(formatOf(d.path()));
        },
        ::testing::ExitedWithCode(1), "")
        << c.what;
    std::string bytes = readFile(d / "ConsoleOut.txt");
    std::wstring log = vh::fromUtf16le(bytes.data(), bytes.size());
    EXPECT_NE(log.find(c.logged), std::wstring::npos) << c.what << ": " << vh::toUtf8(log);
    EXPECT_EQ(log.find(L"the game is ended") != std::wstring::npos, c.gameEnded) << c.what;
  }
}

TEST(CountriesFile, TechnologyLevelsOutsideTheTablesRefuseTheRow) {
  // The seven levels follow the human flag: artillery, tanks, doctrine, aircraft, subs, navy, nukes.
  struct Case {
    int field;  // 0-based field of the row
    const char* value;
    const wchar_t* column;
  };
  // The values lie just above, just below and well above the range 0 to 5, and the error has to
  // name the column concerned.
  const Case cases[] = {
      {17, "6", L"Aircraft"}, {16, "-1", L"Land warfer doctrine (0-5)"}, {20, "9", L"Nukes"}};
  for (const Case& k : cases) {
    World w;
    std::string row = row69(1, "Alpha");
    size_t at = 0;
    // Each pass moves `at` past one semicolon, so after k.field passes it stands at the start of
    // that field; index 17 is column 18, the aircraft level. The replacement then runs up to the
    // next semicolon.
    for (int f = 0; f < k.field; ++f) at = row.find(';', at) + 1;
    row.replace(at, row.find(';', at) - at, k.value);
    writeFile(w.dir / "countries.csv", fileWith({row}));
    vh::CountryList list;
    std::wstring err = vh::tryLoadCountries(formatOf(w.dir.path()), L"", list).message;
    EXPECT_NE(err.find(k.column), std::wstring::npos) << vh::toUtf8(err);
    EXPECT_NE(err.find(L"outside 0 to 5"), std::wstring::npos) << vh::toUtf8(err);
  }
  World w;
  writeFile(w.dir / "countries.csv", fileWith({row69(1, "Alpha")}));
  vh::CountryList list;
  EXPECT_EQ(vh::tryLoadCountries(formatOf(w.dir.path()), L"", list).message, L"");
  ASSERT_EQ(list.size(), 1u);
  list[0]->setTechLevel(vh::TB_AIRCRAFT, 6);  // refused where it enters, as on reading
  EXPECT_EQ(list[0]->getTechLevel(vh::TB_AIRCRAFT), 1);
  // The refused 6 left the row's level of 1 in place, while 5 is the highest level accepted.
  list[0]->setTechLevel(vh::TB_AIRCRAFT, 5);
  EXPECT_EQ(list[0]->getTechLevel(vh::TB_AIRCRAFT), 5);
}
