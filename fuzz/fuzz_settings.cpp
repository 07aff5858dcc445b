// Settings.ini as the program reads it at start-up, and the save that writes it back: the
// values read are then those a second read of the written file gives, and a refused file is
// moved aside whole.
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/ini_file.h"
#include "base/paths.h"
#include "base/settings.h"
#include "fuzz_common.h"

namespace {
// The refused files earlier inputs left: with them gone each refusal is moved aside, not only
// until the kept names run out.
void removeKeptRefusals() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(vhfuzz::scratchFolder(), ec), end; !ec && it != end;
       it.increment(ec))
    if (it->path().filename().string().rfind("Settings.refused", 0) == 0) {
      std::error_code removed;
      std::filesystem::remove(it->path(), removed);
    }
}
}  // namespace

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
  removeKeptRefusals();
  vhfuzz::writeScratch("Settings.ini", data, size);
  vh::loadSettings();
  if (const std::optional<vh::sSettingsRefusal> refusal = vh::takeSettingsRefusal()) {
    // The player's file is never lost: it is kept, byte for byte, under a free name.
    if (refusal->keptAs.empty()) std::abort();
    const std::optional<std::string> kept = vh::readWholeFile(std::filesystem::path(refusal->keptAs));
    if (!kept || *kept != std::string_view(reinterpret_cast<const char*>(data), size)) std::abort();
  }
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
