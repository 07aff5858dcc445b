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
  const struct {
    const char* what;
    std::string before;                            // the file as an earlier run left it
    std::vector<std::vector<std::wstring>> keeps;  // what each close kept
    std::vector<std::wstring> shown, notShown;     // in what the next start shows
  } cases[] = {
      {"two closes, three notices",
       "",
       {{L"first", L"second"}, {L"third"}},
       {L"first\n\nsecond\n\nthird"},
       {}},
      {"an earlier version's notice stays", "from before", {{L"new"}}, {L"from before\n\nnew"}, {}},
      {"a file past the bound is shown as far as it fits",
       noticesOf(100, 1000),
       {},
       {L"notice 0 ", L"notice 64 ", cut},
       {L"notice 66 "}},
      {"a notice that does not fit drops the oldest, with a word",
       noticesOf(60, 1000),
       {{big}},
       {dropped, L"notice 59 ", big},
       {L"notice 0 "}},
      {"a file past the bound and a new notice",
       noticesOf(200, 1000),
       {{L"the newest"}},
       {dropped, L"notice 0 ", L"the newest"},
       {L"notice 70 "}},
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
    const std::optional<std::wstring> told = vh::takeUntoldNotices();
    ASSERT_TRUE(told.has_value());
    EXPECT_LE(vh::toUtf8(*told).size(), vh::kMostUntoldNoticeBytes + vh::toUtf8(cut).size() + 2);
    for (const std::wstring& s : c.shown) EXPECT_NE(told->find(s), std::wstring::npos) << vh::toUtf8(s);
    for (const std::wstring& s : c.notShown) EXPECT_EQ(told->find(s), std::wstring::npos) << vh::toUtf8(s);
    EXPECT_FALSE(fs::exists(file)) << "shown once";
    EXPECT_FALSE(vh::takeUntoldNotices().has_value());
  }
  vh::stringBase().clear();
}

}  // namespace
