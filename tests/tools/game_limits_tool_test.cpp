// Folders a player may be handed, each made to cost far more than its size or to hold more of a
// kind than a game may: vhtool load-check, which loads a folder as the game does, ends each
// under the budget of a hostile file, refused with the file and the reason. And a scenario at
// every bound of the table loads, is saved, and its save reloads to the same files.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>
#include "base/game_limits.h"
#include "tools/vhtool/scenario_rows.h"

#include "test_paths.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using vhtest::kVhtool;
using vhtest::quoted;

const fs::path kLimitsSample = vhtest::gameDir() + "/data/scenarios/Sample1939";

// The sample scenario in a game folder of its own, and a save of it made by the tool.
struct HostileGame {
  vhtest::TempDir dir;
  fs::path game = dir / "game";
  fs::path scenario = game / "data/scenarios/Sample1939";
  fs::path save = game / "saves/first";

  HostileGame() {
    fs::create_directories(scenario.parent_path());
    fs::copy(kLimitsSample, scenario, fs::copy_options::recursive);
  }
  ::testing::AssertionResult makeSave() {
    const vhtest::CommandRun r = vhtest::runCommand(kVhtool + " load-check " + quoted(scenario) + " --save " +
                                                    quoted(game / "saves") + " 2>&1");
    if (r.status != 0) return ::testing::AssertionFailure() << r.out;
    return ::testing::AssertionSuccess();
  }
  // load-check of the scenario, or of the save as a saved game, under the budget.
  vhtest::BoundedRun load(bool saved) const {
    return vhtest::runBounded("cd " + quoted(game) + " && " + kVhtool + " load-check " +
                              (saved ? quoted(save) + " --mode 6" : quoted(scenario)));
  }
};

std::string repeated(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// A line one byte longer than a record may be, of fields "1".
std::string longLine() { return "\r\n" + repeated("1;", 512 * 1024) + "1\r\n"; }

// The rows of a file, each made from its number from `from`.
std::string rows(int from, int count, const std::function<std::string(int)>& row) {
  std::string out = "\r\n";
  for (int i = from; i < from + count; ++i) out += row(i) + "\r\n";
  return out;
}

// The sample's last country again and again, as countries 11 to 20,010.
std::string countriesPast() {
  std::string sample = vhtest::readFile(kLimitsSample / "countries.csv");
  while (!sample.empty() && (sample.back() == '\n' || sample.back() == '\r')) sample.pop_back();
  const std::string last = sample.substr(sample.rfind('\n') + 1);
  size_t name = last.find(';', last.find(';') + 1);
  const std::string rest = last.substr(last.find(';', name + 1));
  return rows(11, 20000, [&](int i) { return std::to_string(i) + ";1;C" + std::to_string(i) + rest; });
}

// The sample's rule constants with one real value replaced.
std::string constsWith(const std::string& value) {
  std::string text = vhtest::readFile(kLimitsSample / "consts.ini");
  const std::string key = "CostModifierOfUnitSplit_Land = ";
  const size_t at = text.find(key) + key.size();
  return text.replace(at, text.find_first_of("\r\n", at) - at, value);
}

struct HostileCase {
  const char* what;
  bool saved;        // the file of the save, else of the scenario
  const char* file;  // replaced, or appended to with a leading '+'
  std::function<std::string()> bytes;
  const char* reason;
};

class GameLimitsHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(GameLimitsHostile, RefusedNamingTheFileAndTheReasonWithinTheBudget) {
  const HostileCase& c = GetParam();
  HostileGame g;
  if (c.saved) {
    ASSERT_TRUE(g.makeSave());
  }
  const bool append = c.file[0] == '+';
  const fs::path file = (c.saved ? g.save : g.scenario) / (c.file + (append ? 1 : 0));
  vhtest::writeFile(file, (append ? vhtest::readFile(file) : std::string()) + c.bytes());
  const vhtest::BoundedRun r = g.load(c.saved);
  EXPECT_TRUE(r.exited) << r.out << " (signal " << r.signal << ", " << r.seconds << " s)";
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(file.filename().string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
  EXPECT_LT(r.peakBytes, vhtest::kHostileFileBudget);
}

const std::string kRecord = "more than the 1048576 a record may hold";
// Small rows appended to a save's file, up to near the read bound with the file's own bytes.
constexpr size_t kFloodBytes = (size_t{64} << 20) - (size_t{64} << 10);

INSTANTIATE_TEST_SUITE_P(
    Cases, GameLimitsHostile,
    ::testing::Values(
        HostileCase{"20,010 countries", false, "+countries.csv", countriesPast,
                    "more than the 255 countries a game may hold"},
        HostileCase{"2 MiB of unit names", false, "unit_names.csv",
                    [] { return repeated(std::string(999, ';') + "\n", 2100); }, "larger than 1048576 bytes"},
        HostileCase{"300 rows of unit names", false, "+unit_names.csv",
                    [] { return rows(1, 300, [](int) { return "1;Infantry Division"; }); },
                    "more than the 256 rows of unit names a game may hold"},
        HostileCase{"an event file listed 1,025 times", false, "event_files.txt",
                    [] { return repeated("events\\war_1939.xml\r\n", 1025); },
                    "event_files.txt:1025: more than the 1024 event files a scenario may list"},
        HostileCase{"an Info.ini of 16,380 entries", false, "+Info.ini",
                    [] {
                      return "\r\n[Pad]\r\n" +
                             rows(0, 16300, [](int i) { return "K" + std::to_string(i) + "=1"; });
                    },
                    "entries of its own, more than the"},
        HostileCase{"4,097 cities", false, "+cities.csv",
                    [] {
                      return rows(1, 4097 - 23,
                                  [](int i) { return "C" + std::to_string(i) + ";1;1;1;1;1;1;0"; });
                    },
                    "more than the 4096 cities a game may hold"},
        HostileCase{"10,001 sea nodes", false, "+sea_nodes.csv",
                    [] {
                      return rows(20, 10001 - 19,
                                  [](int i) { return std::to_string(i) + ";Z;0;0;1;1;1;1;1;1"; });
                    },
                    "more than the 10000 sea nodes a game may hold"},
        HostileCase{"65,537 links between cities", false, "+cities_diagram.csv",
                    [] { return rows(1, 65537, [](int) { return "9;10;4;12;0"; }); },
                    "more than the 65536 links between cities a game may hold"},
        HostileCase{"20,001 land units", false, "+land_units.csv",
                    [] {
                      return rows(100, 20001, [](int i) {
                        return std::to_string(i) +
                               ";Division;1;5;10;0;2;100;3;0;0;9;10;3;-1;-1;0;0.000000;0;0;-1;-1;-1;-1;10;0;"
                               "0;-1;0;0;5;"
                               "10;0;0;5;0.00;";
                      });
                    },
                    "more than the 20000 land units a game may hold"},
        HostileCase{
            "20,001 convoys", false, "+convoys.csv",
            [] { return rows(1, 20001, [](int i) { return std::to_string(i) + ";2;0;10;11;17;11 5 17"; }); },
            "more than the 20000 convoys a game may hold"},
        HostileCase{"a long line of cities", false, "+cities.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of sea nodes", false, "+sea_nodes.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of sea edges", false, "+sea_edges.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of routes", false, "+cities_diagram.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of relations", false, "+relations.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of losses", false, "+losses.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of AI data", false, "+ai_data.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of flags", false, "+flags.txt", longLine, kRecord.c_str()},
        HostileCase{"a long line of topography", true, "+topography.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of supply info", true, "+cities_supply_info.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of convoy info", true, "+cities_convoy_info.csv", longLine, kRecord.c_str()},
        HostileCase{"a long line of event choices", true, "+auto_events.csv", longLine, kRecord.c_str()},
        // A received save's files filled to the read bound with small rows.
        HostileCase{"64 MiB of purchase queue rows", true, "+ai_data.csv",
                    [] { return "\r\n" + repeated("PurchaseQueue;1\r\n", kFloodBytes / 17); }, "1048576"},
        HostileCase{"64 MiB of event choices", true, "+auto_events.csv",
                    [] { return "\r\n" + repeated("1;1\r\n", kFloodBytes / 5); },
                    "more than the 60001 automatic choices of events a game may hold"},
        HostileCase{"64 MiB of city groups", true, "+topography.csv",
                    [] { return "\r\nCountry;1\r\n" + repeated("New Group\r\n", kFloodBytes / 11); },
                    "a country's groups are more than the 4096 cities a game may hold"},
        HostileCase{"100,001 reports", true, "reports.dat",
                    [] {
                      std::string bytes = "MeQv1";
                      const uint32_t count = vh::limits::kMostReports + 1;
                      for (int i = 0; i < 4; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
                      return bytes + std::string(size_t{count} * 32, '\0');
                    },
                    "100001 reports, more than the 100000 a game keeps"},
        HostileCase{"a rule constant that is no number", false, "consts.ini",
                    [] { return constsWith("nan"); },
                    "UnitSplitting/CostModifierOfUnitSplit_Land = \"nan\" is not a number"},
        HostileCase{"a rule constant that is infinite", false, "consts.ini", [] { return constsWith("inf"); },
                    "\"inf\" is out of the range of its key"},
        HostileCase{"a rule constant past a float", false, "consts.ini", [] { return constsWith("1e39"); },
                    "\"1e39\" is out of the range of its key"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

// ---- A scenario at every bound ----

// The generated game for the most countries, with every other kind of the table, every line
// the writers make at its longest and the save's Info.ini at its most entries, in a game folder
// of its own: load-check of it, saved, with the words after --save OUTDIR, in a child process
// under the budget, by the given vhtool. A sanitized build takes several times the memory and
// time of the game.
struct GameAtTheBounds {
  explicit GameAtTheBounds(std::string vhtool = kVhtool) : tool(std::move(vhtool)) {}

  std::string tool;
  vhtest::TempDir dir;
  fs::path scenario = dir / "game/data/scenarios/Limits";
  uint64_t budget =
      tool == kVhtool && vhtest::kSanitized ? 4 * vhtest::kHostileFileBudget : vhtest::kHostileFileBudget;

  ::testing::AssertionResult make() {
    fs::create_directories(scenario.parent_path());
    const vhtest::CommandRun made =
        vhtest::runCommand(tool + " make-bounds-scenario " + quoted(scenario) + " 2>&1");
    if (made.status != 0) return ::testing::AssertionFailure() << made.out;
    return ::testing::AssertionSuccess();
  }
  vhtest::BoundedRun loadCheck(const std::string& more, int seconds) const {
    return vhtest::runBounded("cd " + quoted(dir / "game") + " && " + tool + " load-check " +
                                  quoted(scenario) + " --save " + quoted(dir / "saves") + more,
                              seconds, budget);
  }
};

std::string tailOf(const std::string& out) { return out.substr(out.size() > 4000 ? out.size() - 4000 : 0); }

TEST(GameLimitsSave, AScenarioAtEveryBoundLoadsAndItsSaveReloads) {
  GameAtTheBounds g;
  ASSERT_TRUE(g.make());
  const vhtest::BoundedRun r = g.loadCheck("", vhtest::kSanitized ? 900 : 60);
  EXPECT_TRUE(r.exited) << tailOf(r.out);
  EXPECT_EQ(r.status, 0) << tailOf(r.out);
  // Land and air units in the reserve are one list; how the generated units on the map divide
  // into land and air follows the generator's placing, their sum the bounds.
  std::smatch m;
  const std::regex counts(
      "countries 255 cities 4096\nland units (\\d+) \\(sea-transported 0, amphibious 0\\) air units (\\d+) "
      "ships 26\nreserve 30752 naval reserve 19974 fleets 20000 commanders 20000\n");
  ASSERT_TRUE(std::regex_search(r.out, m, counts)) << r.out.substr(0, 2000);
  EXPECT_EQ(std::stoi(m[1]) + std::stoi(m[2]), 9248) << m[0];
  EXPECT_NE(r.out.find("save and reload: 0 differences"), std::string::npos) << r.out.substr(0, 4000);
}

// An impulse of the game at every bound, played before the save and again on the game and on its
// reloaded save, under the memory budget: the same files and events on both sides. Played at this
// size by an optimised vhtool only (in a sanitized build, the one scripts/test.sh names after the
// player's build): a sanitized one takes far past a suite's time. Its time is the benchmark's
// (BM_EveryBoundImpulse); the limit here only ends a hang.
TEST(GameLimitsSave, AScenarioAtEveryBoundPlaysAnImpulseAndItsSaveReloads) {
  const std::string tool = vhtest::optimizedVhtool();
  if (tool.empty()) GTEST_SKIP() << "played by an optimised vhtool only: VH_OPTIMIZED_VHTOOL names none";
  GameAtTheBounds g(tool);
  ASSERT_TRUE(g.make());
  const vhtest::BoundedRun r = g.loadCheck(" --run 1", 900);
  EXPECT_TRUE(r.exited) << tailOf(r.out) << " (signal " << r.signal << ", " << r.seconds << " s)";
  EXPECT_EQ(r.status, 0) << tailOf(r.out);
  EXPECT_TRUE(std::regex_search(r.out, std::regex("straight-1 and reloaded-1: \\d+ files, 0 differences")))
      << tailOf(r.out);
  EXPECT_NE(r.out.find("save and reload: 0 differences"), std::string::npos) << tailOf(r.out);
  EXPECT_LT(r.peakBytes, g.budget);
}

// ---- Grown past the bounds in play ----

using vhtool::rows::dataRows;
using vhtool::rows::fieldsOf;
using vhtool::rows::joined;

// The sample's land units to `under` short of the bound, the new ones in the reserve.
void landUnitsShortOfTheBound(const fs::path& scenario, int under) {
  const fs::path file = scenario / "land_units.csv";
  vhtest::writeFile(
      file, vhtool::rows::unitsToTheBound(vhtest::readFile(file), vh::limits::kMostLandUnits - under, 16,
                                          {3, 4}, SIZE_MAX));
}

// Every country's production points.
void productionPoints(const fs::path& scenario, const std::string& points) {
  const std::string text = vhtest::readFile(scenario / "countries.csv");
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string row = text.substr(at, end - at);
    at = end + 1;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    std::vector<std::string> f = fieldsOf(row);
    if (!row.empty() && row[0] != '#' && f.size() > 21) row = joined((f[21] = points, f));
    out += row + "\r\n";
  }
  vhtest::writeFile(scenario / "countries.csv", out);
}

// `count` events of a computer's country, due at once, each with its own title and effect.
void eventsEach(const fs::path& scenario, int count, const std::function<std::string(int)>& title,
                const std::function<std::string(int)>& effect) {
  std::string events = "<events>\n";
  for (int i = 0; i < count; ++i)
    events +=
        "<event eventID=\"" + std::to_string(5000 + i) +
        "\" countryID=\"2\" visibleByPlayer=\"1\" oneTimeChecking=\"1\"><title>" + title(i) +
        "</title><description>D</description><beginDate day=\"1\" month=\"9\" year=\"1939\"/><condition><and>"
        "<expression><leftOperand method=\"Flag.GetValue\" param0=\"950\"/><operator value=\"equals\"/>"
        "<rightOperand constValue=\"0\"/></expression></and></condition><options><option optionID=\"1\" "
        "chanceAI=\"100\"><description>O</description><effects>" +
        effect(i) + "</effects></option></options></event>\n";
  vhtest::writeFile(scenario / "events/grown.xml", events + "</events>\n");
  vhtest::writeFile(scenario / "event_files.txt",
                    vhtest::readFile(scenario / "event_files.txt") + "\r\nevents\\grown.xml\r\n");
}

std::string plainTitle(int i) { return "Event " + std::to_string(i); }

// The scenario's Info.ini with the [Save] keys given (its last section), each replacing the key's
// line where there is one.
void saveKeys(const fs::path& scenario, const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = vhtest::readFile(scenario / "Info.ini");
  for (const auto& [key, value] : keys) {
    const std::string line = key + " = " + value;
    const size_t at = text.find("\n" + key + " = ");
    if (at == std::string::npos) {
      text += "\r\n" + line + "\r\n";
    } else {
      VH_GCC12_FALSE_RESTRICT_BEGIN;
      text.replace(at + 1, text.find_first_of("\r\n", at + 1) - at - 1, line);
      VH_GCC12_FALSE_RESTRICT_END;
    }
  }
  vhtest::writeFile(scenario / "Info.ini", text);
}

// An effect of the events' script with its parameters, as a country's event gives it.
std::string effect(const std::string& method, const std::vector<std::string>& params,
                   const std::vector<std::string>& strings = {}) {
  std::string out = "<effect method=\"" + method + "\"";
  for (size_t i = 0; i < params.size(); ++i) out += " param" + std::to_string(i) + "=\"" + params[i] + "\"";
  for (size_t i = 0; i < strings.size(); ++i)
    out += " paramString" + std::to_string(i) + "=\"" + strings[i] + "\"";
  return out + "/>";
}

// The hex of the sample's first city, as two numbers.
std::pair<std::string, std::string> firstCityHex(const fs::path& scenario) {
  const std::vector<std::string> city = fieldsOf(dataRows(vhtest::readFile(scenario / "cities.csv"))[0]);
  return {city[1], city[2]};
}

// The cost of "other" terrain (water) for every land type, in a section of consts.ini given anew
// at the end of the file: the later one holds.
void waterCostGivenAgain(const fs::path& scenario, int cost) {
  std::string section = "\r\n[MovementCostForLandUnitsOnOther]\r\n";
  for (int t = 0; t <= 6; ++t)
    section += "UnitType" + std::to_string(t) + " = " + std::to_string(cost) + "\r\n";
  vhtest::writeFile(scenario / "consts.ini", vhtest::readFile(scenario / "consts.ini") + section);
}

// Every number of the scenario's rule constants at one end of the range a file may give
// (ten thousand either way), but for the values that index the rule tables, which keep theirs.
void constantsAtTheirEnd(const fs::path& scenario, int end) {
  const std::string text = vhtest::readFile(scenario / "consts.ini");
  std::string out, section;
  for (size_t at = 0; at < text.size();) {
    const size_t stop = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, stop - at);
    at = stop + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') section = line;
    const size_t eq = line.find('=');
    const bool indexes = section == "[Technology]" || section == "[SupplyLevels]";
    if (eq != std::string::npos && line[0] != ';' && line[0] != '#' && !indexes &&
        line.find_first_not_of("0123456789.-; \t", eq + 1) == std::string::npos) {
      std::string values;
      for (size_t n = std::count(line.begin() + static_cast<std::ptrdiff_t>(eq), line.end(), ';'); n-- > 0;)
        values += std::to_string(end) + ";";
      line = line.substr(0, eq + 1) + " " + values + std::to_string(end);
    }
    out += line + "\r\n";
  }
  vhtest::writeFile(scenario / "consts.ini", out);
}

struct GrownCase {
  const char* what;
  std::function<void(const fs::path& scenario)> make;
  int impulses = 1;
};

class GameLimitsPlay : public ::testing::TestWithParam<GrownCase> {};

// What play makes keeps to the table: the computer plays every country's impulse, the game is
// saved, and its save reloads to the same files.
TEST_P(GameLimitsPlay, AnImpulseOfPlayKeepsToTheTableAndItsSaveReloads) {
  HostileGame g;
  GetParam().make(g.scenario);
  if (HasFatalFailure()) return;
  const fs::path played = g.dir / "played";
  const vhtest::BoundedRun r = vhtest::runBounded(
      "cd " + quoted(g.game) + " && " + kVhtool + " impulses " + quoted(g.scenario) + " " +
          std::to_string(GetParam().impulses) + " --save-to " + quoted(played) + " && " + kVhtool +
          " load-check " + quoted(played) + " --mode 6 --save " + quoted(g.dir / "saves"),
      vhtest::kSanitized ? 900 : 120,
      vhtest::kSanitized ? 4 * vhtest::kHostileFileBudget : vhtest::kHostileFileBudget);
  const std::string tail = r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  EXPECT_TRUE(r.exited) << tail;
  EXPECT_EQ(r.status, 0) << tail;
  EXPECT_NE(r.out.find("save and reload: 0 differences"), std::string::npos) << tail;
  EXPECT_EQ(r.out.find("cannot be saved"), std::string::npos) << tail;
  EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << tail;  // the sanitizers' report
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameLimitsPlay,
    ::testing::Values(
        GrownCase{"the computer buys ten land units short of the bound",
                  [](const fs::path& s) {
                    landUnitsShortOfTheBound(s, 10);
                    productionPoints(s, "100000.000000");
                  }},
        GrownCase{"events each add a land unit ten short of the bound",
                  [](const fs::path& s) {
                    landUnitsShortOfTheBound(s, 10);
                    eventsEach(s, 30, plainTitle, [](int) {
                      return "<effect method=\"Hex.AddLandUnit\" param0=\"-1\" param1=\"-1\" "
                             "param2=\"2\" param3=\"0\" "
                             "param4=\"1\" param5=\"100\" paramString0=\"Added Division\"/>";
                    });
                  }},
        GrownCase{"production points of 1e15",
                  [](const fs::path& s) {
                    landUnitsShortOfTheBound(s, 10);
                    productionPoints(s, "1000000000000000.000000");
                  }},
        GrownCase{"long report titles",
                  [](const fs::path& s) {
                    eventsEach(
                        s, 200, [](int i) { return std::to_string(i) + std::string(20000, 'T'); },
                        [](int) {
                          return std::string(
                              "<effect method=\"Flag.ChangeValue\" param0=\"951\" param1=\"1\"/>");
                        });
                  }},
        GrownCase{"a city's supply of 2147483647",
                  [](const fs::path& s) {
                    const std::vector<std::string> city =
                        fieldsOf(dataRows(vhtest::readFile(s / "cities.csv"))[0]);
                    eventsEach(s, 1, plainTitle, [&](int) {
                      return "<effect method=\"City.ChangeOwnSupply\" param0=\"" + city[1] + "\" param1=\"" +
                             city[2] + "\" param2=\"2147483647\"/>";
                    });
                  }},
        // The IDs handed out at the largest a save keeps: nothing more is made.
        GrownCase{
            "the ID counters at the bound",
            [](const fs::path& s) {
              const std::string edge = std::to_string(vh::limits::kLargestReadId);
              saveKeys(s, {{"LastLandUnitId", edge},
                           {"LastAirUnitId", edge},
                           {"LastShipId", edge},
                           {"LastFleetId", edge},
                           {"LastConvoyId", edge}});
              productionPoints(s, "100000.000000");
              vhtest::writeFile(s / "commanders.csv", vhtest::readFile(s / "commanders.csv") + "\r\n" + edge +
                                                          ";Edge;2;0;3;20;0;\r\n");
              eventsEach(s, 4, plainTitle, [](int i) {
                switch (i) {
                  case 0:
                    return effect("Commander.AddNew", {"2", "3", "20"}, {"New"});
                  case 1:
                    return effect("Hex.AddLandUnit", {"-1", "-1", "2", "0", "1", "100"}, {"Added Division"});
                  case 2:
                    return effect("Hex.AddAirUnit", {"2", "-1", "-1", "20", "1", "100"}, {"Added Wing"});
                  default:
                    return effect("Hex.AddNavalUnit", {"2", "40"}, {"Added Ship"});
                }
              });
            }},
        GrownCase{"the last impulse of December 9999",
                  [](const fs::path& s) {
                    saveKeys(s, {{"GameYear", "9999"}, {"GameMonth", "12"}, {"Impulse", "12"}});
                  }},
        GrownCase{
            "events lend an effect of 2,000,000 four times",
            [](const fs::path& s) {
              eventsEach(s, 4, plainTitle, [](int) {
                return effect("Area.ChangeEffectivityOfAllUnits", {"0", "0", "47", "35", "1", "2000000"});
              });
            }},
        GrownCase{"an event adds one port for invasion 2,000 times",
                  [](const fs::path& s) {
                    const auto [col, row] = firstCityHex(s);
                    eventsEach(s, 2000, plainTitle, [&](int) {
                      return effect("AI.AddPortForObligatoryInvasion", {"2", col, row, "0"});
                    });
                  }},
        GrownCase{"events set and change a constant past its range",
                  [](const fs::path& s) {
                    eventsEach(s, 3, plainTitle, [](int i) {
                      return i == 0 ? effect("Country.SetConst", {"4"}, {"UnitsBuildTime/UnitType0", "99999"})
                                    : effect("Country.ChangeConst", {"4", "20000"},
                                             {"UnitsBuildTime/UnitType1"});
                    });
                  }},
        GrownCase{"a flag changed by 2,000,000,000 twice",
                  [](const fs::path& s) {
                    eventsEach(s, 2, plainTitle, [](int) {
                      return effect("Flag.ChangeValue", {"5", "2000000000"});
                    });
                  }},
        GrownCase{"water costs land units nothing", [](const fs::path& s) { waterCostGivenAgain(s, 0); }, 2},
        GrownCase{"water's cost given again as 1", [](const fs::path& s) { waterCostGivenAgain(s, 1); }, 2},
        // The rules' sums and products hold with every constant at either end.
        GrownCase{"every constant at 10,000", [](const fs::path& s) { constantsAtTheirEnd(s, 10000); }},
        GrownCase{"every constant at minus 10,000",
                  [](const fs::path& s) { constantsAtTheirEnd(s, -10000); }}),
    [](const ::testing::TestParamInfo<GrownCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

// Land units an event puts aboard new transports play on after a reload as in the game that was
// saved: each impulse's save of both sides the same, as for units that embark by themselves.
TEST(GameLimitsReload, LandUnitsAnEventPutsAboardPlayOnTheSameAfterAReload) {
  HostileGame g;
  eventsEach(g.scenario, 1, plainTitle, [](int) {
    return effect("SeaNode.AddLandUnit", {"2", "44", "2", "0", "1", "100"}, {"Landing Corps"}) +
           effect("SeaNode.AddLandUnit", {"4", "45", "2", "1", "1", "100"}, {"Assault Corps"});
  });
  const vhtest::BoundedRun r =
      vhtest::runBounded("cd " + quoted(g.game) + " && " + kVhtool + " load-check " + quoted(g.scenario) +
                             " --save " + quoted(g.dir / "saves") + " --run 2",
                         vhtest::kSanitized ? 900 : 120,
                         vhtest::kSanitized ? 4 * vhtest::kHostileFileBudget : vhtest::kHostileFileBudget);
  EXPECT_EQ(r.status, 0) << tailOf(r.out);
  EXPECT_TRUE(std::regex_search(r.out, std::regex("events fired before the save:.* 5000:1")))
      << tailOf(r.out);
  for (const char* each :
       {"straight-1 and reloaded-1: 33 files, 0 differences",
        "straight-2 and reloaded-2: 33 files, 0 differences", "save and reload: 0 differences"})
    EXPECT_NE(r.out.find(each), std::string::npos) << tailOf(r.out);
}

}  // namespace
