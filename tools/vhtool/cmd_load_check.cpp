// vhtool load-check DIR [--mode M] [--save OUTDIR [--run N]]: loads a scenario or saved game
// headless as the game does (without a screen or a worker), prints what it holds and the state it
// ends in; with --save it writes the game as a save, loads that again and compares the two saves'
// files. With --run the game first plays N ends of impulse and is saved; then the game plays N
// more straight on, and its save plays them too, saved and reloaded after every one, each from the
// same random seed: after every impulse their saves and the scripted events they fire must match,
// so a save and a reload (as every play-by-e-mail hand-over makes) change nothing of how the game
// goes on.
// A scenario is loaded from a game folder: DIR is <game>/data/scenarios/<name>, and the scenario
// files a save names are looked up from <game>.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/compiler_quirks.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/text.h"
#include "countries/country.h"
#include "events/events_manager.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/pbem.h"
#include "game/save_writer.h"
#include "vhtool.h"
#include "world/temp.h"

namespace {

namespace fs = std::filesystem;

void printGame(const vh::cGra& g) {
  std::printf("scenario %s\n", vh::toUtf8(g.scenarioName).c_str());
  std::printf("countries %d cities %zu\n", g.countryCount(), g.cities.size());
  std::printf("land units %zu (sea-transported %zu, amphibious %zu) air units %zu ships %zu\n",
              g.landUnits.size(), g.seaTransportedUnits.size(), g.amphibiousUnits.size(), g.airUnits.size(),
              g.ships.size());
  std::printf("reserve %zu naval reserve %zu fleets %zu commanders %zu\n", g.reservePool.size(),
              g.navalReserve.size(), g.fleets.size(), g.commanders.size());
  std::printf("next ids: fleet %d ship %d land %d air %d\n", g.fleetIdCounter, g.nextShipId, g.nextLandUnitId,
              g.nextAirUnitId);
  std::printf("date %d/%d impulse %d turn %d\n", g.date.month, g.date.year, g.date.impulse, g.turn);
  const vh::cCountry* current = g.temp.currentCountry;
  std::printf("current country %s\n", current ? vh::toUtf8(current->name).c_str() : "(none)");
  std::printf("game state %d\n", g.getGameState());
}

std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    out[e.path().filename().string()] = vh::readWholeFile(e.path()).value_or(std::string());
  }
  return out;
}

// Info.ini without its Save/Date line: the one value that differs between two saves. The writer
// puts spaces around '='; a hand-edited file may not.
std::string withoutSaveDate(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    std::string key = line.substr(0, line.find('='));
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (key != "Date") out += line + "\n";
  }
  return out;
}

// The files of a loaded save that the game did not write back (a file it neither reads nor
// writes would pass every comparison unseen), printed; their number.
int filesNotWrittenBack(const fs::path& loaded, const fs::path& written) {
  const auto before = filesOf(loaded), after = filesOf(written);
  int missing = 0;
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) {
      std::printf("not written back: %s\n", name.c_str());
      ++missing;
    }
  return missing;
}

// The files of two saves that differ (Info.ini's date aside), printed; their number.
int compareSaves(const fs::path& first, const fs::path& second) {
  auto one = filesOf(first), two = filesOf(second);
  int differences = 0;
  for (const auto& [name, bytes] : one) {
    auto it = two.find(name);
    std::string a1 = name == "Info.ini" ? withoutSaveDate(bytes) : bytes;
    std::string b1 =
        it == two.end() ? std::string() : (name == "Info.ini" ? withoutSaveDate(it->second) : it->second);
    if (it == two.end() || a1 != b1) {
      std::printf("differs: %s\n", name.c_str());
      ++differences;
    }
  }
  for (const auto& [name, bytes] : two)
    if (!one.count(name)) {
      std::printf("only in the reloaded save: %s\n", name.c_str());
      ++differences;
    }
  std::printf("%s and %s: %zu files, %d differences\n", first.filename().string().c_str(),
              second.filename().string().c_str(), one.size(), differences);
  return differences;
}

// N full ends of impulse from the seed: the same draws for the game and its reloaded save. The
// scripted events they fire, as "ID:option" in firing order.
std::string playImpulses(vh::cGra& game, int n, uint32_t seed = 12345) {
  vh::seedRandom(seed);
  auto* events = dynamic_cast<vh::cEventsManager*>(game.events.get());
  const size_t before = events ? events->history().size() : 0;
  for (int i = 0; i < n && !game.gameOver; ++i) game.endImpulse(true);
  std::string fired;
  VH_GCC12_FALSE_RESTRICT_BEGIN;
  if (events)
    for (size_t k = before; k < events->history().size(); ++k)
      fired += " " + std::to_string(events->history()[k].first) + ":" +
               std::to_string(events->history()[k].second);
  VH_GCC12_FALSE_RESTRICT_END;
  return fired.empty() ? std::string(" none") : fired;
}

int runLoadCheck(const vhtool::Args& a) {
  if (a.empty()) {
    std::fprintf(stderr, "usage: vhtool load-check DIR [--mode M] [--save OUTDIR [--run N]]\n");
    return 2;
  }
  int mode = 0;
  int impulses = 0;
  std::string saveDir;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--mode" && i + 1 < a.size()) {
      try {
        mode = std::stoi(a[++i]);
      } catch (...) {
        mode = -1;
      }
      if (mode < 0 || mode > 10) {
        std::fprintf(stderr, "vhtool load-check: the mode is 0 to 10\n");
        return 2;
      }
    } else if (a[i] == "--save" && i + 1 < a.size()) {
      saveDir = a[++i];
    } else if (a[i] == "--run" && i + 1 < a.size()) {
      const std::string& n = a[++i];
      impulses = n.size() >= 1 && n.size() <= 3 && n.find_first_not_of("0123456789") == std::string::npos
                     ? std::stoi(n)
                     : -1;
      if (impulses < 1) {
        std::fprintf(stderr, "vhtool load-check: --run takes 1 to 999 ends of impulse\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: vhtool load-check DIR [--mode M] [--save OUTDIR [--run N]]\n");
      return 2;
    }
  }
  const fs::path folder = fs::absolute(fs::path(a[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool load-check: %s is not a folder\n", a[0].c_str());
    return 1;
  }
  if (!vhtool::enterGameFolderOf("load-check", folder)) return 1;
  // The play-by-e-mail data as the game holds it: a play-by-e-mail save's chat is read and written.
  static vh::sPBEMGameData pbemData;
  vh::setPBEMData(&pbemData);
  vh::sLoadRequest request;
  request.folderFormat = vhtool::folderFormatOf(folder);
  request.mode = static_cast<vh::eLoadMode>(mode);
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool load-check: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  vh::setGame(game.get());
  vhtool::computerPlaysWithoutAHuman(*game);
  if (vh::skipsSettingsMenu(request.mode))
    game->startLoadedGame();
  else if (request.mode != vh::LM_SCENARIO_ONLY && request.mode != vh::LM_PBEM_SCENARIO)
    game->startGame();  // as the scenario settings menu would when confirmed
  printGame(*game);
  if (saveDir.empty()) {
    game.reset();
    vh::setGame(nullptr);
    return 0;
  }
  const fs::path out = fs::absolute(fs::path(saveDir));
  const fs::path first = out / "first", second = out / "second";
  auto save = [](vh::cGra& g, const fs::path& where) {
    vh::sLoadResult r = g.saveWriter->writeSaveFolder(where);
    if (!r) std::fprintf(stderr, "vhtool load-check: %s\n", vh::toUtf8(r.message).c_str());
    return r.ok();
  };
  // The save of a folder loaded as the game loads a saved game, played on as loaded (a start
  // would reset the fog of war the save holds).
  auto reload = [&](const fs::path& folder) {
    game.reset();
    vh::setGame(nullptr);
    request.folderFormat = vhtool::folderFormatOf(folder);
    request.mode = vh::LM_SAVED_GAME;
    if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
      std::fprintf(stderr, "vhtool load-check: reloading the save: %s\n", vh::toUtf8(r.message).c_str());
      return false;
    }
    vh::setGame(game.get());
    vhtool::computerPlaysWithoutAHuman(*game);
    // The chat comes back from the save as a start of the game would read it.
    pbemData.chatMessages.clear();
    if (game->playByEmail) game->beginPbemChat();
    return true;
  };
  if (impulses > 0) {
    std::printf("events fired before the save:%s\n", playImpulses(*game, impulses).c_str());
    std::printf("saved at %d/%d impulse %d\n", game->date.month, game->date.year, game->date.impulse);
  }
  if (!save(*game, first)) return 1;
  // Played straight on, saved after each impulse: what every reloaded impulse must match.
  std::vector<std::string> firedOn;
  for (int i = 1; i <= impulses; ++i) {
    firedOn.push_back(playImpulses(*game, 1, 12345u + static_cast<uint32_t>(i)));
    if (!save(*game, out / ("straight-" + std::to_string(i)))) return 1;
  }
  if (!reload(first)) return 1;
  if (!save(*game, second)) return 1;
  int differences = compareSaves(first, second);
  if (vh::isSavedGameMode(static_cast<vh::eLoadMode>(mode)))
    differences += filesNotWrittenBack(folder, first);
  for (int i = 1; i <= impulses; ++i) {
    const std::string fired = playImpulses(*game, 1, 12345u + static_cast<uint32_t>(i));
    const fs::path reloaded = out / ("reloaded-" + std::to_string(i));
    if (!save(*game, reloaded)) return 1;
    std::printf("impulse %d after the save: ", i);
    differences += compareSaves(out / ("straight-" + std::to_string(i)), reloaded);
    std::printf("events fired after the save:%s\n", firedOn[static_cast<size_t>(i - 1)].c_str());
    if (fired != firedOn[static_cast<size_t>(i - 1)]) {
      std::printf("events fired after the reload:%s\n", fired.c_str());
      ++differences;
    }
    if (i < impulses && !reload(reloaded)) return 1;
  }
  game.reset();
  vh::setGame(nullptr);
  std::printf("save and reload: %d differences\n", differences);
  return differences == 0 ? 0 : 1;
}

const bool reg = vhtool::registerCommand("load-check", "load-check DIR [--mode M] [--save OUTDIR [--run N]]",
                                         &runLoadCheck);

}  // namespace
