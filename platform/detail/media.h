#pragma once
// Internal to the platform layer: the movie codec module beside the running program, loaded by
// the first caller that needs it (a movie, a compressed music file, an encoder). Null, with the
// reason, when it cannot be loaded; that is said once on standard error.
#include <string>
#include <vector>

#include "platform/media/media_codec.h"

namespace plat::detail {

media::MediaCodec* mediaCodec(std::string* error);
// After this (a decoder, once it has loaded what its kind needs) no module is loaded any more:
// mediaCodec gives null unless it was loaded before, and notes that it was asked for.
void endModuleLoading();
// Whether mediaCodec was asked for since the last call and gave null for that reason.
bool takeCodecWantedAfterTheEnd();
// The module's log lines since the last call, in this process; none before it is loaded.
std::vector<std::string> takeModuleLogLines();

}  // namespace plat::detail
