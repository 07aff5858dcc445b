#include "platform/detail/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/memory.h"

namespace plat::detail {

namespace {
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Walks a RIFF WAVE file's chunks to its data chunk; readAt(offset, bytes, to) reads the file.
// A last chunk of odd size may lack its pad byte: the step past it ends beyond the file.
template <class ReadAt>
bool walkWav(size_t length, ReadAt readAt, sWavLayout& out) {
  uint8_t head[12];
  if (length < 12 || !readAt(0, 12, head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return false;
  bool hasFormat = false;
  for (size_t at = 12; at <= length && length - at >= 8;) {
    uint8_t chunk[8];
    if (!readAt(at, 8, chunk)) return false;
    const size_t size = le32(chunk + 4);
    const size_t room = length - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[16];
      if (size < 16 || size > room || !readAt(at + 8, 16, f)) return false;
      out.tag = le16(f);
      out.channels = le16(f + 2);
      out.rate = le32(f + 4);
      out.blockAlign = le16(f + 12);
      out.bits = le16(f + 14);
      hasFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!hasFormat) return false;
      out.dataAt = at + 8;
      out.dataBytes = std::min(size, room);  // a data chunk longer than the file plays what it holds
      return true;
    }
    if (size > room) return false;
    at += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  return false;
}

// Where the samples of a RIFF WAVE image lie, when its format is the one asked for.
bool findSamples(const uint8_t* file, size_t length, int rate, int channels, sWavSamples& out) {
  sWavLayout wav;
  const auto readAt = [&](size_t at, size_t bytes, uint8_t* to) {
    std::memcpy(to, file + at, bytes);
    return true;
  };
  if (!walkWav(length, readAt, wav)) return false;
  const bool formatMatches = wav.tag == 1 /* PCM */ && wav.channels == channels &&
                             wav.rate == static_cast<uint32_t>(rate) && wav.blockAlign == 2 * channels &&
                             wav.bits == 16;
  if (!formatMatches) return false;
  const size_t frame = 2 * static_cast<size_t>(channels);
  const size_t bytes = wav.dataBytes / frame * frame;  // whole frames
  if (bytes == 0) return false;
  out.samples = file + wav.dataAt;
  out.bytes = static_cast<uint32_t>(bytes);
  return true;
}

// The files are read into blocks of one huge page each, taken in turn: a block is one page fault
// where a copy of its own for each sound would fault in every 4 KiB page. A block goes back when
// its last sound does (the block being filled is kept for the next).
struct sBlock {
  uint8_t* base = nullptr;
  size_t size = 0, used = 0;
  int users = 0;
};
constexpr size_t kBlockBytes = (size_t(2) << 20) - 64;  // with the allocator's header, one huge page
constexpr size_t kLargestFile = size_t(64) << 20;
std::mutex g_blocksLock;
sBlock* g_filling = nullptr;

uint8_t* takeRoom(size_t bytes, sBlock*& owner) {
  std::lock_guard<std::mutex> g(g_blocksLock);
  if (!g_filling || g_filling->size - g_filling->used < bytes) {
    if (g_filling && g_filling->users == 0) {
      freeBlock(g_filling->base);
      delete g_filling;
    }
    g_filling = nullptr;
    const size_t size = std::max(bytes, kBlockBytes);
    auto* base = static_cast<uint8_t*>(allocateBlock(size));
    if (!base) return nullptr;
    g_filling = new sBlock{base, size, 0, 0};
  }
  owner = g_filling;
  ++owner->users;
  uint8_t* room = owner->base + owner->used;
  owner->used += (bytes + 15) / 16 * 16;
  return room;
}

void giveBack(sBlock* block) {
  std::lock_guard<std::mutex> g(g_blocksLock);
  if (--block->users > 0) return;
  if (block == g_filling) {
    block->used = 0;
    return;
  }
  freeBlock(block->base);
  delete block;
}

bool readAll(int fd, uint8_t* to, size_t bytes) {
  for (size_t done = 0; done < bytes;) {
    const ssize_t n = read(fd, to + done, bytes - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

sWavSamples readWavOfFormat(const std::string& path, int rate, int channels) {
  sWavSamples wav;
  if (channels <= 0) return wav;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return wav;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 12 &&
      static_cast<size_t>(st.st_size) <= kLargestFile) {
    const auto length = static_cast<size_t>(st.st_size);
    sBlock* block = nullptr;
    if (uint8_t* file = takeRoom(length, block)) {
      wav.block = block;
      if (!readAll(fd, file, length) || !findSamples(file, length, rate, channels, wav))
        releaseWavSamples(wav);
    }
  }
  close(fd);
  return wav;
}

bool readWavLayout(int fd, size_t length, sWavLayout& out) {
  const auto readAt = [fd](size_t at, size_t bytes, uint8_t* to) {
    return pread(fd, to, bytes, static_cast<off_t>(at)) == static_cast<ssize_t>(bytes);
  };
  return walkWav(length, readAt, out);
}

void releaseWavSamples(sWavSamples& wav) {
  if (wav.block) giveBack(static_cast<sBlock*>(wav.block));
  wav = sWavSamples{};
}

}  // namespace plat::detail
