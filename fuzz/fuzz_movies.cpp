// A movie: any bytes are refused or played to their end, pictures and sound, within the bounds
// of a step; the codec's own lines are taken as the game takes them. The decoding itself, as the
// decoder process runs it.
#include <cstdlib>
#include <vector>

#include "fuzz_common.h"
#include "platform/detail/media.h"
#include "platform/image.h"
#include "platform/input_file.h"
#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  const auto file = vhfuzz::writeScratch("movie.avi", data, size);
  std::string why;
  plat::media::MediaCodec* codec = plat::detail::mediaCodec(&why);
  if (!codec) std::abort();
  plat::InputFile input = plat::openInputFile(file.string());
  if (!input) return 0;
  std::unique_ptr<plat::media::MovieDecoder> movie = codec->openDecoder(input.release(), file.string(), &why);
  if (!movie) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // Frames past the bound are refused by the size the movie declares, as the game refuses them.
  if (!plat::sizeRefusal(movie->width(), movie->height(), plat::media::kLargestFrameSide,
                         plat::media::kLargestFrameSide)
           .empty())
    return 0;
  std::vector<uint32_t> argb;
  std::vector<int16_t> sound;
  movie->takeAudio(22050, 2, sound);
  // A 4 MiB movie holds at most some ten thousands of steps of pictures or sound.
  for (int steps = 0; steps < 100000; ++steps) {
    double seconds = 0;
    const plat::media::MovieStep step = movie->step(argb, &seconds);
    if (step == plat::media::MovieStep::kPicture &&
        argb.size() != static_cast<size_t>(movie->width()) * static_cast<size_t>(movie->height()))
      std::abort();  // every picture at the size the movie was opened at
    movie->takeAudio(22050, 2, sound);
    if (sound.size() > size_t{plat::media::kSoundPieceFrames} * 2) std::abort();
    if (step == plat::media::MovieStep::kEnd) break;
  }
  (void)plat::takeCodecLogLines();
  return 0;
}
