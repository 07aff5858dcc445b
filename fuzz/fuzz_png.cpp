// PNG pictures: any bytes are decoded as a picture file of the game, or refused with a reason,
// within the bounds the header declares. The decoding itself, as the decoder process runs it.
#include "fuzz_common.h"
#include "platform/detail/picture_decoding.h"
#include "platform/image.h"
#include "platform/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vhfuzz::quietLog();
  // Each input is a file of its own, not one refused before under the same identity.
  plat::forgetRefusals();
  const std::string path = vhfuzz::writeScratch("picture.png", data, size).string();
  int width = 0, height = 0;
  std::string why;
  plat::pictureSize(path, &width, &height, &why);
  const plat::InputFile file =
      plat::openInputFile(path, plat::InputRules{plat::detail::kMostPictureFileBytes});
  plat::DecodedImage image;
  plat::detail::sPictureRefusal refusal;
  if (file && plat::detail::decodePicture(file, image, refusal, plat::kLargestPictureSide,
                                          plat::kLargestPictureSide)) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels) std::abort();
    // The last pixel is there.
    volatile uint32_t last = image.pixels[static_cast<size_t>(image.width) * image.height - 1];
    (void)last;
  }
  return 0;
}
