// The folder arguments of the commands that load or make a game headless, and how they set it up.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "game/gra.h"
#include "platform/framework.h"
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

fs::path sampleConstsFolder(std::string* tried) {
  const fs::path sample = fs::path("data") / "scenarios" / "Sample1939";
  std::vector<fs::path> places{sample};
  if (const char* game = std::getenv("VH_GAME_DIR"); game && *game) places.push_back(fs::path(game) / sample);
  if (const std::string program = plat::programFolder(); !program.empty())
    places.push_back(fs::path(program) / "game" / sample);
  std::string looked;
  for (const fs::path& place : places) {
    std::error_code ec;
    if (fs::is_regular_file(place / "consts.ini", ec)) return place;
    looked += (looked.empty() ? "" : ", ") + fs::absolute(place, ec).lexically_normal().string();
  }
  if (tried) *tried = looked;
  return {};
}

void computerPlaysWithoutAHuman(vh::cGra& game) {
  if (!game.hasActiveHumanCountry()) game.computerOnly = true;
}

}  // namespace vhtool
