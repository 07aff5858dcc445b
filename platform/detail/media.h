#pragma once
// Internal to the platform layer: the movie codec module beside the running program, loaded by
// the first caller that needs it (a movie, a compressed music file, an encoder). Null, with the
// reason, when it cannot be loaded; that is said once on standard error.
#include <string>
#include <vector>

#include "platform/media/media_codec.h"

namespace plat::detail {

media::MediaCodec* mediaCodec(std::string* error);
// The module's log lines since the last call, in this process; none before it is loaded.
std::vector<std::string> takeModuleLogLines();

}  // namespace plat::detail
