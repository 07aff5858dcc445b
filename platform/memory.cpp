#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
size_t pageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// Before every block: its size, and the length of its own mapping (0 for a heap block).
struct alignas(16) sHeader {
  size_t bytes;
  size_t mapped;
};

sHeader* headerOf(void* block) { return static_cast<sHeader*>(block) - 1; }

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// A mapping that starts on a huge-page boundary, so that the whole of it can be huge pages.
// The kernel gives it zeroed.
void* mapBig(size_t bytes) {
  if (bytes > SIZE_MAX / 2) return nullptr;
  const size_t length = roundUp(bytes + sizeof(sHeader), kHugePage);
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // The boundary is found from the address; the pointers are stepped from the mapping's own.
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const size_t before = roundUp(start, kHugePage) - start;
  const size_t after = kHugePage - before;
  char* aligned = static_cast<char*>(raw) + before;
  if (before > 0) munmap(raw, before);
  if (after > 0) munmap(aligned + length, after);
  // Advice only: where the system has no huge pages to give, small ones serve.
  madvise(aligned, length, MADV_HUGEPAGE);
  auto* h = reinterpret_cast<sHeader*>(aligned);
  h->bytes = bytes;
  h->mapped = length;
  return h + 1;
}

void* heapBlock(size_t bytes, bool zeroed) {
  if (bytes > SIZE_MAX - sizeof(sHeader)) return nullptr;
  void* raw = zeroed ? std::calloc(1, bytes + sizeof(sHeader)) : std::malloc(bytes + sizeof(sHeader));
  if (!raw) return nullptr;
  auto* h = static_cast<sHeader*>(raw);
  h->bytes = bytes;
  h->mapped = 0;
  return h + 1;
}

}  // namespace

void* allocateBlock(size_t bytes) { return bytes >= kBigBlock ? mapBig(bytes) : heapBlock(bytes, false); }

void* allocateZeroedBlock(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  const size_t bytes = count * size;
  return bytes >= kBigBlock ? mapBig(bytes) : heapBlock(bytes, true);
}

void* reallocateBlock(void* block, size_t bytes) {
  if (!block) return allocateBlock(bytes);
  sHeader* h = headerOf(block);
  if (h->mapped == 0 && bytes < kBigBlock) {
    void* raw = std::realloc(h, bytes + sizeof(sHeader));
    if (!raw) return nullptr;
    h = static_cast<sHeader*>(raw);
    h->bytes = bytes;
    return h + 1;
  }
  void* grown = allocateBlock(bytes);
  if (!grown) return nullptr;
  std::memcpy(grown, block, std::min(bytes, h->bytes));
  freeBlock(block);
  return grown;
}

void freeBlock(void* block) {
  if (!block) return;
  sHeader* h = headerOf(block);
  if (h->mapped) {
    // A shared block's header ends its first page; a big block's starts its mapping.
    const size_t intoPage = reinterpret_cast<uintptr_t>(h) % pageSize();
    munmap(reinterpret_cast<char*>(h) - intoPage, h->mapped + intoPage);
  } else
    std::free(h);
}

void* mapSharedBlock(int fd, size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  const size_t page = pageSize();
  const size_t length = roundUp(bytes, page);
  // A page for the header, then the descriptor's pages right after it.
  void* raw = mmap(nullptr, page + length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* pixels = static_cast<char*>(raw) + page;
  // Read only, and mapped whole here (on the picture's thread): the playing thread's copy into
  // its texture then meets no page to fault in, which costs more than the copy itself.
  if (mmap(pixels, length, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE, fd, 0) == MAP_FAILED) {
    munmap(raw, page + length);
    return nullptr;
  }
  auto* h = reinterpret_cast<sHeader*>(pixels) - 1;
  h->bytes = bytes;
  h->mapped = sizeof(sHeader) + length;
  return pixels;
}

}  // namespace plat
