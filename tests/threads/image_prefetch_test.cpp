// The start-up's prefetch: the picture threads decode pictures while the main thread decodes
// others and takes the prefetched ones, some before they are ready.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/compiler_quirks.h"
#include "platform/image.h"

namespace fs = std::filesystem;

TEST(ImagePrefetchThreads, PicturesTakenWhileOthersDecode) {
  const fs::path dir = fs::temp_directory_path() / ("vh-prefetch-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<std::string> files;
  for (int i = 0; i < 8; ++i) {
    const int side = 64 + 96 * i;
    std::vector<uint32_t> argb(static_cast<size_t>(side) * side);
    for (size_t p = 0; p < argb.size(); ++p) argb[p] = static_cast<uint32_t>(p * 2654435761u) | 0xFF000000u;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_BGRA;
    VH_GCC12_FALSE_RESTRICT_BEGIN;
    files.push_back((dir / ("p" + std::to_string(i) + ".png")).string());
    VH_GCC12_FALSE_RESTRICT_END;
    ASSERT_TRUE(png_image_write_to_file(&image, files.back().c_str(), 0, argb.data(), 0, nullptr));
  }
  std::vector<plat::DecodedImage> direct(files.size());
  for (size_t i = 0; i < files.size(); ++i) ASSERT_TRUE(plat::decodeImage(files[i], direct[i]));

  // The even ones prefetched; the odd ones decoded here meanwhile, the even ones then taken
  // from the last (still being decoded) to the first, and awaited.
  plat::prefetchImages({files[6], files[4], files[2], files[0]}, uint64_t{1} << 30);
  for (size_t i = 1; i < files.size(); i += 2) {
    plat::DecodedImage image;
    ASSERT_TRUE(plat::decodeImage(files[i], image));
  }
  for (int i = 6; i >= 0; i -= 2) {
    std::unique_ptr<plat::PictureInBackground> taken =
        plat::takePrefetchedImage(files[static_cast<size_t>(i)]);
    ASSERT_TRUE(taken);
    plat::DecodedImage image;
    while (!taken->take(image)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const plat::DecodedImage& want = direct[static_cast<size_t>(i)];
    ASSERT_EQ(image.width, want.width);
    EXPECT_EQ(
        std::memcmp(image.pixels.get(), want.pixels.get(), static_cast<size_t>(want.width) * want.height * 4),
        0);
  }
  plat::dropPrefetchedImages();
  fs::remove_all(dir);
}
