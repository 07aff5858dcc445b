#pragma once
// Shared pieces of the GUI control tests: a recording callback, fonts of known heights, an
// injected clock and key state.
#include <utility>
#include <vector>

#include "gui/dialog.h"
#include "gui/helpers.h"
#include "gui/layout.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace guitest {

struct Recorder {
  std::vector<std::pair<unsigned, int>> events;
  vh::GuiEventCallback fn() {
    return [this](unsigned e, int id, vh::CDXUTControl*) { events.push_back({e, id}); };
  }
  size_t count(unsigned event) const {
    size_t n = 0;
    for (auto& e : events) n += e.first == event;
    return n;
  }
};

inline vh::LParam at(int x, int y) { return plat::makeLParam(x, y); }

// Every GUI font 14 pixels high, so row heights and pages are known without a device.
inline void knownFonts() {
  vh::resetGuiLayout();
  for (auto& f : vh::guiFontTable) {
    f.face = L"DejaVu Sans";
    f.height = 14;
    f.weight = 400;
  }
}

// The controls' clock, moved by hand.
struct FakeClock {
  static double& now() {
    static double t = 0;
    return t;
  }
  FakeClock() {
    now() = 100.0;
    vh::setGuiClock([] { return now(); });
  }
  ~FakeClock() { vh::setGuiClock(nullptr); }
};

// A key held down for the scope.
struct HeldKey {
  unsigned vk;
  explicit HeldKey(unsigned k) : vk(k) { plat::setKeyDown(vk, true); }
  ~HeldKey() { plat::setKeyDown(vk, false); }
};

inline void keyDown(vh::CDXUTControl* c, unsigned vk, vh::LParam l = 0) {
  c->handleKeyboard(plat::WM_KEYDOWN, vk, l);
}

}  // namespace guitest
