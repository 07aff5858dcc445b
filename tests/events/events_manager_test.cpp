// The scripted events: the broken event files against their messages, the method tables, the
// operands over a small game, the and/or short-circuit, firing and the computer's choice, and
// the automatic choices' file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "events/event_methods.h"
#include "events/events_manager.h"
#include "test_paths.h"
#include "test_util.h"
#include "turn/turn_fixture.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"

using namespace vh;
using vhtest::TurnGame;

namespace fs = std::filesystem;

namespace {

fs::path fixtures() { return fs::path(vhtest::sourceDir()) / "tests" / "fixtures" / "events"; }

// The sample's events repeated to at least this many bytes, as one file; empty when the sample
// has none.
std::string sampleEvents(size_t bytes) {
  const std::string sample =
      vhtest::readFile(fs::path(vhtest::sourceDir()) / "data/scenarios/Sample1939/events/war_1939.xml");
  const size_t from = sample.find("<event "), to = sample.rfind("</events>");
  if (from == std::string::npos || to == std::string::npos || to <= from) return {};
  std::string xml = "<events>";
  xml.reserve(bytes + (64u << 10));
  while (xml.size() < bytes) xml += sample.substr(from, to - from);
  return xml + "</events>";
}

struct sLoaded {
  sLoadResult result;
  std::vector<std::wstring> lines;
};

sLoaded loadFolder(cEventsManager& m, const fs::path& folder) {
  sLoaded out;
  cEventMessageCapture capture;
  out.result = m.loadEventFiles(folder);
  if (out.result) out.result = m.validateEvents();
  if (out.result) out.result = m.loadAllEvents();
  out.lines = capture.lines;
  return out;
}

bool hasLine(const sLoaded& l, const std::wstring& text) {
  for (const std::wstring& line : l.lines)
    if (line.find(text) != std::wstring::npos) return true;
  return l.result.message.find(text) != std::wstring::npos;
}

TEST(EventFiles, BrokenFixturesGiveTheirMessages) {
  struct Case {
    const char* folder;
    std::vector<std::wstring> messages;
  };
  const std::vector<Case> cases = {
      {"missing_file", {L"ERROR initializing events from file absent.xml. Exiting..."}},
      {"bad_xml", {L"ERROR initializing events from file bad.xml. Exiting...", L"at line"}},
      {"outside_folder", {L"ERROR initializing events from file ..\\escape.xml. Exiting..."}},
      {"no_event_id", {L"ERROR: <event> at line 3 has no eventID attribute or it's not an integer!"}},
      {"no_one_time_checking",
       {L"ERROR: <event> at line 3 has no oneTimeChecking attribute or it's not an integer!"}},
      {"begin_without_year",
       {L"ERROR: <beginDate> at line 4 has no 'year' attribute or it's not an integer!"}},
      {"max_id", {L"ERROR: maxID = 60001 (have to be >= 0 && <= 60000"}},
      {"negative_id", {L"ERROR: <event> at line 3 has eventID -3 below 0"}},
      {"no_options", {L"ERROR: <event> at line 3 has no option"}},
      {"operand_missing_param",
       {L"ERROR: param 0 for operand at line 7 must be defined!",
        L"CRITICAL: Expression was incorrect. Terminating program. See errors above."}},
      {"operand_neither",
       {L"ERROR: operand element at line 7 has neither 'method' nor 'constValue' attribute. It must have one "
        L"of "
        L"them defined"}},
      {"operand_both",
       {L"nERROR: operand element at line 7 has both 'method' and 'constValue' attributes defined."}},
      {"operand_case", {L"ERROR: operand element at line 7 has unknown method (country.GetVP)"}},
      {"operand_missing_string", {L"ERROR: paramString0 for operand at line 7 is not defined!"}},
      {"bad_operator", {L"ERROR: attribute 'value' of <operator> at line 8 has incorrect value (Equals)"}},
      {"effect_missing_param",
       {L"ERROR: param1 for effect at line 6 is not defined!",
        L"CRITICAL: Effect at line 6 is not correct. See error messages above. Exiting..."}},
      {"effect_missing_string", {L"ERROR: paramString1 for effect at line 6 is not defined!"}},
      {"effect_unknown", {L"ERROR: Effect at line 6 has unknown method (Country.Explode)!"}},
      {"expression_outside_event",
       {L"ERROR: attribute 'value' of <operator> at line 5 has incorrect value (same)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    cEventsManager m;
    sLoaded l = loadFolder(m, fixtures() / c.folder);
    EXPECT_FALSE(l.result);
    EXPECT_EQ(l.result.failure, eLoadFailure::Malformed);
    for (const std::wstring& msg : c.messages)
      EXPECT_TRUE(hasLine(l, msg)) << toUtf8(msg) << "\n" << toUtf8(l.result.message);
  }
}

// The sample lists one file by its path from the game folder: a scenario folder given with a
// closing separator (as a shell completes it) still finds it.
TEST(EventFiles, AFolderWithAClosingSeparatorFindsTheGamePathOfItsFiles) {
  cEventsManager m;
  sLoaded l = loadFolder(m, fs::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939" / "");
  ASSERT_TRUE(l.result) << toUtf8(l.result.message);
  EXPECT_EQ(m.documentCount(), 3u);
}

TEST(EventFiles, SampleScenarioIsClean) {
  cEventsManager m;
  sLoaded l = loadFolder(m, fs::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939");
  ASSERT_TRUE(l.result) << toUtf8(l.result.message);
  EXPECT_EQ(m.documentCount(), 3u);  // a comment line, an empty line and three files
  ASSERT_GE(m.events().size(), 6u);
  const sEvent& first = m.events()[0];
  EXPECT_EQ(first.eventID, 100);
  EXPECT_EQ(first.enableInPbem, 1);
  EXPECT_EQ(first.options.size(), 2u);
  // The "and" node keeps its expressions ahead of the nested "or".
  EXPECT_EQ(first.condition.kind, 0);
  EXPECT_EQ(first.condition.expressions.size(), 3u);
  EXPECT_EQ(first.condition.subConditions.size(), 1u);
  EXPECT_EQ(first.condition.subConditions.front().kind, 1);
  EXPECT_EQ(m.events()[1].enableInPbem, 0);
  // Every operand family and every effect family of the tables appears in the sample.
  std::set<std::wstring> operandFamilies, effectFamilies, usedOperands, usedEffects;
  auto family = [](const std::wstring& name) { return name.substr(0, name.find(L'.')); };
  for (const sOperandMethod& o : operandMethods())
    if (o.name != std::wstring(kDebugOperand)) operandFamilies.insert(family(o.name));
  for (const sEffectMethod& e : effectMethods()) effectFamilies.insert(family(e.name));
  for (const sEventExpression& x : m.validationExpressions())
    for (const sEventOperand* o : {&x.left, &x.right})
      if (!o->method.empty()) usedOperands.insert(family(o->method));
  for (const sEventEffect& e : m.validationEffects()) usedEffects.insert(family(e.method));
  for (const std::wstring& f : operandFamilies) EXPECT_TRUE(usedOperands.count(f)) << toUtf8(f);
  for (const std::wstring& f : effectFamilies) EXPECT_TRUE(usedEffects.count(f)) << toUtf8(f);
}

TEST(EventFiles, ListLinesAreTrimmedAndTextsKeptAsWritten) {
  fs::path dir = fs::temp_directory_path() / "vh_events_trim";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "event_files.txt") << ";c\r\n\r\nx.xml \r\n";
  std::ofstream(dir / "x.xml")
      << "<e>\n<event eventID=\"0\" countryID=\"2\" visibleByPlayer=\"0\" "
         "oneTimeChecking=\"0\" enableInPbem=\"no\">\n<title>  two  spaces </title>\n"
         "<options><option optionID=\"4\" chanceAI=\"x\"><effects>"
         "<effect method=\"Flag.SetValue\" param1=\"3\" param0=\"1\"/></effects>"
         "</option></options></event>\n</e>\n";
  cEventsManager m;
  sLoaded l = loadFolder(m, dir);
  ASSERT_TRUE(l.result) << toUtf8(l.result.message);
  ASSERT_EQ(m.events().size(), 1u);
  const sEvent& e = m.events()[0];
  EXPECT_EQ(e.title, L"  two  spaces ");
  EXPECT_EQ(e.enableInPbem, 1);
  EXPECT_EQ(e.options[0].optionID, 4);
  EXPECT_EQ(e.options[0].chanceAI, -1);
  EXPECT_EQ(e.options[0].effects[0].params[1], 3.0);
  EXPECT_EQ(e.beginDay, kUndefinedEventInt);
  fs::remove_all(dir);
}

// A scenario is outside input: the list and the listed files are read through the checks of
// every read, and a document nested deeper than any event needs is refused before the parser
// (which, like the condition reader after it, recurses once per level) sees it.
TEST(EventFiles, HostileListsAndFilesAreRefusedNamingTheFile) {
  const std::string event =
      "<event eventID=\"1\" countryID=\"1\" visibleByPlayer=\"0\" oneTimeChecking=\"0\">"
      "<options><option optionID=\"1\" chanceAI=\"1\"/></options>";
  auto nested = [](const char* tag, int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += std::string("<") + tag + ">";
      close += std::string("</") + tag + ">";  // one tag throughout: the order does not matter
    }
    return open + close;
  };
  const std::string deepDescription =
      "<e>" + event + "<description>" + nested("b", 100000) + "</description></event></e>";
  const std::string deepCondition =
      "<e>" + event + "<condition>" + nested("and", 100000) + "</condition></event></e>";
  // Depth the parser reads but a scan of the text would not: a quote hidden in the
  // declaration's quoted version, and one in markup the parser ends at its first '>'.
  const std::string hiddenByDeclaration = "<?xml version=\"><z '\"?><e>" + nested("b", 300) + "</e>";
  const std::string hiddenByMarkup = "< '><e>" + nested("b", 300) + "</e>";
  std::string manyAttributes = "<e><event";
  for (int i = 0; i < 65; ++i) manyAttributes += " a" + std::to_string(i) + "=\"\"";
  manyAttributes += "/></e>";
  // Within the limit, and with the parser's own skips: quoted '>' and "/>", comments, CDATA.
  const std::string fine = "<?xml version=\"1.0\"?><!-- <a><a><a> --><e>" + event +
                           "<description x=\"/>\"><![CDATA[<a><a>]]>" + nested("b", 150) +
                           "</description></event></e>";
  enum Kind { kText, kFifo, kFolder, kLinkToZero, kLinkToItself };
  struct Case {
    const char* name;
    Kind list, file;
    std::string xml;
    const char* named;  // the file the message names, and its line
    const wchar_t* why;
    std::string listText = "x.xml\n";
  };
  const Case cases[] = {
      {"list is a FIFO", kFifo, kText, fine, "event_files.txt", L"not a regular file"},
      {"list is a folder", kFolder, kText, fine, "event_files.txt", L"a folder"},
      {"list leads to a device", kLinkToZero, kText, fine, "event_files.txt", L"leads out of its folder"},
      {"file is a FIFO", kText, kFifo, fine, "x.xml", L"not a regular file"},
      {"file is a folder", kText, kFolder, fine, "x.xml", L"a folder"},
      {"file leads to a device", kText, kLinkToZero, fine, "event_files.txt",
       L"the file name leaves its folder"},
      {"deep description", kText, kText, deepDescription, "x.xml", L"nested more than 200 deep at line 1"},
      {"deep condition", kText, kText, deepCondition, "x.xml", L"nested more than 200 deep at line 1"},
      {"depth hidden by the declaration", kText, kText, hiddenByDeclaration, "x.xml",
       L"nested more than 200 deep at line 1"},
      {"depth hidden by markup", kText, kText, hiddenByMarkup, "x.xml", L"nested more than 200 deep"},
      {"an element of many attributes", kText, kText, manyAttributes, "x.xml",
       L"an element with more than 64 attributes at line 1"},
      {"deep but within the limit", kText, kText, fine, nullptr, nullptr},
      // Text no list holds, which would become part of a file's name.
      {"list starts with a byte-order mark", kText, kText, fine, "event_files.txt:1", L"byte-order mark",
       "\xEF\xBB\xBFx.xml\n"},
      {"list holds a NUL byte", kText, kText, fine, "event_files.txt:2", L"a NUL byte",
       std::string(";c\nx.x\0ml\n", 10)},
      {"list of lines ended by CR alone", kText, kText, fine, "event_files.txt:1", L"carriage return alone",
       ";c\rx.xml\r"},
      {"list links to itself", kLinkToItself, kText, fine, "event_files.txt", L"link"},
  };
  vhtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / c.name;
    fs::create_directories(folder);
    auto make = [&](const char* name, Kind kind, const std::string& text) {
      const fs::path p = folder / name;
      if (kind == kText) vhtest::writeFile(p, text);
      if (kind == kFifo) {
        ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
      }
      if (kind == kFolder) fs::create_directories(p);
      if (kind == kLinkToZero) fs::create_symlink("/dev/zero", p);
      if (kind == kLinkToItself) fs::create_symlink(name, p);
    };
    make("event_files.txt", c.list, c.listText);
    make("x.xml", c.file, c.xml);
    cEventsManager m;
    sLoaded l = loadFolder(m, folder);
    if (!c.named) {
      EXPECT_TRUE(l.result) << toUtf8(l.result.message);
      EXPECT_EQ(m.events().size(), 1u);
      continue;
    }
    EXPECT_EQ(l.result.failure, eLoadFailure::Malformed);
    EXPECT_NE(l.result.message.find(pathToWide(folder / c.named)), std::wstring::npos)
        << toUtf8(l.result.message);
    EXPECT_NE(l.result.message.find(c.why), std::wstring::npos) << toUtf8(l.result.message);
  }
}

// Millions of elements, each a few hundred bytes in the parser's tree: a file of more than the
// scenario's events can hold is refused before anything is built, even of elements whose names
// are long enough for the tree to stay within what a file of its size may take.
TEST(EventFiles, AFileOfMoreElementsThanAScenarioHoldsIsRefusedUnparsed) {
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "event_files.txt", "events.xml\n");
  std::string xml = "<e>\n";
  xml.reserve(52u << 20);
  for (int i = 0; i < 64 * 60001; ++i) xml += "<aaaaaaaaaa/>";  // one more with the root
  vhtest::writeFile(dir / "events.xml", xml + "</e>");
  cEventsManager m;
  sLoaded l = loadFolder(m, dir.path());
  EXPECT_EQ(l.result.failure, eLoadFailure::Malformed);
  const std::wstring& text = l.result.message;
  // Their trees would take more than a scenario's events may before the parts run out.
  EXPECT_NE(
      text.find(pathToWide(dir / "events.xml") + L": more elements, attributes and texts than the event "
                                                 L"files of a scenario may hold in all"),
      std::wstring::npos)
      << toUtf8(text);
  EXPECT_NE(text.find(L"from line 2"), std::wstring::npos) << toUtf8(text);
  EXPECT_EQ(m.documentCount(), 0u);
}

// Events as authors write them take 8 to 10 times their size as trees, kept for the session: a
// scenario's files together may take a bounded amount, the file that crosses it is named, and
// the files before it are counted in.
TEST(EventFiles, FilesWhoseTreesTakeMoreThanAScenarioMayInAllAreRefused) {
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "event_files.txt", "small.xml\nlarge.xml\n");
  vhtest::writeFile(dir / "small.xml", sampleEvents(1u << 20));
  vhtest::writeFile(dir / "large.xml", sampleEvents(40u << 20));
  cEventsManager m;
  const sLoadResult result = m.loadEventFiles(dir.path());
  EXPECT_EQ(result.failure, eLoadFailure::Malformed);
  EXPECT_NE(
      result.message.find(pathToWide(dir / "event_files.txt") + L":2: " + pathToWide(dir / "large.xml") +
                          L": more elements, attributes and texts than the event files of a scenario "
                          L"may hold in all: their trees would take more than 268435456 bytes"),
      std::wstring::npos)
      << toUtf8(result.message);
  EXPECT_NE(result.message.find(L"; the files listed before it take "), std::wstring::npos);
}

// Elements, attributes and texts of a few bytes each in the file take a few hundred each in the
// parser's tree: a file whose tree would take many times its size is refused before anything is
// built, while events as authors write them, indented or not, are read.
TEST(EventFiles, AFileWhoseTreeWouldTakeManyTimesItsSizeIsRefusedUnparsed) {
  const std::string events = sampleEvents(1u << 20);
  ASSERT_GT(events.size(), 1u << 20);
  std::string unindented;  // the same events on one line
  for (char c : events)
    if (c != '\n' &&
        !(c == ' ' && (unindented.empty() || unindented.back() == ' ' || unindented.back() == '>')))
      unindented += c;
  auto repeated = [](const std::string& part) {
    std::string xml = "<e>";
    while (xml.size() < (1u << 20)) xml += part;
    return xml + "</e>";
  };
  std::string attributes = "<a";
  for (char c = 'a'; c <= 'z'; ++c) attributes += std::string(" ") + c + "=\"\"";
  attributes += "/>";
  const struct {
    const char* what;
    std::string xml;
    bool read;
  } cases[] = {
      {"the sample's events", events, true},
      {"the sample's events on one line", unindented, true},
      {"empty elements", repeated("<a/>"), false},
      {"empty attributes", repeated(attributes), false},
      {"a letter of text between elements", repeated("x<a/>"), false},
  };
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "event_files.txt", "events.xml\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vhtest::writeFile(dir / "events.xml", c.xml);
    cEventsManager m;
    const sLoadResult result = m.loadEventFiles(dir.path());
    if (c.read) {
      EXPECT_TRUE(result) << toUtf8(result.message);
      EXPECT_EQ(m.documentCount(), 1u);
      continue;
    }
    EXPECT_EQ(result.failure, eLoadFailure::Malformed);
    EXPECT_NE(
        result.message.find(pathToWide(dir / "events.xml") + L": more elements, attributes and texts than "
                                                             L"a file of "),
        std::wstring::npos)
        << toUtf8(result.message);
    EXPECT_EQ(m.documentCount(), 0u);
  }
}

// A listed name of thousands of characters is quoted as an excerpt, so the file, the line and
// the reason still fit in the dialog; one of too many parts is refused before any look-up.
TEST(EventFiles, ALongListedNameLeavesTheFileAndTheReasonInView) {
  std::string manyParts, deepMissing = "events";
  for (int i = 0; i < 2000; ++i) manyParts += "a\\";
  for (int i = 0; i < 250; ++i) deepMissing += "\\folder";
  const struct {
    std::string listed;
    const wchar_t* why;
  } cases[] = {
      {manyParts + "x.xml", L"the file name has too many parts"},
      {deepMissing + "\\x.xml", L"no such file"},
  };
  vhtest::TempDir dir;
  for (const auto& c : cases) {
    vhtest::writeFile(dir / "event_files.txt", "; events\n" + c.listed + "\n");
    cEventsManager m;
    sLoaded l = loadFolder(m, dir.path());
    EXPECT_EQ(l.result.failure, eLoadFailure::Malformed);
    const std::wstring& text = l.result.message;
    EXPECT_NE(text.find(pathToWide(dir / "event_files.txt") + L":2: "), std::wstring::npos) << toUtf8(text);
    EXPECT_NE(text.find(c.why), std::wstring::npos) << toUtf8(text);
    EXPECT_LT(text.size(), 1000u) << toUtf8(text);
  }
}

TEST(EventFiles, AMissingListFileMeansNoEvents) {
  cEventsManager m;
  sLoaded l = loadFolder(m, fixtures() / "no_such_folder");
  EXPECT_TRUE(l.result);
  EXPECT_TRUE(m.events().empty());
}

// The script's log lines that authors search the log for: each step's lines in their order,
// and no line of ours in between.
TEST(EventLog, EachStepLogsItsLinesInOrder) {
  const struct {
    const char* what;
    std::function<void()> step;
    std::vector<std::wstring> lines;  // in this order
    const wchar_t* absent;
  } cases[] = {
      {"a scenario without a list",
       [] { EXPECT_TRUE(cEventsManager().loadEventFiles(fixtures() / "no_such_folder")); },
       {L"Initializing XML events file"},
       L"event_files.txt"},
      {"the largest ID checked after the marks are announced",
       [] {
         cEventsManager m;
         loadFolder(m, fixtures() / "max_id");
       },
       {L"*LOADING ALL EVENTS FROM DOM*",
        L"Reserving memory for event bool vector... Max no. of events is 60000, event with ID higher than "
        L"60000 will crash...",
        L"ERROR: maxID = 60001 (have to be >= 0 && <= 60000\r\n"},
       L"(event at line"},
      {"an expression checked again when evaluated",
       [] {
         sEventExpression x;
         x.left.line = 7;
         x.left.constValue = 3;
         x.left.params[0] = 1;
         x.right.line = 8;
         x.right.constValue = 3;
         x.op = L"equals";
         EXPECT_TRUE(x.evaluate());
       },
       {L"WARNING: operand element at line 7 has defined 'constValue' attribute and at least one from "
        L"param0..param9 attributes.",
        L"Expression OK, starting resolving it..."},
       nullptr},
      {"the automatic choices read to their end",
       [] { EXPECT_TRUE(cAutoEventsRepository().readCsvText("# header\n5;2\n7;1\n", L"f")); },
       {std::wstring(stringBase().getText("empty_line...")) + L"\r\n"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vhtest::TempDir dir;
    vhtest::resetLog(dir);
    c.step();
    const std::wstring log = vhtest::readLogText();
    size_t at = 0;
    for (const std::wstring& line : c.lines) {
      at = log.find(line, at);
      if (at == std::wstring::npos) {
        ADD_FAILURE() << toUtf8(line) << " in\n" << toUtf8(log);
        break;
      }
    }
    if (c.absent) {
      EXPECT_EQ(log.find(c.absent), std::wstring::npos) << toUtf8(log);
    }
  }
}

TEST(EventMethods, TablesAndBranches) {
  EXPECT_EQ(operandMethods().size(), static_cast<size_t>(kOperandCount));
  EXPECT_EQ(effectMethods().size(), static_cast<size_t>(kEffectCount));
  std::set<std::wstring> names;
  for (const sOperandMethod& o : operandMethods()) EXPECT_TRUE(names.insert(o.name).second) << toUtf8(o.name);
  for (const sEffectMethod& e : effectMethods()) EXPECT_TRUE(names.insert(e.name).second) << toUtf8(e.name);
  // Each effect name has its branch: the executor's action or the logged not-built branch.
  int built = 0;
  for (const sEffectMethod& e : effectMethods()) built += isBuiltEventEffect(e.name) ? 1 : 0;
  EXPECT_GE(built, 20);
  for (const wchar_t* name : {L"Country.SetConst", L"View.CenterAt", L"Flag.SetValue", L"Country.MakePeace"})
    EXPECT_TRUE(isBuiltEventEffect(name)) << toUtf8(name);
  EXPECT_FALSE(findEffectMethod(L"country.SetConst"));
  EXPECT_FALSE(findOperandMethod(L"Country.GetVp"));
  const sEffectMethod* set = findEffectMethod(L"Country.SetConst");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->numeric, 1);
  EXPECT_EQ(set->strings, 2);
  EXPECT_EQ(findEffectMethod(L"Country.SetAICarrierTargetsPriorities")->numeric, 9);
  EXPECT_EQ(findOperandMethod(L"Country.GetConst")->strings, 1);
  // A constant with parameters only warns.
  sEventOperand op;
  op.constValue = 5;
  op.params[0] = 1;
  EXPECT_TRUE(validateOperandMethod(op));
}

sEventOperand operand(const wchar_t* method, std::vector<double> params, std::wstring s0 = {}) {
  sEventOperand op;
  op.method = method;
  op.line = 9;
  for (size_t i = 0; i < params.size(); ++i) op.params[i] = params[i];
  op.paramString0 = std::move(s0);
  return op;
}

TEST(EventOperands, FamiliesOverASmallGame) {
  TurnGame g(6, 4, 3);
  g.country(2).productionPoints = 42.5;
  g.country(2).isActive = false;
  g.war(1, 3);
  g.game().eventFlags[7] = 3;
  g.game().turn = 5;
  g.alliance(1, 4);
  g.water(5, 3);
  g.unit(1, 2, 2)->type = UT_INFANTRY_DIVISION;  // the fixture's unit has no type of its own
  g.city(1, 1)->supply = 4;
  auto cmd = std::make_unique<cCommander>();
  cmd->id = 3;
  cmd->skill = 4;
  g.game().commanders.push_back(std::move(cmd));
  struct Case {
    sEventOperand op;
    double value;
  };
  const std::vector<Case> cases = {
      {operand(L"Country.GetProductionPoints", {2}), 42.5},
      {operand(L"Country.IsActive", {2}), 0},
      {operand(L"Country.HasWarWithCountry", {1, 3}), 1},
      {operand(L"Country.HasWarWithCountry", {1, 2}), 0},
      {operand(L"Country.GetAlliance", {1}), 4},
      {operand(L"Country.GetProductionPoints", {9}), 0},  // no such country: an error line and 0
      {operand(L"Flag.GetValue", {7}), 3},
      {operand(L"Flag.GetValue", {60000}), 0},
      {operand(L"Commander.GetLevel", {3}), 4},
      {operand(L"Commander.GetLevel", {77}), 0},
      {operand(L"Game.GetCurrentTurn", {}), 5},
      {operand(L"Hex.Occupied", {2, 2}), 1},
      {operand(L"Hex.Occupied", {3, 2}), 0},
      {operand(L"Hex.Occupied", {60, 2}), 0},
      {operand(L"Hex.ControlledByAliance", {2, 2, 1}), 1},
      {operand(L"Hex.ControlledByAliance", {5, 3, 1}), 0},  // a sea hex
      {operand(L"Hex.OccupiedByUnitOwnedByCountry", {2, 2, 1}), 1},
      {operand(L"City.GetOwnSupply", {1, 1}), 4},
      {operand(L"City.GetOwnSupply", {2, 1}), -1},
      {operand(L"City.WasBombed", {1, 1}), 0},
      {operand(L"Country.GetUnitCount", {1, 0}), 1},
      {operand(L"Country.GetUnitCount", {1, 20}), 0},
      {operand(L"Country.GetTechLevel", {1, 9}), 0},
      {operand(L"Country.GetUnitPurchasePreferences", {1, 1}), 10},
      {operand(L"Country.GetUnitPurchasePreferences", {1, 15}), 0},
      {operand(L"Country.GetUnitPurchasePreferences", {1, -2147483648.0}), 0},  // minus the first overflowed
      {operand(L"Country.GetConst", {1}, L"NoSuchConstant"), 0},
      {operand(L"Port.GetSize", {99}), 0},
      {operand(L"Unit.IsNavalUnitAlive", {12345}), 0},
      {operand(L"Get.WinterBattle", {}), 0},
      {operand(L"AI.IsSeaZonePatrolled", {1, 4}), 0},
      {operand(kDebugOperand, {1}), 666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.op.method));
    EXPECT_EQ(c.op.evaluate(), c.value);
  }
  cEventMessageCapture capture;
  EXPECT_EQ(operand(L"Country.GetVP", {9}).evaluate(), 0.0);
  ASSERT_FALSE(capture.lines.empty());
  EXPECT_NE(capture.lines[0].find(L"[EVENT ERROR] line no. 9"), std::wstring::npos);
}

// A check's budget counts the lists its conditions walk, a unit for every 32 entries, so that a
// check at its budget takes about as long whatever its conditions read.
TEST(EventOperands, AListWalkedCountsAUnitOfWorkFor32Entries) {
  TurnGame g(6, 4, 3);
  for (int i = 0; i < 64; ++i) {
    auto u = std::make_unique<cJednostkaLadowa>();
    u->ownerId = 2;
    g.game().landUnits.push_back(std::move(u));
  }
  while (g.game().cities.size() < 96) g.game().cities.push_back(std::make_unique<cCity>());
  for (int zone = 1; zone <= 32; ++zone) g.country(1).aiData.SeaZonesToPatrol.push_back({zone, 1});
  while (g.game().commanders.size() < 64) g.game().commanders.push_back(std::make_unique<cCommander>());
  const size_t land = g.game().landUnits.size(), ships = g.game().ships.size() + g.game().navalReserve.size();
  struct Case {
    sEventOperand op;
    uint64_t work;
  };
  const std::vector<Case> cases = {
      {operand(L"Country.GetProductionPoints", {1}), 0},
      {operand(L"Country.GetUnitCount", {1, UT_INFANTRY_DIVISION}), land / 32},
      {operand(L"Country.GetVP", {1}), 3},
      {operand(L"AI.IsSeaZonePatrolled", {1, 4}), 1},
      {operand(L"Unit.IsNavalUnitAlive", {12345}), ships / 32},
      {operand(L"Commander.GetLevel", {12345}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.op.method));
    const uint64_t before = eventConditionWork();
    c.op.evaluate();
    EXPECT_EQ(eventConditionWork() - before, c.work);
  }
  EXPECT_GE(land, 64u);
}

sEventExpression randomAtLeast(int at) {
  sEventExpression x;
  x.left = operand(L"System.GetRandomNumber", {0, 32767});
  x.right.constValue = at;
  x.op = L"greaterOrEqual";
  return x;
}

TEST(EventConditions, AndOrShortCircuit) {
  TurnGame g(2, 2, 1);
  sEventExpression no;
  no.left.constValue = 1;
  no.right.constValue = 2;
  no.op = L"equals";
  sEventExpression yes = no;
  yes.op = L"less";
  sEventCondition andNode;
  andNode.expressions = {no, randomAtLeast(0)};
  queueRandomDraws({5});
  EXPECT_FALSE(andNode.evaluate());
  EXPECT_EQ(rawRandom(), 5);  // the skipped operand drew nothing
  sEventCondition orNode;
  orNode.kind = 1;
  orNode.expressions = {yes, randomAtLeast(0)};
  queueRandomDraws({6});
  EXPECT_TRUE(orNode.evaluate());
  EXPECT_EQ(rawRandom(), 6);
  sEventCondition onlySubs;
  onlySubs.kind = 1;
  onlySubs.subConditions.push_back(andNode);
  queueRandomDraws({7});
  EXPECT_FALSE(onlySubs.evaluate());
  EXPECT_EQ(rawRandom(), 7);
  EXPECT_TRUE(sEventCondition().evaluate());
}

sEvent weighted(std::vector<int> chances) {
  sEvent e;
  int id = 1;
  for (int c : chances) {
    sEventOption& o = e.options.emplace_back();
    o.optionID = id++;
    o.chanceAI = c;
  }
  return e;
}

// rawRandom value that makes randomInt(0, total) give roll.
int drawFor(int roll, int total) { return total == 0 ? 0 : (roll * 32767 + total - 1) / total; }

TEST(EventChoice, WeightsAndRollsAtTheBounds) {
  struct Case {
    std::vector<int> chances;
    int roll;
    int option;
  };
  const std::vector<Case> cases = {
      {{30, 70}, 30, 1}, {{30, 70}, 31, 2}, {{30, 70}, 100, 2}, {{30, 70}, 0, 1},
      {{0, 70}, 0, 2},   {{0, 70}, 1, 2},   {{0, 0}, 0, -1},    {{50}, 50, 1},
  };
  for (const Case& c : cases) {
    int total = 0;
    for (int w : c.chances) total += w;
    SCOPED_TRACE(::testing::Message() << "roll " << c.roll << " of " << total);
    queueRandomDraws({drawFor(c.roll, total)});
    ASSERT_EQ(randomInt(0, total), c.roll);
    queueRandomDraws({drawFor(c.roll, total)});
    EXPECT_EQ(chooseEventOption(weighted(c.chances)), c.option);
  }
  clearQueuedRandomDraws();
  // Weights near the int limit: their sum must not overflow (two of 2147483647 did).
  for (int draw : {0, 1, 32767}) {
    queueRandomDraws({draw});
    EXPECT_EQ(chooseEventOption(weighted({2147483647, 2147483647})), 1) << draw;
  }
  clearQueuedRandomDraws();
}

// A manager over events written in a temporary scenario folder.
struct EventsOnDisk {
  explicit EventsOnDisk(const std::string& xml) {
    dir = fs::temp_directory_path() /
          ("vh_events_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "event_files.txt") << "e.xml\n";
    std::ofstream(dir / "e.xml") << "<events>\n" << xml << "</events>\n";
    result = loadFolder(manager, dir).result;
  }
  ~EventsOnDisk() { fs::remove_all(dir); }
  fs::path dir;
  cEventsManager manager;
  sLoadResult result;
};

std::string event(int id, int country, int oneTime, const std::string& condition, int flag) {
  return "<event eventID=\"" + std::to_string(id) + "\" countryID=\"" + std::to_string(country) +
         "\" visibleByPlayer=\"0\" oneTimeChecking=\"" + std::to_string(oneTime) + "\">" + condition +
         "<options><option optionID=\"1\" chanceAI=\"10\"><effects><effect method=\"Flag.ChangeValue\" "
         "param0=\"" +
         std::to_string(flag) + "\" param1=\"1\"/></effects></option></options></event>\n";
}

const std::string kFlagZero =
    "<condition><and><expression><leftOperand method=\"Flag.GetValue\" param0=\"5\"/><operator "
    "value=\"equals\"/>"
    "<rightOperand constValue=\"0\"/></expression></and></condition>";

TEST(EventFiring, OrderSkipsAndOncePerCheck) {
  TurnGame g(2, 2, 3);
  g.country(3).isActive = false;
  EventsOnDisk d(event(10, 1, 0, "", 1) + event(11, 3, 0, "", 2) + event(12, 2, 1, kFlagZero, 3) +
                 event(13, 2, 0, "", 5));
  ASSERT_TRUE(d.result) << toUtf8(d.result.message);
  cEventsManager& m = d.manager;
  m.clearCheckMarks();
  std::vector<int> fired;
  for (int guard = 0; guard < 10 && m.findNextEventToFire(); ++guard) {
    fired.push_back(m.eventToFire().eventID);
    EXPECT_TRUE(m.executeOption(m.chooseOptionByAI()));
  }
  // 10 (always true) fires once; 11's country is inactive; 12 is tested before 13 sets flag 5.
  EXPECT_EQ(fired, (std::vector<int>{10, 12, 13}));
  EXPECT_EQ(g.game().eventFlags[5], 1);
  // The next check: 12 is false now (flag 5 is 1), the others fire again once each.
  m.clearCheckMarks();
  fired.clear();
  while (m.findNextEventToFire()) {
    fired.push_back(m.eventToFire().eventID);
    m.executeOption(1);
  }
  EXPECT_EQ(fired, (std::vector<int>{10, 13}));
  EXPECT_FALSE(m.executeOption(0));
  EXPECT_FALSE(m.executeOption(2));
}

// An event of the given condition (the inside of <condition>, empty for none) and options, each
// option a chance and its effects' elements.
std::string scriptEvent(int id, int country, int oneTime, const std::string& condition,
                        const std::vector<std::pair<int, std::string>>& options) {
  std::string xml = "<event eventID=\"" + std::to_string(id) + "\" countryID=\"" + std::to_string(country) +
                    "\" visibleByPlayer=\"0\" oneTimeChecking=\"" + std::to_string(oneTime) + "\">";
  if (!condition.empty()) xml += "<condition>" + condition + "</condition>";
  xml += "<options>";
  int optionId = 1;
  for (const auto& [chance, effects] : options)
    xml += "<option optionID=\"" + std::to_string(optionId++) + "\" chanceAI=\"" + std::to_string(chance) +
           "\"><effects>" + effects + "</effects></option>";
  return xml + "</options></event>\n";
}

std::string expression(const std::string& left, const char* op, const std::string& right) {
  return "<expression><leftOperand " + left + "/><operator value=\"" + op + "\"/><rightOperand " + right +
         "/></expression>";
}

std::string effectXml(const std::string& method, std::vector<int> params) {
  std::string xml = "<effect method=\"" + method + "\"";
  for (size_t i = 0; i < params.size(); ++i)
    xml += " param" + std::to_string(i) + "=\"" + std::to_string(params[i]) + "\"";
  return xml + "/>";
}

std::string flagIs(int flag, int value) {
  return "<and>" +
         expression("method=\"Flag.GetValue\" param0=\"" + std::to_string(flag) + "\"", "equals",
                    "constValue=\"" + std::to_string(value) + "\"") +
         "</and>";
}

// One check: the events fired, in order.
std::vector<int> runCheck(cEventsManager& m) {
  std::vector<int> fired;
  m.clearCheckMarks();
  while (m.findNextEventToFire()) {
    fired.push_back(m.eventToFire().eventID);
    m.executeOption(m.chooseOptionByAI());
  }
  return fired;
}

// A false event is tested again only when an option changed what its condition reads; the
// events fired and their order are those of a scan from the first event at every search.
TEST(EventFiring, AFalseEventIsTestedAgainOnlyWhenWhatItReadsChanged) {
  const std::string pointsAbove1000 =
      "<and>" +
      expression("method=\"Country.GetProductionPoints\" param0=\"1\"", "greater", "constValue=\"1000\"") +
      "</and>";
  const std::string randomAbove200 =
      "<and>" +
      expression("method=\"System.GetRandomNumber\" param0=\"0\" param1=\"100\"", "greater",
                 "constValue=\"200\"") +
      "</and>";
  auto setsFlag = [](int flag) {
    return std::vector<std::pair<int, std::string>>{{10, effectXml("Flag.SetValue", {flag, 1})}};
  };
  auto many = [&](int n) {
    std::string xml;
    for (int i = 0; i < n; ++i) xml += scriptEvent(100 + i, 1, 0, flagIs(5, 1), setsFlag(6));
    for (int i = 0; i < n; ++i) xml += scriptEvent(1000 + i, 1, 0, flagIs(2000 + i, 0), setsFlag(2000 + i));
    return xml;
  };
  auto ids = [](int from, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(from + i);
    return out;
  };
  const struct {
    const char* what;
    std::string xml;
    std::vector<int> fired;
    int64_t tests;
  } cases[] = {
      {"false events before true ones that change other flags: each tested once", many(3), ids(1000, 3), 6},
      {"the same, 300 of each", many(300), ids(1000, 300), 600},
      {"a flag an earlier event reads: it fires next, before the events after",
       scriptEvent(10, 1, 0, flagIs(5, 1), setsFlag(6)) + scriptEvent(11, 1, 0, flagIs(5, 1), setsFlag(7)) +
           scriptEvent(12, 1, 0, "", setsFlag(5)) + scriptEvent(13, 1, 0, "", setsFlag(8)),
       {12, 10, 11, 13},
       6},
      {"a value that stays: not tested again",
       scriptEvent(10, 1, 0, flagIs(5, 1), setsFlag(6)) +
           scriptEvent(11, 1, 0, "", {{10, effectXml("Flag.SetValue", {5, 0})}}) +
           scriptEvent(12, 1, 0, "", setsFlag(7)),
       {11, 12},
       3},
      {"anything else of the game: every event reading the game is tested again",
       scriptEvent(10, 1, 0, pointsAbove1000, setsFlag(6)) +
           scriptEvent(11, 1, 0, flagIs(5, 1), setsFlag(7)) +
           scriptEvent(12, 1, 0, "", {{10, effectXml("Country.ChangeProductionPoints", {1, 2000})}}),
       {12, 10},
       4},
      {"a country made active: its event is tested",
       scriptEvent(10, 3, 0, "", setsFlag(6)) +
           scriptEvent(11, 1, 0, "", {{10, effectXml("Country.SetActive", {3, 1})}}),
       {11, 10},
       2},
      {"a condition that draws random numbers is tested at every search",
       scriptEvent(10, 1, 0, randomAbove200, setsFlag(6)) + scriptEvent(11, 1, 0, "", setsFlag(7)) +
           scriptEvent(12, 1, 0, "", setsFlag(8)),
       {11, 12},
       5},
      {"tested once in a check, it waits for nothing",
       scriptEvent(10, 1, 1, flagIs(5, 1), setsFlag(6)) + scriptEvent(11, 1, 0, "", setsFlag(5)),
       {11},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TurnGame g(2, 2, 3);
    g.country(3).isActive = false;
    EventsOnDisk d(c.xml);
    ASSERT_TRUE(d.result) << toUtf8(d.result.message);
    EXPECT_EQ(runCheck(d.manager), c.fired);
    EXPECT_EQ(d.manager.testsInCheck(), c.tests);
  }
}

// The rules' scan, written out: from the first event at every search.
std::vector<std::pair<int, int>> scanFromTheFirstEvent(const std::vector<sEvent>& events, cGra& game) {
  std::vector<bool> checked(kMaxEventId + 1), fired(kMaxEventId + 1);
  std::vector<std::pair<int, int>> out;
  for (;;) {
    const sEvent* found = nullptr;
    for (const sEvent& ev : events) {
      const cCountry* owner = game.country(ev.countryID);
      const size_t id = static_cast<size_t>(ev.eventID);
      if (!owner || !owner->isActive || (ev.oneTimeChecking != 0 && checked[id]) || fired[id]) continue;
      checked[id] = true;
      if (ev.isInDateRange(game.date) && ev.condition.evaluate()) {
        found = &ev;
        break;
      }
    }
    if (!found) return out;
    fired[static_cast<size_t>(found->eventID)] = true;
    const int option = chooseEventOption(*found);
    out.emplace_back(found->eventID, option);
    if (option < 1) continue;
    std::vector<std::wstring> info;
    for (const sEventEffect& e : found->options[static_cast<size_t>(option - 1)].effects)
      dispatchEventEffect(e, info);
  }
}

// Random event lists over flags, a country's points, its activity and random draws, shared IDs
// and checks once per event: the manager fires the options the rules' scan fires, in its order.
TEST(EventFiring, FiresWhatAScanFromTheFirstEventFiresAtEverySearch) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 pick(seed);
    auto any = [&pick](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
    auto operand = [&]() -> std::string {
      switch (any(4)) {
        case 0:
          return "method=\"Flag.GetValue\" param0=\"" + std::to_string(1 + any(4)) + "\"";
        case 1:
          return "method=\"Country.GetProductionPoints\" param0=\"1\"";
        case 2:
          return "method=\"System.GetRandomNumber\" param0=\"0\" param1=\"3\"";
        default:
          return "method=\"Country.IsActive\" param0=\"3\"";
      }
    };
    const char* ops[] = {"equals", "notEquals", "greater", "less"};
    auto condition = [&]() -> std::string {
      if (any(5) == 0) return "";
      std::string xml = any(2) ? "<and>" : "<or>";
      const bool isAnd = xml == "<and>";
      for (int k = 1 + any(2); k > 0; --k)
        xml += expression(operand(), ops[any(4)],
                          "constValue=\"" + std::to_string(any(3) * (any(2) ? 1 : 40)) + "\"");
      if (any(3) == 0)
        xml += "<or>" + expression(operand(), ops[any(4)], "constValue=\"" + std::to_string(any(3)) + "\"") +
               expression(operand(), ops[any(4)], "constValue=\"" + std::to_string(any(3)) + "\"") + "</or>";
      return xml + (isAnd ? "</and>" : "</or>");
    };
    auto effects = [&]() {
      std::string xml;
      for (int k = any(3); k > 0; --k) switch (any(5)) {
          case 0:
            xml += effectXml("Flag.SetValue", {1 + any(4), any(3)});
            break;
          case 1:
            xml += effectXml("Flag.ChangeValue", {1 + any(4), any(3) - 1});
            break;
          case 2:
            xml += effectXml("Country.ChangeProductionPoints", {1, 40 * (any(3) - 1)});
            break;
          case 3:
            xml += effectXml("Country.SetActive", {3, any(2)});
            break;
          default:
            xml += effectXml("Flag.SetValue", {9, any(3)});  // read by no condition
        }
      return xml;
    };
    std::string xml;
    for (int e = 0; e < 30; ++e) {
      std::vector<std::pair<int, std::string>> options;
      for (int o = 1 + any(2); o > 0; --o) options.emplace_back(any(4) * 10, effects());
      xml += scriptEvent(10 + any(24), 1 + any(3), any(3) == 0 ? 1 : 0, condition(), options);
    }
    EventsOnDisk d(xml);
    ASSERT_TRUE(d.result) << toUtf8(d.result.message);
    std::vector<std::pair<int, int>> ran[2];
    for (int side = 0; side < 2; ++side) {
      TurnGame g(2, 2, 3);
      g.country(3).isActive = seed % 2 == 0;
      seedRandom(seed);
      for (int check = 0; check < 3; ++check) {
        if (side == 0) {
          const size_t before = d.manager.history().size();
          runCheck(d.manager);
          ran[0].insert(ran[0].end(), d.manager.history().begin() + static_cast<std::ptrdiff_t>(before),
                        d.manager.history().end());
        } else {
          const std::vector<std::pair<int, int>> fired = scanFromTheFirstEvent(d.manager.events(), g.game());
          ran[1].insert(ran[1].end(), fired.begin(), fired.end());
        }
      }
    }
    EXPECT_EQ(ran[0], ran[1]);
  }
}

// The log switched off for a test whose hundreds of thousands of tests' lines would only slow it.
struct LogOff {
  bool was = consoleLog().isEnabled();
  LogOff() { consoleLog().setEnabled(false); }
  ~LogOff() { consoleLog().setEnabled(was); }
};

// An event first in the list reads a flag the last one sets; between them n events reading the
// game are tested again after each of n events changing it: n * n tests, past a check's work.
// The check ends at its budget and the next goes on from where it stopped, round the list, so the
// first event fires in the next check, as the scan from the first event fires it, and every event
// is tested in its turn.
std::string eventsPastACheckWork(int n) {
  const std::string pointsBelowZero =
      "<and>" +
      expression("method=\"Country.GetProductionPoints\" param0=\"1\"", "less", "constValue=\"0\"") +
      "</and>";
  std::string xml = scriptEvent(50, 1, 0, flagIs(5, 1), {{10, effectXml("Flag.SetValue", {6, 1})}});
  for (int i = 0; i < n; ++i) xml += scriptEvent(100 + i, 1, 0, pointsBelowZero, {{10, ""}});
  for (int i = 0; i < n; ++i)
    xml += scriptEvent(1000 + i, 1, 0, "", {{10, effectXml("Country.ChangeProductionPoints", {1, 1})}});
  xml += scriptEvent(5000, 1, 0, "", {{10, effectXml("Flag.SetValue", {5, 1})}});
  return xml;
}

TEST(EventFiring, ACheckPastItsWorkEndsAndTheNextGoesOnWhereItStopped) {
  const int n = 600;
  const std::string xml = eventsPastACheckWork(n);
  EventsOnDisk d(xml);
  ASSERT_TRUE(d.result) << toUtf8(d.result.message);
  LogOff logOff;
  std::vector<std::pair<int, int>> plain;
  {
    TurnGame g(2, 2, 1);
    for (int check = 0; check < 3; ++check) {
      const std::vector<std::pair<int, int>> fired = scanFromTheFirstEvent(d.manager.events(), g.game());
      plain.insert(plain.end(), fired.begin(), fired.end());
    }
  }
  TurnGame g(2, 2, 1);
  std::vector<int> checks[3];
  for (std::vector<int>& fired : checks) {
    fired = runCheck(d.manager);
    // The last test's work comes on top: the list of reads it walked, its option's effects.
    EXPECT_LT(d.manager.workInCheck(), kMostEventWorkPerCheck + 64);
  }
  // The first check fires what the scan from the first event fires, as far as it goes, and the
  // next goes on from the first event it left unsettled.
  EXPECT_GE(d.manager.workInCheck(), kMostEventWorkPerCheck);
  ASSERT_FALSE(checks[0].empty());
  for (size_t k = 0; k < checks[0].size(); ++k) EXPECT_EQ(checks[0][k], plain[k].first) << k;
  EXPECT_EQ(std::count(plain.begin(), plain.end(), std::pair{50, 1}), 3);
  // Event 50 fires in each later check, its flag set, and every event fires in its turn.
  EXPECT_EQ(std::count(checks[0].begin(), checks[0].end(), 50), 0);
  EXPECT_EQ(std::count(checks[1].begin(), checks[1].end(), 50), 1);
  EXPECT_EQ(std::count(checks[2].begin(), checks[2].end(), 50), 1);
  std::set<int> firedAtAll;
  for (const std::vector<int>& fired : checks) firedAtAll.insert(fired.begin(), fired.end());
  for (int i = 0; i < n; ++i) EXPECT_TRUE(firedAtAll.count(1000 + i)) << 1000 + i;
  EXPECT_TRUE(firedAtAll.count(5000));
}

// A game saved and reloaded after a check that ran out of work: the reloaded events, told where
// the next check begins (as a save keeps it, by the event's identity), fire in every later check
// what the events played straight on fire.
TEST(EventFiring, TheNextCheckBeginsWhereItStoppedAfterAReload) {
  const std::string xml = eventsPastACheckWork(600);
  LogOff logOff;
  std::vector<int> straight[2], reloaded[2];
  {
    EventsOnDisk d(xml);
    ASSERT_TRUE(d.result) << toUtf8(d.result.message);
    TurnGame g(2, 2, 1);
    for (std::vector<int>& fired : straight) {
      fired = runCheck(d.manager);
      if (&fired == &straight[0]) {
        ASSERT_NE(d.manager.nextCheckPlace(), sEventCheckPlace{});
      }
    }
  }
  TurnGame g(2, 2, 1);
  sEventCheckPlace kept;
  for (int check = 0; check < 2; ++check) {
    EventsOnDisk d(xml);  // the events of each reload, read afresh
    ASSERT_TRUE(d.result) << toUtf8(d.result.message);
    d.manager.resumeChecksAt(kept);
    EXPECT_EQ(d.manager.nextCheckPlace(), kept) << check;
    reloaded[check] = runCheck(d.manager);
    kept = d.manager.nextCheckPlace();
    EXPECT_EQ(reloaded[check], straight[check]) << check;
  }
}

// Events may share an ID: the place names which of them; one the list no longer holds begins at
// the first event.
TEST(EventFiring, TheCheckPlaceNamesWhichEventOfARepeatedId) {
  std::string xml;
  for (int id : {3, 7, 7, 7, 9}) xml += scriptEvent(id, 1, 0, "", {{10, ""}});
  EventsOnDisk d(xml);
  ASSERT_TRUE(d.result) << toUtf8(d.result.message);
  for (const sEventCheckPlace place :
       {sEventCheckPlace{7, 2}, sEventCheckPlace{7, 0}, sEventCheckPlace{9, 0}}) {
    d.manager.resumeChecksAt(place);
    EXPECT_EQ(d.manager.nextCheckPlace(), place);
  }
  for (const sEventCheckPlace place : {sEventCheckPlace{7, 3}, sEventCheckPlace{8, 0}, sEventCheckPlace{}}) {
    d.manager.resumeChecksAt(place);
    EXPECT_EQ(d.manager.nextCheckPlace(), sEventCheckPlace{});
  }
}

TEST(EventFiring, DateRange) {
  sEvent e;
  sGameDate now;
  now.impulse = 1;
  now.month = 9;
  now.year = 1939;
  EXPECT_TRUE(e.isInDateRange(now));
  e.beginDay = 1;
  e.beginMonth = 9;
  e.beginYear = 1939;
  EXPECT_TRUE(e.isInDateRange(now));
  e.beginYear = 1940;
  EXPECT_FALSE(e.isInDateRange(now));
  e.beginYear = 1939;
  e.endDay = 1;
  e.endMonth = 9;
  e.endYear = 1939;
  EXPECT_TRUE(e.isInDateRange(now));  // both dates equal: only that day
  now.month = 10;
  EXPECT_FALSE(e.isInDateRange(now));
}

TEST(AutoEvents, RoundTripAndErrors) {
  cAutoEventsRepository r;
  EXPECT_TRUE(r.addIfAbsent(5, 2));
  EXPECT_TRUE(r.addIfAbsent(7, 1));
  EXPECT_FALSE(r.addIfAbsent(5, 3));
  EXPECT_EQ(r.csvText(), "5;2\n7;1\n");
  fs::path dir = fs::temp_directory_path() / "vh_auto_events";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_TRUE(r.saveCsv(dir));
  cAutoEventsRepository back;
  ASSERT_TRUE(back.loadCsv(pathToWide(dir) + L"\\%s"));
  EXPECT_EQ(back.pairs(), r.pairs());
  // A save without the file: an empty list.
  fs::remove(dir / "auto_events.csv");
  ASSERT_TRUE(back.loadCsv(pathToWide(dir) + L"\\%s"));
  EXPECT_TRUE(back.pairs().empty());
  EXPECT_TRUE(back.readCsvText("# header\n9;4\r\n", L"f"));
  EXPECT_EQ(back.pairs(), (std::vector<std::pair<int, int>>{{9, 4}}));
  EXPECT_FALSE(back.readCsvText("5;2;9\n", L"f"));
  EXPECT_EQ(back.pairs(), (std::vector<std::pair<int, int>>{{9, 4}}));  // a refused file changes nothing
  // A field is read as its leading integer, 0 without one: the list is only the computer's
  // preferences, so a damaged line does not refuse the save.
  EXPECT_TRUE(back.readCsvText("x;2\n7abc;99999999999\n", L"f"));
  EXPECT_EQ(back.pairs(), (std::vector<std::pair<int, int>>{{0, 2}, {7, 2147483647}}));
  // A file that is there but not read is told with its reason; only a missing one is no list.
  fs::create_directories(dir / "auto_events.csv");
  sLoadResult refused = back.loadCsv(pathToWide(dir) + L"\\%s");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.message.find(pathToWide(dir / "auto_events.csv") + L": a folder"), std::wstring::npos)
      << toUtf8(refused.message);
  fs::remove(dir / "auto_events.csv");
  // A folder that cannot take the file fails the save.
  EXPECT_FALSE(r.saveCsv(dir / "missing" / "deeper"));
  fs::remove_all(dir);
  // The preferred option: the first of equal maxima; none above -1 records no option (-1), never
  // another event's choice.
  sEvent a = weighted({40, 60, 60}), b = weighted({-1}), c = weighted({});
  a.eventID = 1;
  b.eventID = 2;
  c.eventID = 3;
  EXPECT_EQ(preferredOptionsOf({a, b}), (std::vector<std::pair<int, int>>{{1, 2}, {2, -1}}));
  EXPECT_EQ(preferredOptionsOf({c, a}), (std::vector<std::pair<int, int>>{{3, -1}, {1, 2}}));
}

}  // namespace
