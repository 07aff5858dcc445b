// Picture decoding: the game's own reader against libpng, the kinds it leaves to libpng, broken
// files, the start-up's prefetch, and the block memory the pictures live in.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/image.h"
#include "platform/input_file.h"
#include "platform/memory.h"
#include "test_paths.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

struct sReference {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};

// What libpng reads, as 0xAARRGGBB words.
bool readWithLibpng(const std::string& path, sReference& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
  return png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr) != 0;
}

void expectSamePicture(const std::string& path) {
  SCOPED_TRACE(path);
  sReference reference;
  ASSERT_TRUE(readWithLibpng(path, reference));
  plat::DecodedImage image;
  ASSERT_TRUE(plat::decodeImage(path, image));
  ASSERT_EQ(image.width, reference.width);
  ASSERT_EQ(image.height, reference.height);
  EXPECT_EQ(std::memcmp(image.pixels.get(), reference.argb.data(), reference.argb.size() * 4), 0);
}

// Writes a picture of every kind libpng's simple writer knows, from one gradient with alpha.
bool writeKind(const std::string& path, png_uint_32 format, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      argb[static_cast<size_t>(y) * width + x] = uint32_t((x * 37 + y) & 0xFF) << 24 |
                                                 uint32_t(x * 5 & 0xFF) << 16 | uint32_t(y * 9 & 0xFF) << 8 |
                                                 uint32_t((x ^ y) & 0xFF);
  // Re-read in the wanted format, so that the file holds exactly what that format can.
  const std::string bgra = path + ".bgra.png";
  if (!png_image_write_to_file(&image, bgra.c_str(), 0, argb.data(), 0, nullptr)) return false;
  png_image reread{};
  reread.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reread, bgra.c_str())) return false;
  reread.format = format;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(reread));
  std::vector<uint8_t> colourMap(PNG_IMAGE_COLORMAP_SIZE(reread) + 1);
  const bool mapped = (format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  if (!png_image_finish_read(&reread, nullptr, pixels.data(), 0, mapped ? colourMap.data() : nullptr))
    return false;
  fs::remove(bgra);
  return png_image_write_to_file(&reread, path.c_str(), 0, pixels.data(), 0,
                                 mapped ? colourMap.data() : nullptr);
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vh-image-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    plat::forgetRefusals();  // the files here are written anew under names used before
  }
  void TearDown() override {
    plat::dropPrefetchedImages();
    plat::forgetRefusals();
    fs::remove_all(dir_);
  }
  std::string file(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

}  // namespace

// The atlas uses all five line filters; every shipped picture goes through the game's own reader.
TEST_F(ImageTest, EveryPictureOfTheGameFolderIsWhatLibpngReads) {
  int pictures = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(vhtest::gameDir()) / "data" / "gfx")) {
    if (e.path().extension() != ".png") continue;
    expectSamePicture(e.path().string());
    ++pictures;
  }
  EXPECT_GT(pictures, 10);
}

TEST_F(ImageTest, OtherKindsOfPictureReadAsLibpngReadsThem) {
  const struct {
    const char* name;
    png_uint_32 format;
  } kinds[] = {
      {"rgb.png", PNG_FORMAT_RGB},    // the game's reader, without alpha
      {"grey.png", PNG_FORMAT_GRAY},  // libpng from here on
      {"grey_alpha.png", PNG_FORMAT_GA},
      {"sixteen.png", PNG_FORMAT_LINEAR_RGB_ALPHA},
      {"palette.png", PNG_FORMAT_RGBA_COLORMAP},
  };
  for (const auto& k : kinds) {
    ASSERT_TRUE(writeKind(file(k.name), k.format, 37, 23)) << k.name;
    expectSamePicture(file(k.name));
  }
}

// Broken files, and pictures larger than any texture holds: the file's size or the picture's,
// refused with the reason before its pixels are allocated.
TEST_F(ImageTest, BrokenFilesAreRefused) {
  const std::string atlas = (fs::path(vhtest::gameDir()) / "data" / "gfx" / "GUI.png").string();
  std::ifstream in(atlas, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u);
  auto write = [&](const char* name, const std::string& content) {
    std::ofstream(file(name), std::ios::binary) << content;
    return file(name);
  };
  std::string flipped = bytes;
  flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x40);
  // A header that claims a picture of 100000 × 100000 (its checksum made right).
  std::string huge = bytes.substr(0, 33);
  const uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};
  std::memcpy(&huge[16], side, 4);
  std::memcpy(&huge[20], side, 4);
  const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(&huge[12]), 17);
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
  huge += bytes.substr(33);
  // A real picture one pixel wider than the largest picture.
  const int wide = plat::kLargestPictureSide + 1;
  const std::vector<uint32_t> line(static_cast<size_t>(wide), 0xFF808080u);
  ASSERT_TRUE(plat::savePng(file("wide.png"), line.data(), wide, 1));
  // A file of more bytes than the pixels of the largest texture and any headers: sparse, so
  // nothing is written, and a reader that allocated it whole would take over a gigabyte.
  const std::string sparse = write("sparse.png", "");
  fs::resize_file(sparse,
                  uint64_t{plat::kLargestPictureSide} * plat::kLargestPictureSide * 4 + (uint64_t{64} << 20));
  const struct {
    std::string path;
    const char* why;  // the reason given, when there is one
  } cases[] = {
      {write("cut.png", bytes.substr(0, bytes.size() / 2)), nullptr},
      {write("flipped.png", flipped), nullptr},
      {write("huge.png", huge), "100000 x 100000 pixels, more than the game takes (4096 x 4096)"},
      {file("wide.png"), "4097 x 1 pixels, more than the game takes (4096 x 4096)"},
      {sparse, "larger than 83890176 bytes"},
      {write("text.png", "not a picture at all"), nullptr},
      {write("empty.png", ""), nullptr},
      {file("missing.png"), nullptr},
  };
  for (const auto& c : cases) {
    plat::DecodedImage image;
    std::string why;
    EXPECT_FALSE(plat::decodeImage(c.path, image, &why)) << c.path;
    EXPECT_EQ(image.pixels, nullptr) << c.path;
    if (c.why) {
      EXPECT_EQ(why, c.why) << c.path;
    }
  }
}

TEST_F(ImageTest, PrefetchedPicturesAreTakenOnceAndFailuresFallBack) {
  const fs::path gfx = fs::path(vhtest::gameDir()) / "data" / "gfx";
  const std::string atlas = (gfx / "GUI.png").string(), cursor = (gfx / "cur.png").string();
  const uint64_t heldBefore = plat::pictureBytesHeld();
  plat::prefetchImages({atlas, file("missing.png"), cursor}, uint64_t{1} << 30);
  plat::DecodedImage image;
  std::string why;
  std::unique_ptr<plat::PictureInBackground> missing = plat::takePrefetchedImage(file("missing.png"));
  ASSERT_TRUE(missing);
  ASSERT_TRUE(vhtest::awaitPicture(*missing, image, &why));
  EXPECT_FALSE(image.pixels);
  for (const std::string& path : {cursor, atlas}) {
    SCOPED_TRACE(path);
    sReference reference;
    ASSERT_TRUE(readWithLibpng(path, reference));
    std::unique_ptr<plat::PictureInBackground> taken = plat::takePrefetchedImage(path);
    ASSERT_TRUE(taken);
    ASSERT_TRUE(vhtest::awaitPicture(*taken, image, &why)) << why;
    ASSERT_EQ(image.width, reference.width);
    EXPECT_EQ(std::memcmp(image.pixels.get(), reference.argb.data(), reference.argb.size() * 4), 0);
    EXPECT_FALSE(plat::takePrefetchedImage(path)) << "taken once";
  }
  missing.reset();
  EXPECT_EQ(plat::pictureBytesHeld(), heldBefore);
}

// The transparent colour of a picture without alpha comes before its data; one found after it
// (the reader has moved the data by then) reads as libpng reads it all the same.
TEST_F(ImageTest, TransparentColourAfterTheDataReadsAsLibpngReadsIt) {
  ASSERT_TRUE(writeKind(file("rgb.png"), PNG_FORMAT_RGB, 37, 23));
  std::ifstream in(file("rgb.png"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t iend = bytes.rfind("IEND");
  ASSERT_NE(iend, std::string::npos);
  // tRNS for colour type 2: one 16-bit red, green and blue each, here a colour of the gradient.
  bytes.insert(iend - 4, vhtest::pngChunk("tRNS", std::string("\0\x05\0\x09\0\0", 6)));
  std::ofstream(file("late.png"), std::ios::binary) << bytes;
  sReference reference;
  const bool libpngReads = readWithLibpng(file("late.png"), reference);
  plat::DecodedImage image;
  ASSERT_EQ(plat::decodeImage(file("late.png"), image), libpngReads);
  if (libpngReads) expectSamePicture(file("late.png"));
}

// A PNG file of the given header and compressed pixels, its chunks' checksums right.
std::string pngFile(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, uint8_t interlace,
                    const std::string& idat) {
  auto be = [](std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string header;
  be(header, width);
  be(header, height);
  header += {static_cast<char>(depth), static_cast<char>(colour), 0, 0, static_cast<char>(interlace)};
  return std::string("\x89PNG\r\n\x1A\n", 8) + vhtest::pngChunk("IHDR", header) +
         vhtest::pngChunk("IDAT", idat) + vhtest::pngChunk("IEND", "");
}

// A few bytes that declare a picture of gigabytes. Every kind but PNG is refused by its first
// bytes, whatever the file is called; a PNG file past the bound is refused from its header.
TEST_F(ImageTest, PicturesOfOtherKindsOrPastTheBoundAreRefusedBeforeDecoding) {
  auto le = [](std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto be = [](std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string bmp = "BM";  // 16000 x 16000 at 24 bits, no pixels
  for (uint32_t v : {70u, 0u, 54u, 40u, 16000u, 16000u}) le(bmp, v, 4);
  le(bmp, 1, 2);
  le(bmp, 24, 2);
  for (int i = 0; i < 6; ++i) le(bmp, 0, 4);
  std::string qoi = "qoif";
  be(qoi, 16000);
  be(qoi, 16000);
  qoi += std::string("\x04\0\0\0\0\0\0\0\0\x01", 10);
  std::string gif = "GIF89a";
  le(gif, 65535, 2);
  le(gif, 65535, 2);
  gif += std::string("\0\0\0,\0\0\0\0\xFF\xFF\xFF\xFF\0\x02\x02\x44\x01\0;", 19);
  std::string xcf("gimp xcf file\0", 14);
  be(xcf, 65535);
  be(xcf, 65535);
  be(xcf, 0);
  const std::string jpeg(
      "\xFF\xD8\xFF\xC0\0\x11\x08\xFF\xFF\xFF\xFF\x03\x01\x22\0\x02\x11\x01\x03\x11\x01\xFF\xD9", 23);
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24000\" height=\"24000\"></svg>\n";
  // A PNG file of 16384 x 16384 whose pixels are a few bytes of zeros packed.
  const std::string png = pngFile(16384, 16384, 8, 6, 0, std::string("\x78\x9C\x03\0\0\0\0\x01", 8));
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"picture.bmp", bmp, "a BMP file, not a PNG picture, the one kind the game reads"},
      {"bmp.png", bmp, "a BMP file, not a PNG picture, the one kind the game reads"},
      {"wallpaper_main.png", qoi, "a QOI file, not a PNG picture, the one kind the game reads"},
      {"image.png", gif, "a GIF file, not a PNG picture, the one kind the game reads"},
      {"layers.png", xcf, "an XCF file, not a PNG picture, the one kind the game reads"},
      {"photo.png", jpeg, "a JPEG file, not a PNG picture, the one kind the game reads"},
      {"drawing.png", svg, "an SVG file, not a PNG picture, the one kind the game reads"},
      {"text.png", "16000 16000",
       "a file of no picture kind the game knows, not a PNG picture, the one kind the game reads"},
      {"large.png", png, "16384 x 16384 pixels, more than the game takes (4096 x 4096)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file(c.name), std::ios::binary) << c.bytes;
    plat::DecodedImage image;
    std::string why;
    EXPECT_FALSE(plat::decodeImage(file(c.name), image, &why));
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(why, c.why);
  }
}

// A PNG picture of zeros whose compressed stream holds `extra` bytes of zeros past the picture's
// own raw bytes (a filter byte a line and its packed pixels).
std::string zeroPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, uint8_t interlace,
                    uint64_t raw, uint64_t extra) {
  z_stream z{};
  deflateInit(&z, 9);
  const std::vector<uint8_t> zeros(1 << 16, 0);
  std::string packed;
  uint8_t out[1 << 16];
  for (uint64_t left = raw + extra;;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
    left -= n;
    z.next_in = const_cast<uint8_t*>(zeros.data());
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = out;
      z.avail_out = sizeof out;
      deflate(&z, left ? Z_NO_FLUSH : Z_FINISH);
      packed.append(reinterpret_cast<char*>(out), sizeof out - z.avail_out);
    } while (z.avail_out == 0);
    if (!left) break;
  }
  deflateEnd(&z);
  return pngFile(width, height, depth, colour, interlace, packed);
}

// A PNG file's compressed pixels inflate to no more than the picture its header declares: a
// stream that runs on (here a megabyte of zeros past it, where a handed file of 80 MB holds
// 80 GB) is refused once it passes that size, told, whichever reader the picture's kind goes to;
// a stream of exactly that size decodes.
TEST_F(ImageTest, CompressedPixelsPastThePicturesSizeAreRefused) {
  const struct {
    const char* name;
    uint32_t width, height;
    uint8_t depth, colour, interlace;
    uint64_t raw;  // its lines' bytes, as the header declares them
  } kinds[] = {
      {"grey", 1, 1, 8, 0, 0, 2},
      {"rgb", 1, 1, 8, 2, 0, 4},
      {"rgba", 3, 2, 8, 6, 0, 2 * (1 + 12)},
      {"grey16-interlaced", 9, 9, 16, 0, 1, 181},
      {"grey-alpha", 5, 3, 8, 4, 0, 3 * (1 + 10)},
  };
  for (const auto& k : kinds)
    for (const uint64_t extra : {uint64_t{0}, uint64_t{1} << 20}) {
      SCOPED_TRACE(std::string(k.name) + (extra ? " running on" : ""));
      std::ofstream(file("zeros.png"), std::ios::binary)
          << zeroPng(k.width, k.height, k.depth, k.colour, k.interlace, k.raw, extra);
      plat::DecodedImage image;
      std::string why;
      EXPECT_EQ(plat::decodeImage(file("zeros.png"), image, &why), extra == 0) << why;
      EXPECT_EQ(why, extra ? "its compressed pixels inflate to more than the " + std::to_string(k.raw) +
                                 " bytes of the picture its header declares"
                           : "");
      if (!extra) {
        EXPECT_EQ(image.width, static_cast<int>(k.width));
      }
    }
}

TEST(BlockMemory, BlocksKeepTheirBytesAcrossEverySizeChange) {
  const size_t sizes[] = {1, 4096, plat::kBigBlock - 1, plat::kBigBlock, 5 * plat::kBigBlock + 3};
  for (size_t from : sizes)
    for (size_t to : sizes) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      auto* block = static_cast<uint8_t*>(plat::allocateBlock(from));
      ASSERT_NE(block, nullptr);
      for (size_t i = 0; i < from; ++i) block[i] = static_cast<uint8_t>(i * 7);
      block = static_cast<uint8_t*>(plat::reallocateBlock(block, to));
      ASSERT_NE(block, nullptr);
      for (size_t i = 0; i < std::min(from, to); i += 997)
        ASSERT_EQ(block[i], static_cast<uint8_t>(i * 7)) << i;
      block[to - 1] = 1;  // the whole new size is there
      plat::freeBlock(block);
    }
  for (size_t size : sizes) {
    auto* zeroed = static_cast<uint8_t*>(plat::allocateZeroedBlock(size, 1));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(zeroed[0] | zeroed[size / 2] | zeroed[size - 1], 0);
    plat::freeBlock(zeroed);
  }
  EXPECT_EQ(plat::allocateZeroedBlock(SIZE_MAX / 2, 4), nullptr);  // the product overflows
  plat::freeBlock(nullptr);
}

// A decoded picture's memory file is read whole into a block of the game's own, or not at all.
TEST(BlockMemory, ASharedBlockIsReadWholeOrNotAtAll) {
  for (const size_t size : {size_t{4099}, 5 * plat::kBigBlock + 3}) {
    SCOPED_TRACE(size);
    const int fd = memfd_create("test block", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    ASSERT_EQ(pwrite(fd, bytes.data(), size, 0), static_cast<ssize_t>(size));
    auto* block = static_cast<uint8_t*>(plat::readSharedBlock(fd, size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, bytes.data(), size), 0);
    plat::freeBlock(block);
    EXPECT_EQ(plat::readSharedBlock(fd, size + 1), nullptr);  // the file holds fewer bytes
    ::close(fd);
  }
  EXPECT_EQ(plat::readSharedBlock(-1, 16), nullptr);
  EXPECT_EQ(plat::readSharedBlock(0, 0), nullptr);
}

namespace {

// A PNG file with these chunks put before its IEND.
std::string withChunks(const std::string& png, const std::string& chunks) {
  return png.substr(0, png.size() - 12) + chunks + png.substr(png.size() - 12);
}

// The bytes this process has read from files and pipes so far.
uint64_t bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

}  // namespace

// Text, colour profiles and palette suggestions are none of the picture: each kind, many times
// over and each inflating to a megabyte, is skipped unread, and the picture is the one libpng
// reads without them.
TEST_F(ImageTest, ChunksThatAreNoPartOfThePictureAreSkippedUnread) {
  const std::string megabyte = vhtest::zlibCompressed(std::string(1 << 20, 'x'));
  std::string noise;
  for (int i = 0; i < 40; ++i) {
    noise += vhtest::pngChunk("zTXt", std::string("Comment\0\0", 9) + megabyte);
    noise += vhtest::pngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + megabyte);
    noise += vhtest::pngChunk("tEXt", std::string("Title\0", 6) + std::string(4000, 't'));
  }
  noise += vhtest::pngChunk("iCCP", std::string("profile\0\0", 9) + megabyte);
  noise += vhtest::pngChunk("sPLT", std::string("colours\0\x08", 9) + std::string(600, '\x10'));
  for (const auto& k : {std::pair{"grey", PNG_FORMAT_GRAY},
                        {"rgba", PNG_FORMAT_RGBA},
                        {"palette", PNG_FORMAT_RGBA_COLORMAP}}) {
    SCOPED_TRACE(k.first);
    ASSERT_TRUE(writeKind(file("plain.png"), k.second, 7, 5));
    std::ifstream in(file("plain.png"), std::ios::binary);
    const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(file("noisy.png"), std::ios::binary) << withChunks(plain, noise);
    sReference reference;
    ASSERT_TRUE(readWithLibpng(file("plain.png"), reference));
    plat::DecodedImage image;
    std::string why;
    ASSERT_TRUE(plat::decodeImage(file("noisy.png"), image, &why)) << why;
    ASSERT_EQ(image.width, reference.width);
    ASSERT_EQ(image.height, reference.height);
    EXPECT_TRUE(std::equal(reference.argb.begin(), reference.argb.end(), image.pixels.get()));
  }
}

// A picture refused for what it holds is refused again for any of its names, unread: forty
// flags that are links to one file cost one reading of it. libpng's refusals come in its words;
// the game's own reader says which chunk is broken.
TEST_F(ImageTest, ARefusalIsRememberedForTheFileUnderAllItsNames) {
  ASSERT_TRUE(writeKind(file("grey.png"), PNG_FORMAT_GRAY, 16, 16));
  std::ifstream in(file("grey.png"), std::ios::binary);
  std::string grey((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Two megabytes of a chunk of no meaning, then compressed pixels broken at their end.
  const size_t idat = grey.find("IDAT") - 4;
  const std::string broken =
      grey.substr(0, idat) + vhtest::pngChunk("juNk", std::string(2 << 20, 'j')) +
      vhtest::pngChunk(
          "IDAT", vhtest::zlibCompressed(std::string(16 * 17, '\0')).substr(0, 10) + "\xFF\xFF\xFF\xFF") +
      vhtest::pngChunk("IEND", "");
  fs::create_directories(dir_ / "flags");
  std::ofstream(dir_ / "flags" / "one.png", std::ios::binary) << broken;
  for (int i = 0; i < 39; ++i)
    fs::create_hard_link(dir_ / "flags" / "one.png", dir_ / "flags" / ("f" + std::to_string(i) + ".png"));
  fs::create_symlink("one.png", dir_ / "flags" / "named.png");
  const uint64_t before = bytesReadSoFar();
  std::string first;
  for (const auto& e : fs::directory_iterator(dir_ / "flags")) {
    plat::DecodedImage image;
    std::string why;
    EXPECT_FALSE(plat::decodeImage(e.path().string(), image, &why));
    if (first.empty()) first = why;
    EXPECT_EQ(why, first) << e.path();
  }
  EXPECT_EQ(first.rfind("libpng refuses it: ", 0), 0u) << first;
  EXPECT_LT(bytesReadSoFar() - before, 2 * broken.size()) << "read once, not 41 times";

  // The game's own reader: a chunk's checksum broken, and a file cut short.
  ASSERT_TRUE(writeKind(file("rgba.png"), PNG_FORMAT_RGBA, 16, 16));
  std::ifstream rgbaIn(file("rgba.png"), std::ios::binary);
  std::string rgba((std::istreambuf_iterator<char>(rgbaIn)), std::istreambuf_iterator<char>());
  std::string flipped = rgba;
  flipped[rgba.find("IDAT") + 6] ^= 0x01;
  std::ofstream(file("flipped.png"), std::ios::binary) << flipped;
  std::ofstream(file("cut.png"), std::ios::binary) << rgba.substr(0, rgba.size() - 20);
  // A text chunk of 738 MB declared in a file of some hundred bytes: libpng would allocate it.
  std::ofstream(file("long.png"), std::ios::binary)
      << grey.substr(0, 33) + std::string("\x2C\0\0\x0AtEXtTitle\0", 14) + grey.substr(33);
  const std::pair<const char*, const char*> cases[] = {
      {"flipped.png", "the checksum of its IDAT chunk does not match"},
      {"cut.png", "a chunk runs past the end of the file"},
      {"long.png", "a chunk runs past the end of the file"},
  };
  for (const auto& [name, reason] : cases) {
    plat::DecodedImage image;
    std::string why;
    EXPECT_FALSE(plat::decodeImage(file(name), image, &why));
    EXPECT_EQ(why, reason) << name;
  }
  // A file written anew is another: read again.
  ASSERT_TRUE(writeKind(file("flipped.png"), PNG_FORMAT_RGBA, 16, 17));
  plat::DecodedImage image;
  EXPECT_TRUE(plat::decodeImage(file("flipped.png"), image));
}

// The pictures held in all (decoding, waiting and taken) keep to the bound, counted from their
// headers before they are decoded: what is held already counts, and one past the bound is
// refused undecoded; a picture taken keeps its room until it goes.
TEST_F(ImageTest, ThePrefetchKeepsToTheBoundWithThePicturesHeld) {
  std::vector<std::string> files;
  for (int i = 0; i < 7; ++i) {
    files.push_back(file(("start" + std::to_string(i) + ".png").c_str()));
    ASSERT_TRUE(writeKind(files.back(), PNG_FORMAT_RGBA, 64, 64));
  }
  const uint64_t onePicture = 64 * 64 * 4;
  const uint64_t heldBefore = plat::pictureBytesHeld();  // by the textures of other tests
  const uint64_t bound = heldBefore + 4 * onePicture;
  plat::PictureRoom held = plat::takePictureRoom(64, 64, bound);  // a texture shown already
  ASSERT_TRUE(held);
  plat::prefetchImages(files, bound);
  std::vector<plat::PictureRoom> rooms;
  int decoded = 0, left = 0;
  for (const std::string& f : files) {
    std::unique_ptr<plat::PictureInBackground> picture = plat::takePrefetchedImage(f);
    if (!picture) {  // found past the bound before it was asked for: its asker's to try
      ++left;
      continue;
    }
    plat::DecodedImage image;
    std::string why;
    plat::PictureRoom room;
    ASSERT_TRUE(vhtest::awaitPicture(*picture, image, &why, &room)) << f;
    EXPECT_LE(plat::pictureBytesHeld(), bound);
    if (image.pixels) {
      ++decoded;
      EXPECT_TRUE(room);
      rooms.push_back(std::move(room));
    } else {
      ++left;
      EXPECT_EQ(
          why,
          "64 x 64 pixels, more than the pictures the game holds in all have room left for (0 of 0 MiB)");
    }
  }
  EXPECT_EQ(left, 4);
  EXPECT_EQ(decoded, 3);
  rooms.clear();
  held = plat::PictureRoom();
  EXPECT_EQ(plat::pictureBytesHeld(), heldBefore);
  // Those dropped while they wait give their room back.
  plat::prefetchImages({files[0], files[1]}, bound);
  plat::dropPrefetchedImages();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (plat::pictureBytesHeld() != heldBefore && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // one taken by its thread ends there
  EXPECT_EQ(plat::pictureBytesHeld(), heldBefore);
}
