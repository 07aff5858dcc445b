// vhtool countries SCENARIO_DIR: the countries of a scenario or save folder and its wars.
// vhtool countries-roundtrip SCENARIO_DIR OUTDIR: reads those files and writes them again.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/paths.h"
#include "base/text.h"
#include "countries/ai_data.h"
#include "countries/country.h"
#include "countries/relations.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "vhtool.h"
#include "world/city.h"

namespace {

namespace fs = std::filesystem;

// Both commands load a scenario folder into a game object of their own, then either print it or
// write it to another folder. Loaded owns that object and carries the error text, where an empty
// text means success. loadScenario also makes the object the current game through setGame, which
// gets a plain pointer, so each command calls setGame(nullptr) on its way out, after a failed load
// too, before Loaded destroys the object.
struct Loaded {
  std::unique_ptr<vh::cGra> game;
  std::wstring error;
};

// Loads consts.ini, countries.csv, relations.csv, losses.csv, cmplosses.dat (when present),
// cities.csv and ai_data.csv (when present) of dir into a game object of its own.
Loaded loadScenario(const std::string& dir) {
  Loaded r;
  r.game = std::make_unique<vh::cGra>();
  // The pointer stays good when r is returned, because the object lives on the heap and only its
  // unique_ptr moves.
  vh::setGame(r.game.get());
  fs::path folder = fs::absolute(fs::path(dir));
  std::wstring format = vhtool::folderFormatOf(folder);
  // A missing consts.ini is just a warning and does not set r.error.
  if (!r.game->consts.load(folder))
    std::fprintf(stderr, "vhtool countries: no consts.ini in %s, defaults used\n", dir.c_str());
  r.error = vh::tryLoadCountries(format, vh::pathToWide(folder.filename()), r.game->countries).message;
  if (!r.error.empty()) return r;
  // A file that reads without error but has no rows still counts as a failed load.
  if (r.game->countries.empty()) {
    r.error = L"countries.csv holds no country";
    return r;
  }
  // The relations are loaded for a given number of countries, so the country list has to be
  // complete by now.
  r.error = r.game->relations.tryLoad(format, r.game->countryCount()).message;
  if (!r.error.empty()) return r;
  // The AI's city lists (cities not to attack, to garrison, to invade) name the scenario's cities.
  if (fs::exists(folder / "cities.csv") &&
      !vh::readCitiesFile(folder / "cities.csv", r.game->cities, &r.error))
    return r;
  if (auto text = vh::readWholeFile(folder / "ai_data.csv")) {
    // One pointer per country, in list order: the reader fills the aiData inside the countries,
    // and nothing has to be copied back.
    std::vector<vh::sCountryAiData*> blocks;
    for (auto& c : r.game->countries) blocks.push_back(&c->aiData);
    r.error = vh::readAiDataBlocks(*text, blocks, vh::gameAiCityAccess()).message;
  }
  return r;
}

using vhtool::u8;

int runList(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool countries SCENARIO_DIR\n");
    return 2;
  }
  Loaded l = loadScenario(a[0]);
  if (!l.error.empty()) {
    std::fprintf(stderr, "vhtool countries: %s\n", u8(l.error).c_str());
    vh::setGame(nullptr);
    return 1;
  }
  vh::cGra& g = *l.game;
  std::printf("ID;Name;Alliance;Orientation;Polit. Str.;PP;DP\n");
  for (const auto& c : g.countries)
    std::printf("%d;%s;%d;%d;%d;%.2f;%d\n", c->id, u8(c->getDisplayName()).c_str(), c->alliance,
                c->orientation, c->politicalStrength, c->productionPoints, c->diplomacyPoints);
  std::printf("Wars:\n");
  // Country numbers start at 1. With j above i each pair comes up once: three countries give 1-2,
  // 1-3 and 2-3.
  for (int i = 1; i <= g.countryCount(); ++i)
    for (int j = i + 1; j <= g.countryCount(); ++j) {
      // War is asked in both directions, as one side may be at war without the other. "(one way)"
      // means only the first named country is.
      bool ij = g.relations.isAtWar(i, j), ji = g.relations.isAtWar(j, i);
      if (!ij && !ji) continue;
      std::printf("%s - %s%s\n", u8(g.country(i)->getDisplayName()).c_str(),
                  u8(g.country(j)->getDisplayName()).c_str(),
                  ij && ji ? "" : (ij ? " (one way)" : " (other way)"));
    }
  vh::setGame(nullptr);
  return 0;
}

int runRoundtrip(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool countries-roundtrip SCENARIO_DIR OUTDIR\n");
    return 2;
  }
  Loaded l = loadScenario(a[0]);
  if (!l.error.empty()) {
    std::fprintf(stderr, "vhtool countries-roundtrip: %s\n", u8(l.error).c_str());
    vh::setGame(nullptr);
    return 1;
  }
  std::error_code ec;
  fs::create_directories(a[1], ec);
  std::wstring out = vh::pathToWide(fs::absolute(fs::path(a[1])));
  // Each later step runs only if those before it succeeded, so err keeps the message of the first
  // failure.
  vh::sLoadResult written = vh::tryWriteCountries(out, l.game->countries);
  if (written) written = l.game->relations.tryWriteAll(out);
  bool ok = written.ok();
  std::wstring err = written.message;
  // The cities go along, so the written AI blocks' city lists read back from the output folder.
  if (ok && !l.game->cities.empty()) {
    ok = vh::writeFileReplacing(fs::path(a[1]) / "cities.csv", vh::writeCitiesText(l.game->cities));
    if (!ok) err = L"cannot write cities.csv";
  }
  // The test looks at the source folder: a scenario without ai_data.csv gets none in the output.
  if (ok && fs::exists(fs::path(a[0]) / "ai_data.csv")) {
    std::vector<const vh::sCountryAiData*> blocks;
    for (auto& c : l.game->countries) blocks.push_back(&c->aiData);
    ok = vh::writeFileReplacing(fs::path(a[1]) / "ai_data.csv",
                                vh::writeAiDataBlocks(blocks, vh::gameAiCityAccess()));
    if (!ok) err = L"cannot write ai_data.csv";
  }
  vh::setGame(nullptr);
  if (!ok) {
    std::fprintf(stderr, "vhtool countries-roundtrip: %s\n", u8(err).c_str());
    return 1;
  }
  return 0;
}

const bool reg1 = vhtool::registerCommand("countries", "countries SCENARIO_DIR", &runList);
const bool reg2 =
    vhtool::registerCommand("countries-roundtrip", "countries-roundtrip SCENARIO_DIR OUTDIR", &runRoundtrip);

}  // namespace
