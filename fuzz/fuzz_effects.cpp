// A sound effect, decoded as the decoder process decodes it for the sound bank: any bytes are
// refused with a reason or decoded whole within an effect's length.
#include <cstdlib>
#include <vector>

#include "fuzz_common.h"
#include "platform/audio.h"
#include "platform/detail/sound_source.h"
#include "platform/input_file.h"
#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  const auto file = vhfuzz::writeScratch("effect.wav", data, size);
  std::string why;
  std::vector<int16_t> samples;
  if (plat::detail::decodeEffect(plat::openInputFile(file.string()), file.string(),
                                 plat::kLongestEffectFrames, samples, why) &&
      samples.size() / 2 > plat::kLongestEffectFrames)
    std::abort();
  (void)plat::takeCodecLogLines();
  return 0;
}
