/*
 * Replaces the global operator new and delete with versions built on malloc and free. Allocation
 * does not ask the manager, so it works before g_memoryManager is constructed; a release goes
 * through g_manager while that is set and straight to free otherwise.
 */
#include "shell/memory.h"

#include <cstdlib>
#include <new>

namespace {
XMEMORY_MANAGER* g_manager = nullptr;
bool g_exitHandlerRegistered = false;
void exitHandler() {
  if (XMEMORY_MANAGER* m = g_manager) {
    // Cleared first, so that a block released during switchOff goes straight to free.
    g_manager = nullptr;
    m->switchOff();
  }
}
}  // namespace

XMEMORY_MANAGER::XMEMORY_MANAGER() : active_(true) {
  g_manager = this;
  if (!g_exitHandlerRegistered) {
    g_exitHandlerRegistered = true;
    std::atexit(exitHandler);
  }
}

void XMEMORY_MANAGER::deallocate(void* p, bool /*isArray*/) {
  if (!p) return;
  std::free(p);
}

XMEMORY_MANAGER* XMEMORY_MANAGER::instance() { return g_manager; }

namespace {
XMEMORY_MANAGER g_memoryManager;

inline void releaseBlock(void* p, bool isArray) {
  if (XMEMORY_MANAGER* m = g_manager) m->deallocate(p, isArray);
  else std::free(p);
}

inline void* allocateBlock(std::size_t size) {
  // malloc(0) may return null, which the check below would take for exhaustion; asking for one
  // byte avoids that.
  void* p = std::malloc(size ? size : 1);
  // Standard behaviour: exhaustion throws instead of handing callers a null block.
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return allocateBlock(size); }
void* operator new[](std::size_t size) { return allocateBlock(size); }
void operator delete(void* p) noexcept { releaseBlock(p, false); }
void operator delete[](void* p) noexcept { releaseBlock(p, true); }
void operator delete(void* p, std::size_t) noexcept { releaseBlock(p, false); }
void operator delete[](void* p, std::size_t) noexcept { releaseBlock(p, true); }
