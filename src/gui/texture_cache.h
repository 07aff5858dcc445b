#pragma once
// The one cache of textures made from image files. A file that two owners load at once (the
// GUI atlas is the dialogs' texture and a texture slot) is decoded and uploaded once: the owners
// share it, and it goes when the last of them drops it. The cache itself owns nothing, so the
// resource manager and the texture slots release their own textures on device loss and
// destruction, and a texture of a destroyed device is never handed out again.
#include <filesystem>
#include <memory>

#include "platform/graphics.h"

namespace vh {

using tSharedTexture = std::shared_ptr<plat::Texture>;

// The texture of an image file (a real path, as the resolver gives it) with the image's stored
// size; the one already loaded from that file while an owner still holds it. Null on failure.
tSharedTexture loadSharedTexture(const std::filesystem::path& file, int* width = nullptr,
                                 int* height = nullptr);
// How many times files were decoded and uploaded since the process started (for tests).
int sharedTextureLoads();

}  // namespace vh
