// The movie codec module beside the running program (the decoder, or a tool that encodes).
#include <atomic>
#include <cstdio>

#include "platform/detail/library.h"
#include "platform/detail/media.h"
#include "platform/framework.h"
#include "platform/video.h"

namespace plat {

media::MediaCodec* loadMediaCodec(const std::string& folder, std::string* error) {
  const std::string path = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + VH_MEDIA_MODULE;
  // Never closed: decoders and the codec itself live in it until the process ends.
  std::string why;
  void* module = detail::openLibrary(path, &why);
  if (!module) {
    if (error) *error = "the movie codec " + path + " cannot be loaded: " + why;
    return nullptr;
  }
  decltype(&varnhold_media_codec) factory = nullptr;
  detail::bindFunction(module, VH_MEDIA_FACTORY, factory, nullptr);
  media::MediaCodec* codec = factory ? factory(media::kMediaInterfaceVersion) : nullptr;
  if (!codec && error)
    *error = "the movie codec " + path +
             (factory ? " was built for another version of the program" : " lacks " VH_MEDIA_FACTORY);
  return codec;
}

namespace {
void tellError(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

namespace {
std::atomic<media::MediaCodec*> g_loadedCodec{nullptr};  // once the module is loaded
std::atomic<bool> g_loadTried{false}, g_loadingEnded{false}, g_wantedAfterTheEnd{false};
}  // namespace

void detail::endModuleLoading() { g_loadingEnded = true; }

bool detail::takeCodecWantedAfterTheEnd() { return g_wantedAfterTheEnd.exchange(false); }

// The module beside the running program, loaded once by whichever thread first needs it.
media::MediaCodec* detail::mediaCodec(std::string* error) {
  if (g_loadingEnded && !g_loadTried) {
    g_wantedAfterTheEnd = true;
    tellError(error, "the movie codec is not loaded in this process");
    return nullptr;
  }
  struct Loaded {
    media::MediaCodec* codec = nullptr;
    std::string error;
  };
  static const Loaded loaded = [] {
    Loaded l;
    g_loadTried = true;
    const std::string folder = programFolder(&l.error);
    if (!folder.empty()) l.codec = loadMediaCodec(folder, &l.error);
    // A broken installation, not a broken movie: said once, whatever the callers log.
    if (!l.codec) std::fprintf(stderr, "Movies are off: %s\n", l.error.c_str());
    g_loadedCodec = l.codec;
    return l;
  }();
  if (!loaded.codec) tellError(error, loaded.error);
  return loaded.codec;
}

std::vector<std::string> detail::takeModuleLogLines() {
  std::vector<std::string> lines;
  if (media::MediaCodec* codec = g_loadedCodec.load()) codec->takeLogLines(lines);
  return lines;
}

}  // namespace plat
