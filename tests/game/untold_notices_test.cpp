// The notices a closing game keeps for the next start: several are kept and shown together, and
// the file stays within its bound whatever it held before, dropping the oldest with a word.
#include "game/untold_notices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "game/save_writer.h"
#include "shell/dialog_stack.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// n notices of about size bytes each, numbered, as the file keeps them.
std::string noticesOf(int n, size_t size) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i) out += "\n\n";
    std::string one = "notice " + std::to_string(i) + " ";
    one.resize(size, 'x');
    out += one;
  }
  return out;
}

TEST(UntoldNotices, SeveralAreKeptAndTheFileStaysWithinItsBound) {
  ASSERT_TRUE(vh::stringBase().load(vh::pathToWide(fs::path(vhtest::gameDir()) / "lang_LANGID.db"), true));
  const std::wstring dropped = vh::stringBase().getText("untold_messages_dropped");
  const std::wstring cut = vh::stringBase().getText("untold_messages_cut");
  const std::wstring big(8000, L'n');
  const std::wstring huge(20000, L'h');
  const struct {
    const char* what;
    std::string before;                            // the file as an earlier run left it
    std::vector<std::vector<std::wstring>> keeps;  // what each close kept
    std::vector<std::wstring> shown, notShown;     // in what the next start shows
  } cases[] = {
      {"two closes, three notices",
       "",
       {{L"first", L"second"}, {L"third"}},
       {L"first", L"second", L"third"},
       {}},
      {"a notice kept by an earlier run stays", "from before", {{L"new"}}, {L"from before", L"new"}, {}},
      {"an empty line inside a notice leaves it one notice", "", {{L"one\n\n\ntwo"}}, {L"one\ntwo"}, {}},
      {"a file past the bound is not read: removed, with a word",
       noticesOf(100, 1000),
       {},
       {cut},
       {L"notice 0 "}},
      {"a notice that does not fit drops the oldest, with a word",
       noticesOf(60, 1000),
       {{big}},
       {dropped, L"notice 59 ", big},
       {L"notice 0 "}},
      {"a file past the bound and a new notice",
       noticesOf(200, 1000),
       {{L"the newest"}},
       {dropped, L"the newest"},
       {L"notice 0 "}},
      {"several notices at once past the bound: the newest stay",
       "",
       {{huge + L"1", huge + L"2", huge + L"3", huge + L"4", huge + L"5"}},
       {dropped, huge + L"5"},
       {huge + L"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = vh::untoldNoticesFile();
    fs::remove(file);
    if (!c.before.empty()) vhtest::writeFile(file, c.before);
    for (const auto& keep : c.keeps) {
      ASSERT_TRUE(vh::keepNoticesForNextStart(keep));
      EXPECT_LE(fs::file_size(file), vh::kMostUntoldNoticeBytes);
    }
    const std::vector<std::wstring> told = vh::takeUntoldNotices();
    ASSERT_FALSE(told.empty());
    size_t bytes = 0;
    for (const std::wstring& n : told) bytes += vh::toUtf8(n).size() + 2;
    EXPECT_LE(bytes, vh::kMostUntoldNoticeBytes + vh::toUtf8(cut).size() + 2);
    auto holds = [&told](const std::wstring& s) {
      for (const std::wstring& n : told)
        if (n.find(s) != std::wstring::npos) return true;
      return false;
    };
    for (const std::wstring& s : c.shown) EXPECT_TRUE(holds(s)) << vh::toUtf8(s.substr(0, 40));
    for (const std::wstring& s : c.notShown) EXPECT_FALSE(holds(s)) << vh::toUtf8(s.substr(0, 40));
    if (c.shown.size() > 1 && c.shown.front() != dropped) {
      EXPECT_EQ(told, c.shown) << "in the order they were kept, one notice each";
    }
    EXPECT_FALSE(fs::exists(file)) << "shown once";
    EXPECT_TRUE(vh::takeUntoldNotices().empty());
  }
  vh::stringBase().clear();
}

// A save failure nobody read, at the end of the process, is kept only where the file can be
// written: the end says so, and the log holds the notice.
TEST(UntoldNotices, AFailureThatCannotBeKeptIsNotClaimedKept) {
  vhtest::TempDir dir;
  vh::cSaveGameWriter::setSaveRoots(dir / "Saves", dir / "PBEM Saves");
  const fs::path file = vh::untoldNoticesFile();
  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "a file can be written" : "a folder holds the file's place");
    std::error_code ec;
    fs::remove_all(file, ec);
    if (!writable) {
      fs::create_directories(file);
      vhtest::writeFile(file / "in the way", "");
    }
    // No game to save: the save fails, is told, and its message is closed without its OK.
    EXPECT_FALSE(vh::cSaveGameWriter().saveGame(L"Lost", false).ok());
    vh::cDialogStack::closeTop(-1);
    EXPECT_EQ(vh::cSaveGameWriter::keepUntoldSaveFailure(), writable);
    EXPECT_EQ(fs::is_regular_file(file), writable);
    fs::remove_all(file, ec);
  }
  vh::cSaveGameWriter::setSaveRoots({}, {});
}

}  // namespace
