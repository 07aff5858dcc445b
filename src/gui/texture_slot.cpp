#include "gui/texture_slot.h"

#include "platform/graphics.h"
#include "shell/log.h"
#include "shell/paths.h"

namespace vh {

cTextureSlot::~cTextureSlot() { release(); }

plat::Result cTextureSlot::load(const wchar_t* p, int k, int mips) {
  plat::releaseTexture(texture);
  texture = nullptr;
  kind = static_cast<uint8_t>(k);
  mipLevels = static_cast<uint8_t>(mips);
  path = p ? std::wstring(p).substr(0, 499) : std::wstring();
  if (k == KIND_NONE) return plat::kOk;
  if (k != KIND_FILE) return 20;
  texture = plat::loadTexture(resolvePath(path).string());
  logLine(texture ? L"Loading file \"%s\" (%i) [OK]" : L"Loading file \"%s\" (%i) [FAILED]", path, mips);
  return texture ? plat::kOk : static_cast<plat::Result>(0x80004005u);
}

void cTextureSlot::release() {
  plat::releaseTexture(texture);
  texture = nullptr;
  path.clear();
  mipLevels = 0;
  kind = 0;
}

cTextureSlot& globalTextureSlot(int index) {
  static cTextureSlot slots[kGlobalTextureSlots];
  return slots[index >= 0 && index < kGlobalTextureSlots ? index : 0];
}

}  // namespace vh
