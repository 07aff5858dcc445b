#pragma once
// Internal to the platform layer: a WAV file's 16-bit PCM samples read, unconverted, into memory
// shared by the sounds loaded one after another, when the file is in a given format; and the
// format and place of any WAV file's samples, for music read piece by piece.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {
class InputFile;
}

namespace plat::detail {

struct sWavSamples {
  const uint8_t* samples = nullptr;  // null: not read
  uint32_t bytes = 0;                // whole frames only
  void* block = nullptr;             // the shared memory they lie in
};

// Reads a plain PCM WAV file of 16-bit little-endian samples at the given rate and channel
// count. Anything else (another format, a compressed or malformed file, no samples) is left to
// the caller's reader: the result is empty. More than mostFrames frames are refused before
// anything is allocated: empty, with the reason (longerThanText) in *refusal.
sWavSamples readWavOfFormat(const InputFile& file, int rate, int channels, uint64_t mostFrames,
                            std::string* refusal);
void releaseWavSamples(sWavSamples& wav);
// Room for bytes of samples in that shared memory, 16-byte aligned, for samples that come from
// elsewhere (an effect's decoder): where they are to be written, with `into` holding the room
// (its samples and bytes set) until releaseWavSamples. Null when no room can be had.
uint8_t* takeSampleRoom(size_t bytes, sWavSamples& into);

// A WAV file's format, as its "fmt " chunk gives it, and where its data chunk's bytes lie.
struct sWavLayout {
  uint16_t tag = 0;  // 1 PCM, 3 IEEE float; anything else is compressed
  uint16_t channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0;
  size_t dataAt = 0, dataBytes = 0;  // the data chunk's bytes within the file
};
// The layout of a WAV file; false when it is none.
bool readWavLayout(const InputFile& file, sWavLayout& out);

// The reason a sound longer than mostFrames frames at rate is refused.
std::string longerThanText(uint64_t mostFrames, int rate);

}  // namespace plat::detail
