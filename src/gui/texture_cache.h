#pragma once
// The one cache of textures made from image files. A texture is handed out at once, sized from its
// picture's header; its picture is decoded on the platform's picture threads and uploaded at the
// next frame after, and it draws nothing until then. A file that two owners load at once (the
// GUI atlas is the dialogs' texture and a texture slot) is decoded and uploaded once: the owners
// share it, and it goes when the last of them drops it. One file is one texture under any of its
// names (links to it included). The cache itself owns nothing, so the resource manager and the
// texture slots release their own textures on device loss and destruction, and a texture
// of a destroyed device is never handed out again. The pictures held at once are kept within
// limits::kMostPictureBytes in all, counted before they are decoded: a picture past what is left
// is refused undecoded, logged with its file.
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
// How many times files were asked of the decoders since the process started (for tests).
int sharedTextureLoads();
// The bytes of the pictures held now: decoding, waiting for their upload, and textures.
uint64_t sharedTextureBytes();
// Logs, with its file, each picture its decoder refused after its texture was made (which stays
// empty). The frames call it.
void logPictureRefusals();

}  // namespace vh
