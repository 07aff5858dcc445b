#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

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
  if (h->mapped)
    munmap(h, h->mapped);
  else
    std::free(h);
}

bool readSharedBytes(int fd, void* into, size_t bytes, uint64_t offset) {
  auto* to = static_cast<char*>(into);
  for (size_t at = 0; at < bytes;) {
    const ssize_t n = pread(fd, to + at, bytes - at, static_cast<off_t>(offset + at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

void* readSharedBlock(int fd, size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  void* block = allocateBlock(bytes);
  if (!block) return nullptr;
  if (readSharedBytes(fd, block, bytes)) return block;
  freeBlock(block);
  return nullptr;
}

}  // namespace plat
