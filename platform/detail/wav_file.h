#pragma once
// Internal to the platform layer: a WAV file's 16-bit PCM samples read, unconverted, into memory
// shared by the sounds loaded one after another, when the file is in a given format.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::detail {

struct sWavSamples {
  const uint8_t* samples = nullptr;  // null: not read
  uint32_t bytes = 0;                // whole frames only
  void* block = nullptr;             // the shared memory they lie in
};

// Reads a plain PCM WAV file of 16-bit little-endian samples at the given rate and channel
// count. Anything else (another format, a compressed or malformed file, no samples) is left to
// the caller's reader: the result is empty.
sWavSamples readWavOfFormat(const std::string& path, int rate, int channels);
void releaseWavSamples(sWavSamples& wav);

}  // namespace plat::detail
