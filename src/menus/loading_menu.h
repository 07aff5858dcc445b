#pragma once
// The loading screen (a wallpaper and a progress bar that the loader moves, drawing a frame at
// every report because it holds the main thread) and the preferences screen (a wallpaper and a
// title behind the settings dialog).
#include "menus/menu.h"

namespace vh {

struct cLoadingMenu : cMenu {
  static constexpr int kProgressBar = 263;
  explicit cLoadingMenu(int loadMode);
  // The bar at that value (clamped to 0..100), one log line, and one whole frame drawn now.
  void setProgress(int percent);
  // Starts the worker thread; the loader calls it once per load under the application lock.
  void startWorkerThread();
  void onRender(float elapsed) override;
  int progress() const;
  int loadMode;
};

struct cSettingsMenu : cMenu {
  static constexpr int kTitle = 80;
  cSettingsMenu();
  void onRender(float elapsed) override;
};

// The loader's reports reach the loading screen when it is the current menu.
void setLoadingProgress(int percent);
void startWorkerFromLoader();

}  // namespace vh
