// The set-up shared by the commands that draw pictures without a screen.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "gui/texture_cache.h"
#include "platform/clock.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/types.h"
#include "platform/utf.h"
#include "vhtool.h"

namespace vhtool {

// An empty dir falls back to VH_GAME_DIR; with neither set, the working folder stays and the call
// succeeds.
bool enterGameFolder(const char* command, std::string dir) {
  if (dir.empty())
    if (const char* g = std::getenv("VH_GAME_DIR")) dir = g;
  std::error_code ec;
  if (!dir.empty()) std::filesystem::current_path(dir, ec);
  if (ec) {
    std::fprintf(stderr, "vhtool %s: no game folder %s\n", command, dir.c_str());
    return false;
  }
  return true;
}

bool startHeadless(const char* command, int width, int height) {
  // The final 0 keeps a driver already set in the environment. Both must be set before the window
  // is created.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!plat::createWindow(plat::fromUtf8(command), width, height, false) ||
      plat::failed(plat::createDevice())) {
    std::fprintf(stderr, "vhtool %s: cannot start the platform layer headless\n", command);
    return false;
  }
  return true;
}

void awaitPictures() {
  // After 60 seconds the wait ends without an error, so callers may go on with pictures still
  // missing.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    // An empty scene is enough to upload; endScene is called only if beginScene succeeded.
    if (!plat::failed(plat::beginScene())) plat::endScene();  // uploads those decoded
    if (plat::texturesAwaitingPictures() == 0 || std::chrono::steady_clock::now() > until) break;
    plat::sleepMilliseconds(2);
  }
  vh::logPictureRefusals();
}

}  // namespace vhtool
