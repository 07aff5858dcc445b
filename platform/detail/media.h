#pragma once
// Internal to the platform layer: the movie codec module beside the running program, loaded by
// the first caller that needs it (a movie, a compressed music file, an encoder). Null, with the
// reason, when it cannot be loaded; that is said once on standard error.
#include <string>

#include "platform/media/media_codec.h"

namespace plat::detail {

media::MediaCodec* mediaCodec(std::string* error);

}  // namespace plat::detail
