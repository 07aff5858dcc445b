#include "menus/tutorial.h"

namespace vh {

bool cTutorial::isControlAllowed(int controlId) const {
  if (controlId == expectedControlId) return true;
  for (int id : kAlwaysAllowed)
    if (controlId == id) return true;
  return false;
}

void cTutorial::nextStep() { ++step; }

bool cTutorial::handleMouse(bool, bool, bool, bool, bool, int, int, int) { return !swallowMouse; }

}  // namespace vh
