#pragma once
// Internal to the platform layer: a picture file's decoding itself, which runs in the decoder
// process (and in the fuzz targets), never in the game's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/input_file.h"

namespace plat::detail {

// The most a picture file is read at: the pixels of the largest picture at four bytes each, a
// filter byte a line and room for the file's own headers and chunks. A larger file holds no
// picture the game could show, and would be read whole for nothing.
constexpr uint64_t kMostPictureFileBytes =
    uint64_t{kLargestPictureSide} * (4 * uint64_t{kLargestPictureSide} + 1) + (uint64_t{16} << 20);

// The bytes of a PNG file up to the end of its header, the first chunk, always.
constexpr size_t kPictureHeaderBytes = 8 + 8 + 13;

// Why a picture is not decoded, and whether that is the file's own fault (remembered for the
// file) rather than its asker's bounds or the memory left.
struct sPictureRefusal {
  std::string reason;
  bool ofTheFile = false;
};

// The picture of an open file, as decodeImage describes it.
bool decodePicture(const InputFile& file, DecodedImage& out, sPictureRefusal& refusal, int mostWidth,
                   int mostHeight);

// The size a picture file's first bytes declare; false, with the refusal of another kind of file
// in *why, when it is no PNG picture.
bool readPictureHeader(const std::vector<uint8_t>& header, int* width, int* height, std::string* why);

}  // namespace plat::detail
