// vhtool turnorder SCENARIO_DIR: the order in which the scenario's countries move in one
// impulse, one country per line (ID and name), ending with the pseudo-country.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/paths.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "vhtool.h"
#include "world/temp.h"

namespace {

namespace fs = std::filesystem;

int runTurnorder(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool turnorder SCENARIO_DIR\n");
    return 2;
  }
  fs::path folder = fs::absolute(fs::path(a[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool turnorder: %s is not a folder\n", a[0].c_str());
    return 1;
  }
  auto game = std::make_unique<vh::cGra>();
  vh::setGame(game.get());
  // The folder becomes a format with one %s for the file name; its own '%' are escaped.
  std::wstring format;
  for (wchar_t c : vh::pathToWide(folder)) {
    format += c;
    if (c == L'%') format += L'%';
  }
  format += L"\\%s";
  vh::sLoadResult loaded = vh::tryLoadCountries(format, vh::pathToWide(folder.filename()), game->countries);
  int status = 0;
  if (!loaded) {
    std::fprintf(stderr, "vhtool turnorder: %s\n", vh::toUtf8(loaded.message).c_str());
    status = 1;
  } else {
    for (auto& c : game->countries) c->finishedTurn = false;
    // Each country moves once: the order ends when no country is left.
    while (vh::cCountry* c = game->temp.determineCurrentCountry(game->countries)) {
      std::printf("%d %s\n", c->id, vh::toUtf8(c->getDisplayName()).c_str());
      c->finishedTurn = true;
    }
  }
  vh::setGame(nullptr);
  return status;
}

const bool registeredTurnorder =
    vhtool::registerCommand("turnorder", "turnorder SCENARIO_DIR", &runTurnorder);

}  // namespace
