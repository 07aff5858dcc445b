// The folder arguments of the commands that load or make a game headless, and how they set it up.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "base/paths.h"
#include "base/text.h"
#include "game/gra.h"
#include "platform/framework.h"
#include "vhtool.h"

namespace vhtool {

namespace fs = std::filesystem;

namespace {

const fs::path kScenarios = fs::path("data") / "scenarios";

// The first game folder holding `file` (a path within a game folder): the working folder (given
// as an empty path), $VH_GAME_DIR, then the game folder beside the program (build/game beside
// build/vhtool). False when none does, with the folders of `file` looked in, joined by ", ", in
// *tried.
bool findGameFolderHolding(const fs::path& file, fs::path& root, std::string* tried) {
  std::vector<fs::path> roots{fs::path()};
  if (const char* game = std::getenv("VH_GAME_DIR"); game && *game) roots.emplace_back(game);
  if (const std::string program = plat::programFolder(); !program.empty())
    roots.push_back(fs::path(program) / "game");
  std::string looked;
  for (const fs::path& place : roots) {
    std::error_code ec;
    if (fs::is_regular_file(place / file, ec)) {
      root = place;
      return true;
    }
    looked += (looked.empty() ? "" : ", ") +
              fs::absolute(place / file.parent_path(), ec).lexically_normal().string();
  }
  if (tried) *tried = looked;
  return false;
}

// The scenario a folder's Info.ini names (a scenario's own name, or a save's scenario); empty
// when it names none the loader would take, which the load itself then reports.
std::wstring scenarioNameOf(const fs::path& folder) {
  vh::cIniFile info;
  if (!info.load(vh::pathToWide(vh::resolveIn(folder, L"Info.ini")))) return {};
  std::wstring name = info.getWString("Save/ScenarioName", L"");
  return vh::isSafeName(name) ? name : std::wstring();
}

}  // namespace

std::wstring folderFormatOf(const fs::path& folder) { return vh::folderPattern(vh::pathToWide(folder)); }

bool enterGameFolderOf(const char* command, const fs::path& folder) {
  fs::path parent = folder.parent_path();
  if (parent.filename() == "scenarios" && parent.parent_path().filename() == "data") {
    fs::current_path(parent.parent_path().parent_path());
    return true;
  }
  // The game reads a scenario's rule constants, events and sea edges from
  // <game>/data/scenarios/<name>, for a save as for a scenario.
  const std::wstring name = scenarioNameOf(folder);
  if (name.empty()) return true;
  const fs::path constants = kScenarios / vh::toUtf8(name) / "consts.ini";
  fs::path root;
  std::string tried;
  if (!findGameFolderHolding(constants, root, &tried)) {
    const std::string n = vh::toUtf8(name);
    std::fprintf(
        stderr,
        "vhtool %s: scenario %s's rule constants are read from a game folder's %s; none was found in "
        "%s; make the scenario in a game folder (vhtool make-scenario GAME/data/scenarios/%s), or "
        "name the game folder holding it with VH_GAME_DIR\n",
        command, n.c_str(), constants.string().c_str(), tried.c_str(), n.c_str());
    return false;
  }
  if (!root.empty()) fs::current_path(root);
  return true;
}

fs::path sampleConstsFolder(std::string* tried) {
  const fs::path sample = kScenarios / "Sample1939";
  fs::path root;
  return findGameFolderHolding(sample / "consts.ini", root, tried) ? root / sample : fs::path();
}

void computerPlaysWithoutAHuman(vh::cGra& game) {
  if (!game.hasActiveHumanCountry()) game.computerOnly = true;
}

}  // namespace vhtool
