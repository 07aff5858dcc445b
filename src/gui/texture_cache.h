#pragma once
// The one cache of textures made from image files. A file that two owners load at once (the
// GUI atlas is the dialogs' texture and a texture slot) is decoded and uploaded once: the owners
// share it, and it goes when the last of them drops it. One file is one texture under any of its
// names (links to it included). The cache itself owns nothing, so the resource manager and the
// texture slots release their own textures on device loss and destruction, and a texture
// of a destroyed device is never handed out again. The pictures held at once are kept within
// limits::kMostPictureBytes in all: a picture past what is left is refused, logged with its file.
#include <filesystem>
#include <memory>

#include "platform/graphics.h"

namespace vh {

using tSharedTexture = std::shared_ptr<plat::Texture>;

// The texture of an image file (a real path, as the resolver gives it) with the image's stored
// size; the one already loaded from that file while an owner still holds it. Null on failure,
// and for a picture larger than mostSide a side (a kind's own bound, as a flag's) or than the
// pictures in all have room left for.
tSharedTexture loadSharedTexture(const std::filesystem::path& file, int* width = nullptr,
                                 int* height = nullptr, int mostSide = plat::kLargestPictureSide);
// How many times files were decoded and uploaded since the process started (for tests).
int sharedTextureLoads();
// The bytes of the pictures held now (for tests).
uint64_t sharedTextureBytes();

// One picture loaded beside the playing thread, for a screen that shows it once it is there:
// decoded on the platform's thread, only its upload on the playing thread. Its texture is
// shared and bounded as loadSharedTexture's.
class cPictureLoad {
 public:
  cPictureLoad(const std::filesystem::path& file, int mostSide);
  ~cPictureLoad();
  cPictureLoad(const cPictureLoad&) = delete;
  cPictureLoad& operator=(const cPictureLoad&) = delete;
  // False while it loads; then true, once, with the texture (null when refused, logged).
  bool finished(tSharedTexture& texture);

 private:
  std::filesystem::path file_;
  int mostSide_;
  tSharedTexture ready_;  // already held when it was asked for
  std::unique_ptr<plat::PictureInBackground> decoding_;
};

}  // namespace vh
