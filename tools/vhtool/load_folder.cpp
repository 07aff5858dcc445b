// The folder arguments of the commands that load a game headless, and how they set it up.
#include <filesystem>
#include <string>

#include "base/paths.h"
#include "game/gra.h"
#include "vhtool.h"

namespace vhtool {

namespace fs = std::filesystem;

std::wstring folderFormatOf(const fs::path& folder) { return vh::folderPattern(vh::pathToWide(folder)); }

// The game folder of a scenario folder (<game>/data/scenarios/<name>); else the working folder.
fs::path gameRootOf(const fs::path& folder) {
  fs::path parent = folder.parent_path();
  if (parent.filename() == "scenarios" && parent.parent_path().filename() == "data")
    return parent.parent_path().parent_path();
  return fs::current_path();
}

void computerPlaysWithoutAHuman(vh::cGra& game) {
  if (!game.hasActiveHumanCountry()) game.computerOnly = true;
}

}  // namespace vhtool
