#pragma once
// How the game object gets its scripted events: the events layer makes the manager and the
// automatic choices. Installed at start-up; without it (tests of the lower layers) a game has
// no events: the fallback makes neither.
#include <memory>

#include "game/game_hooks.h"

namespace vh {

class iEventsFactory {
 public:
  virtual ~iEventsFactory() = default;
  virtual std::unique_ptr<iEventsManager> createEventsManager() = 0;
  virtual std::unique_ptr<iAutoEventChoices> createAutoEventChoices() = 0;
};

VH_DECLARE_SERVICE(iEventsFactory, eventsFactory);

}  // namespace vh
