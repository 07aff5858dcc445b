#pragma once
// SDL's memory. Blocks of a quarter megabyte and more are mapped on their own and advised onto
// huge pages: a 2048 x 2048 picture is 16 MiB, and on the virtual machines the game runs on
// faulting that in 4 KiB pages costs more than decoding it (about 15 us a page, where zeroing
// a whole 2 MiB page takes less than 200 us). Below a quarter megabyte the half-empty huge
// page would cost more memory than the faults cost time: the game has some sixty pictures of
// 128 to 256 KiB and only six between that and a megabyte.
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr size_t kBigBlock = size_t(1) << 18;

// malloc, calloc, realloc and free over the same blocks; what one gives only another frees.
void* allocateBlock(size_t bytes);
void* allocateZeroedBlock(size_t count, size_t size);
void* reallocateBlock(void* block, size_t bytes);
void freeBlock(void* block);

// A block holding a descriptor's first bytes (a decoded picture's memory file), read into a
// block of the game's own: null when it cannot be had or the descriptor holds fewer bytes.
// The memory file is read rather than mapped: its 4 KiB pages, read through a mapping, cost
// this machine a page-table miss each (16 MiB copied out of one in 12 to 16 ms, out of a block
// of huge pages in 1 to 2 ms, read from the descriptor into one in 4 ms).
void* readSharedBlock(int fd, size_t bytes);
// Bytes from offset on read into memory the caller holds (a texture's own pixels): false when
// the descriptor holds fewer.
bool readSharedBytes(int fd, void* into, size_t bytes, uint64_t offset = 0);

// Hands SDL these functions. Only before SDL has allocated anything (first thing in main):
// false, and SDL keeps its own, once it has.
bool useBlockMemoryForSdl();

}  // namespace plat
