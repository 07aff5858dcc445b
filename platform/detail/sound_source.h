#pragma once
// Internal to the platform layer: a sound file read piece by piece in the mixer's format: music
// by the mixer's music thread, an effect in another format whole when it is loaded
// (platform/audio.cpp).
#include <memory>
#include <string>

#include "platform/media/media_codec.h"

namespace plat::detail {

// A plain PCM WAV file is read and converted through SDL; any other file (OGG, MP3, a compressed
// WAV) is decoded by the movie codec module, loaded for it on the first. Null when it cannot be
// opened or decoded.
std::unique_ptr<media::SoundDecoder> openSoundSource(const std::string& path);

}  // namespace plat::detail
