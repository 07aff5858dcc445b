#include "shell/not_built_yet.h"

namespace vh {

// Every service's higher layer is built: no stand-in is left. A service added before its layer
// gets a stand-in class here (deriving from cNotBuiltYet and logging "not built yet"), installed
// by installNotBuiltYet and named in the list, until its layer lands.
const std::vector<std::string_view>& servicesNotBuiltYet() {
  static const std::vector<std::string_view> names;
  return names;
}

void installNotBuiltYet() {}

}  // namespace vh
