#pragma once
// Internal to the platform layer: what the movies share with the program's own mixer, which
// mixes the effects and the music into SDL's audio device (platform/audio.cpp).
#include <cstdint>

namespace plat::detail {

// The device's format: 16-bit native-endian interleaved stereo at 22050 Hz.
constexpr int kMixerRate = 22050;
constexpr int kMixerChannels = 2;
constexpr int kMaxVolume = 128;  // a volume's full scale, as the mixer's volumes 0..128 have it

// Mixed into each block of the device after the music and the effects, on the device's thread.
using PostMixFn = void (*)(void* user, uint8_t* stream, int bytes);
// Sets the one post-mix function, or with null removes it; waits for a running mix to end, so
// that once it returns a removed function is no longer called.
void setPostMix(PostMixFn fn, void* user);

}  // namespace plat::detail
