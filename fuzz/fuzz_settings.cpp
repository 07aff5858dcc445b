// Settings.ini as the program reads it at start-up, and the save that writes it back: the
// values read are then those a second read of the written file gives.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/ini_file.h"
#include "base/settings.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  // The working folder is the user data folder: CoreSettings.ini keeps the saves there.
  static const bool core = [] {
    const std::string text = "[Main]\r\nSavesInPersonalDocuments = false\r\n";
    vhfuzz::writeScratch("CoreSettings.ini", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return true;
  }();
  (void)core;
  const vhfuzz::sWorkingFolder here(vhfuzz::scratchFolder());
  vh::resetSettings();
  vhfuzz::writeScratch("Settings.ini", data, size);
  vh::loadSettings();
  const int fog = vh::settings().fogOfWar.load();
  if (fog < 0 || fog > vh::kMaxFogOfWarRange) std::abort();
  for (int i = 0; i < vh::DELAY_COUNT; ++i) {
    const float d = vh::getDelay(static_cast<vh::eDelay>(i));
    if (!(d >= -1000.0f && d <= vh::kMaxDelayMs)) std::abort();
  }
  // A zoom read from a whole number is written back as that number.
  if (!vh::saveMapZoomSetting()) return 0;
  const int first = vh::settingsStore().getInt("MapDisplay/Zoom", 0);
  vh::loadSettings();
  if (vh::saveMapZoomSetting() && vh::settingsStore().getInt("MapDisplay/Zoom", 0) != first) std::abort();
  return 0;
}
