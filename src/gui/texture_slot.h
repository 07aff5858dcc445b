#pragma once
// A texture with the file it came from and how it was made.
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace plat {
class Texture;
}

namespace vh {

class cTextureSlot {
 public:
  enum : int { KIND_NONE = 0, KIND_FILE = 1, KIND_BLANK = 2 };

  cTextureSlot() = default;
  ~cTextureSlot();
  cTextureSlot(const cTextureSlot&) = delete;
  cTextureSlot& operator=(const cTextureSlot&) = delete;

  // Releases what the slot held; kind 1 loads the file (a game path) and logs "Loading file ...".
  plat::Result load(const wchar_t* path, int kind, int mipLevels);
  void release();

  plat::Texture* texture = nullptr;
  std::wstring path;
  uint8_t mipLevels = 0;
  uint8_t kind = 0;
};

constexpr int kGlobalTextureSlots = 19;
constexpr int kSlotUnknownFlag = 11;  // "data\gfx\Flags\unknown.png"
cTextureSlot& globalTextureSlot(int index);

}  // namespace vh
