#pragma once
// Internal to the platform layer: SDL_mixer's functions, reached through pointers taken from the
// library when it is loaded (with its two dozen codec and sound-server libraries), on the sound
// device's start thread, which start-up begins after the picture threads (initAudioInBackground).
#include <SDL_mixer.h>

#include <string>

namespace plat::detail {

// clang-format off
#define VH_MIXER_FUNCTIONS(X)                                                              \
  X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels)              \
  X(LoadWAV) X(QuickLoad_RAW) X(FreeChunk) X(PlayChannel) X(Playing) X(GetChunk) X(Volume) X(HaltChannel)  \
  X(Pause) X(LoadMUS) X(FreeMusic) X(PlayMusic) X(PlayingMusic) X(PausedMusic)             \
  X(PauseMusic) X(HaltMusic) X(VolumeMusic) X(SetPostMix)
// clang-format on

// Each member is the library's function of the same name with "Mix_" before it.
struct sMixerLibrary {
#define VH_MIXER_POINTER(name) decltype(&::Mix_##name) name = nullptr;
  VH_MIXER_FUNCTIONS(VH_MIXER_POINTER)
#undef VH_MIXER_POINTER
};

// The library, loaded by the first caller (the others wait for it); null when it cannot be
// loaded, with the loader's reason in mixerLibraryError().
const sMixerLibrary* mixerLibrary();
std::string mixerLibraryError();

}  // namespace plat::detail
