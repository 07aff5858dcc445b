// varnwar and varnwar_pe: the same program under two names.
#include "shell/log.h"
#include "shell/startup.h"

namespace {
// The log exists before the entry point runs, in the user data folder the initial settings give.
[[maybe_unused]] const bool g_logCreated = (vh::consoleLog(), true);
}  // namespace

int main() { return vh::WinMain(); }
