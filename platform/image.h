#pragma once
// Picture files as 32-bit ARGB pixels. The game's pictures are PNG files, read here or with
// libpng, which keeps no state between pictures, so any thread may decode them; a file of any
// other kind is refused with its kind. Start-up has the pictures it needs first decoded on a
// thread of its own while the window and the sound start.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace plat {

// No device takes a larger texture.
inline constexpr int kLargestTextureSide = 16384;
// The largest picture read, a side in pixels: twice the largest the game ships (the 2048 x 2048
// GUI atlas), above the largest screen it lays out (1920 x 1080) for a wallpaper. One such
// picture is 64 MB decoded, as much again as a texture, and its file at most as much: some
// 200 MB while it loads, which the game's memory allows, where the largest texture's side would
// make each a gigabyte.
inline constexpr int kLargestPictureSide = 4096;
// Why a picture of this size is not shown: more than the game takes (mostWidth x mostHeight);
// empty when it fits.
std::string sizeRefusal(int64_t width, int64_t height, int mostWidth = kLargestPictureSide,
                        int mostHeight = kLargestPictureSide);

struct BlockRelease {
  void operator()(uint32_t* pixels) const;
};
// A sealed memory file a decoder wrote a picture's pixels into, closed with its holder.
class PixelsFile {
 public:
  PixelsFile() = default;
  explicit PixelsFile(int fd) : fd_(fd) {}
  ~PixelsFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  PixelsFile(const PixelsFile&) = delete;
  PixelsFile& operator=(const PixelsFile&) = delete;
  PixelsFile(PixelsFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  PixelsFile& operator=(PixelsFile&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int fd() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct DecodedImage {
  int width = 0, height = 0;
  std::unique_ptr<uint32_t[], BlockRelease> pixels;  // width × height 0xAARRGGBB, top row first
  // Or, for a picture kept in its file (PictureInBackground::keepInItsFile), the same bytes there.
  PixelsFile file;
  bool decoded() const { return pixels || file; }
};
// False when the file cannot be read or holds no picture; with the reason in *why when the file
// is there but refused (see InputFile: larger than the largest picture's file could be), is not a
// PNG file (its kind named), declares a picture larger than mostWidth x mostHeight (refused from
// its header, before anything is decoded), holds compressed pixels that inflate to more than
// the picture its header declares (refused once they pass its size), takes longer than the
// decoding deadline of a picture (10 s), or is refused by libpng (its reason in its words).
// Only the chunks that make the picture reach libpng: text, colour profiles and every other
// chunk are skipped unread. A refusal for what the file holds is remembered for the file, and
// given again at once for any of its names for the rest of the session.
bool decodeImage(const std::string& path, DecodedImage& out, std::string* why = nullptr,
                 int mostWidth = kLargestPictureSide, int mostHeight = kLargestPictureSide);
// A picture file's size as its header declares it, read from its first bytes; false, with the
// reason as decodeImage gives it, when it is no PNG picture or cannot be read.
bool pictureSize(const std::string& path, int* width, int* height, std::string* why = nullptr);

// Room for a picture's pixels among the pictures the game holds in all: those decoding, those
// decoded and waiting for their upload, and the textures made of them. Taken from the picture's
// header before it is decoded, so that a picture past the bound is never decoded; given back
// when it goes.
class PictureRoom {
 public:
  PictureRoom() = default;
  ~PictureRoom();
  PictureRoom(PictureRoom&& other) noexcept;
  PictureRoom& operator=(PictureRoom&& other) noexcept;
  PictureRoom(const PictureRoom&) = delete;
  PictureRoom& operator=(const PictureRoom&) = delete;
  explicit operator bool() const { return bytes_ != 0; }

  friend PictureRoom takePictureRoom(int width, int height, uint64_t mostInAll, std::string* why);

 private:
  uint64_t bytes_ = 0;
};
// Room for a width x height picture; empty, with the reason, when it and the pictures held
// would pass mostInAll.
PictureRoom takePictureRoom(int width, int height, uint64_t mostInAll, std::string* why = nullptr);
// The bytes of the pictures held now.
uint64_t pictureBytesHeld();

// A picture decoded on the platform's picture threads (the two decoders of its pool), for one
// who shows it once it is there and must not wait for it on the playing thread. Dropped before
// its turn it is never decoded; dropped while it decodes, its decoder is stopped.
class PictureInBackground {
 public:
  // Decoded at most mostWidth x mostHeight, in the room taken for it. One behindScreens (a
  // flag, a list's picture) waits behind every picture a screen needs.
  PictureInBackground(std::string path, int mostWidth, int mostHeight, PictureRoom room,
                      bool behindScreens = false);
  // Sized from its header on the picture thread, which takes its room among mostInAll: one past
  // the bound is not decoded.
  PictureInBackground(std::string path, uint64_t mostInAll);
  ~PictureInBackground();
  PictureInBackground(const PictureInBackground&) = delete;
  PictureInBackground& operator=(const PictureInBackground&) = delete;
  // False while it is decoding; then true, once, with the picture in out and its room in room
  // (out empty when it could not be decoded, with the reason as decodeImage gives it).
  bool take(DecodedImage& out, std::string* why = nullptr, PictureRoom* room = nullptr);
  // Its pixels, once decoded, stay in the decoder's memory file for its asker to read straight
  // into the memory they go to (a software texture's own pixels) instead of into a block of
  // their own first: every fresh page costs more than reading it. Not for one decoded already.
  void keepInItsFile();
  const std::string& path() const;
  // Sized on its thread and past the bound then: never decoded.
  bool leftForItsAsker() const;

  struct Job;

 private:
  std::shared_ptr<Job> job_;
};
// Ends the picture threads, killing the decoders still decoding (the exit waits for none);
// pictures asked for later start them again.
void endPictureThreads();

// Writes ARGB pixels as a PNG file (screenshots, and the tools that make the game's pictures).
bool savePng(const std::string& pngPath, const uint32_t* argbPixels, int width, int height);

// Starts decoding these files (real paths) on the picture threads, in the order given, each
// counted from its header against mostBytes with the pictures held before it is decoded.
void prefetchImages(const std::vector<std::string>& paths, uint64_t mostBytes);
// The prefetched picture of this path for its asker, decoded or not yet; null when none was
// asked for (or it was taken).
std::unique_ptr<PictureInBackground> takePrefetchedImage(const std::string& path);
// Drops what the prefetch holds that nobody took (stopping those still decoding).
void dropPrefetchedImages();

}  // namespace plat
