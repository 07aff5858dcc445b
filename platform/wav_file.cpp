#include "platform/detail/wav_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/input_file.h"
#include "platform/memory.h"

namespace plat::detail {

namespace {
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Walks the chunks to the data chunk. A last chunk of odd size may lack its pad byte: the step
// past it ends beyond the file.
bool readWavLayout(const InputFile& file, sWavLayout& out) {
  const auto length = static_cast<size_t>(file.size());
  const auto readAt = [&file](size_t at, size_t bytes, uint8_t* to) { return file.readAt(at, to, bytes); };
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

namespace {

// The samples are read into blocks of one huge page each, taken in turn: a block is one page
// fault where a copy of its own for each sound would fault in every 4 KiB page. A block goes
// back when its last sound does (the block being filled is kept for the next). A sound longer
// than a block gets a block of its own, and the block being filled stays for the sounds after it.
struct sBlock {
  uint8_t* base = nullptr;
  size_t size = 0, used = 0;  // used never passes size
  int users = 0;
};
constexpr size_t kBlockBytes = (size_t(2) << 20) - 64;  // with the allocator's header, one huge page
std::mutex g_blocksLock;
sBlock* g_filling = nullptr;

uint8_t* takeRoom(size_t bytes, sBlock*& owner) {
  const size_t room = (bytes + 15) / 16 * 16;  // each sound starts 16-byte aligned
  std::lock_guard<std::mutex> g(g_blocksLock);
  if (room > kBlockBytes) {
    auto* base = static_cast<uint8_t*>(allocateBlock(bytes));
    if (!base) return nullptr;
    owner = new sBlock{base, bytes, bytes, 1};
    return base;
  }
  if (!g_filling || g_filling->size - g_filling->used < room) {
    if (g_filling && g_filling->users == 0) {
      freeBlock(g_filling->base);
      delete g_filling;
    }
    g_filling = nullptr;
    auto* base = static_cast<uint8_t*>(allocateBlock(kBlockBytes));
    if (!base) return nullptr;
    g_filling = new sBlock{base, kBlockBytes, 0, 0};
  }
  owner = g_filling;
  ++owner->users;
  uint8_t* at = owner->base + owner->used;
  owner->used += room;
  return at;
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
}  // namespace

sWavSamples readWavOfFormat(const InputFile& file, int rate, int channels, uint64_t mostFrames,
                            std::string* refusal) {
  sWavSamples wav;
  sWavLayout layout;
  if (channels <= 0 || !readWavLayout(file, layout)) return wav;
  const bool formatMatches = layout.tag == 1 /* PCM */ && layout.channels == channels &&
                             layout.rate == static_cast<uint32_t>(rate) &&
                             layout.blockAlign == 2 * channels && layout.bits == 16;
  if (!formatMatches) return wav;
  const size_t frame = 2 * static_cast<size_t>(channels);
  const size_t bytes = layout.dataBytes / frame * frame;  // whole frames
  if (bytes == 0) return wav;
  if (bytes / frame > mostFrames) {
    if (refusal) *refusal = longerThanText(mostFrames, rate);
    return wav;
  }
  sBlock* block = nullptr;
  uint8_t* samples = takeRoom(bytes, block);
  if (!samples) return wav;
  wav.block = block;
  if (!file.readAt(layout.dataAt, samples, bytes)) {
    releaseWavSamples(wav);
    return wav;
  }
  wav.samples = samples;
  wav.bytes = static_cast<uint32_t>(bytes);
  return wav;
}

std::string longerThanText(uint64_t mostFrames, int rate) {
  return "it lasts longer than " + std::to_string(mostFrames / static_cast<uint64_t>(rate)) +
         " s, the longest sound the mixer holds whole";
}

uint8_t* takeSampleRoom(size_t bytes, sWavSamples& into) {
  into = sWavSamples{};
  if (bytes == 0 || bytes > UINT32_MAX) return nullptr;
  sBlock* block = nullptr;
  uint8_t* room = takeRoom(bytes, block);
  if (!room) return nullptr;
  into.samples = room;
  into.bytes = static_cast<uint32_t>(bytes);
  into.block = block;
  return room;
}

void releaseWavSamples(sWavSamples& wav) {
  if (wav.block) giveBack(static_cast<sBlock*>(wav.block));
  wav = sWavSamples{};
}

}  // namespace plat::detail
