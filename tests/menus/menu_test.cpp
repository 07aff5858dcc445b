// The menu base: one current menu at a time, the previous one deleted by the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/string_base.h"
#include "dialogs/text_dialogs.h"
#include "game/untold_notices.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "menus/main_menu.h"
#include "menus/menu.h"
#include "platform/framework.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "shell/input_routing.h"
#include "test_util.h"

using namespace vh;

namespace {
// Counts its living instances, so the test can tell a menu that was deleted from one that merely
// stopped being current. The destructor overrides the base's, so a delete through a cMenu pointer
// is counted too.
struct CountedMenu : cMenu {
  static inline int alive = 0;
  CountedMenu() { ++alive; }
  ~CountedMenu() override { --alive; }
};
}  // namespace

TEST(Menu, ConstructorReplacesTheCurrentMenu) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  // With no menu current, the first constructor has nothing to delete, which the check for an
  // absent deleting line relies on. The cleared render callback proves that the one found later
  // was set for this menu.
  setCurrentMenu(nullptr);
  plat::setFrameRenderCallback(nullptr);

  auto* first = new CountedMenu;
  EXPECT_EQ(currentMenu(), nullptr);  // the creator makes it current
  setCurrentMenu(first);
  EXPECT_EQ(plat::frameRenderCallback(), &FrameRenderCallback);
  EXPECT_EQ(plat::frameMoveCallback(), &MenuFrameMoveCallback);
  std::wstring log = vhtest::readLogText();
  EXPECT_EQ(log.find(L"-- Deleting old menu"), std::wstring::npos);
  EXPECT_NE(log.find(L"-- Setting callbacks"), std::wstring::npos);

  // The hint must hold text beforehand, or finding it empty after the next constructor would prove
  // nothing.
  hintBox().setText(L"a hint of the old menu");
  // The base constructor deletes the old menu before this class's own body counts the new one:
  // alive goes from 1 to 0 and back to 1. From here on, first points to a deleted object.
  auto* second = new CountedMenu;
  EXPECT_TRUE(hintBox().text.empty());
  EXPECT_EQ(CountedMenu::alive, 1);
  EXPECT_EQ(currentMenu(), nullptr);
  setCurrentMenu(second);
  log = vhtest::readLogText();
  size_t deleting = log.find(L"-- Deleting old menu");
  ASSERT_NE(deleting, std::wstring::npos);
  // The first menu already logged a callbacks line, so the search runs from the end to get the
  // second menu's.
  EXPECT_LT(deleting, log.rfind(L"-- Setting callbacks"));

  delete currentMenu();
  setCurrentMenu(nullptr);
  EXPECT_EQ(CountedMenu::alive, 0);
}

// The notices kept for the next start come in one dialog that stays inside the window with its
// OK, whatever they hold: the newest first, as many as fit, and a line counting the rest.
TEST(Menu, TheNextStartNoticesFitTheWindowNewestFirst) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  ASSERT_TRUE(
      stringBase().load(pathToWide(std::filesystem::path(vhtest::gameDir()) / "lang_LANGID.db"), true));
  resetGuiLayout();
  setGuiScreenSize(1024, 768);
  ASSERT_TRUE(
      readGuiLayoutFile((std::filesystem::path(vhtest::gameDir()) / "data" / "GUI_1024x768.csv").wstring()));
  auto notice = [](int n) {
    return formatText("save_notice_failed_%s_%i_%s", std::wstring(L"Campaign"), n,
                      L"/home/player/Documents/My Games/Varnhold/Saves/campaign/losses.csv: the file "
                      L"cannot be written (No space left on device)");
  };
  const struct {
    const char* what;
    int count;
    // Used with a count of 0, so that it is the whole list.
    std::wstring only;  // a single notice of its own
    int newestShown;    // the notice the text starts with
    bool counted;       // a line counts those left out
  } cases[] = {
      {"two notices", 2, L"", 2, false},
      {"twelve notices", 12, L"", 12, true},
      {"one notice of half the file", 0, std::wstring(kMostUntoldNoticeBytes / 2 - 1, L'x'), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::wstring> kept;
    // Kept oldest first, so the dialog has to turn the order round: of 1 to 12, the text must
    // start with 12.
    for (int n = 1; n <= c.count; ++n) kept.push_back(notice(n));
    if (!c.only.empty()) kept.push_back(c.only);
    ASSERT_TRUE(keepNoticesForNextStart(kept));
    showUntoldNotices();
    auto* shown = dynamic_cast<cDialogTekstowy*>(cDialogStack::top());
    ASSERT_NE(shown, nullptr);
    // The bottom edge is therefore top plus bottom: a top of 100 and a bottom of 500 end at 600.
    const RECT r = shown->dialogRect;  // x, y, width, height
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.top + r.bottom, 768) << "the dialog runs off the window";
    const CDXUTControl* ok = shown->dialog.getControlById(shown->layoutIndex + 4);
    ASSERT_NE(ok, nullptr);
    EXPECT_LE(ok->y + ok->height, r.top + r.bottom) << "OK inside the dialog";
    const std::wstring& body = shown->bodyText;
    if (c.newestShown > 0) {
      // A backward search from position 0 can match only there, so this tests what the text starts
      // with.
      EXPECT_EQ(body.rfind(notice(c.newestShown), 0), 0u) << "the newest first";
      EXPECT_NE(body.find(notice(c.newestShown - 1)), std::wstring::npos);
    } else {
      EXPECT_EQ(body.rfind(L"xxx", 0), 0u);
      EXPECT_NE(body.find(L"..."), std::wstring::npos) << "cut where it does not fit";
    }
    // How many notices fit is not fixed here, so the line is made with 1 and cut before its first
    // blank, leaving words that do not depend on the number. The text needs a blank, or substr
    // throws.
    const std::wstring more = formatText("untold_messages_more_%i", 1);
    const std::wstring countStart = more.substr(more.find(L' '));
    EXPECT_EQ(body.find(countStart) != std::wstring::npos, c.counted);
    if (c.counted) {
      EXPECT_EQ(body.find(notice(1)), std::wstring::npos) << "the oldest left out";
    }
    // Each case must find its own dialog on top of the stack.
    cDialogStack::closeTop(-1);
  }
  // Layout and texts are shared by the whole program, so they are put back for the tests that
  // follow.
  resetGuiLayout();
  stringBase().clear();
}
