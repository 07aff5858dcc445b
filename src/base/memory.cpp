/*
 * Replaces the global operator new and delete, so that blocks come from malloc or aligned_alloc
 * and go back through free. The delete forms all end in releaseBlock, which loads g_manager and
 * frees through the manager when one is set, or directly when it is null. Constructing
 * g_memoryManager sets that pointer and registers an exit handler that clears it, so a delete
 * before or after that span still works.
 */
#include "base/memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Atomic: a detached thread that ends while the process exits (the audio start) frees its
// state through operator delete as the exit handler switches the manager off.
std::atomic<XMEMORY_MANAGER*> g_manager{nullptr};
bool g_exitHandlerRegistered = false;
void exitHandler() {
  // The exchange clears the pointer before switchOff runs, so a delete that loads it from then on
  // sees null and calls free itself.
  if (XMEMORY_MANAGER* m = g_manager.exchange(nullptr)) m->switchOff();
}
}  // namespace

XMEMORY_MANAGER::XMEMORY_MANAGER() : active_(true) {
  g_manager.store(this);
  // A further manager would take over g_manager, but the handler is registered once and switches
  // off whichever manager is stored at exit.
  if (!g_exitHandlerRegistered) {
    g_exitHandlerRegistered = true;
    std::atexit(exitHandler);
  }
}

void XMEMORY_MANAGER::deallocate(void* p, bool /*isArray*/) {
  if (!p) return;
  std::free(p);
}

XMEMORY_MANAGER* XMEMORY_MANAGER::instance() { return g_manager.load(std::memory_order_acquire); }

namespace {
// Statics of other files may be constructed earlier and already allocate: g_manager is
// constant-initialised to null, so their deletes take the direct route.
XMEMORY_MANAGER g_memoryManager;

inline void releaseBlock(void* p, bool isArray) {
  if (XMEMORY_MANAGER* m = g_manager.load(std::memory_order_acquire))
    m->deallocate(p, isArray);
  else
    std::free(p);
}

inline void* allocateBlock(std::size_t size) {
  // malloc(0) may return null, which the check below would take for exhaustion, so an empty
  // request asks for one byte.
  void* p = std::malloc(size ? size : 1);
  // Standard behaviour: exhaustion throws instead of handing callers a null block.
  if (!p) throw std::bad_alloc();
  return p;
}

inline void* allocateAligned(std::size_t size, std::align_val_t al) {
  std::size_t a = static_cast<std::size_t>(al);
  if (a < sizeof(void*)) a = sizeof(void*);
  // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at 16 become 35 / 16
  // * 16 = 32. A size of 0 stays 0 here and is raised to one whole alignment unit in the call.
  std::size_t rounded = (size + a - 1) / a * a;
  void* p = std::aligned_alloc(a, rounded ? rounded : a);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

// Every form of new is replaced along with delete, so that each block the gateway frees came
// from the same heap, whichever form made it.
void* operator new(std::size_t size) { return allocateBlock(size); }
void* operator new[](std::size_t size) { return allocateBlock(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The function is noexcept, so a bad_alloc leaving it would end the program; it becomes the null
  // that nothrow callers test for.
  try {
    return allocateBlock(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocateBlock(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t al) { return allocateAligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return allocateAligned(size, al); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  try {
    return allocateAligned(size, al);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  try {
    return allocateAligned(size, al);
  } catch (...) {
    return nullptr;
  }
}

// The size, alignment and nothrow arguments of the forms below are dropped, since free needs the
// pointer alone.
void operator delete(void* p) noexcept { releaseBlock(p, false); }
void operator delete[](void* p) noexcept { releaseBlock(p, true); }
void operator delete(void* p, std::size_t) noexcept { releaseBlock(p, false); }
void operator delete[](void* p, std::size_t) noexcept { releaseBlock(p, true); }
void operator delete(void* p, const std::nothrow_t&) noexcept { releaseBlock(p, false); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { releaseBlock(p, true); }
void operator delete(void* p, std::align_val_t) noexcept { releaseBlock(p, false); }
void operator delete[](void* p, std::align_val_t) noexcept { releaseBlock(p, true); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releaseBlock(p, false); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releaseBlock(p, true); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseBlock(p, false); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseBlock(p, true); }
