// vhtool make-bounds-scenario OUTDIR: the generated game for the most countries, with every
// other kind of the table of limits at its bound, every line the writers make at its longest and
// Info.ini at its most entries: the game a player may be handed at its largest. It loads from
// <game>/data/scenarios/<name of OUTDIR>, as make-scenario's do.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/game_limits.h"
#include "base/ini_file.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/text.h"
#include "game/gra.h"
#include "game/save_files.h"
#include "scenario_rows.h"
#include "turn/generated_game.h"
#include "vhtool.h"

namespace {

namespace fs = std::filesystem;
namespace L = vh::limits;

// A failed step of the making: the file and why.
struct sMakeError {
  std::string what;
};

std::string readText(const fs::path& file) {
  std::optional<std::string> text = vh::readWholeFile(file);
  if (!text) throw sMakeError{"cannot read " + file.string()};
  return *text;
}

void writeText(const fs::path& file, std::string bytes) {
  if (vh::sLoadResult r = vh::writeFileChecked(file, std::move(bytes)); !r)
    throw sMakeError{vh::toUtf8(r.message)};
}

using vhtool::rows::dataRows;
using vhtool::rows::fieldsOf;
using vhtool::rows::joined;

std::string repeated(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

int rowCount(const fs::path& file) { return static_cast<int>(dataRows(readText(file)).size()); }

// Appends rows to a file, each after a line break.
void appendRows(const fs::path& file, int count, const std::function<std::string(int)>& row) {
  writeText(file, vhtool::rows::withRowsAppended(readText(file), count, row));
}

void unitsToTheBound(const fs::path& file, int most, size_t reserve, const std::vector<size_t>& hex,
                     size_t width) {
  writeText(file, vhtool::rows::unitsToTheBound(readText(file), most, reserve, hex, width));
}

// Cities on every free hex up to the bound, each linked to the next ones.
void citiesToTheBound(const fs::path& folder) {
  std::set<std::pair<int, int>> used;
  std::vector<std::pair<int, int>> cities;
  for (const std::string& r : dataRows(readText(folder / "cities.csv"))) {
    const std::vector<std::string> f = fieldsOf(r);
    cities.emplace_back(std::stoi(f[1]), std::stoi(f[2]));
    used.insert(cities.back());
  }
  std::vector<std::pair<int, int>> added;
  const size_t most = L::kMostCities;
  for (int row = 0; row < L::kMostMapSide && cities.size() + added.size() < most; ++row)
    for (int col = 0; col < L::kMostMapSide && cities.size() + added.size() < most; ++col)
      if (!used.count({col, row})) added.emplace_back(col, row);
  appendRows(folder / "cities.csv", static_cast<int>(added.size()), [&](int i) {
    const auto& [col, row] = added[static_cast<size_t>(i)];
    return "X" + std::to_string(i) + ";" + std::to_string(col) + ";" + std::to_string(row) +
           ";1;1;1.000000;1;0;";
  });
  cities.insert(cities.end(), added.begin(), added.end());
  const size_t n = cities.size();
  appendRows(folder / "cities_diagram.csv", L::kMostCityLinks - rowCount(folder / "cities_diagram.csv"),
             [&](int k) {
               const size_t i = static_cast<size_t>(k);
               const auto& a = cities[i % n];
               const auto& b = cities[(i + 1 + i / n) % n];
               return std::to_string(a.first) + ";" + std::to_string(a.second) + ";" +
                      std::to_string(b.first) + ";" + std::to_string(b.second) + ";0";
             });
}

// Sea zones off the map up to the bound, linked in rings; fleets to the bound, the new ones empty
// at the first sea zone; convoys to the bound, copies of the first.
void seaToTheBound(const fs::path& folder) {
  const int nodes = rowCount(folder / "sea_nodes.csv");
  appendRows(folder / "sea_nodes.csv", L::kMostSeaNodes - nodes,
             [&](int i) { return std::to_string(nodes + 1 + i) + ";Zone;0;0;-1;-1;-1;-1;-1;-1;"; });
  const int zones = L::kMostSeaNodes - nodes;
  appendRows(folder / "sea_edges.csv", L::kMostSeaEdges - rowCount(folder / "sea_edges.csv"), [&](int i) {
    return std::to_string(nodes + 1 + i % zones) + ";" +
           std::to_string(nodes + 1 + (i % zones + 1 + i / zones) % zones);
  });
  const int fleets = rowCount(folder / "fleets.csv");
  appendRows(folder / "fleets.csv", L::kMostFleets - fleets,
             [&](int i) { return std::to_string(fleets + 1 + i) + ";Fleet;1;1;0;0;0;-1;-1;-1;1;0;-1;"; });
  const std::vector<std::string> convoys = dataRows(readText(folder / "convoys.csv"));
  appendRows(folder / "convoys.csv", L::kMostConvoys - static_cast<int>(convoys.size()), [&](int i) {
    std::vector<std::string> f = fieldsOf(convoys[0]);
    f[0] = std::to_string(100000 + i);
    return joined(f);
  });
}

// The unit names' rows, a pattern for every country, and the longest rows of the losses: a
// float's largest magnitude against every country.
void namesAndLossesToTheBound(const fs::path& folder, int countries) {
  std::string names = ";Default;";
  for (int c = 1; c <= countries; ++c) names += std::to_string(c) + ";";
  for (int r = 1; r < L::kMostUnitNameRows; ++r) {
    names += "\r\n" + std::to_string(r % 17 + 1) + ";Type;";
    for (int c = 1; c <= countries; ++c) names.append("P").append(std::to_string(c)).append(";");
  }
  if (names.size() > L::kMostUnitNamesBytes) throw sMakeError{"the unit names pass their bound"};
  writeText(folder / "unit_names.csv", names);
  std::string losses = "#Losses matrix:";
  for (int a = 1; a <= countries; ++a) {
    losses += "\r\n" + std::to_string(a) + ";C;";
    for (int b = 1; b <= countries; ++b)
      losses += std::string((a + b) % 2 ? "-" : "") + "340282346638528859811704183484516925440.000000;";
  }
  writeText(folder / "losses.csv", losses);
}

// The most events, in one file, and the most files listed, the others empty. None is due.
void eventsToTheBound(const fs::path& folder) {
  std::string events = "<events>\n";
  for (int id = 0; id < L::kMostEvents; ++id)
    events +=
        "<event eventID=\"" + std::to_string(id) +
        "\" countryID=\"1\" visibleByPlayer=\"0\" oneTimeChecking=\"1\"><beginDate day=\"1\" month=\"1\" "
        "year=\"1800\"/><endDate day=\"2\" month=\"1\" year=\"1800\"/><options><option optionID=\"1\"/>"
        "</options></event>\n";
  fs::create_directories(folder / "events");
  writeText(folder / "events/all.xml", events + "</events>\n");
  writeText(folder / "events/none.xml", "<events></events>\n");
  writeText(folder / "event_files.txt",
            "events\\all.xml\r\n" + repeated("events\\none.xml\r\n", L::kMostEventFiles - 1));
}

// Info.ini: the most declarations of war a save tells, and entries of its own to the bound.
void infoToTheBound(const fs::path& folder) {
  vh::cIniFile ini;
  if (!ini.load(vh::pathToWide(folder / "Info.ini"))) throw sMakeError{"cannot read Info.ini"};
  size_t own = 0;
  for (const auto& [key, entry] : ini.entries()) own += vh::isSaveInfoEntry(key) ? 0 : 1;
  std::string info = readText(folder / "Info.ini");
  info += "\r\n[Pad]\r\n";
  for (size_t k = own + 1; k < vh::kMostGameInfoEntries; ++k) info += "K" + std::to_string(k) + " = 1\r\n";
  info += "[Save]\r\nWarDeclarations = " + std::to_string(L::kMostWarDeclarationsTold) + "\r\n";
  for (int k = 1; k <= L::kMostWarDeclarationsTold; ++k)
    info += "WarDeclaration" + std::to_string(k) + " = C1 declares war on C" + std::to_string(k) + "!\r\n";
  writeText(folder / "Info.ini", info);
}

int runMakeBounds(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-bounds-scenario OUTDIR\n");
    return 2;
  }
  std::string tried;
  const fs::path consts = vhtool::sampleConstsFolder(&tried);
  if (consts.empty()) {
    std::fprintf(stderr, "vhtool make-bounds-scenario: no consts.ini in %s\n", tried.c_str());
    return 1;
  }
  vh::sGeneratedGameSize size;
  size.countries = L::kMostCountries;
  size.units = 9000;
  std::wstring error;
  auto game = vh::makeGeneratedGame(size, consts, &error);
  if (!game) {
    std::fprintf(stderr, "vhtool make-bounds-scenario: %s\n", vh::toUtf8(error).c_str());
    return 1;
  }
  fs::path folder = fs::absolute(fs::path(a[0])).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  vh::sLoadResult written = vh::writeGeneratedScenario(*game, folder, consts);
  const int countries = game->countryCount();
  vh::setGame(nullptr);
  game.reset();
  if (!written) {
    std::fprintf(stderr, "vhtool make-bounds-scenario: %s\n", vh::toUtf8(written.message).c_str());
    return 1;
  }
  try {
    citiesToTheBound(folder);
    seaToTheBound(folder);
    unitsToTheBound(folder / "land_units.csv", L::kMostLandUnits, 16, {3, 4}, SIZE_MAX);
    unitsToTheBound(folder / "air_units.csv", L::kMostAirUnits, 15, {3, 4}, 20);
    unitsToTheBound(folder / "naval_units.csv", L::kMostShips, 8, {4}, SIZE_MAX);
    appendRows(folder / "commanders.csv", L::kMostCommanders,
               [](int i) { return std::to_string(i + 1) + ";Commander;1;0;3;20;0;"; });
    namesAndLossesToTheBound(folder, countries);
    eventsToTheBound(folder);
    infoToTheBound(folder);
  } catch (const sMakeError& e) {
    std::fprintf(stderr, "vhtool make-bounds-scenario: %s\n", e.what.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vhtool make-bounds-scenario: a row of the generated scenario is not as made: %s\n",
                 e.what());
    return 1;
  }
  std::printf("scenario %s at every bound: %d countries\n", folder.string().c_str(), countries);
  return 0;
}

const bool registeredMakeBounds =
    vhtool::registerCommand("make-bounds-scenario", "make-bounds-scenario OUTDIR", &runMakeBounds);

}  // namespace
