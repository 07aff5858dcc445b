#pragma once
// Picture files as 32-bit ARGB pixels. PNG files are read with libpng, which keeps no state
// between pictures, so any thread may decode them; other kinds go through SDL_image on the
// main thread. Start-up has the pictures it needs first decoded on a thread of its own while
// the window and the sound start.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// No device takes a larger texture: the sides of every picture and movie frame are bounded by it.
inline constexpr int kLargestTextureSide = 16384;
// Why a picture of this size is not shown: more than the largest texture holds (mostWidth x
// mostHeight); empty when it fits.
std::string sizeRefusal(int64_t width, int64_t height, int mostWidth = kLargestTextureSide,
                        int mostHeight = kLargestTextureSide);

struct BlockRelease {
  void operator()(uint32_t* pixels) const;
};
struct DecodedImage {
  int width = 0, height = 0;
  std::unique_ptr<uint32_t[], BlockRelease> pixels;  // width × height 0xAARRGGBB, top row first
};
// False when the file cannot be read or holds no picture; with the reason in *why when the file
// is there but refused (see InputFile), is larger than any picture a texture holds could be, or
// holds a picture larger than the largest texture.
bool decodeImage(const std::string& path, DecodedImage& out, std::string* why = nullptr);

// Writes ARGB pixels as a PNG file (screenshots, and the tools that make the game's pictures).
bool savePng(const std::string& pngPath, const uint32_t* argbPixels, int width, int height);

// Starts decoding these files (real paths) on a thread of its own, in the order given. The
// next decodeImage of one of them takes the result, waiting for it if it is not ready yet.
void prefetchImages(const std::vector<std::string>& paths);
// Waits for that thread and drops what it decoded that nobody took.
void dropPrefetchedImages();

// Ends the image library's loaders when a picture that is not a PNG file started them.
void quitImageLibrary();

}  // namespace plat
