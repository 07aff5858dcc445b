// The menu base: one current menu at a time, the previous one deleted by the next.
#include <gtest/gtest.h>

#include "gui/hint_box.h"
#include "menus/menu.h"
#include "platform/framework.h"
#include "shell/framework.h"
#include "shell/input_routing.h"
#include "test_util.h"

using namespace vh;

namespace {
struct CountedMenu : cMenu {
  static inline int alive = 0;
  CountedMenu() { ++alive; }
  ~CountedMenu() override { --alive; }
};
}  // namespace

TEST(Menu, ConstructorReplacesTheCurrentMenu) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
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

  hintBox().setText(L"a hint of the old menu");
  auto* second = new CountedMenu;
  EXPECT_TRUE(hintBox().text.empty());
  EXPECT_EQ(CountedMenu::alive, 1);
  EXPECT_EQ(currentMenu(), nullptr);
  setCurrentMenu(second);
  log = vhtest::readLogText();
  size_t deleting = log.find(L"-- Deleting old menu");
  ASSERT_NE(deleting, std::wstring::npos);
  EXPECT_LT(deleting, log.rfind(L"-- Setting callbacks"));

  delete currentMenu();
  setCurrentMenu(nullptr);
  EXPECT_EQ(CountedMenu::alive, 0);
}
