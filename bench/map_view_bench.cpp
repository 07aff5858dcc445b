// One frame of the map view at 1920x1080 against one full-screen textured blit in the same
// run: the middle zoom level and the most zoomed-out one, on a generated 100x100 map with the
// sample skin, with the view still (the kept picture of the far layers is reused) and while
// scrolling by 1 or 16 screen pixels a frame (the kept picture is shifted; the strips it
// uncovers are drawn). Each frame ends with the scene, where the queued drawing is done. The
// counter "blits" is the frame's cost in full-screen blits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/log.h"
#include "base/settings.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "world/camera.h"
#include "world/map.h"
#include "world/skin.h"

namespace {

constexpr int kW = 1920, kH = 1080;

double noise(int c, int r, int seed) {
  return std::sin(c * 0.31 + seed) * std::cos(r * 0.27 + seed * 0.7) +
         0.5 * std::sin((c + r) * 0.13 + seed * 1.3);
}

// A generated map: seas and land masses, every terrain, rivers, railways, nine countries.
std::unique_ptr<vh::cMap> generatedMap() {
  auto map = std::make_unique<vh::cMap>(100, 100);
  for (int c = 0; c < 100; ++c)
    for (int r = 0; r < 100; ++r) {
      vh::sHex& h = *map->getHex(c, r);
      const double n = noise(c, r, 1);
      if (n < -0.6) {
        h.terrain = vh::HT_WATER;
        h.seaZoneId = static_cast<uint16_t>(1 + (c / 25) + 4 * (r / 50));
        continue;
      }
      const double t = noise(c, r, 2);
      h.terrain = t < -0.6   ? vh::HT_FOREST
                  : t < -0.4 ? vh::HT_HILL
                  : t < -0.3 ? vh::HT_ROUGH
                  : t > 0.9  ? vh::HT_MOUNTAIN
                  : t > 0.8  ? vh::HT_SWAMP
                  : r > 85   ? vh::HT_DESERT
                             : vh::HT_PLAIN;
      h.spriteVariant = static_cast<uint8_t>((c * 7 + r * 13) % 6);
      h.controllerId = h.ownerId = h.originalOwnerId = static_cast<uint8_t>(1 + (c / 34) + 3 * (r / 34));
      if (c % 11 == 5) h.rivers |= 1u << 2;
      if (r % 9 == 4 || c % 13 == 6) h.rail = 1;
    }
  map->fixRailroads();
  map->initBorders();
  return map;
}

struct View {
  View() {
    static const bool logSet =
        (vh::setConsoleLogPath(std::filesystem::temp_directory_path() / "vh_map_view_bench_log.txt"), true);
    (void)logSet;
    std::filesystem::current_path(VH_GAME_DIR);
    plat::createWindow(L"bench", kW, kH, false);
    plat::createDevice();
    vh::cMap::setScreenSize(kW, kH);
    map = generatedMap();
    // The sample settings (grid and weather on, no ownership tint) with owner borders.
    vh::settings().borderMode = 2;
    vh::settings().ownershipMode =
        std::getenv("VH_BENCH_OWNERSHIP") ? std::atoi(std::getenv("VH_BENCH_OWNERSHIP")) : 0;
    vh::settings().showGrid = !std::getenv("VH_BENCH_NOGRID");
    vh::settings().showWeather = true;
    vh::loadMapSkin(vh::kDefaultMapSkin, nullptr);
    // The skin's pictures come a few frames later: every frame measured draws them.
    while (plat::texturesAwaitingPictures() > 0) {
      plat::beginScene();
      plat::endScene();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sprite = plat::createSprite();
    screen = plat::createBlankTexture(kW, kH);
    int pitch = 0;
    if (uint32_t* px = plat::lockTexture(screen.get(), &pitch)) {
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) px[y * pitch + x] = 0xFF000000u | static_cast<uint32_t>(x * 131 + y * 7);
      plat::unlockTexture(screen.get());
    }
  }
  ~View() {
    screen.reset();
    sprite.reset();
    map.reset();
    vh::releaseGlobalTextureSlots();
    plat::destroyWindowAndDevice();
  }
  double blit() {
    const auto t0 = std::chrono::steady_clock::now();
    plat::beginScene();
    sprite->begin(plat::SPRITE_ALPHABLEND);
    sprite->draw(screen.get(), nullptr, 0, 0, 0.5f, 0xFFFFFFFFu);
    sprite->end();
    plat::endScene();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  double frame() {
    const auto t0 = std::chrono::steady_clock::now();
    plat::beginScene();
    plat::clear(0xFF101820u);
    sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
    map->render(*sprite);
    sprite->end();
    plat::endScene();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  void zoomTo(float level) {
    vh::setZoomLevel(level);
    const float s = kW / (kW + (100 * 83.0f - kW) * level);
    vh::setCurrentViewScale(s);
    vh::setTargetViewScale(s);
    map->refreshView();
    map->setCameraTarget(50 * 83, 50 * 98);
  }
  std::unique_ptr<vh::cMap> map;
  std::unique_ptr<plat::Sprite> sprite;
  plat::TextureHandle screen;
};

View& view() {
  static View v;
  return v;
}

void BM_MapFrame(benchmark::State& state) {
  View& v = view();
  v.zoomTo(static_cast<float>(state.range(0)) / 100.0f);
  // Arg 1: the screen pixels the camera moves every frame.
  const float pixels = static_cast<float>(state.range(1));
  double blits = 0, frames = 0;
  float x = 50 * 83;
  for (auto _ : state) {
    if (pixels > 0) v.map->setCameraTarget(x += pixels / vh::currentViewScale(), 50 * 98);
    blits += v.blit();
    frames += v.frame();
  }
  state.counters["blits"] = frames / blits;
  state.counters["scale"] = vh::currentViewScale();
}
// Zoom level 0.5 (the middle) and 1 (the whole width of the map).
BENCHMARK(BM_MapFrame)
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({50, 1})
    ->Args({50, 16})
    ->Args({100, 1})
    ->ArgNames({"zoom%", "scrolling"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace
