/*
 * Holds the one list that service slots join and leave.
 */
#include "base/service.h"

namespace vh {

std::vector<iServiceSlot*>& serviceSlots() {
  // Built on first call, so static slots can register in any order.
  static std::vector<iServiceSlot*> slots;
  return slots;
}

}  // namespace vh
