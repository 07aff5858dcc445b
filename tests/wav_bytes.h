#pragma once
// The bytes of 16-bit 22050 Hz PCM WAV files for the sound tests: wavBytes holds a quiet square
// wave.
#include <cstdint>
#include <string>

namespace vhtest {

// A 16-bit 22050 Hz PCM WAV file; sample(i) gives frame i's value on every channel.
template <class Sample>
std::string pcmWav(uint32_t frames, int channels, Sample sample) {
  const uint32_t rate = 22050, frame = 2 * static_cast<uint32_t>(channels), dataBytes = frames * frame;
  std::string w;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    w += static_cast<char>(v & 0xFF);
    w += static_cast<char>(v >> 8);
  };
  w += "RIFF";
  u32(36 + dataBytes);
  w += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint16_t>(channels));
  u32(rate);
  u32(rate * frame);
  u16(static_cast<uint16_t>(frame));
  u16(16);
  w += "data";
  u32(dataBytes);
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) u16(static_cast<uint16_t>(sample(i)));
  return w;
}

inline std::string wavBytes(uint32_t frames, int channels = 1) {
  return pcmWav(frames, channels, [](uint32_t i) { return static_cast<int16_t>((i / 50) % 2 ? 800 : -800); });
}

// The same, by its length in seconds.
inline std::string wavOfSeconds(double seconds, int channels = 1) {
  return wavBytes(static_cast<uint32_t>(22050 * seconds), channels);
}

}  // namespace vhtest
