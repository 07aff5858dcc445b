#include "game/game_hooks.h"

#include "game/events_factory.h"

namespace vh {

sGameHooks& gameHooks() {
  static sGameHooks hooks;
  return hooks;
}

std::atomic<bool>& eventSaveAndExitFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

namespace {
iEventsFactory* g_eventsFactory = nullptr;
}

void setEventsFactory(iEventsFactory* factory) { g_eventsFactory = factory; }
iEventsFactory* eventsFactory() { return g_eventsFactory; }

}  // namespace vh
