#pragma once
// Internal to the platform layer: a sound file read piece by piece in the mixer's format: music
// by the mixer's music thread, an effect in another format whole when it is loaded
// (platform/audio.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "platform/media/media_codec.h"

namespace plat::detail {

// A PCM WAV file at the mixer's rate with one or two channels is read and converted by our own
// code; any other file (OGG, MP3, another rate, a compressed WAV) is decoded and converted by the
// movie codec module. The source keeps the
// file. Null when it cannot be read or decoded, with the reason in *why when there is one (a
// refused file, a sample rate no sound file has, a WAV file that converts to more than
// mostFrames frames; a decoded file's length is for its reader to bound).
std::unique_ptr<media::SoundDecoder> openSoundSource(InputFile file, const std::string& path,
                                                     uint64_t mostFrames, std::string* why);

// An effect's whole samples in the mixer's format (interleaved 16-bit), read in the decoder
// process; false when the file cannot be read or decoded, with the reason in why when there is
// one (longerThanText past mostFrames, or a decoding past its processor time).
bool decodeEffect(InputFile file, const std::string& path, uint64_t mostFrames, std::vector<int16_t>& out,
                  std::string& why);

}  // namespace plat::detail
