// A sound effect, as the sound bank loads it on the silent driver: any bytes are refused with a
// reason or loaded whole within an effect's length.
#include <cstdlib>

#include "fuzz_common.h"
#include "platform/audio.h"
#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  static const bool audio = [] {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    return plat::initAudio();
  }();
  if (!audio) std::abort();
  const auto file = vhfuzz::writeScratch("effect.wav", data, size);
  std::string why;
  std::unique_ptr<plat::Sound> sound = plat::loadSound(file.string(), 2, &why);
  if (sound && sound->frames() > plat::kLongestEffectFrames) std::abort();
  if (sound) sound->play();
  (void)plat::takeCodecLogLines();
  return 0;
}
