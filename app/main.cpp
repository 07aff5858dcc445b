// varnwar and varnwar_pe: the same program under two names.
#include "base/log.h"
#include "base/memory.h"
#include "platform/framework.h"
#include "platform/memory.h"
#include "shell/startup.h"

namespace {
// The log exists before the entry point runs, in the user data folder the initial settings give.
[[maybe_unused]] const bool g_logCreated = (vh::consoleLog(), true);
// The memory manager's operators replace the runtime's only when its object is linked in.
[[maybe_unused]] XMEMORY_MANAGER* (*const g_memoryManagerLinked)() = &XMEMORY_MANAGER::instance;
}  // namespace

int main() {
  plat::keepSdlFromLaunchingASessionBus();
  plat::useBlockMemoryForSdl();
  return vh::WinMain();
}
