// vhtool map-shot SCENARIO_DIR OUT.png [--zoom Z] [--center C,R] [--size WxH] [options]:
// draws the scenario's map headless as the game screen draws it (without its panels) and
// writes the frame. Z is the wheel's zoom level, 0 (closest) to 1 (the map's whole width).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/csv_reader.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "vhtool.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/map.h"
#include "world/skin.h"

namespace {

namespace fs = std::filesystem;

// Registers the map-shot command, which renders one frame of a scenario's map into a picture file.
// runMapShot puts the options into the shared settings, makes the game folder the current
// directory, starts the headless window, and then loads the map, its borders and cities, the skins
// and, on request, the minimap. The camera is placed before anything is drawn, and the frame is
// saved before the window and device are destroyed. Bad usage returns 2, the failures reported
// later return 1 and a written picture returns 0.
void usageMapShot() {
  std::fprintf(stderr,
               "usage: vhtool map-shot SCENARIO_DIR OUT.png [--zoom Z] [--center C,R] [--size WxH]\n"
               "         [--border 0|1|2] [--ownership 0..3] [--grid 0|1] [--weather 0|1] [--mode 0|1|2]\n"
               "         [--minimap]\n");
}

// The sea-zone borders as the game sets them once its sea graph is loaded: every zone of
// the sample maps is a sea zone.
void seaZoneBorders(vh::cMap& map) {
  for (int r = 0; r < map.getHeight(); ++r)
    for (int c = 0; c < map.getWidth(); ++c) {
      vh::sHex& h = *map.getHex(c, r);
      if (!h.isWater()) continue;
      // Directions 1 to 3 set bits 64, 128 and 256 of the hex's borders. The bits are OR-ed in, so
      // border bits that are already set stay.
      for (int i = 0; i < 3; ++i) {
        const vh::sHex* n = map.getNeighbour(c, r, i + 1);
        // A water neighbour gives a border only when its zone ID is nonzero and different: zones 4
        // and 7 set the bit, 4 and 4 or 4 and 0 do not.
        if (n && n->isWater() && n->seaZoneId != 0 && n->seaZoneId != h.seaZoneId)
          h.borders |= static_cast<uint16_t>(64u << i);
      }
    }
}

// The scenario's cities.csv, when it has one: name; column; row; type; ...
std::vector<std::unique_ptr<vh::cCity>> readCities(const fs::path& dir, vh::cMap& map) {
  std::vector<std::unique_ptr<vh::cCity>> cities;
  vh::cCsvReader csv(vh::pathToWide(dir / "cities.csv"));
  // A scenario without the file gives an empty list, and the map is drawn without cities.
  if (!csv.ok) return cities;
  while (!csv.isAtEnd()) {
    // Fields 0 to 3 are read below, so a shorter record is skipped.
    if (csv.readRecord(true) < 4) continue;
    auto city = std::make_unique<vh::cCity>();
    city->name = csv.fields[0];
    city->col = std::wcstol(csv.fields[1].c_str(), nullptr, 10);
    city->row = std::wcstol(csv.fields[2].c_str(), nullptr, 10);
    city->type = std::wcstol(csv.fields[3].c_str(), nullptr, 10);
    // A city placed outside the map is dropped before its hex is looked up.
    if (!map.isInside(city->col, city->row)) continue;
    // The hex gets a raw pointer while the returned vector owns the city. Moving the unique_ptr
    // does not move the city itself, so the pointer holds as long as the vector lives; the caller
    // keeps it until after the render.
    map.getHex(city->col, city->row)->city = city.get();
    cities.push_back(std::move(city));
  }
  return cities;
}

// Counts the records with at least five fields, so shorter lines add nothing; a file that cannot
// be read gives 0.
int countCountries(const fs::path& dir) {
  vh::cCsvReader csv(vh::pathToWide(dir / "countries.csv"));
  int n = 0;
  while (csv.ok && !csv.isAtEnd())
    if (csv.readRecord(true) >= 5) ++n;
  return n;
}

int runMapShot(const vhtool::Args& a) {
  if (a.size() < 2) {
    usageMapShot();
    return 2;
  }
  // Both paths are made absolute before the current directory changes to the game folder, or a
  // relative OUT.png would land there.
  const fs::path scenario = fs::absolute(a[0]);
  const std::string out = fs::absolute(a[1]).string();
  float zoom = 0.5f;
  int centreC = -1, centreR = -1, width = 1280, height = 800;
  bool minimap = false;
  vh::sSettings& st = vh::settings();
  // These defaults replace whatever the shared settings held. They are set before the options are
  // parsed, so that an option can override them.
  st.borderMode = 2;
  st.ownershipMode = 3;
  st.showGrid = true;
  st.showWeather = true;
  st.mapMode = 0;
  for (size_t i = 2; i < a.size(); ++i) {
    const std::string& k = a[i];
    const bool hasValue = i + 1 < a.size();
    // Tested before the check for a value, because this option takes none and may stand last.
    if (k == "--minimap") {
      minimap = true;
    } else if (!hasValue) {  // NOLINT(bugprone-branch-clone): a missing value and an unknown option both show
                             // the usage
      usageMapShot();
      return 2;
    } else if (k == "--zoom") {
      zoom = std::strtof(a[++i].c_str(), nullptr);
    } else if (k == "--center") {
      // Both numbers must be read: "12" alone fills one and shows the usage.
      if (std::sscanf(a[++i].c_str(), "%d,%d", &centreC, &centreR) != 2) return usageMapShot(), 2;
    } else if (k == "--size") {
      if (std::sscanf(a[++i].c_str(), "%dx%d", &width, &height) != 2 || width < 64 || height < 64 ||
          width > 8192 || height > 8192)
        return usageMapShot(), 2;
    } else if (k == "--border") {
      st.borderMode = std::atoi(a[++i].c_str());
    } else if (k == "--ownership") {
      st.ownershipMode = std::atoi(a[++i].c_str());
    } else if (k == "--grid") {
      st.showGrid = std::atoi(a[++i].c_str()) != 0;
    } else if (k == "--weather") {
      st.showWeather = std::atoi(a[++i].c_str()) != 0;
    } else if (k == "--mode") {
      // Clamped to 0..2, so 5 becomes 2 and -1 becomes 0.
      st.mapMode = std::min(std::max(std::atoi(a[++i].c_str()), 0), 2);
    } else {
      usageMapShot();
      return 2;
    }
  }
  // The game folder holds data\gfx: the scenario folder lies at data/scenarios/NAME in it.
  fs::path game = scenario;
  // Climbs one folder at a time; from data/scenarios/NAME it takes three steps. The root is its
  // own parent, so the loop has to stop there.
  while (!game.empty() && game != game.root_path() && !fs::is_directory(game / "data" / "gfx"))
    game = game.parent_path();
  // The loop also ends at the root without a find, so the folder is tested once more.
  if (!fs::is_directory(game / "data" / "gfx")) {
    std::fprintf(stderr, "vhtool map-shot: %s is not inside a game folder (no data/gfx above it)\n",
                 a[0].c_str());
    return 1;
  }
  // The scenario path given to the skins and the minimap is relative to the game folder, so this
  // comes before they are loaded.
  fs::current_path(game);

  if (!vhtool::startHeadless("map-shot", width, height)) return 1;
  vh::cMap::setScreenSize(width, height);
  vh::cMap map;
  if (vh::sLoadResult loaded = map.load(scenario / "map.wim", vh::sMapLimits{}); !loaded) {
    std::fprintf(stderr, "vhtool map-shot: %ls\n", loaded.message.c_str());
    return 1;
  }
  map.fixRailroads();
  map.initBorders();
  seaZoneBorders(map);
  auto cities = readCities(scenario, map);

  const std::wstring scenarioGamePath = L"data\\scenarios\\" + scenario.filename().wstring();
  vh::sSkinGame skinGame{scenarioGamePath, L"", countCountries(scenario), &map};
  vh::loadMapSkin(st.mapSkin.empty() ? vh::kDefaultMapSkin : st.mapSkin, &skinGame);
  vh::loadUnitsSkin(st.unitsSkin.empty() ? vh::kDefaultUnitsSkin : st.unitsSkin, &skinGame);

  const float w = static_cast<float>(width);
  vh::setZoomLevel(zoom);
  // Level 0 gives scale 1 and level 1 gives w divided by the map's width in pixels, which fits the
  // whole width. With w 1280, a map 5120 pixels wide and level 0.5 it is 1280 / (1280 + 3840 *
  // 0.5) = 0.4.
  const float scale = w / (w + (map.getWidth() * vh::kColumnPixels - w) * vh::zoomLevel());
  // Target and current scale are set to the same value, so no zoom movement is left over for the
  // single frame.
  vh::setTargetViewScale(scale);
  vh::setCurrentViewScale(scale);
  map.refreshView();
  // A negative column means the middle of the map: 60 by 40 hexes give (30,20).
  if (centreC < 0) centreC = map.getWidth() / 2, centreR = map.getHeight() / 2;
  map.setCameraTarget(static_cast<float>(centreC * vh::kColumnPixels),
                      static_cast<float>(centreR * vh::kRowPixels));
  if (minimap) {
    st.minimapOwnershipMode = 2;
    // The panel is 250 by 170 pixels and keeps 10 pixels from the right and bottom edges; at
    // 1280x800 it runs from (1020,620) to (1270,790).
    const plat::Rect panel{width - 260, height - 180, width - 10, height - 10};
    map.loadMinimap(scenarioGamePath + L"\\minimap.png", panel);
  }

  vhtool::awaitPictures();
  // A sheet of the skin that could not be decoded (no decoder beside the program, a refused
  // file) would leave the picture blank: no picture then, and the tool fails.
  for (const vh::cTextureSlot* sheet : {&vh::terrainSheet(), &vh::overlaySheet()})
    if (!sheet->texture || plat::pictureState(sheet->texture.get()) != plat::ePictureState::kShown) {
      std::fprintf(stderr, "vhtool map-shot: %s could not be decoded; no picture made\n",
                   vh::resolvePath(sheet->path).string().c_str());
      map.releaseMinimap();
      vh::releaseGlobalTextureSlots();
      plat::destroyWindowAndDevice();
      return 1;
    }
  auto sprite = plat::createSprite();
  auto line = plat::createLine();
  plat::beginScene();
  plat::clear(plat::argb(255, 16, 22, 34));
  sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
  map.render(*sprite);
  sprite->end();
  if (minimap) {
    // The minimap has a batch of its own, begun after the map's has ended, so depth sorting cannot
    // mix the two and the minimap lies on top.
    sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
    map.drawMinimap(*sprite);
    sprite->end();
    map.drawMinimapViewFrame(*line);
  }
  plat::endScene();
  // The result is kept and not acted on at once, so that the release below also runs when the
  // write failed.
  const bool ok = plat::saveScreenshot(out);
  // Textures, sprite and line are let go before the device is destroyed.
  map.releaseMinimap();
  vh::releaseGlobalTextureSlots();
  sprite.reset();
  line.reset();
  plat::destroyWindowAndDevice();
  if (!ok) {
    std::fprintf(stderr, "vhtool map-shot: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %dx%d at zoom level %.2f (scale %.3f), centre (%d,%d)\n", out.c_str(), width, height, zoom,
              scale, centreC, centreR);
  return 0;
}

const bool registeredMapShot = vhtool::registerCommand(
    "map-shot", "map-shot SCENARIO_DIR OUT.png [--zoom Z] [--center C,R] [--size WxH] [--minimap] ...",
    &runMapShot);

}  // namespace
