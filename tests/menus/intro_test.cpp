// The intro: its logos pass on a key or a click, or by themselves with "disable_intro".
#include <gtest/gtest.h>

#include <vector>

#include "base/locks.h"
#include "gui/texture_slot.h"
#include "menus/intro.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "shell/framework.h"
#include "test_util.h"

using namespace vh;

namespace {
class IntroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir_);
    createAppLock();
    registerFrameworkCallbacks();
    ASSERT_TRUE(plat::createWindow(L"intro", 320, 240, false));
    ASSERT_FALSE(plat::failed(plat::createDevice()));
  }
  void TearDown() override {
    for (int i = 0; i < kGlobalTextureSlots; ++i) globalTextureSlot(i).release();
    plat::setFrameMoveCallback(nullptr);
    plat::setFrameRenderCallback(nullptr);
    plat::setKeyboardCallback(nullptr);
    plat::setMouseCallback(nullptr);
    plat::destroyWindowAndDevice();
    deleteAppLock();
  }
  bool anyLitPixel() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!plat::readBackBuffer(pixels, &w, &h)) return false;
    for (uint32_t p : pixels)
      if (p & 0x00FFFFFFu) return true;
    return false;
  }
  vhtest::TempDir dir_{true};
};
}  // namespace

TEST_F(IntroTest, DisableIntroPassesTheLogosWithinThreeFrames) {
  std::filesystem::create_directories(dir_ / "data");
  std::error_code ec;
  std::filesystem::copy(std::filesystem::path(VH_GAME_DIR) / "data" / "gfx", dir_ / "data" / "gfx",
                        std::filesystem::copy_options::recursive, ec);
  std::filesystem::create_directories(dir_ / "disable_intro");  // a folder of that name will do
  showIntro();
  int frames = 0;
  while (!introFinished() && frames < 10) {
    plat::frameStep();
    ++frames;
  }
  EXPECT_TRUE(introFinished());
  EXPECT_LE(frames, 3);
  EXPECT_EQ(plat::frameMoveCallback(), nullptr);  // the intro's frame move is done
  // The logo slots now hold the cursor and the console; the atlas is loaded for the menus.
  EXPECT_EQ(globalTextureSlot(0).path, L"data\\gfx\\cur.png");
  EXPECT_EQ(globalTextureSlot(1).path, L"data\\gfx\\console.png");
  EXPECT_NE(globalTextureSlot(kSlotAtlas).texture, nullptr);
  plat::frameStep();
  EXPECT_TRUE(anyLitPixel());  // the stand-in screen shows the title
}

TEST_F(IntroTest, KeysAndClicksMoveTheLogosOn) {
  showIntro();
  plat::frameStep();
  EXPECT_EQ(introLogoState(), 1);
  IntroKeyboardCallback('A', false, false);  // a release does nothing
  EXPECT_EQ(introLogoState(), 1);
  IntroKeyboardCallback('A', true, false);
  EXPECT_EQ(introLogoState(), 2);
  IntroMouseCallback(false, true, false, false, false, 0, 5, 5);  // only the left button counts
  EXPECT_EQ(introLogoState(), 2);
  IntroMouseCallback(true, false, false, false, false, 0, 5, 5);
  EXPECT_EQ(introLogoState(), 3);
  plat::frameStep();
  EXPECT_TRUE(introFinished());
}
