#include "platform/detail/picture_decoding.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>
#include <vector>

#include "platform/input_file.h"
#include "platform/memory.h"

namespace plat {

void BlockRelease::operator()(uint32_t* pixels) const { freeBlock(pixels); }

std::string sizeRefusal(int64_t width, int64_t height, int mostWidth, int mostHeight) {
  if (width <= mostWidth && height <= mostHeight) return {};
  return std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the game takes (" +
         std::to_string(mostWidth) + " x " + std::to_string(mostHeight) + ")";
}

namespace detail {

namespace {

// The processor time one picture's decoding may take: many times what the largest picture takes
// on a slow machine, far below a player's patience. Counted on the decoding thread's own clock:
// a paused or starved process refuses nothing.
constexpr std::chrono::seconds kPictureDeadline{10};

std::string pastDeadlineRefusal() {
  return "it takes more than " + std::to_string(kPictureDeadline.count()) + " s of processor time to decode";
}

std::chrono::nanoseconds threadProcessorTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The end of one picture's decoding, checked between its steps.
class cDeadline {
 public:
  cDeadline() : end_(threadProcessorTime() + kPictureDeadline) {}
  bool passed() const { return threadProcessorTime() > end_; }

 private:
  std::chrono::nanoseconds end_;
};

using sRefusal = sPictureRefusal;

// A picture larger than the bound is refused before its pixels are allocated.
bool allocatePixels(DecodedImage& out, int width, int height) {
  if (width <= 0 || height <= 0 || !sizeRefusal(width, height).empty()) return false;
  out.width = width;
  out.height = height;
  out.pixels.reset(static_cast<uint32_t*>(allocateBlock(static_cast<size_t>(width) * height * 4)));
  return out.pixels != nullptr;
}

bool isPng(const std::vector<uint8_t>& file) {
  return file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0;
}

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The bytes of a PNG file up to the end of its header, the first chunk, always.

// A PNG file's size as its header declares it: the bound is checked on it before any decoder
// sees the file. False when the file has no such header.
bool pngHeaderSize(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height) {
  if (file.size() < kPictureHeaderBytes || bigEndian32(&file[8]) != 13 ||
      std::memcmp(&file[12], "IHDR", 4) != 0)
    return false;
  width = bigEndian32(&file[16]);
  height = bigEndian32(&file[20]);
  return true;
}

// What a PNG picture's compressed pixels inflate to, as its header declares it: a filter byte and
// the packed pixels of every line (of each of the seven passes of an interlaced picture). A
// header libpng refuses is counted at its largest pixels, and refused by libpng.
uint64_t inflatedPngBytes(const std::vector<uint8_t>& file) {
  const uint64_t width = bigEndian32(&file[16]), height = bigEndian32(&file[20]);
  const uint8_t depth = std::min<uint8_t>(file[24], 16), colour = file[25];
  static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const uint64_t bits = uint64_t{colour < 7 && kChannels[colour] ? kChannels[colour] : uint8_t{4}} * depth;
  auto lines = [&](uint64_t columns, uint64_t rows) {
    return columns && rows ? rows * (1 + (columns * bits + 7) / 8) : 0;
  };
  if (file[28] == 0) return lines(width, height);
  static const uint8_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t total = 0;
  for (const auto& p : kPasses)
    total += lines(width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0,
                   height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0);
  return total;
}

std::string inflatesPastRefusal(uint64_t bytes) {
  return "its compressed pixels inflate to more than the " + std::to_string(bytes) +
         " bytes of the picture its header declares";
}

// Whether the compressed data of the IDAT chunks, in their order, inflate to at most `most`
// bytes: inflated a piece at a time into a small buffer that is dropped, and stopped once past,
// where libpng would inflate a stream to its end, however long. A stream that ends sooner or is
// broken is libpng's to refuse.
bool inflatesWithin(const std::vector<uint8_t>& file, uint64_t most, const cDeadline& deadline, bool& late) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  uint8_t scratch[16384];
  uint64_t inflated = 0;
  bool over = false, ended = false;
  for (size_t at = 8; !ended && file.size() - at >= 12;) {
    const uint32_t length = bigEndian32(&file[at]);
    if (length > file.size() - at - 12 || std::memcmp(&file[at + 4], "IEND", 4) == 0) break;
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
      z.next_in = const_cast<uint8_t*>(&file[at + 8]);
      z.avail_in = length;
      while (z.avail_in > 0 && !ended) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int r = inflate(&z, Z_NO_FLUSH);
        inflated += sizeof scratch - z.avail_out;
        over = inflated > most;
        late = deadline.passed();
        ended = over || late || r != Z_OK;
      }
    }
    at += 12 + size_t{length};
  }
  inflateEnd(&z);
  return !over && !late;
}

// The whole picture file, read at its size in one go: a buffer grown as it fills is copied, and
// its fresh pages faulted in, at every step. False, with the reason of a refusal, when it cannot
// be.
bool readWholeFile(const InputFile& f, std::vector<uint8_t>& bytes, std::string* why) {
  auto refuse = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  try {
    bytes.resize(static_cast<size_t>(f.size()));
  } catch (const std::bad_alloc&) {
    return refuse(std::to_string(f.size()) + " bytes, more than the memory left can hold");
  }
  return f.readAt(0, bytes.data(), bytes.size());
}

// The predictor libpng uses, without branches: a line of the atlas has 8,192 of them.
inline uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : bc);
}

#if defined(__SSE2__)
// Paeth for four bytes a pixel, the four channels side by side in 16-bit lanes: the chain
// from one pixel to the next is what limits the scalar loop.
void paethLine4(uint8_t* line, const uint8_t* prev, size_t length) {
  const __m128i zero = _mm_setzero_si128();
  auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  auto select = [](__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
  };
  __m128i a = zero, c = zero;
  for (size_t i = 0; i + 4 <= length; i += 4) {
    int32_t rawLine = 0, rawPrev = 0;
    std::memcpy(&rawLine, line + i, 4);
    std::memcpy(&rawPrev, prev + i, 4);
    const __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128(rawLine), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(rawPrev), zero);
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = magnitude(bc), pb = magnitude(ac), pc = magnitude(_mm_add_epi16(bc, ac));
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    const __m128i nearest =
        select(_mm_cmpeq_epi16(smallest, pa), a, select(_mm_cmpeq_epi16(smallest, pb), b, c));
    a = _mm_and_si128(_mm_add_epi16(x, nearest), _mm_set1_epi16(0xFF));
    const int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
    std::memcpy(line + i, &out, 4);
    c = b;
  }
}
#endif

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
#if defined(__SSE2__)
      if (bpp == 4) {
        paethLine4(line, prev, length);
        return true;
      }
#endif
      for (size_t i = 0; i < bpp; ++i) line[i] = static_cast<uint8_t>(line[i] + prev[i]);
      for (size_t i = bpp; i < length; ++i)
        line[i] = static_cast<uint8_t>(line[i] + paeth(line[i - bpp], prev[i], prev[i - bpp]));
      return true;
    default:
      return false;
  }
}

enum class ePlainPng { kDecoded, kOtherKind, kBroken };

std::string chunkName(const uint8_t* type) {
  std::string name(reinterpret_cast<const char*>(type), 4);
  for (char& c : name)
    if (!std::isalpha(static_cast<unsigned char>(c))) c = '?';
  return name;
}

std::string memoryRefusal(uint64_t width, uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than the memory left can hold";
}

// 8-bit RGB and RGBA pictures without interlacing, the kinds the game's own files are, are read
// here: libdeflate inflates them many times faster than zlib does for libpng (the 2048 x 2048
// atlas in a few milliseconds instead of forty). Every chunk's checksum is checked, as libpng
// does; the pixels are the ones libpng gives. The compressed lines of the IDAT chunks are moved
// together at the front of the file's bytes, which are no longer a PNG file afterwards unless
// the picture turned out to be of another kind (left empty when that was learnt too late).
ePlainPng decodePlainPng(std::vector<uint8_t>& file, DecodedImage& out, sRefusal& refusal, int mostWidth,
                         int mostHeight, const cDeadline& deadline) {
  auto broken = [&](std::string reason, bool ofTheFile = true) {
    refusal = {std::move(reason), ofTheFile};
    out = {};
    return ePlainPng::kBroken;
  };
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return broken("not a PNG file");
  uint32_t width = 0, height = 0;
  size_t bpp = 0;
  size_t compressed = 0;  // bytes of IDAT data moved to the front so far
  bool header = false, end = false;
  for (size_t at = 8; !end;) {
    if (file.size() - at < 12) return broken("it ends before its IEND chunk");
    const uint32_t length = bigEndian32(&file[at]);
    if (length > file.size() - at - 12) return broken("a chunk runs past the end of the file");
    const uint8_t* type = &file[at + 4];
    const uint8_t* data = type + 4;
    if (libdeflate_crc32(0, type, length + 4) != bigEndian32(data + length))
      return broken("the checksum of its " + chunkName(type) + " chunk does not match");
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length != 13) return broken("its IHDR chunk is broken");
      width = bigEndian32(data);
      height = bigEndian32(data + 4);
      const uint8_t depth = data[8], colour = data[9], interlace = data[12];
      if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0 || data[10] != 0 || data[11] != 0)
        return ePlainPng::kOtherKind;
      bpp = colour == 6 ? 4 : 3;
      header = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // Backwards over bytes already read: what is still to be read stays in place.
      std::memmove(file.data() + compressed, data, length);
      compressed += length;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      end = true;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      // A transparent colour: libpng's expansion gives its alpha. Out of place after the data,
      // the bytes it needs were moved: it reads the file again.
      if (compressed > 0) file.clear();
      return ePlainPng::kOtherKind;
    }
    at += 12 + size_t(length);
  }
  if (!header || width == 0 || height == 0) return broken("it declares no picture");
  if (std::string tooLarge = sizeRefusal(width, height, mostWidth, mostHeight); !tooLarge.empty())
    return broken(std::move(tooLarge), false);
  const size_t lineBytes = size_t(width) * bpp;
  const size_t rawBytes = size_t(height) * (lineBytes + 1);
  const size_t pixelBytes = size_t(width) * height * 4;
  // Four bytes a pixel: the lines are inflated into the picture's own block (a filter byte
  // longer per line) and moved down into place, so that one block of fresh memory serves.
  const bool inPlace = bpp == 4;
  std::unique_ptr<uint8_t, void (*)(uint8_t*)> separate(nullptr, [](uint8_t* p) { freeBlock(p); });
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels.reset(static_cast<uint32_t*>(allocateBlock(inPlace ? rawBytes : pixelBytes)));
  if (!inPlace) separate.reset(static_cast<uint8_t*>(allocateBlock(rawBytes)));
  uint8_t* const raw = inPlace ? reinterpret_cast<uint8_t*>(out.pixels.get()) : separate.get();
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!out.pixels || !raw || !inflater) {
    if (inflater) libdeflate_free_decompressor(inflater);
    return broken(memoryRefusal(width, height), false);
  }
  size_t inflated = 0;
  // Into the picture's own bytes and no further: a stream that runs on is refused there.
  const libdeflate_result result =
      libdeflate_zlib_decompress(inflater, file.data(), compressed, raw, rawBytes, &inflated);
  libdeflate_free_decompressor(inflater);
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return broken(inflatesPastRefusal(rawBytes));
  if (result != LIBDEFLATE_SUCCESS || inflated != rawBytes)
    return broken(result == LIBDEFLATE_SUCCESS ? "its compressed pixels end before the picture does"
                                               : "its compressed pixels are broken");
  auto lineAt = [&](uint32_t y) { return raw + size_t(y) * (lineBytes + 1); };
  // Line y's pixels start y + 1 bytes after where its ARGB row goes: moving forwards never
  // overwrites what is still to be read.
  auto toArgb = [&](uint32_t y) {
    const uint8_t* px = lineAt(y) + 1;
    uint8_t* to = reinterpret_cast<uint8_t*>(out.pixels.get()) + size_t(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t v = 0xFF000000u;
      if (bpp == 4) {
        // RGBA bytes read as a little-endian word are 0xAABBGGRR: red and blue swap places.
        std::memcpy(&v, px + 4 * size_t(x), 4);
        v = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
      } else {
        const uint8_t* p = px + 3 * size_t(x);
        v |= uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
      std::memcpy(to + 4 * size_t(x), &v, 4);
    }
  };
  const std::vector<uint8_t> zeros(lineBytes, 0);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* line = lineAt(y);
    if (!unfilterLine(line[0], line + 1, y ? lineAt(y - 1) + 1 : zeros.data(), lineBytes, bpp))
      return broken("line " + std::to_string(y) + " of its pixels names no filter (" +
                    std::to_string(line[0]) + ")");
    if (y % 256 == 255 && deadline.passed()) return broken(pastDeadlineRefusal());
    // The line above is no longer needed as this one's predictor.
    if (y > 0) toArgb(y - 1);
  }
  toArgb(height - 1);
  return ePlainPng::kDecoded;
}

// Only the chunks that make the picture as libpng gives it are kept, moved together at the
// front: the header, the palette and its transparency, the colour space the pixels are
// converted from, the compressed pixels and the end. Text, colour profiles, palette suggestions
// and any other chunk are never handed to libpng, which would inflate and keep each (some
// thousand chunks of 8 MB by its own limits). False for a chunk that runs past the end of the
// file, whose length libpng would allocate before it finds the file too short.
bool keepPictureChunks(std::vector<uint8_t>& file) {
  static const char* const kKept[] = {"IHDR", "PLTE", "tRNS", "gAMA", "cHRM", "sRGB", "IDAT", "IEND"};
  size_t to = 8;
  for (size_t at = 8; file.size() - at >= 12;) {
    const size_t chunk = 12 + size_t{bigEndian32(&file[at])};
    if (chunk > file.size() - at) return false;
    const uint8_t* type = &file[at + 4];
    const bool kept = std::any_of(std::begin(kKept), std::end(kKept),
                                  [&](const char* k) { return std::memcmp(type, k, 4) == 0; });
    if (kept) {
      std::memmove(file.data() + to, file.data() + at, chunk);
      to += chunk;
    }
    at += chunk;
    if (kept && std::memcmp(type, "IEND", 4) == 0) break;
  }
  file.resize(to);
  return true;
}

// The file's bytes as a stream libpng reads, refused once the picture's deadline has passed: a
// read is libpng's one step that waits for nothing else.
struct sTimedBytes {
  const std::vector<uint8_t>* file = nullptr;
  size_t at = 0;
  const cDeadline* deadline = nullptr;
  bool late = false;
};

ssize_t readTimedBytes(void* cookie, char* to, size_t size) {
  auto* s = static_cast<sTimedBytes*>(cookie);
  if (s->deadline->passed()) {
    s->late = true;
    return -1;
  }
  const size_t n = std::min(size, s->file->size() - s->at);
  std::memcpy(to, s->file->data() + s->at, n);
  s->at += n;
  return static_cast<ssize_t>(n);
}

// libpng's refusal in its own words.
std::string libpngRefusal(const png_image& image) {
  const std::string said(image.message, strnlen(image.message, sizeof image.message));
  return "libpng refuses it: " + (said.empty() ? std::string("no reason given") : said);
}

// Any PNG picture through libpng's own conversion to BGRA, under the picture's deadline.
bool decodeWithLibpng(const std::vector<uint8_t>& file, DecodedImage& out, sRefusal& refusal, int mostWidth,
                      int mostHeight, const cDeadline& deadline) {
  sTimedBytes bytes{&file, 0, &deadline};
  std::FILE* stream =
      fopencookie(&bytes, "rb", cookie_io_functions_t{readTimedBytes, nullptr, nullptr, nullptr});
  if (!stream) {
    refusal = {"it cannot be read", false};
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  auto fail = [&](sRefusal r) {
    png_image_free(&image);
    std::fclose(stream);
    out = {};
    refusal = bytes.late ? sRefusal{pastDeadlineRefusal(), true} : std::move(r);
    return false;
  };
  if (!png_image_begin_read_from_stdio(&image, stream)) return fail({libpngRefusal(image), true});
  if (std::string tooLarge = sizeRefusal(image.width, image.height, mostWidth, mostHeight); !tooLarge.empty())
    return fail({std::move(tooLarge), false});
  image.format = PNG_FORMAT_BGRA;
  if (!allocatePixels(out, static_cast<int>(image.width), static_cast<int>(image.height)))
    return fail({memoryRefusal(image.width, image.height), false});
  if (!png_image_finish_read(&image, nullptr, out.pixels.get(), 0, nullptr))
    return fail({libpngRefusal(image), true});
  png_image_free(&image);
  std::fclose(stream);
  return true;
}

// Straight into ARGB: BGRA bytes are 0xAARRGGBB words on a little-endian machine. The size the
// header declares is checked first, for the start-up's prefetch too. The file's bytes are used up.
bool decodePng(const InputFile& input, std::vector<uint8_t>& file, DecodedImage& out, sRefusal& refusal,
               int mostWidth = kLargestPictureSide, int mostHeight = kLargestPictureSide) {
  uint32_t width = 0, height = 0;
  if (!pngHeaderSize(file, width, height)) {
    refusal = {"its first chunk is no PNG header", true};
    return false;
  }
  if (std::string tooLarge = sizeRefusal(width, height, mostWidth, mostHeight); !tooLarge.empty()) {
    refusal = {std::move(tooLarge), false};
    return false;
  }
  const cDeadline deadline;
  switch (decodePlainPng(file, out, refusal, mostWidth, mostHeight, deadline)) {
    case ePlainPng::kDecoded:
      return true;
    case ePlainPng::kBroken:
      return false;
    case ePlainPng::kOtherKind:
      if (file.empty() && !readWholeFile(input, file, nullptr)) {
        refusal = {"it cannot be read again", false};
        return false;
      }
      break;
  }
  if (!keepPictureChunks(file)) {
    refusal = {"a chunk runs past the end of the file", true};
    return false;
  }
  bool late = false;
  if (const uint64_t inflated = inflatedPngBytes(file); !inflatesWithin(file, inflated, deadline, late)) {
    refusal = {late ? pastDeadlineRefusal() : inflatesPastRefusal(inflated), true};
    return false;
  }
  return decodeWithLibpng(file, out, refusal, mostWidth, mostHeight, deadline);
}

// The kinds of picture file told apart by their first bytes, to name a refused file's kind.
struct sPictureKind {
  const char* name;  // with its article
  size_t at;         // where the mark is
  std::string_view mark;
};
using std::string_view_literals::operator""sv;
constexpr sPictureKind kOtherPictureKinds[] = {
    {"a JPEG", 0, "\xFF\xD8\xFF"sv}, {"a GIF", 0, "GIF8"sv},      {"a BMP", 0, "BM"sv},
    {"a QOI", 0, "qoif"sv},          {"an XCF", 0, "gimp xcf"sv}, {"a WebP", 8, "WEBP"sv},
    {"a TIFF", 0, "II*\0"sv},        {"a TIFF", 0, "MM\0*"sv},    {"an ICO", 0, "\0\0\1\0"sv},
    {"a CUR", 0, "\0\0\2\0"sv},      {"an ILBM", 0, "FORM"sv},    {"an AVIF", 4, "ftypavif"sv},
    {"a JPEG XL", 0, "\xFF\x0A"sv},  {"a PCX", 0, "\x0A"sv},
};

std::string kindOf(const std::vector<uint8_t>& file) {
  const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  for (const sPictureKind& k : kOtherPictureKinds)
    if (bytes.size() >= k.at + k.mark.size() && bytes.substr(k.at, k.mark.size()) == k.mark)
      return std::string(k.name) + " file";
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7') return "a PNM file";
  // Text whose first tag follows blanks or a byte-order mark: SVG, or other XML.
  const size_t first = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (first != std::string_view::npos && bytes[first] == '<') return "an SVG file";
  return "a file of no picture kind the game knows";
}

// Every picture the game ships is a PNG file: any other kind is refused by its first bytes,
// before a decoder for it could allocate the size its header declares.
std::string otherKindRefusal(const std::vector<uint8_t>& file) {
  return kindOf(file) + ", not a PNG picture, the one kind the game reads";
}

}  // namespace

bool decodePicture(const InputFile& input, DecodedImage& out, sPictureRefusal& refusal, int mostWidth,
                   int mostHeight) {
  out = {};
  std::vector<uint8_t> file;
  std::string why;
  if (!readWholeFile(input, file, &why)) {
    refusal = {why, false};
    return false;
  }
  if (!isPng(file))
    refusal = {file.empty() ? std::string() : otherKindRefusal(file), true};
  else if (decodePng(input, file, out, refusal, mostWidth, mostHeight))
    return true;
  return false;
}

bool readPictureHeader(const std::vector<uint8_t>& header, int* width, int* height, std::string* why) {
  uint32_t w = 0, h = 0;
  if (!isPng(header)) {
    if (why && !header.empty()) *why = otherKindRefusal(header);
    return false;
  }
  if (!pngHeaderSize(header, w, h)) return false;
  // Past any side an int holds: no picture the game takes.
  *width = static_cast<int>(std::min<uint32_t>(w, INT32_MAX));
  *height = static_cast<int>(std::min<uint32_t>(h, INT32_MAX));
  return true;
}

}  // namespace detail
}  // namespace plat
