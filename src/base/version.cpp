/*
 * Builds the window title from name, version and build; build 100 is left out, 101 is shown.
 */
#include "base/version.h"

#include "base/format.h"

namespace vh {

float getGameVersion() { return 1.06f; }

std::wstring windowTitle(int buildNumber) {
  if (buildNumber % 100 != 0)
    return wformat(L"%s v%.2f [build %3i]", kProductName, getGameVersion(), buildNumber);
  return wformat(L"%s v%.2f", kProductName, getGameVersion());
}

}  // namespace vh
