#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/memory.h"

namespace plat {

void BlockRelease::operator()(uint32_t* pixels) const { freeBlock(pixels); }

namespace {

// Larger than any texture a device takes; a file claiming more is refused before allocating.
constexpr int kMaxSide = 16384;

bool allocatePixels(DecodedImage& out, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  out.width = width;
  out.height = height;
  out.pixels.reset(static_cast<uint32_t*>(allocateBlock(static_cast<size_t>(width) * height * 4)));
  return out.pixels != nullptr;
}

bool isPng(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_byte signature[8] = {};
  const bool png = std::fread(signature, 1, sizeof signature, f) == sizeof signature &&
                   png_sig_cmp(signature, 0, sizeof signature) == 0;
  std::fclose(f);
  return png;
}

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes one scanline's filter in place; prev is the line above, unfiltered (zeros for the first).
bool unfilterLine(int filter, uint8_t* line, const uint8_t* prev, size_t length, size_t bpp) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < length; ++i) line[i] = static_cast<uint8_t>(line[i] + line[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < length; ++i) line[i] = static_cast<uint8_t>(line[i] + prev[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp; ++i) line[i] = static_cast<uint8_t>(line[i] + prev[i] / 2);
      for (size_t i = bpp; i < length; ++i)
        line[i] = static_cast<uint8_t>(line[i] + (line[i - bpp] + prev[i]) / 2);
      return true;
    case 4:
      for (size_t i = 0; i < bpp; ++i) line[i] = static_cast<uint8_t>(line[i] + prev[i]);
      for (size_t i = bpp; i < length; ++i)
        line[i] = static_cast<uint8_t>(line[i] + paeth(line[i - bpp], prev[i], prev[i - bpp]));
      return true;
    default:
      return false;
  }
}

enum class ePlainPng { kDecoded, kOtherKind, kBroken };

// 8-bit RGB and RGBA pictures without interlacing, the kinds the game's own files are, are read
// here: libdeflate inflates them many times faster than zlib does for libpng (the 2048 x 2048
// atlas in a few milliseconds instead of forty). Every chunk's checksum is checked, as libpng
// does; the pixels are the ones libpng gives.
ePlainPng decodePlainPng(const std::vector<uint8_t>& file, DecodedImage& out) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return ePlainPng::kBroken;
  uint32_t width = 0, height = 0;
  size_t bpp = 0;
  std::vector<uint8_t> compressed;
  bool header = false, end = false;
  for (size_t at = 8; !end;) {
    if (file.size() - at < 12) return ePlainPng::kBroken;
    const uint32_t length = bigEndian32(&file[at]);
    if (length > file.size() - at - 12) return ePlainPng::kBroken;
    const uint8_t* type = &file[at + 4];
    const uint8_t* data = type + 4;
    if (libdeflate_crc32(0, type, length + 4) != bigEndian32(data + length)) return ePlainPng::kBroken;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length != 13) return ePlainPng::kBroken;
      width = bigEndian32(data);
      height = bigEndian32(data + 4);
      const uint8_t depth = data[8], colour = data[9], interlace = data[12];
      if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0 || data[10] != 0 || data[11] != 0)
        return ePlainPng::kOtherKind;
      bpp = colour == 6 ? 4 : 3;
      header = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      compressed.insert(compressed.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      end = true;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      return ePlainPng::kOtherKind;  // a transparent colour: libpng's expansion gives its alpha
    }
    at += 12 + size_t(length);
  }
  if (!header || !allocatePixels(out, static_cast<int>(width), static_cast<int>(height)))
    return ePlainPng::kBroken;
  const size_t lineBytes = size_t(width) * bpp;
  const size_t rawBytes = size_t(height) * (lineBytes + 1);
  std::unique_ptr<uint8_t, void (*)(uint8_t*)> raw(static_cast<uint8_t*>(allocateBlock(rawBytes)),
                                                   [](uint8_t* p) { freeBlock(p); });
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  size_t inflated = 0;
  const bool unpacked = raw && inflater &&
                        libdeflate_zlib_decompress(inflater, compressed.data(), compressed.size(), raw.get(),
                                                   rawBytes, &inflated) == LIBDEFLATE_SUCCESS &&
                        inflated == rawBytes;
  if (inflater) libdeflate_free_decompressor(inflater);
  if (!unpacked) {
    out = {};
    return ePlainPng::kBroken;
  }
  const std::vector<uint8_t> zeros(lineBytes, 0);
  const uint8_t* prev = zeros.data();
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* line = raw.get() + size_t(y) * (lineBytes + 1);
    if (!unfilterLine(line[0], line + 1, prev, lineBytes, bpp)) {
      out = {};
      return ePlainPng::kBroken;
    }
    const uint8_t* px = line + 1;
    uint32_t* to = out.pixels.get() + size_t(y) * width;
    for (uint32_t x = 0; x < width; ++x, px += bpp)
      to[x] = (bpp == 4 ? uint32_t(px[3]) << 24 : 0xFF000000u) | uint32_t(px[0]) << 16 |
              uint32_t(px[1]) << 8 | px[2];
    prev = line + 1;
  }
  return ePlainPng::kDecoded;
}

// Straight into ARGB: BGRA bytes are 0xAARRGGBB words on a little-endian machine.
bool decodePng(const std::string& path, DecodedImage& out) {
  std::vector<uint8_t> file;
  if (!readWholeFile(path, file)) return false;
  switch (decodePlainPng(file, out)) {
    case ePlainPng::kDecoded:
      return true;
    case ePlainPng::kBroken:
      return false;
    case ePlainPng::kOtherKind:
      break;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  image.format = PNG_FORMAT_BGRA;
  if (!allocatePixels(out, static_cast<int>(image.width), static_cast<int>(image.height)) ||
      !png_image_finish_read(&image, nullptr, out.pixels.get(), 0, nullptr)) {
    png_image_free(&image);
    out = {};
    return false;
  }
  return true;
}

// Other kinds (JPEG, BMP, ...): SDL_image, whose set-up is not safe from two threads at once.
bool decodeWithSdl(const std::string& path, DecodedImage& out) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return false;
  bool ok = allocatePixels(out, argb->w, argb->h);
  for (int y = 0; ok && y < argb->h; ++y)
    std::memcpy(out.pixels.get() + static_cast<size_t>(y) * argb->w,
                static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                static_cast<size_t>(argb->w) * 4);
  SDL_FreeSurface(argb);
  if (!ok) out = {};
  return ok;
}

struct sPrefetched {
  std::string path;
  bool started = false;
  bool ready = false;
  DecodedImage image;
};

// Two threads: the first picture (the longest) need not hold up the small ones behind it.
constexpr int kPrefetchThreads = 2;

struct sPrefetch {
  std::mutex lock;
  std::condition_variable readyChanged;
  std::list<sPrefetched> entries;  // stable while the threads fill them
  std::vector<std::thread> workers;
  void join() {
    for (std::thread& t : workers) t.join();
    workers.clear();
  }
  ~sPrefetch() { join(); }
};

sPrefetch& prefetch() {
  static sPrefetch p;
  return p;
}

void decodePrefetched(sPrefetch& p) {
  std::unique_lock<std::mutex> guard(p.lock);
  for (;;) {
    auto next =
        std::find_if(p.entries.begin(), p.entries.end(), [](const sPrefetched& e) { return !e.started; });
    if (next == p.entries.end()) return;
    next->started = true;
    guard.unlock();
    DecodedImage image;
    if (isPng(next->path)) decodePng(next->path, image);
    guard.lock();
    next->image = std::move(image);
    next->ready = true;
    p.readyChanged.notify_all();
  }
}

// The prefetched picture of this path, waiting for it; false when none was asked for.
bool takePrefetched(const std::string& path, DecodedImage& out) {
  sPrefetch& p = prefetch();
  std::unique_lock<std::mutex> guard(p.lock);
  for (auto it = p.entries.begin(); it != p.entries.end(); ++it) {
    if (it->path != path) continue;
    p.readyChanged.wait(guard, [&] { return it->ready; });
    out = std::move(it->image);
    p.entries.erase(it);
    return true;
  }
  return false;
}

}  // namespace

bool decodeImage(const std::string& path, DecodedImage& out) {
  out = {};
  // A prefetch that failed (not a PNG, say) is tried again here, where SDL_image may serve.
  if (takePrefetched(path, out) && out.pixels) return true;
  return isPng(path) ? decodePng(path, out) : decodeWithSdl(path, out);
}

void prefetchImages(const std::vector<std::string>& paths) {
  sPrefetch& p = prefetch();
  p.join();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    for (const std::string& path : paths) p.entries.push_back(sPrefetched{path});
  }
  const int threads = std::min<int>(kPrefetchThreads, static_cast<int>(paths.size()));
  for (int i = 0; i < threads; ++i) p.workers.emplace_back(decodePrefetched, std::ref(p));
}

void dropPrefetchedImages() {
  sPrefetch& p = prefetch();
  p.join();
  std::lock_guard<std::mutex> guard(p.lock);
  p.entries.clear();
}

}  // namespace plat
