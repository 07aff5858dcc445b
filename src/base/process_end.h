#pragma once
// The one step every end of the process runs before the game and its windows go, however it
// ends: the window closed (its button, the menu's Exit, SIGTERM or SIGINT), "save and exit", a
// fatal error. The layer that saves implements it; without it, a folder replacement still in
// flight is waited for, so that it lands whole.
#include "base/service.h"

namespace vh {

class iProcessEnd {
 public:
  virtual ~iProcessEnd() = default;
  // May run more than once (the window closes, then the message loop ends): what it did once
  // it does not do again.
  virtual void beforeProcessEnds() = 0;
};
VH_DECLARE_SERVICE(iProcessEnd, processEnd);

// Every exit calls this.
void runProcessEndStep();

}  // namespace vh
