// Speed of the platform layer's hot paths: text layout (every label is measured and drawn
// every frame) and a depth-sorted sprite batch of a busy map screen, drawn headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"

namespace {

// An overwrite flag of 0 keeps a driver already set in the environment, so dummy is only the
// default. An existing device short-circuits the rest, so a later benchmark reuses the first one's
// window.
bool openHeadless() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return plat::hasDevice() ||
         (plat::createWindow(L"bench", 1024, 768, false) && !plat::failed(plat::createDevice()));
}

// Measures without calling openHeadless; the 240-pixel-wide rectangle is far narrower than the
// text, so word breaking is exercised.
void BM_TextMeasureWrapped(benchmark::State& state) {
  auto font = plat::createFont(L"Arial", 15, 400);
  const std::wstring text =
      L"The Second Army holds the river line south of the city while the armoured corps regroups; supply "
      L"is short and the weather turns to mud in the coming weeks.";
  for (auto _ : state) benchmark::DoNotOptimize(font->measure(text, {0, 0, 240, 400}, plat::DT_WORDBREAK));
}
BENCHMARK(BM_TextMeasureWrapped);

void BM_TextDrawBatched(benchmark::State& state) {
  if (!openHeadless()) {
    state.SkipWithError("no headless device");
    return;
  }
  auto font = plat::createFont(L"Arial", 15, 400);
  auto sprite = plat::createSprite();
  for (auto _ : state) {
    sprite->begin(plat::SPRITE_ALPHABLEND);
    // Rows are 18 pixels apart and 18 high, so labels touch without overlapping: i = 19 spans 352
    // to 370.
    for (int i = 0; i < 20; ++i) {
      plat::Rect r{10, 10 + i * 18, 300, 28 + i * 18};
      font->drawText(sprite.get(), L"Infantry Division (12/15)", &r, plat::DT_LEFT | plat::DT_VCENTER,
                     0xFFFFFFFF);
    }
    sprite->end();
  }
}
BENCHMARK(BM_TextDrawBatched);

void BM_SortedSpriteBatch(benchmark::State& state) {
  if (!openHeadless()) {
    state.SkipWithError("no headless device");
    return;
  }
  // release() takes the texture out of its handle, so this function must free it itself.
  plat::Texture* tex = plat::createBlankTexture(64, 64).release();
  auto sprite = plat::createSprite();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
    // Depth cycles through seven values, 0 to 6/7, so consecutive sprites differ in depth and
    // arrive unsorted; i = 7 is back at 0.
    for (int i = 0; i < count; ++i)
      sprite->draw(tex, nullptr, static_cast<float>((i * 37) % 960), static_cast<float>((i * 53) % 700),
                   static_cast<float>(i % 7) / 7.0f, 0xFFFFFFFF);
    sprite->end();
  }
  // Freed only after the last batch has ended, since the draws use this pointer.
  plat::releaseTexture(tex);
}
BENCHMARK(BM_SortedSpriteBatch)->Arg(500)->Arg(2000);

}  // namespace
