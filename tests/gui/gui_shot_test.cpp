// vhtool gui-shot on the game folder: both demonstration dialogs are drawn at two resolutions.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "platform/framework.h"
#include "platform/graphics.h"
#include "test_paths.h"
#include "test_util.h"

// Runs the tool as a child process through the shell, then loads each PNG back in this process to
// compare its size with the one asked for. Each round creates its own window and device for that
// and destroys them before the next. A last run must end in refusal.
TEST(GuiShot, DrawsBothDemonstrationsAtTwoResolutions) {
  vhtest::TempDir dir;
  struct Case {
    const char* res;
    int w, h;
  } cases[] = {{"1024x768", 1024, 768}, {"1920x1080", 1920, 1080}};
  for (const Case& c : cases)
    for (const char* demo : {"", " controls"}) {
      // One name per combination, such as shot-1024x768-controls.png, so a picture left by an
      // earlier round cannot satisfy the existence check.
      const auto png = dir / (std::string("shot-") + c.res + (*demo ? "-controls" : "") + ".png");
      const std::string cmd = std::string(vhtest::binaryDir() + "/vhtool gui-shot '") + png.string() + "' " +
                              c.res + demo + " --game '" + vhtest::gameDir() + "' 2>&1";
      const int st = std::system(cmd.c_str());
      ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
      ASSERT_TRUE(std::filesystem::exists(png));
      // The frame has the screen's size.
      ASSERT_TRUE(plat::createWindow(L"check", c.w, c.h, false));
      ASSERT_EQ(plat::createDevice(), plat::kOk);
      int w = 0, h = 0;
      plat::TextureHandle t = plat::loadTexture(png.string(), &w, &h);
      EXPECT_NE(t, nullptr);
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
      // The texture is released while its device still exists.
      t.reset();
      plat::destroyWindowAndDevice();
    }
  // A resolution without its layout table is refused.
  const std::string bad = std::string(vhtest::binaryDir() + "/vhtool gui-shot '") + (dir / "x.png").string() +
                          "' 800x600 --game '" + vhtest::gameDir() + "' 2>/dev/null";
  // Exactly 1 is expected: a shell that cannot find the program returns 127, which must not pass
  // as a refusal.
  const int st = std::system(bad.c_str());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1);
}
