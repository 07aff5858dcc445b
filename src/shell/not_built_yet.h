#pragma once
// The services whose layer is not built yet, in one place: each gets a stand-in that logs what
// was asked and shows nothing. The list shrinks as the layers land; the wiring test reads it.
#include <string_view>
#include <vector>

namespace vh {

// The slot names of the services with a stand-in.
const std::vector<std::string_view>& servicesNotBuiltYet();
// Installs the stand-ins (installShellHooks).
void installNotBuiltYet();

}  // namespace vh
