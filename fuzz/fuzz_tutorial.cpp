// A tutorial: the input is split at "\n@@\n" into markers.csv and tutorial.csv of a scenario
// folder; the markers and then the steps are read as a tutorial game reads them.
#include <string>
#include <string_view>

#include "base/paths.h"
#include "fuzz_common.h"
#include "menus/tutorial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find("\n@@\n");
  const std::string_view markers = text.substr(0, cut);
  const std::string_view steps = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 4);
  vhfuzz::writeScratch("markers.csv", reinterpret_cast<const uint8_t*>(markers.data()), markers.size());
  vhfuzz::writeScratch("tutorial.csv", reinterpret_cast<const uint8_t*>(steps.data()), steps.size());
  static const std::wstring pattern = vh::folderPattern(vh::pathToWide(vhfuzz::scratchFolder()));
  vh::cTutorial tutorial(pattern, nullptr);
  if (tutorial.loadMarkers(pattern)) (void)tutorial.loadSteps(pattern);
  for (const vh::sTutorialStep& s : tutorial.stepList())
    (void)tutorial.isExpectedHexClick(static_cast<int>(s.x), 0);
  return 0;
}
