#pragma once
// Internal to the platform layer: a music file read piece by piece in the mixer's format, by the
// mixer's music thread (platform/audio.cpp).
#include <memory>
#include <string>

#include "platform/media/media_codec.h"

namespace plat::detail {

// A plain PCM WAV file is read and converted through SDL; any other file (OGG, MP3, a compressed
// WAV) is decoded by the movie codec module, loaded for it on the first. Null when it cannot be
// opened or decoded.
std::unique_ptr<media::SoundDecoder> openMusicSource(const std::string& path);

}  // namespace plat::detail
