// Saved games: the name sanitiser, the safe folder swap, the save writer and the game object's
// own files (Info.ini, flags, player places, fog of war, the cities' supply and convoy info).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/compiler_quirks.h"
#include "base/format.h"
#include "base/ini_file.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/string_base.h"
#include "countries/world.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "game/save_files.h"
#include "game/save_writer.h"
#include "test_paths.h"
#include "test_util.h"
#include "units/unit.h"
#include "units/unit_creation.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

struct FaultHookReset {
  ~FaultHookReset() { setWriteFaultHook({}); }
};

struct SaveRootsReset {
  ~SaveRootsReset() { cSaveGameWriter::setSaveRoots({}, {}); }
};

// The writer's messages to the player are caught here instead of opening dialogs.
struct SaveMessagesCaught {
  static inline int count = 0;
  static inline std::vector<std::wstring> texts;
  struct Messages : cLoggedGameMessages {
    void pushTextDialog(std::wstring_view text, std::wstring_view, int, std::function<void()>) override {
      ++count;
      texts.emplace_back(text);
    }
  } messages;
  tScopedService<iGameMessages> scoped{gameMessagesSlot(), messages};
  SaveMessagesCaught() {
    count = 0;
    texts.clear();
  }
  SaveMessagesCaught(const SaveMessagesCaught&) = delete;
  SaveMessagesCaught& operator=(const SaveMessagesCaught&) = delete;
};

// A small game: three countries, a 6 x 4 map with one land row, two cities.
struct SmallGame {
  vhtest::World w;
  SmallGame() {
    w.add({{L"Britannia", 4, 0, 0, 0, 0}, {L"Gallia", 1, 0, 0, 0, 0}, {L"Germania", 5, 0, 0, 0, 0}});
    w.game->map = std::make_unique<cMap>(6, 4);
    for (int c = 0; c < 6; ++c) w.game->map->getHex(c, 1)->terrain = HT_PLAIN;
    for (auto [col, name] : {std::pair{1, L"Londinium"}, std::pair{4, L"Lutetia"}}) {
      auto city = std::make_unique<cCity>();
      city->col = col;
      city->row = 1;
      city->name = name;
      w.game->cities.push_back(std::move(city));
    }
    placeCitiesOnMap();
  }
};

// The small game saved by a writer into a temporary saves folder, its messages caught.
struct SavingGame {
  SmallGame g;
  SaveRootsReset roots;
  SaveMessagesCaught messages;
  const fs::path saves = g.w.dir / "Saves", pbemSaves = g.w.dir / "PBEM Saves";
  cSaveGameWriter writer;
  SavingGame() {
    cSaveGameWriter::setSaveRoots(saves, pbemSaves);
    g.w.game->scenarioName = L"no such scenario";
  }
};

}  // namespace

TEST(SaveNames, OneSanitiserForSaveNames) {
  struct Row {
    std::wstring name;
    const wchar_t* folder;  // nullptr: refused
  } rows[] = {
      {L"..", nullptr},
      {L".", nullptr},
      {L"a/b", nullptr},
      {L"a\\b", nullptr},
      {L"%s", nullptr},
      {L"c:x", nullptr},
      {L"", nullptr},
      {L"tab\there", nullptr},
      {std::wstring(300, L'x'), nullptr},
      {std::wstring(100, L'x'), nullptr},  // checked below: exactly the limit passes
      {L"Foo", L"foo"},
      {L"foo", L"foo"},
      {L"Autosave 1939", L"autosave 1939"},
      {L"Blitz \u00c9T\u00c9 \u0141\u00f3d\u017a",
       L"blitz \u00e9t\u00e9 \u0142\u00f3d\u017a"},  // every letter alike
  };
  rows[9].folder = L"";
  for (const Row& r : rows) {
    std::wstring reason;
    std::optional<std::wstring> f = saveFolderName(r.name, &reason);
    if (!r.folder) {
      EXPECT_FALSE(f) << toUtf8(r.name);
      EXPECT_FALSE(reason.empty());
    } else {
      ASSERT_TRUE(f) << toUtf8(r.name) << " " << toUtf8(reason);
      if (*r.folder) {
        EXPECT_EQ(*f, r.folder);
      }
    }
  }
}

TEST(SaveNames, ScenarioMustBeAFolderDirectlyUnderTheList) {
  vhtest::TempDir dir;
  fs::create_directories(dir / "scenarios" / "Sample1939");
  fs::create_directories(dir / "elsewhere");
  vhtest::writeFile(dir / "scenarios" / "plain.txt", "x");
  fs::create_directory_symlink(dir / "elsewhere", dir / "scenarios" / "link");
  fs::path root = dir / "scenarios";
  EXPECT_TRUE(scenarioFolder(root, L"Sample1939"));
  EXPECT_TRUE(scenarioFolder(root, L"sample1939")) << "names match the disk case-insensitively";
  for (const wchar_t* bad : {L"..", L"../elsewhere", L"missing", L"plain.txt", L"link", L"", L"%s"})
    EXPECT_FALSE(scenarioFolder(root, bad)) << toUtf8(bad);
}

TEST(SaveNames, ListedFilesStayInsideTheirScenario) {
  vhtest::TempDir dir;
  fs::create_directories(dir / "sc" / "events");
  vhtest::writeFile(dir / "sc" / "events" / "a.xml", "x");
  std::optional<fs::path> ok = fileInsideFolder(dir / "sc", L"events\\a.xml");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, dir / "sc" / "events" / "a.xml");
  const std::wstring longName(256, L'a'), manyFolders = L"events" + std::wstring(4096, L'\\') + L"a.xml";
  // Within both length limits, but each part is one more lookup below all the ones before it.
  std::wstring manyParts;
  for (int i = 0; i < 2000; ++i) manyParts += L"a\\";
  manyParts += L"a.xml";
  for (const std::wstring& bad : {std::wstring(L"../x.xml"), std::wstring(L"events/../../x.xml"),
                                  std::wstring(L"/etc/passwd"), std::wstring(L"\\x"), std::wstring(L"c:\\x"),
                                  std::wstring(), std::wstring(L"a%s.xml"), longName, manyFolders, manyParts})
    EXPECT_FALSE(fileInsideFolder(dir / "sc", bad)) << toUtf8(bad.substr(0, 40));
  std::wstring why;
  EXPECT_FALSE(fileInsideFolder(dir / "sc", manyParts, &why));
  EXPECT_EQ(why, L"the file name has too many parts");
  std::wstring deepest;
  for (int i = 0; i < 255; ++i) deepest += L"a\\";
  EXPECT_TRUE(fileInsideFolder(dir / "sc", deepest + L"a.xml")) << "256 parts are still a name";
}

TEST(SafeFolder, AFailureMidWayLeavesThePreviousFolderWhole) {
  vhtest::TempDir dir;
  FaultHookReset reset;
  fs::path dest = dir / "save";
  auto writeThree = [](const std::string& tag) {
    return [tag](const fs::path& tmp) {
      for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
        sLoadResult r = writeFileChecked(tmp / name, tag + name);
        if (!r) return r;
      }
      return sLoadResult::success();
    };
  };
  ASSERT_TRUE(replaceFolder(dest, writeThree("one ")).ok());
  vhtest::writeFile(dest / "stale.txt", "old");
  setWriteFaultHook([](const fs::path& p) { return p.filename() == "b.csv"; });
  sLoadResult r = replaceFolder(dest, writeThree("two "));
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find(L"b.csv"), std::wstring::npos) << toUtf8(r.message);
  EXPECT_EQ(vhtest::readFile(dest / "a.csv"), "one a.csv");
  EXPECT_EQ(vhtest::readFile(dest / "c.csv"), "one c.csv");
  EXPECT_TRUE(fs::exists(dest / "stale.txt"));
  size_t entries = 0;
  for (auto it = fs::directory_iterator(dir.path()); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary folder is left behind";

  setWriteFaultHook({});
  ASSERT_TRUE(replaceFolder(dest, writeThree("three ")).ok());
  EXPECT_EQ(vhtest::readFile(dest / "b.csv"), "three b.csv");
  EXPECT_FALSE(fs::exists(dest / "stale.txt")) << "no file of the earlier save survives";
}

// Both ways of putting the new folder in place, the exchange of the two names and the two
// renames, leave the new files under the name and nothing hidden beside it.
TEST(SafeFolder, ExchangeAndTwoRenamesLeaveNothingBehind) {
  for (bool refuse : {false, true}) {
    vhtest::TempDir dir;
    exchangeRefused() = refuse;
    const fs::path dest = dir / "Save";
    auto one = [](const char* text) {
      return [text](const fs::path& t) { return writeFileChecked(t / "a.csv", text); };
    };
    ASSERT_TRUE(replaceFolder(dest, one("first")).ok());
    ASSERT_TRUE(replaceFolder(dest, one("second")).ok());
    exchangeRefused() = false;
    EXPECT_EQ(vhtest::readFile(dest / "a.csv"), "second") << refuse;
    size_t entries = 0;
    for (auto it = fs::directory_iterator(dir.path()); it != fs::directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 1u) << refuse;
  }
}

// A folder's entries other than the listed ones (hidden leftovers of a save).
std::vector<std::string> entriesBut(const fs::path& folder, const std::vector<std::string>& listed) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (std::find(listed.begin(), listed.end(), e.path().filename().string()) == listed.end())
      out.push_back(e.path().filename().string());
  return out;
}

// The steps of a replacement as its hook saw them, in order, on whichever thread took them.
struct StepLog {
  struct Step {
    eFolderStep step;
    fs::path path;
  };
  std::mutex lock;
  std::vector<Step> steps;
  // A step that fails, for the file or folder of that name (any when empty).
  std::optional<eFolderStep> failing;
  std::string failingName;
  StepLog() {
    setFolderStepHook([this](eFolderStep step, const fs::path& p) {
      std::lock_guard<std::mutex> g(lock);
      steps.push_back({step, p});
      return failing && step == *failing && (failingName.empty() || p.filename() == failingName);
    });
  }
  ~StepLog() { setFolderStepHook({}); }
  StepLog(const StepLog&) = delete;
  StepLog& operator=(const StepLog&) = delete;
  std::vector<Step> taken() {
    std::lock_guard<std::mutex> g(lock);
    return std::exchange(steps, {});
  }
};

// Files a save writes through the checked writer, and a country's constants written by
// replacement (and read back) inside the folder being filled.
sLoadResult writeManyFiles(const fs::path& t, const std::string& text) {
  VH_GCC12_FALSE_RESTRICT_BEGIN;
  for (int i = 0; i < 28; ++i)
    if (sLoadResult r = writeFileChecked(t / ("f" + std::to_string(i) + ".csv"), text); !r) return r;
  VH_GCC12_FALSE_RESTRICT_END;
  if (!writeFileReplacing(t / "consts_Britannia.ini", "[A]\r\n" + text))
    return sLoadResult::cannotWrite(L"not written");
  if (vhtest::readFile(t / "consts_Britannia.ini") != "[A]\r\n" + text)
    return sLoadResult::cannotWrite(L"not read back");
  return sLoadResult::success();
}

// A child process that starts a replacement of dest in the background, each of whose files waits
// the pause before it is written, and then ends as end says (told whether it started). The parent
// gets the child's id.
pid_t childSavingSlowly(const fs::path& dest, std::chrono::milliseconds pause, void (*end)(bool started)) {
  // An earlier test's replacement, ended but not joined, is joined here: the child, which has no
  // such thread, would fail to join it before its own.
  waitForFolderReplacements();
  const pid_t child = ::fork();
  if (child != 0) return child;
  setFolderStepHook([pause](eFolderStep step, const fs::path&) {
    if (step == eFolderStep::kWriteFile) std::this_thread::sleep_for(pause);
    return false;
  });
  end(startFolderReplacement(dest, [](const fs::path& t) { return writeManyFiles(t, "last"); }).ok());
  std::_Exit(4);
}

// A save waits for its own files only, whichever way it is put in place: each file written and
// its data synced (the constants written by replacement too), then the folder's names, then the
// folder put in place, then the parent synced; one sync call each. A file written alone is
// synced itself.
TEST(SafeFolder, EachFileIsSyncedThenTheFolderThenThePlaceThenTheParent) {
  for (bool refuse : {false, true}) {
    vhtest::TempDir dir;
    exchangeRefused() = refuse;
    StepLog log;
    const fs::path dest = dir / "Save";
    for (int save = 0; save < 2; ++save) {  // the first save makes the folder, the second replaces it
      const uint64_t before = syncCallCount();
      ASSERT_TRUE(replaceFolder(dest, [](const fs::path& t) { return writeManyFiles(t, "x"); }).ok());
      const std::vector<StepLog::Step> steps = log.taken();
      EXPECT_EQ(syncCallCount() - before, 29u + 2u) << refuse << save;
      std::set<std::string> written, synced;
      size_t at = 0;
      for (; at < steps.size() && steps[at].step <= eFolderStep::kSyncFile; ++at) {
        const std::string name = steps[at].path.filename().string();
        if (steps[at].step == eFolderStep::kWriteFile) {
          EXPECT_EQ(synced.count(name), 0u) << name << " is written before it is synced";
          written.insert(name);
        } else {
          synced.insert(name);
        }
      }
      EXPECT_EQ(written.size(), 28u) << refuse << save;
      std::set<std::string> onDisk;
      for (const auto& e : fs::directory_iterator(dest)) onDisk.insert(e.path().filename().string());
      EXPECT_EQ(synced, onDisk) << "every file of the save, and no other, is synced";
      ASSERT_EQ(steps.size(), at + 3) << refuse << save;
      EXPECT_EQ(steps[at].step, eFolderStep::kSyncFolder);
      EXPECT_EQ(steps[at].path.parent_path(), dir.path()) << "the new folder beside the save";
      EXPECT_NE(steps[at].path, dest);
      EXPECT_EQ(steps[at + 1].step, eFolderStep::kPutInPlace);
      EXPECT_EQ(steps[at + 1].path, dest);
      EXPECT_EQ(steps[at + 2].step, eFolderStep::kSyncParent);
      EXPECT_EQ(steps[at + 2].path, dir.path());
    }
    exchangeRefused() = false;
    EXPECT_EQ(vhtest::readFile(dest / "f27.csv"), "x");
    const uint64_t before = syncCallCount();
    ASSERT_TRUE(writeFileChecked(dir / "alone.txt", "y").ok());
    ASSERT_TRUE(writeFileReplacing(dir / "alone.ini", "z"));
    EXPECT_EQ(syncCallCount() - before, 2u);
  }
}

// Whichever step the disk refuses, the save before stays whole and the failure names the file
// or folder and the reason; nothing hidden is left beside it. A parent that cannot be synced after
// the rename is a failure too, never told as a success.
TEST(SafeFolder, AFailureAtAnyStepKeepsThePreviousSaveAndSaysSo) {
  struct Row {
    eFolderStep step;
    const char* name;  // of the file or folder the step fails for; "" the new folder
    const char* reason;
  } rows[] = {
      {eFolderStep::kWriteFile, "f3.csv", "cannot be written"},
      {eFolderStep::kSyncFile, "f27.csv", "cannot be flushed"},
      {eFolderStep::kSyncFile, "consts_Britannia.ini", "cannot be flushed"},
      {eFolderStep::kSyncFolder, "", "the folder cannot be flushed"},
      {eFolderStep::kPutInPlace, "Save", "cannot be put in place"},
  };
  for (bool refuse : {false, true})
    for (const Row& row : rows) {
      vhtest::TempDir dir;
      exchangeRefused() = refuse;
      const fs::path dest = dir / "Save";
      ASSERT_TRUE(replaceFolder(dest, [](const fs::path& t) { return writeManyFiles(t, "old"); }).ok());
      StepLog log;
      log.failing = row.step;
      log.failingName = row.name;
      const sLoadResult r = replaceFolder(dest, [](const fs::path& t) { return writeManyFiles(t, "new"); });
      exchangeRefused() = false;
      const std::string shown = std::to_string(static_cast<int>(row.step)) + " " + row.name + " " +
                                std::to_string(refuse) + ": " + toUtf8(r.message);
      EXPECT_FALSE(r.ok()) << shown;
      EXPECT_NE(toUtf8(r.message).find(row.reason), std::string::npos) << shown;
      EXPECT_NE(toUtf8(r.message).find(*row.name ? row.name : ".Save.new-"), std::string::npos) << shown;
      for (const auto& e : fs::directory_iterator(dest))
        EXPECT_EQ(vhtest::readFile(e.path()).find("new"), std::string::npos) << shown << " " << e.path();
      EXPECT_EQ(vhtest::readFile(dest / "f3.csv"), "old") << shown;
      EXPECT_EQ(entriesBut(dir.path(), {"Save"}), std::vector<std::string>{}) << shown;
    }
  vhtest::TempDir dir;
  StepLog log;
  log.failing = eFolderStep::kSyncParent;
  log.failingName = dir.path().filename().string();
  const sLoadResult r =
      replaceFolder(dir / "Save", [](const fs::path& t) { return writeManyFiles(t, "new"); });
  EXPECT_FALSE(r.ok());
  EXPECT_NE(toUtf8(r.message).find("the folder cannot be flushed"), std::string::npos) << toUtf8(r.message);
}

// A replacement started in the background hands its files over and returns before any of them
// is on the disk; a later replacement of the same folder waits for it, so the later files win,
// and the earlier outcome is given once.
TEST(SafeFolderInBackground, ReturnsBeforeTheDiskAndALaterReplacementWaits) {
  vhtest::TempDir dir;
  const fs::path dest = dir / "Save";
  std::vector<std::string> order;
  {
    vhtest::SaveGate gate;
    ASSERT_TRUE(
        startFolderReplacement(dest, [](const fs::path& t) { return writeManyFiles(t, "first"); }).ok());
    ASSERT_TRUE(gate.reached());
    EXPECT_FALSE(fs::exists(dest)) << "nothing is in place before the disk is done";
    EXPECT_FALSE(takeFinishedReplacement()) << "still in flight";
    gate.releaseAfter(std::chrono::milliseconds(50));
    ASSERT_TRUE(replaceFolder(dest, [](const fs::path& t) { return writeManyFiles(t, "second"); }).ok());
  }
  EXPECT_EQ(vhtest::readFile(dest / "f0.csv"), "second");
  EXPECT_EQ(vhtest::readFile(dest / "consts_Britannia.ini"), "[A]\r\nsecond");
  EXPECT_EQ(entriesBut(dir.path(), {"Save"}), std::vector<std::string>{});
  const std::optional<sLoadResult> first = takeFinishedReplacement();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->ok()) << toUtf8(first->message);
  EXPECT_FALSE(takeFinishedReplacement()) << "given once";
}

// A replacement that fails on its thread leaves the previous folder whole and gives its failure,
// naming the file, once it has ended.
TEST(SafeFolderInBackground, AFailureKeepsThePreviousFolderAndIsGiven) {
  vhtest::TempDir dir;
  const fs::path dest = dir / "Save";
  ASSERT_TRUE(replaceFolder(dest, [](const fs::path& t) { return writeManyFiles(t, "old"); }).ok());
  StepLog log;
  log.failing = eFolderStep::kSyncFile;
  log.failingName = "f9.csv";
  ASSERT_TRUE(startFolderReplacement(dest, [](const fs::path& t) { return writeManyFiles(t, "new"); }).ok());
  waitForFolderReplacements();
  const std::optional<sLoadResult> r = takeFinishedReplacement();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->ok());
  EXPECT_NE(toUtf8(r->message).find("f9.csv"), std::string::npos) << toUtf8(r->message);
  EXPECT_EQ(vhtest::readFile(dest / "f9.csv"), "old");
  EXPECT_EQ(entriesBut(dir.path(), {"Save"}), std::vector<std::string>{});
}

// A process that ends while a replacement is being written (the game closed right after the end
// of a turn) ends only once it is in place: no save is lost to a quick exit.
TEST(SafeFolderInBackground, TheProcessExitWaitsForTheSaveInFlight) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "fork of a threaded process under ThreadSanitizer";
#endif
  vhtest::TempDir dir;
  const fs::path dest = dir / "Save";
  // Every file slow to write: the exit comes long before the last one.
  const pid_t child = childSavingSlowly(dest, std::chrono::milliseconds(10),
                                        [](bool started) { std::exit(started ? 0 : 3); });
  ASSERT_GE(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(vhtest::readFile(dest / "f27.csv"), "last");
  EXPECT_EQ(entriesBut(dir.path(), {"Save"}), std::vector<std::string>{});
}

// A second copy of the game starting while the first writes a save leaves the folder being
// written; once the writer has ended, however it ended (a crash, here a child process that ends
// inside its save), its leftovers are recovered as an interrupted save's are.
TEST(SafeFolderInBackground, AStartUpLeavesTheFolderAnotherGameIsWriting) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  const fs::path saves = dir / "Saves", dest = saves / "Save";
  ASSERT_TRUE(replaceFolder(dest, [](const fs::path& t) { return writeManyFiles(t, "old"); }).ok());
  {
    vhtest::SaveGate gate;
    ASSERT_TRUE(
        startFolderReplacement(dest, [](const fs::path& t) { return writeManyFiles(t, "new"); }).ok());
    ASSERT_TRUE(gate.reached());
    const std::vector<std::string> writing = entriesBut(saves, {"Save"});
    ASSERT_EQ(writing.size(), 1u);
    EXPECT_EQ(recoverInterruptedFolders(saves), 0);
    EXPECT_EQ(entriesBut(saves, {"Save"}), writing) << "the folder being written is left";
    EXPECT_NE(vhtest::readLogText().find(L"another running game is writing a save in"), std::wstring::npos);
    gate.release();
  }
  const std::optional<sLoadResult> written = takeFinishedReplacement();
  ASSERT_TRUE(written);
  EXPECT_TRUE(written->ok()) << toUtf8(written->message);
  EXPECT_EQ(vhtest::readFile(dest / "f27.csv"), "new");
#if !defined(__SANITIZE_THREAD__)  // no fork of a threaded process under ThreadSanitizer
  // Stopped for good inside its save: the process ends with the folder half written.
  const pid_t child = childSavingSlowly(dest, std::chrono::seconds(60), [](bool) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::_Exit(0);
  });
  ASSERT_GE(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(entriesBut(saves, {"Save"}).size(), 1u) << "the crashed game's half-written folder";
  EXPECT_EQ(recoverInterruptedFolders(saves), 1);
  EXPECT_EQ(entriesBut(saves, {"Save"}), std::vector<std::string>{});
  EXPECT_EQ(vhtest::readFile(dest / "f27.csv"), "new");
#endif
}

// A process ended inside a save leaves hidden folders; the next start puts a lone old folder
// back under its name and removes the rest.
TEST(SafeFolder, StartUpRecoversInterruptedSaves) {
  vhtest::TempDir dir;
  auto folder = [&](const char* name, const char* text) {
    fs::create_directories(dir / name);
    vhtest::writeFile(dir / name / "a.csv", text);
  };
  folder(".Lost.old-123", "lost");  // killed between the renames: no "Lost"
  folder("Kept", "new");            // killed after them: the old one is left over
  folder(".Kept.old-77", "old");
  folder(".Half.new-5", "half");  // killed while writing
  folder(".hidden", "mine");      // not ours
  folder(".Odd.old-x1", "odd");   // no number: not ours either
  vhtest::writeFile(dir / ".File.old-9", "a file");
  EXPECT_EQ(recoverInterruptedFolders(dir.path()), 3);
  EXPECT_EQ(vhtest::readFile(dir / "Lost" / "a.csv"), "lost");
  EXPECT_EQ(vhtest::readFile(dir / "Kept" / "a.csv"), "new");
  EXPECT_FALSE(fs::exists(dir / ".Lost.old-123"));
  EXPECT_FALSE(fs::exists(dir / ".Kept.old-77"));
  EXPECT_FALSE(fs::exists(dir / ".Half.new-5"));
  EXPECT_TRUE(fs::exists(dir / ".hidden"));
  EXPECT_TRUE(fs::exists(dir / ".Odd.old-x1"));
  EXPECT_TRUE(fs::exists(dir / ".File.old-9"));
  EXPECT_EQ(recoverInterruptedFolders(dir.path()), 0);
  EXPECT_EQ(recoverInterruptedFolders(dir / "missing"), 0);
}

TEST(SafeFolder, AReadOnlyParentIsReportedNotClaimed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  vhtest::TempDir dir;
  fs::create_directory(dir / "ro");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  sLoadResult r = replaceFolder(dir / "ro" / "save", [](const fs::path&) { return sLoadResult::success(); });
  fs::permissions(dir / "ro", fs::perms::owner_all);
  EXPECT_FALSE(r.ok());
}

// Every name is saved or refused at once with its reason: the limit is 100 characters (UTF-16
// units) and, for the folder and its hidden siblings, 241 bytes of UTF-8.
TEST(SaveWriter, NamesAroundTheLimitsAreSavedOrRefusedWithTheReason) {
  SmallGame g;
  SaveRootsReset roots;
  SaveMessagesCaught messages;
  cSaveGameWriter::setSaveRoots(g.w.dir / "Saves", g.w.dir / "PBEM Saves");
  g.w.game->scenarioName = L"no such scenario";
  auto times = [](std::wstring_view unit, size_t n) {
    std::wstring out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
  };
  const std::wstring cjk = L"\u6c34", accented = L"\u00e9", emoji = L"\U0001F3B2";
  struct Row {
    std::wstring name;
    const char* refusal;  // nullptr: saved
  } rows[] = {
      {times(L"a", 100), nullptr},        {times(L"a", 101), "too long"},
      {times(accented, 100), nullptr},                                // 200 bytes
      {times(accented, 101), "too long"}, {times(cjk, 80), nullptr},  // 240 bytes
      {times(cjk, 80) + L"a", nullptr},                               // 241
      {times(cjk, 80) + L"ab", "bytes"},                              // 242
      {times(cjk, 81), "bytes"},                                      // 243
      {times(cjk, 83), "bytes"},                                      // 249
      {times(cjk, 85), "bytes"},                                      // 255
      {times(cjk, 100), "bytes"},                                     // 300
      {times(emoji, 50), nullptr},                                    // 100 units, 200 bytes
      {times(emoji, 51), "too long"},                                 // 102 units
      {times(emoji, 60), "too long"},                                 // 240 bytes but 120 units
  };
  cSaveGameWriter writer;
  for (const Row& row : rows) {
    const std::string shown =
        std::to_string(row.name.size()) + " units, " + std::to_string(toUtf8(row.name).size()) + " bytes";
    sLoadResult r = writer.saveGame(row.name, true);
    if (!row.refusal) {
      EXPECT_TRUE(r.ok()) << shown << ": " << toUtf8(r.message);
      EXPECT_TRUE(writer.saveExists(row.name)) << shown;
    } else {
      EXPECT_FALSE(r.ok()) << shown;
      EXPECT_NE(toUtf8(r.message).find(row.refusal), std::string::npos) << shown << ": " << toUtf8(r.message);
    }
  }
  for (const auto& e : fs::directory_iterator(g.w.dir / "Saves"))
    EXPECT_NE(e.path().filename().string()[0], '.') << "nothing hidden is left: " << e.path();
  // The folder swap itself refuses a name with no room for its hidden siblings.
  const fs::path tooLong = g.w.dir / std::string(242, 'x');
  sLoadResult r = replaceFolder(tooLong, [](const fs::path&) { return sLoadResult::success(); });
  EXPECT_FALSE(r.ok());
  EXPECT_NE(toUtf8(r.message).find("too long"), std::string::npos) << toUtf8(r.message);
}

// Only a country with rule constants of its own gives a save a file named after it: a name too
// long for that file (a country name may have 99 characters, "consts_" and ".ini" add 11) or one
// that names no file stops no save while the country has none. With constants of its own, a name
// too long for its file refuses the save, and one that names no file leaves the file out.
TEST(SaveWriter, OnlyACountryWithConstantsOfItsOwnGivesTheSaveAFileOfItsName) {
  SavingGame s;
  const std::wstring longName(95, L'x');
  const struct {
    const char* what;
    std::wstring name;
    bool ownConstants;
    bool saved;
    std::string file;  // the consts file in the save, if any
  } rows[] = {
      {"a long name without constants", longName, false, true, ""},
      {"a long name with constants", longName, true, false, ""},
      {"a name that names no file, without constants", L"Nord/mark", false, true, ""},
      {"a name that names no file, with constants", L"Nord/mark", true, true, ""},
      {"a short name with constants", L"Nordmark", true, true, "consts_Nordmark.ini"},
  };
  for (const auto& row : rows) {
    fs::remove_all(s.saves);
    cCountry& c = s.g.w.c(1);
    c.name = row.name;
    c.consts = s.g.w.game->consts;
    if (row.ownConstants) s.g.w.setCountryConst(1, "Nuke/RangeOfDestruction", "9");
    sLoadResult r = s.writer.saveGame(L"constants", true);
    EXPECT_EQ(r.ok(), row.saved) << row.what << ": " << toUtf8(r.message);
    if (!row.saved) {
      EXPECT_NE(toUtf8(r.message).find("the constants file of " + toUtf8(row.name) + " cannot be written"),
                std::string::npos)
          << row.what << ": " << toUtf8(r.message);
      continue;
    }
    std::vector<std::string> consts;
    std::error_code ec;
    for (fs::directory_iterator it(s.saves / "constants", ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().starts_with("consts_"))
        consts.push_back(it->path().filename().string());
    EXPECT_EQ(consts, row.file.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.file})
        << row.what;
  }
}

// A read-only save is not replaced: the player is told, the old save stays whole and visible.
TEST(SafeFolder, AReadOnlySaveIsToldAndLeftWhole) {
  vhtest::TempDir dir;
  const fs::path dest = dir / "save";
  auto one = [](const char* text) {
    return [text](const fs::path& t) { return writeFileChecked(t / "a.csv", text); };
  };
  ASSERT_TRUE(replaceFolder(dest, one("first")).ok());
  fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_exec);
  for (bool refuse : {false, true}) {
    exchangeRefused() = refuse;
    sLoadResult r = replaceFolder(dest, one("second"));
    exchangeRefused() = false;
    EXPECT_FALSE(r.ok()) << refuse;
    EXPECT_NE(toUtf8(r.message).find("read-only"), std::string::npos) << toUtf8(r.message);
    EXPECT_EQ(vhtest::readFile(dest / "a.csv"), "first");
    EXPECT_EQ(entriesBut(dir.path(), {"save"}), std::vector<std::string>{});
  }
  fs::permissions(dest, fs::perms::owner_all);
}

// A game is saved holding as much of a kind as the table allows, and play makes not one more; a
// game grown past it by other means is not saved: a save the game could not read back is refused,
// told, and writes nothing.
TEST(SaveWriter, AGameHoldingMoreOfAKindThanTheTableAllowsIsNotSaved) {
  SavingGame s;
  sNewUnit infantry;
  infantry.ownerId = 1;
  for (int i = 0; i < limits::kMostLandUnits; ++i) ASSERT_TRUE(addLandUnitToReserve(infantry));
  ASSERT_TRUE(s.writer.saveGame(L"full", true).ok());
  EXPECT_FALSE(addLandUnitToReserve(infantry));
  s.g.w.game->reservePool.push_back(std::make_unique<cJednostkaLadowa>());
  const sLoadResult r = s.writer.saveGame(L"over", true);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find(
                wformat(L"the game cannot be saved: it holds %i land units, more than the %i a game may hold",
                        limits::kMostLandUnits + 1, limits::kMostLandUnits)),
            std::wstring::npos)
      << toUtf8(r.message);
  EXPECT_FALSE(s.writer.saveExists(L"over"));
}

// A name starting with '.' would make a hidden folder: never listed by the saves' lists, and at
// the next start taken for a save stopped half-way (".x.new-12" removed, ".y.old-7" renamed "y").
// Such a name is refused with the reason and nothing is written; a dot elsewhere is a name.
TEST(SaveWriter, ANameStartingWithADotIsRefused) {
  SavingGame s;
  cSaveGameWriter& writer = s.writer;
  ASSERT_TRUE(writer.saveGame(L"y", true).ok());
  for (const wchar_t* name : {L".x", L".x.new-12", L".y.old-7", L"..hidden"}) {
    sLoadResult r = writer.saveGame(name, false);
    EXPECT_FALSE(r.ok()) << toUtf8(name);
    EXPECT_NE(toUtf8(r.message).find("starts with '.'"), std::string::npos) << toUtf8(r.message);
    EXPECT_FALSE(writer.saveExists(name)) << toUtf8(name);
    EXPECT_FALSE(writer.savePbemGame(name).ok()) << toUtf8(name);
  }
  EXPECT_EQ(recoverInterruptedFolders(s.saves), 0);
  EXPECT_EQ(entriesBut(s.saves, {"y"}), std::vector<std::string>{});
  for (const wchar_t* name : {L"x.new-12", L"v1.0."}) {
    EXPECT_TRUE(writer.saveGame(name, true).ok()) << toUtf8(name);
    EXPECT_TRUE(fs::is_directory(s.saves / toUtf8(name))) << toUtf8(name);
  }
  EXPECT_EQ(recoverInterruptedFolders(s.saves), 0);
}

// A refusal says what is wrong with what and shows no invisible character: a name's control and
// formatting characters are named by their code and never printed; a saves folder that cannot be
// used is told as the folder's trouble, never blamed on the name.
TEST(SaveWriter, RefusalsSayWhatIsWrongWithWhatInVisibleWords) {
  SavingGame s;
  cSaveGameWriter& writer = s.writer;
  const fs::path &saves = s.saves, &pbemSaves = s.pbemSaves;
  const struct {
    wchar_t raw;
    const char* code;
  } characters[] = {
      {L'\t', "U+0009"},     {L'\n', "U+000A"},     {L'\x1b', "U+001B"},   {L'\x7f', "U+007F"},
      {L'\x85', "U+0085"},   {L'\x9b', "U+009B"},   {L'\xad', "U+00AD"},   {L'\x200b', "U+200B"},
      {L'\x200f', "U+200F"}, {L'\x2028', "U+2028"}, {L'\x202e', "U+202E"}, {L'\x2066', "U+2066"},
      {L'\xfeff', "U+FEFF"},
  };
  for (const auto& c : characters) {
    const std::wstring name = std::wstring(L"Blitz") + c.raw + L"krieg";
    sLoadResult r = writer.saveGame(name, false);
    EXPECT_FALSE(r.ok()) << c.code;
    const std::string message = toUtf8(r.message);
    EXPECT_NE(message.find("the save name \"Blitz<" + std::string(c.code) + ">krieg\" is refused"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(std::string("character ") + c.code), std::string::npos) << message;  // the reason
    EXPECT_EQ(r.message.find(c.raw), std::wstring::npos) << c.code << ": " << message;
  }
  EXPECT_TRUE(!fs::exists(saves) || fs::is_empty(saves)) << "nothing was written";
  // Visible letters of any script are no refusal.
  EXPECT_TRUE(writer.saveGame(L"\u05e9\u05de\u05d5\u05e8 \u0645\u062d\u0641\u0648\u0638", true).ok());

  // The saves folder is a file, or a link that leads round in a circle.
  fs::remove_all(saves);
  vhtest::writeFile(saves, "not a folder");
  fs::remove_all(pbemSaves);
  fs::create_symlink("PBEM Saves", pbemSaves);
  const struct {
    sLoadResult result;
    std::string expected;
  } folders[] = {
      {writer.saveGame(L"Blitz", false),
       "ERROR: the saves folder \"" + saves.string() + "\" is not a folder"},
      {writer.savePbemGame(L"Blitz"),
       "ERROR: the play-by-e-mail saves folder \"" + pbemSaves.string() + "\" cannot be read ("},
  };
  for (const auto& f : folders) {
    EXPECT_FALSE(f.result.ok());
    EXPECT_EQ(toUtf8(f.result.message).rfind(f.expected, 0), 0u) << toUtf8(f.result.message);
    EXPECT_EQ(toUtf8(f.result.message).find("save name"), std::string::npos) << toUtf8(f.result.message);
  }
}

// A read-only file system is told as such, naming the saves folder, whether the save is new or
// replaces one, and the folder swap says it of the folder it would replace. The saves run in a
// child process with a read-only mount of its own; where no such mount can be made the test is
// skipped.
TEST(SaveWriter, AReadOnlyFileSystemIsToldAsSuch) {
  SavingGame s;
  cSaveGameWriter& writer = s.writer;
  const fs::path& saves = s.saves;
  ASSERT_TRUE(writer.saveGame(L"Kept", true).ok());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    std::string out;
    const char* s = saves.c_str();
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(s, s, nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, s, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      out = "skip";
    } else {
      for (const wchar_t* name : {L"Kept", L"New"}) out += toUtf8(writer.saveGame(name, true).message) + "\n";
      out += toUtf8(
          replaceFolder(saves / "kept", [](const fs::path&) { return sLoadResult::success(); }).message);
    }
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (out == "skip") GTEST_SKIP() << "no private read-only mount can be made here";
  const std::string folder =
      "ERROR: the saves folder \"" + saves.string() + "\" cannot be written: its file system is read-only";
  EXPECT_EQ(out,
            folder + "\n" + folder + "\nERROR: " + (saves / "kept").string() +
                ": the folder lies on a read-only file system and is not replaced (Read-only file system)");
  EXPECT_TRUE(fs::exists(saves / "kept" / "flags.txt")) << "the save stays";
}

TEST(SaveWriter, WritesTheSaveAndKeepsThePreviousOneOnFailure) {
  SmallGame g;
  FaultHookReset reset;
  SaveRootsReset roots;
  SaveMessagesCaught messages;
  cSaveGameWriter::setSaveRoots(g.w.dir / "Saves", g.w.dir / "PBEM Saves");
  g.w.game->scenarioName = L"no such scenario";
  g.w.game->eventFlags[7] = -3;
  cSaveGameWriter writer;
  ASSERT_TRUE(writer.saveGame(L"Foo", true).ok());
  EXPECT_TRUE(writer.saveExists(L"FOO"));
  fs::path folder = g.w.dir / "Saves" / "foo";
  for (const char* f :
       {"PlayerDefinedPlaces.txt", "ai_data.csv", "cities.csv", "sea_nodes.csv", "cities_supply_info.csv",
        "cities_convoy_info.csv", "cities_diagram.csv", "countries.csv", "flags.txt", "losses.csv", "map.wim",
        "Info.ini", "relations.csv", "topography.csv", "fow.dat", "cmplosses.dat"})
    EXPECT_TRUE(fs::exists(folder / f)) << f;
  std::string flags = vhtest::readFile(folder / "flags.txt");

  // The same name in other letter case shares the folder; a failure half-way keeps the first save.
  g.w.game->eventFlags[7] = 99;
  setWriteFaultHook([](const fs::path& p) { return p.filename() == "losses.csv"; });
  sLoadResult r = writer.saveGame(L"foo", false);
  EXPECT_FALSE(r.ok());
  EXPECT_GT(SaveMessagesCaught::count, 0) << "the player is told";
  EXPECT_EQ(vhtest::readFile(folder / "flags.txt"), flags);
  EXPECT_TRUE(fs::exists(folder / "cmplosses.dat"));

  for (const wchar_t* bad : {L"..", L"a/b", L"%s", L""}) {
    EXPECT_FALSE(writer.saveGame(bad, true).ok()) << toUtf8(bad);
    EXPECT_FALSE(writer.saveExists(bad));
  }
  size_t entries = 0;
  for (auto it = fs::directory_iterator(g.w.dir / "Saves"); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 1u);
}

// A new game played by e-mail of a name replaces the game already here under it: its folder
// holding a save (the name lower-cased names it) or its record in repo.dat.
TEST(SaveWriter, APbemGameIsReplacedByItsSavedFolderOrItsRecord) {
  vhtest::TempDir dir{true};
  const fs::path root = dir / "PBEM Saves", repo = root / "repo.dat";
  const struct {
    const char* what;
    const wchar_t* name;
    const wchar_t* replaced;  // the game's own name; null: none
  } cases[] = {
      {"a folder holding a save", L"Duel", L"Duel"},
      {"the same folder in other letters", L"DUEL", L"Duel"},
      {"a folder without a save", L"Empty", nullptr},
      {"a save that names no game", L"Nameless", L"Nameless"},
      {"a record only", L"Recorded", L"Recorded"},
      {"a record of another letter case", L"recorded", nullptr},
      {"neither", L"Rematch", nullptr},
      {"a name that makes no folder", L"..", nullptr},
  };
  fs::create_directories(root / "duel");
  vhtest::writeFile(root / "duel" / "Info.ini", "[Save]\nTurn=12\nPBEMGameName=Duel\n");
  fs::create_directories(root / "nameless");
  vhtest::writeFile(root / "nameless" / "Info.ini", "[Save]\nTurn=3\n");
  fs::create_directories(root / "empty");
  std::wstring error;
  ASSERT_TRUE(storePbemRepoValueIn(repo, 2, L"Recorded", &error)) << toUtf8(error);
  for (const auto& c : cases)
    EXPECT_EQ(cSaveGameWriter::pbemGameReplaced(c.name, root, repo),
              c.replaced ? std::optional<std::wstring>(c.replaced) : std::nullopt)
        << c.what;
}

// A save's Info.ini is based on that of the folder the game was loaded from: a scenario copied
// under another folder, keeping the ScenarioName of the one whose rules it plays, keeps its own
// duration in its saves, and so does a save of that save. Without that folder's file the named
// scenario's serves.
TEST(SaveWriter, TheSavedInfoIniIsThatOfTheFolderTheGameCameFrom) {
  SmallGame g;
  SaveRootsReset roots;
  SaveMessagesCaught messages;
  cSaveGameWriter::setSaveRoots(g.w.dir / "Saves", g.w.dir / "PBEM Saves");
  const fs::path copy = g.w.dir / "data" / "scenarios" / "LongWar";
  fs::create_directories(copy);
  vhtest::writeFile(copy / "Info.ini",
                    "[Duration]\nTurns = 250\n[General_ENG]\nName = The long war\n"
                    "[Save]\nScenarioName = Sample1939\nTurn = 0\nSaveName = stale\n");
  g.w.game->scenarioName = L"Sample1939";
  g.w.game->turn = 7;
  g.w.game->loadFolderFormat = pathToWide(copy) + L"/%s";
  cSaveGameWriter writer;
  auto savedInfo = [&](const wchar_t* name) {
    cIniFile ini;
    EXPECT_TRUE(writer.saveGame(name, true).ok());
    EXPECT_TRUE(ini.load(pathToWide(g.w.dir / "Saves" / toUtf8(*saveFolderName(name)) / "Info.ini")));
    return ini;
  };
  cIniFile first = savedInfo(L"First");
  EXPECT_EQ(first.getInt("Duration/Turns", 0), 250);
  EXPECT_EQ(first.getWString("General_ENG/Name", L""), L"The long war");
  EXPECT_EQ(first.getWString("Save/ScenarioName", L""), L"Sample1939");
  EXPECT_EQ(first.getInt("Save/Turn", 0), 7);
  EXPECT_EQ(first.getWString("Save/SaveName", L""), L"First") << "the save's keys are its own";
  // The save loaded, and saved again.
  g.w.game->loadFolderFormat = pathToWide(g.w.dir / "Saves" / "first") + L"/%s";
  cIniFile second = savedInfo(L"Second");
  EXPECT_EQ(second.getInt("Duration/Turns", 0), 250);
  EXPECT_EQ(second.getWString("Save/SaveName", L""), L"Second");
  // A folder gone since the load: the named scenario's file, as installed.
  g.w.game->loadFolderFormat = pathToWide(g.w.dir / "gone") + L"/%s";
  cIniFile third = savedInfo(L"Third");
  EXPECT_NE(third.getInt("Duration/Turns", 0), 250);
}

// A refused save tells the player that the previous save is unchanged only where there is one:
// for a new name there is none to keep. A save put in place whose folder's names could not be
// synced has replaced the previous one: it says so, never that the previous one is unchanged.
TEST(SaveWriter, ARefusalSpeaksOfThePreviousSaveOnlyWhereThereIsOne) {
  SavingGame s;
  cSaveGameWriter& writer = s.writer;
  ASSERT_TRUE(stringBase().load(pathToWide(fs::path(vhtest::gameDir()) / "lang_LANGID.db"), true));
  FaultHookReset faults;
  const std::wstring unchanged = L"the previous save is unchanged";
  ASSERT_TRUE(writer.saveGame(L"kept", true).ok());
  ASSERT_TRUE(writer.savePbemGame(L"kept").ok());
  const auto failingWrite = [](eFolderStep step, const fs::path& p) {
    return step == eFolderStep::kWriteFile && p.filename() == "losses.csv";
  };
  const auto failingParentSync = [](eFolderStep step, const fs::path&) {
    return step == eFolderStep::kSyncParent;
  };
  const std::wstring notSaved = L"The game could not be saved", inPlace = L"The game was saved in place of",
                     savedNew = L"The game was saved, but";
  const struct {
    const char* what;
    std::function<bool(eFolderStep, const fs::path&)> fault;
    std::function<sLoadResult()> save;
    const std::wstring& opening;
    bool previous;
  } cases[] = {
      {"over a save", failingWrite, [&] { return writer.saveGame(L"Kept", false); }, notSaved, true},
      {"over a play-by-e-mail save", failingWrite, [&] { return writer.savePbemGame(L"kept"); }, notSaved,
       true},
      {"a new name", failingWrite, [&] { return writer.saveGame(L"fresh", false); }, notSaved, false},
      {"a new play-by-e-mail name", failingWrite, [&] { return writer.savePbemGame(L"fresh"); }, notSaved,
       false},
      {"a refused name", failingWrite, [&] { return writer.saveGame(L".kept", false); }, notSaved, false},
      {"in place, the parent unsynced", failingParentSync, [&] { return writer.saveGame(L"kept", false); },
       inPlace, false},
      {"a new one, the parent unsynced", failingParentSync,
       [&] { return writer.saveGame(L"new one", false); }, savedNew, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setFolderStepHook(c.fault);
    SaveMessagesCaught::texts.clear();
    const sLoadResult r = c.save();
    EXPECT_FALSE(r.ok()) << "never told as a success";
    ASSERT_EQ(SaveMessagesCaught::texts.size(), 1u);
    const std::wstring& told = SaveMessagesCaught::texts[0];
    EXPECT_EQ(told.rfind(c.opening, 0), 0u) << toUtf8(told);
    EXPECT_EQ(told.find(unchanged) != std::wstring::npos, c.previous) << toUtf8(told);
  }
  setFolderStepHook({});
  EXPECT_FALSE(fs::exists(s.saves / "fresh"));
  EXPECT_TRUE(fs::exists(s.saves / "new one" / "losses.csv")) << "in place, as told";
  stringBase().clear();
}

TEST(InfoIni, KeysOfALoadAndTheirEdges) {
  struct Row {
    const char* text;
    std::function<void(const cGra&)> check;
  } rows[] = {
      {"[Duration]\nTurns=40\n",
       [](const cGra& g) {
         EXPECT_EQ(g.turn, 0);
         EXPECT_EQ(g.turnsLeft, 40);
       }},
      {"",
       [](const cGra& g) {
         EXPECT_EQ(g.scenarioName, L"unknown");
         EXPECT_EQ(g.date.impulse, 0);
         EXPECT_EQ(g.date.month, 0);
         EXPECT_EQ(g.turnsLeft, 0);
         EXPECT_FALSE(g.playByEmail);
         EXPECT_EQ(g.pbemGameName, L"unknown");
         EXPECT_EQ(g.airSuperiorityColours[0], 0x979797);
         EXPECT_EQ(g.airSuperiorityLimits[4], 30);
       }},
      {"[Map]\nSmallUnitsSize=1\nLargeUnitsSize=1\n",
       [](const cGra& g) {
         EXPECT_EQ(g.smallUnitsSize, 0);
         EXPECT_EQ(g.largeUnitsSize, 1);
       }},
      {"[Map]\nSmallUnitsSize=11\nLargeUnitsSize=10\n",
       [](const cGra& g) {
         EXPECT_EQ(g.smallUnitsSize, 0);
         EXPECT_EQ(g.largeUnitsSize, 9);
       }},
      {"[Map]\nSmallUnitsSize=5\nColorAirSuperiorityLevel1=FF00FF\nColorAirSuperiorityLevel2=junk\n",
       [](const cGra& g) {
         EXPECT_EQ(g.smallUnitsSize, 4);
         EXPECT_EQ(g.airSuperiorityColours[1], 0xFF00FF);
         EXPECT_EQ(g.airSuperiorityColours[2], 0xFF4500);
       }},
      {"[Save]\nPBEMGameName=duel\nPBEMPlayer1Name=Ann\nPBEMPlayer1Email=a@x\nPBEMPlayer2Name=Bob\n"
       "PBEMPlayer3Name=Cy\nPBEMPlayer3Email=c@x\n",
       [](const cGra& g) {
         EXPECT_TRUE(g.playByEmail);
         EXPECT_EQ(g.pbemGameName, L"duel");
         ASSERT_EQ(g.pbemPlayers.size(), 1u);
         EXPECT_EQ(g.pbemPlayers[0].name, L"Ann");
       }},
      {"[Save]\nPBEMGameName=\nGameMonth=9\nGameYear=1939\nGameDay=3\nImpulse=2\nTurn=5\n[Duration]\nTurns="
       "4\n",
       [](const cGra& g) {
         EXPECT_TRUE(g.playByEmail) << "the key's presence decides";
         EXPECT_EQ(g.calendarMonth, 9);
         EXPECT_EQ(g.calendarDay, 3);
         EXPECT_EQ(g.date.impulse, 2);
         EXPECT_EQ(g.turnsLeft, -1);
       }},
      // A save's displayed keys hold the first turn's calendar date; a scenario has none and its
      // calendar follows the game date; a month outside the calendar is not taken.
      {"[Save]\nGameMonth=10\nGameYear=1939\nGameMonthDisplayed=9\nGameYearDisplayed=1939\n",
       [](const cGra& g) {
         EXPECT_EQ(g.calendarMonth, 9);
         EXPECT_EQ(g.calendarYear, 1939);
       }},
      {"[Save]\nGameMonth=10\nGameYear=1940\nGameMonthDisplayed=13\nGameYearDisplayed=x\n",
       [](const cGra& g) {
         EXPECT_EQ(g.calendarMonth, 10);
         EXPECT_EQ(g.calendarYear, 1940);
       }},
      {"[Save]\nGameMonth=10\nGameYear=1940\nGameMonthDisplayed=9\n",
       [](const cGra& g) { EXPECT_EQ(g.calendarMonth, 10) << "only the pair is taken"; }},
      // Extreme or no numbers give the defaults, never an overflow.
      {"[Map]\nSmallUnitsSize=-2147483648\nLargeUnitsSize=2147483647\n",
       [](const cGra& g) {
         EXPECT_EQ(g.smallUnitsSize, 0);
         EXPECT_EQ(g.largeUnitsSize, 1);
       }},
      {"[Map]\nSmallUnitsSize=99999999999999\nLargeUnitsSize=4x\n",
       [](const cGra& g) {
         EXPECT_EQ(g.smallUnitsSize, 0);
         EXPECT_EQ(g.largeUnitsSize, 1);
       }},
      {"[Map]\nSmallUnitsSize=10\nLargeUnitsSize= 3 \n",
       [](const cGra& g) {
         EXPECT_EQ(g.smallUnitsSize, 9);
         EXPECT_EQ(g.largeUnitsSize, 2);
       }},
      // The play-by-e-mail visibility range is read back within the settings' range.
      {"[Save]\nPBEMGameName=duel\nPBEMFOW=7\n", [](const cGra& g) { EXPECT_EQ(g.pbemFogOfWar, 7); }},
      {"[Save]\nPBEMGameName=duel\nPBEMFOW=0\n", [](const cGra& g) { EXPECT_EQ(g.pbemFogOfWar, 0); }},
      {"[Save]\nPBEMGameName=duel\nPBEMFOW=21\n", [](const cGra& g) { EXPECT_EQ(g.pbemFogOfWar, 3); }},
      {"[Save]\nPBEMGameName=duel\n", [](const cGra& g) { EXPECT_EQ(g.pbemFogOfWar, 3); }},
      // The sea's viewing country a save keeps; an older save has none, a value no country's
      // ID could be is none.
      {"[Save]\nSeaViewingCountry=4\n", [](const cGra& g) { EXPECT_EQ(g.seaGraph.viewingCountryId, 4); }},
      {"[Save]\n", [](const cGra& g) { EXPECT_EQ(g.seaGraph.viewingCountryId, 0); }},
      {"[Save]\nSeaViewingCountry=x\n", [](const cGra& g) { EXPECT_EQ(g.seaGraph.viewingCountryId, 0); }},
      {"[Save]\nSeaViewingCountry=256\n", [](const cGra& g) { EXPECT_EQ(g.seaGraph.viewingCountryId, 0); }},
      {"[Save]\nSeaViewingCountry=-1\n", [](const cGra& g) { EXPECT_EQ(g.seaGraph.viewingCountryId, 0); }},
      // Whether the save is a quick game's; an older save or a scenario says nothing.
      {"[Save]\nQuickGame=true\n", [](const cGra& g) { EXPECT_TRUE(g.savedAsQuickGame); }},
      {"[Save]\nQuickGame=false\n", [](const cGra& g) { EXPECT_FALSE(g.savedAsQuickGame); }},
      {"", [](const cGra& g) { EXPECT_FALSE(g.savedAsQuickGame); }},
      {"[Misc]\nDisabledPurchase=true\nDisabledResearch=true\n",
       [](const cGra& g) {
         EXPECT_TRUE(g.disabledPurchase);
         EXPECT_FALSE(g.disabledLevel);
         EXPECT_TRUE(g.disabledResearch);
       }},
  };
  for (const Row& r : rows) {
    vhtest::World w;
    cIniFile ini;
    ini.loadText(r.text, L"Info.ini");
    EXPECT_TRUE(applyInfoIni(ini, *w.game).ok()) << r.text;
    r.check(*w.game);
  }
}

// A quick game's save says so whichever list loaded the game: the quick-game list loads it as a
// saved quick game, the single-player list as a plain saved game. A new scenario is none, even
// from a folder that says it was.
TEST(InfoIni, AQuickGameStaysOneWhicheverListLoadsIt) {
  struct Row {
    eLoadMode mode;
    bool savedAsQuickGame;
    const char* expected;
  } const rows[] = {
      {LM_QUICK_GAME_COMINTERN, false, "true"},
      {LM_QUICK_GAME_AXIS, false, "true"},
      {LM_QUICK_GAME_ALLIES, false, "true"},
      {LM_SAVED_QUICK_GAME, true, "true"},
      {LM_SAVED_GAME, true, "true"},
      {LM_SAVED_GAME, false, "false"},
      {LM_NEW_SCENARIO, true, "false"},
      {LM_NEW_SCENARIO, false, "false"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.mode) + (r.savedAsQuickGame ? " saved as a quick game" : ""));
    vhtest::World w;
    w.game->loadMode = r.mode;
    w.game->savedAsQuickGame = r.savedAsQuickGame;
    cIniFile scenario, back;
    back.loadText(infoIniText(*w.game, scenario, std::tm{}), L"Info.ini");
    EXPECT_EQ(back.getString("Save/QuickGame", ""), r.expected);
  }
}

// A turn or duration no game has is refused with the file and key named, never subtracted
// (Save/Turn = INT_MIN once overflowed the turns left).
TEST(InfoIni, TurnsOutsideTheRangeAreRefused) {
  struct Row {
    const char* text;
    const wchar_t* key;  // the key the refusal names; null: read
    int turnsLeft;
  };
  const Row rows[] = {
      {"[Save]\nTurn=-2147483648\n[Duration]\nTurns=40\n", L"Save/Turn", 0},
      {"[Save]\nTurn=-1\n", L"Save/Turn", 0},
      {"[Save]\nTurn=1000001\n", L"Save/Turn", 0},
      {"[Save]\nTurn=-1\n[Duration]\nTurns=2147483647\n", L"Save/Turn", 0},
      {"[Save]\nTurn=3\n[Duration]\nTurns=2147483647\n", L"Duration/Turns", 0},
      {"[Duration]\nTurns=-5\n", L"Duration/Turns", 0},
      {"[Save]\nTurn=1000000\n[Duration]\nTurns=0\n", nullptr, -1000000},
      {"[Save]\nTurn=0\n[Duration]\nTurns=1000000\n", nullptr, 1000000},
  };
  for (const Row& r : rows) {
    vhtest::World w;
    cIniFile ini;
    ini.loadText(r.text, L"Saves/x/Info.ini");
    sLoadResult result = applyInfoIni(ini, *w.game);
    if (!r.key) {
      EXPECT_TRUE(result.ok()) << r.text;
      EXPECT_EQ(w.game->turnsLeft, r.turnsLeft) << r.text;
      continue;
    }
    EXPECT_EQ(result.failure, eLoadFailure::Malformed) << r.text;
    EXPECT_NE(result.message.find(L"Saves/x/Info.ini"), std::wstring::npos) << result.message;
    EXPECT_NE(result.message.find(r.key), std::wstring::npos) << result.message;
  }
}

TEST(InfoIni, ASaveCopiesTheScenarioAndSetsItsKeys) {
  vhtest::World w;
  cGra& g = *w.game;
  g.scenarioName = L"Sample1939";
  g.turn = 3;
  g.date.impulse = 2;
  g.date.month = 10;
  g.date.year = 1939;
  g.calendarDay = 1;
  g.calendarMonth = 9;
  g.calendarYear = 1939;
  g.playByEmail = true;
  g.pbemGameName = L"duel";
  g.pbemPlayers = {{1, L"Ann", L"a@x"}, {2, L"Bob", L"b@x"}};
  g.pbemFogOfWar = 6;  // as the scenario settings chose it
  // A fleet's arrival updates the view of the country last viewed: a reload must not forget it.
  g.seaGraph.viewingCountryId = 4;
  cIniFile scenario;
  scenario.loadText("[General_ENG]\nName=Sample\n[Duration]\nTurns=40\n", L"Info.ini");
  std::tm now{};
  now.tm_year = 126;
  now.tm_mon = 11;
  now.tm_mday = 13;
  now.tm_hour = 9;
  now.tm_min = 5;
  std::string text = infoIniText(g, scenario, now);
  cIniFile back;
  back.loadText(text, L"Info.ini");
  EXPECT_EQ(back.getString("Save/Date", ""), "26.12.13 09:05");
  EXPECT_EQ(back.getString("General_ENG/Name", ""), "Sample");
  EXPECT_EQ(back.getInt("Duration/Turns", 0), 40);
  EXPECT_EQ(back.getInt("Save/PBEMVersion", 0), 3);
  EXPECT_EQ(back.getString("Save/PBEMPlayer2Email", ""), "b@x");
  EXPECT_EQ(back.getString("Save/GameVersion", ""), "1.06");
  EXPECT_EQ(back.getString("Save/QuickGame", ""), "false");
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  // Read back into a game: the same state.
  vhtest::World w2;
  ASSERT_TRUE(applyInfoIni(back, *w2.game).ok());
  EXPECT_EQ(w2.game->turn, 3);
  EXPECT_EQ(w2.game->turnsLeft, 37);
  EXPECT_EQ(w2.game->date.month, 10);
  EXPECT_EQ(w2.game->calendarMonth, 9) << "the first turn's calendar month survives the save";
  EXPECT_EQ(w2.game->calendarYear, 1939);
  EXPECT_EQ(back.getInt("Save/SeaViewingCountry", 0), 4);
  EXPECT_EQ(w2.game->seaGraph.viewingCountryId, 4);
  // Saved again, the displayed date is the same: a save and its reload write the same Info.ini.
  cIniFile again;
  again.loadText(infoIniText(*w2.game, scenario, now), L"Info.ini");
  EXPECT_EQ(again.getInt("Save/GameMonthDisplayed", 0), 9);
  EXPECT_EQ(w2.game->pbemPlayers.size(), 2u);
  EXPECT_EQ(back.getInt("Save/PBEMFOW", 0), 6);
  EXPECT_EQ(w2.game->pbemFogOfWar, 6);
}

// The computer's declarations of war that the end of the impulse has not shown yet come back
// with the save, as they were. An older save has none; a number beyond the texts held takes
// those there are, and numbered texts beyond it (a scenario's own keys) are passed over.
TEST(InfoIni, DeclarationsOfWarNotShownYetAreKept) {
  const std::vector<std::wstring> pending = {L"Germania declares war on Polonia!",
                                             L"Italia declares war on Gallia \u00e9!"};
  const struct {
    std::vector<std::wstring> held;
    std::vector<std::wstring> back;
  } saved[] = {
      {pending, pending},
      {{}, {}},
      {{L"North\nmark declares war on Insularia!"}, {L"North mark declares war on Insularia!"}},
  };
  for (const auto& row : saved) {
    vhtest::World w;
    w.game->warDeclarationTexts = row.held;
    cIniFile scenario, back;
    scenario.loadText("[Save]\nWarDeclaration2=Stale declares war on Nobody!\n", L"Info.ini");
    back.loadText(infoIniText(*w.game, scenario, std::tm{}), L"Info.ini");
    vhtest::World again;
    again.game->warDeclarationTexts = {L"from the game before"};
    ASSERT_TRUE(applyInfoIni(back, *again.game).ok());
    EXPECT_EQ(again.game->warDeclarationTexts, row.back) << row.held.size();
  }
  const struct {
    const char* text;
    std::vector<std::wstring> back;
  } read[] = {
      {"[Save]\nTurn=3\n", {}},
      {"[Save]\nWarDeclarations=3\nWarDeclaration1=A declares war on B!\nWarDeclaration3=C declares war on "
       "D!\n",
       {L"A declares war on B!"}},
      {"[Save]\nWarDeclarations=x\nWarDeclaration1=A declares war on B!\n", {}},
      {"[Save]\nWarDeclarations=-1\nWarDeclaration1=A declares war on B!\n", {}},
  };
  for (const auto& row : read) {
    vhtest::World w;
    cIniFile ini;
    ini.loadText(row.text, L"Info.ini");
    ASSERT_TRUE(applyInfoIni(ini, *w.game).ok());
    EXPECT_EQ(w.game->warDeclarationTexts, row.back) << row.text;
  }
}

// A game's Info.ini is the base of every save's, which adds its own keys: a scenario holding as
// many entries of its own as a game may, saved with the most declarations of war and players a
// save keeps, is an INI file the game reads back; one entry more is refused at the load.
TEST(InfoIni, EverySaveOfAGameWithinTheBoundReadsBack) {
  auto scenarioOf = [](size_t own) {
    std::string text =
        "[Duration]\nTurns=40\n[Save]\nTurn=0\nWarDeclaration9999=kept as the scenario's\n[Pad]\n";
    for (size_t i = 0; i + 4 < own; ++i) text.append("K").append(std::to_string(i)).append("=1\n");
    return text;
  };
  vhtest::World w;
  cGra& g = *w.game;
  g.playByEmail = true;
  g.pbemGameName = L"duel";
  for (int i = 1; i <= 10; ++i) g.pbemPlayers.push_back({i, L"P" + std::to_wstring(i), L"p@x"});
  for (int i = 0; i < 300; ++i) g.warDeclarationTexts.push_back(L"A declares war on B!");
  cIniFile scenario;
  ASSERT_TRUE(scenario.loadText(scenarioOf(kMostGameInfoEntries), L"Info.ini"));
  ASSERT_TRUE(checkGameInfoEntries(scenario)) << toUtf8(checkGameInfoEntries(scenario).message);
  const size_t before = scenario.entries().size();
  cIniFile save;
  ASSERT_TRUE(save.loadText(infoIniText(g, scenario, std::tm{}), L"Info.ini"))
      << toUtf8(save.refusal().message);
  EXPECT_TRUE(checkGameInfoEntries(save));
  EXPECT_LE(save.entries().size() - before, kMostSaveInfoEntries);
  for (const auto& [key, entry] : save.entries()) {
    if (!scenario.entries().count(key)) {
      EXPECT_TRUE(isSaveInfoEntry(key)) << key << " is written by a save";
    }
  }
  vhtest::World back;
  ASSERT_TRUE(applyInfoIni(save, *back.game));
  EXPECT_EQ(back.game->pbemPlayers.size(), static_cast<size_t>(limits::kMostPbemPlayers));
  EXPECT_EQ(back.game->warDeclarationTexts.size(), static_cast<size_t>(limits::kMostWarDeclarationsTold));

  cIniFile over;
  ASSERT_TRUE(over.loadText(scenarioOf(kMostGameInfoEntries + 1), L"data/scenarios/Big/Info.ini"));
  const sLoadResult refused = checkGameInfoEntries(over);
  EXPECT_EQ(refused.failure, eLoadFailure::Malformed);
  EXPECT_NE(refused.message.find(
                wformat(L"data/scenarios/Big/Info.ini holds %llu entries of its own, more than the %llu",
                        kMostGameInfoEntries + 1, kMostGameInfoEntries)),
            std::wstring::npos)
      << toUtf8(refused.message);
}

TEST(FlagsFile, LinesAndNumbersOutOfRange) {
  std::vector<int> flags;
  std::vector<std::wstring> warnings;
  ASSERT_TRUE(readFlagsText(
      "# flag no;flag value\r\n7;-3;\r\n;5;\r\n8;\r\n60000;1;\r\n-1;4;\r\n59999;2;\r\n99999999999;1;\r\n",
      L"flags.txt", flags, &warnings));
  ASSERT_EQ(flags.size(), static_cast<size_t>(kEventFlagCount));
  EXPECT_EQ(flags[7], -3);
  EXPECT_EQ(flags[8], 0);
  EXPECT_EQ(flags[59999], 2);
  EXPECT_EQ(warnings.size(), 2u) << "60000 and -1 are named; the overflowing number is malformed";
  for (const std::wstring& w : warnings) EXPECT_NE(w.find(L"flags.txt line"), std::wstring::npos);
  EXPECT_EQ(flagsText(flags), "# flag no;flag value\r\n7;-3;\r\n59999;2;\r\n");
  std::vector<int> none(kEventFlagCount, 0);
  EXPECT_EQ(flagsText(none), "# flag no;flag value\r\n");
}

TEST(PlacesFile, TwelveLinesOverwriteTheTenth) {
  std::string text = "#Player defined places\n";
  for (int i = 0; i < 12; ++i) text += std::to_string(i) + ";" + std::to_string(100 + i) + "\n";
  text += "5;\n;5\nx\n";
  sMapPos places[10];
  ASSERT_TRUE(readPlacesText(text, L"places.txt", places));
  EXPECT_EQ(places[8], (sMapPos{8, 108}));
  EXPECT_EQ(places[9], (sMapPos{11, 111}));
  sMapPos none[10];
  ASSERT_TRUE(readPlacesText("", L"places.txt", none));
  std::string written = placesText(none);
  EXPECT_NE(written.find("#Format: hexX;hexY\r\n-1;-1\r\n"), std::string::npos);
  sMapPos back[10];
  ASSERT_TRUE(readPlacesText(placesText(places), L"places.txt", back));
  EXPECT_EQ(back[9], places[9]);
}

TEST(FogFile, CountsIndicesAndShortFiles) {
  auto landMap = [] {
    auto m = std::make_unique<cMap>(4, 3);
    for (size_t i = 0; i < m->hexCount(); ++i) m->hexData()[i].terrain = HT_PLAIN;
    m->getHex(0, 0)->terrain = HT_WATER;
    return m;
  };
  std::unique_ptr<cMap> mapOwner = landMap();
  cMap& map = *mapOwner;
  map.getHex(1, 0)->visibility = 4;
  map.getHex(2, 1)->visibility = 2;
  map.getHex(3, 2)->visibility = 3;  // recomputed every turn: not saved
  std::string bytes = fogOfWarBytes(map);
  ASSERT_EQ(bytes.size(), 4u + 16u);
  std::unique_ptr<cMap> otherMap = landMap();
  cMap& other = *otherMap;
  other.getHex(3, 2)->visibility = 3;
  ASSERT_TRUE(readFogOfWar(bytes, L"fow.dat", other).ok());
  EXPECT_EQ(other.getHex(1, 0)->visibility, 4);
  EXPECT_EQ(other.getHex(2, 1)->visibility, 2);
  EXPECT_EQ(other.getHex(3, 2)->visibility, 0);
  EXPECT_EQ(other.getHex(0, 0)->visibility, 1);

  // N = 0: valid, the fog is reset.
  other.getHex(2, 1)->visibility = 4;
  ASSERT_TRUE(readFogOfWar(std::string(4, '\0'), L"fow.dat", other).ok());
  EXPECT_EQ(other.getHex(2, 1)->visibility, 0);

  struct Bad {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"empty", ""},
      {"short count", std::string("\x01\0", 2)},
      {"shorter than its count", bytes.substr(0, bytes.size() - 1)},
      {"count beyond the map", std::string("\x0D\0\0\0", 4) + std::string(13 * 8, '\0')},
      {"hex index outside", std::string("\x01\0\0\0\x0C\0\0\0\x02\0\0\0", 12)},
  };
  for (const Bad& b : bad) {
    other.getHex(2, 1)->visibility = 4;
    EXPECT_FALSE(readFogOfWar(b.bytes, L"fow.dat", other).ok()) << b.what;
    EXPECT_EQ(other.getHex(2, 1)->visibility, 4) << b.what << ": the fog is unchanged";
  }
}

TEST(CitiesInfo, SupplyAndConvoyTablesReadBack) {
  SmallGame g;
  auto& cities = g.w.game->cities;
  cities[0]->supplyInfo = {3, 0, -2};
  cities[1]->supplyInfo = {1, 2, 3};
  cities[0]->convoyInfo = {true, false, true};
  cities[1]->convoyInfo = {false, false, true};
  std::string supply = citiesSupplyInfoText(cities, 3), convoy = citiesConvoyInfoText(cities, 3);
  EXPECT_EQ(supply, "# cities supply info:\r\n1;1;3;0;-2;\r\n4;1;1;2;3;");
  for (auto& c : cities) {
    c->supplyInfo.assign(3, 0);
    c->convoyInfo.assign(3, false);
  }
  std::vector<std::wstring> warnings;
  ASSERT_TRUE(readCitiesInfoText(supply, L"cities_supply_info.csv", false, &warnings).ok());
  ASSERT_TRUE(readCitiesInfoText(convoy, L"cities_convoy_info.csv", true, &warnings).ok());
  EXPECT_EQ(cities[0]->supplyInfo, (std::vector<int>{3, 0, -2}));
  EXPECT_EQ(cities[1]->convoyInfo, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(warnings.empty());

  // Extra values are ignored, fewer change only the first entries, no city is a warning.
  ASSERT_TRUE(readCitiesInfoText("4;1;9;9;9;9;9\n1;1;7\n2;2;5;\n99;-4;1\n", L"s.csv", false, &warnings).ok());
  EXPECT_EQ(cities[1]->supplyInfo, (std::vector<int>{9, 9, 9}));
  EXPECT_EQ(cities[0]->supplyInfo, (std::vector<int>{7, 0, -2}));
  EXPECT_EQ(warnings.size(), 2u);
  sLoadResult bad = readCitiesInfoText("1;1;x\n", L"s.csv", false, &warnings);
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(bad.message.find(L"s.csv line 1"), std::wstring::npos) << toUtf8(bad.message);
}

TEST(CitiesFile, ShortRowsAreSkippedAndNamesNeverBreakARow) {
  std::vector<std::unique_ptr<cCity>> cities;
  std::wstring error;
  std::vector<std::wstring> warnings;
  ASSERT_TRUE(readCitiesText("#Name;...\nLondinium;1;1;2;5;3.5;1;0;\nShort;1;1;2;5;;1;0\n", L"cities.csv",
                             cities, &error, &warnings));
  ASSERT_EQ(cities.size(), 1u);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(cities[0]->diagramNode, -1);
  cities[0]->name = L"Bad;name\r\n";
  std::string text = writeCitiesText(cities);
  EXPECT_EQ(text.substr(text.find("\r\n")), "\r\nBad name  ;1;1;2;5;3.500000;1;0;");
  cities[0]->name.clear();
  std::vector<std::unique_ptr<cCity>> back;
  ASSERT_TRUE(readCitiesText(writeCitiesText(cities), L"cities.csv", back, &error));
  ASSERT_EQ(back.size(), 1u) << "an empty name is written as a placeholder, the city is kept";
}

TEST(CasualtyFile, FortyCountriesGiveItsSize) {
  vhtest::World w;
  std::vector<vhtest::CountryRow> rows(40, vhtest::CountryRow{L"Land", 0, 0, 0, 0, 0});
  w.add(rows);
  EXPECT_EQ(w.game->relations.serializeCasualties().size(), 32004u);
}
