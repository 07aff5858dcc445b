// A music track (or an effect in a kind the codec reads): any bytes are refused or read to their
// end in pieces, within the bounds of a read; a rewind reads it again from its start.
#include <cstdlib>
#include <vector>

#include "fuzz_common.h"
#include "platform/detail/sound_source.h"
#include "platform/input_file.h"
#include "platform/video.h"

namespace {
// Reads the track to its end; the frames read.
size_t readAll(plat::media::SoundDecoder& track) {
  std::vector<int16_t> piece(size_t{4096} * 2);
  size_t frames = 0;
  for (int reads = 0; reads < 100000; ++reads) {
    const size_t n = track.read(piece.data(), 4096);
    if (n > 4096) std::abort();
    frames += n;
    if (n < 4096) break;
  }
  return frames;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  const auto file = vhfuzz::writeScratch("track.ogg", data, size);
  std::string why;
  std::unique_ptr<plat::media::SoundDecoder> track =
      plat::detail::openSoundSource(plat::openInputFile(file.string()), file.string(), UINT64_MAX, &why);
  if (!track) return 0;
  readAll(*track);
  if (track->rewind()) readAll(*track);
  (void)plat::takeCodecLogLines();
  return 0;
}
