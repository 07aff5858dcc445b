// PNG pictures: any bytes are decoded as a picture file of the game, or refused with a reason,
// within the bounds the header declares.
#include "fuzz_common.h"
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
  plat::DecodedImage image;
  if (plat::decodeImage(path, image, &why)) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels) std::abort();
    // The last pixel is there.
    volatile uint32_t last = image.pixels[static_cast<size_t>(image.width) * image.height - 1];
    (void)last;
  }
  return 0;
}
