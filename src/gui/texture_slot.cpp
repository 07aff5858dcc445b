/*
 * Holds textures together with the recipe that made them, a kind, path, level count and size
 * bound, so that a dropped texture can be made again from those fields. File pictures come through
 * loadSharedTexture and blank ones straight from the platform. Device destruction empties the
 * global slots but leaves their recipes, which the next device creation reads; a release wipes
 * both.
 */
#include "gui/texture_slot.h"

#include "base/log.h"
#include "base/paths.h"
#include "platform/graphics.h"

namespace vh {

namespace {
constexpr int kBlankSide = 256;
}

void cTextureSlot::dropTexture() {
  // A background load still pending is forgotten here, so finishLoading returns false until
  // loadInBackground is called again.
  loading_ = false;
  texture.reset();
}

namespace {
void logLoading(const std::wstring& path, int levels, bool ok) {
  logLine(ok ? L"Loading file \"%s\" (%i) [OK]" : L"Loading file \"%s\" (%i) [FAILED]", path, levels);
}
}  // namespace

HRESULT cTextureSlot::load(const wchar_t* newPath, int newKind, int levels, int newMostSide) {
  dropTexture();
  kind = static_cast<uint8_t>(newKind);
  mipLevels = static_cast<uint8_t>(levels);
  mostSide = newMostSide;
  path = newPath ? newPath : L"";
  // The cut comes before the path is resolved, so a path of 600 characters is looked up, logged
  // and later reloaded as its first 499.
  if (path.size() > kMaxPath) path.resize(kMaxPath);
  switch (newKind) {
    case KIND_NONE:
      return S_OK;
    case KIND_FILE: {
      // A texture here means the header was accepted, not that the picture is decoded: the decoder
      // can still refuse it after [OK] is logged.
      texture = loadSharedTexture(resolvePath(path), nullptr, nullptr, mostSide);
      const bool ok = texture != nullptr;
      logLoading(path, levels, ok);
      return ok ? S_OK : plat::kNotFound;
    }
    case KIND_BLANK:
      texture = plat::createBlankTexture(kBlankSide, kBlankSide);
      return texture ? S_OK : E_FAIL;
    default:
      return kUnknownKind;
  }
}

void cTextureSlot::loadInBackground(const wchar_t* newPath, int newMostSide) {
  // KIND_NONE makes load store the path and bound and return before it loads or logs anything.
  load(newPath, KIND_NONE, 1, newMostSide);
  kind = KIND_FILE;
  texture = loadSharedTexture(resolvePath(path), nullptr, nullptr, mostSide);
  // Set last, because the load above clears it through dropTexture.
  loading_ = true;
}

bool cTextureSlot::finishLoading() {
  if (!loading_ || plat::pictureState(texture.get()) == plat::ePictureState::kAwaiting) return false;
  loading_ = false;
  // Dropped before the log line, so that a refused picture is logged as [FAILED].
  if (plat::pictureState(texture.get()) == plat::ePictureState::kRefused) texture.reset();
  logLoading(path, mipLevels, texture != nullptr);
  return true;
}

HRESULT cTextureSlot::createBlank(unsigned width, unsigned height) {
  dropTexture();
  texture = plat::createBlankTexture(static_cast<int>(width), static_cast<int>(height));
  mipLevels = 1;
  kind = KIND_BLANK;
  return texture ? S_OK : E_FAIL;
}

HRESULT cTextureSlot::onDeviceCreated() {
  if (kind == KIND_NONE) return S_OK;
  if (kind != KIND_BLANK) return kUnknownKind;
  dropTexture();
  texture = plat::createBlankTexture(kBlankSide, kBlankSide);
  return texture ? S_OK : E_FAIL;
}

void cTextureSlot::preload() {
  // The platform keeps textures in memory across a reset: nothing to bring in.
}

void cTextureSlot::release() {
  dropTexture();
  path.clear();
  mipLevels = 0;
  kind = KIND_NONE;
  mostSide = plat::kLargestPictureSide;
}

int cTextureSlot::getKind() const {
  if (kind == KIND_BLANK) return 2;
  if (kind == KIND_NONE || kind == KIND_FILE) return 0;
  return kUnknownKind;
}

cTextureSlot* globalTextureSlots() {
  // Never destroyed, like the resource manager: the platform may end first.
  static cTextureSlot* slots = new cTextureSlot[kGlobalTextureSlots];
  return slots;
}

// The index is not checked: it must be 0 to 18.
cTextureSlot& globalTextureSlot(int index) { return globalTextureSlots()[index]; }

void onTextureSlotsDeviceCreated() {
  for (int i = 0; i < kGlobalTextureSlots; ++i) {
    cTextureSlot& s = globalTextureSlot(i);
    if (s.kind == cTextureSlot::KIND_BLANK)
      s.onDeviceCreated();
    else if (s.kind == cTextureSlot::KIND_FILE && !s.texture) {
      // load assigns to s.path, so it is given a copy, not a pointer into the string it
      // overwrites.
      const std::wstring path = s.path;
      s.load(path.c_str(), cTextureSlot::KIND_FILE, s.mipLevels, s.mostSide);
    }
  }
}

void onTextureSlotsDeviceDestroyed() {
  for (int i = 0; i < kGlobalTextureSlots; ++i) globalTextureSlot(i).dropTexture();
}

void onTextureSlotsDeviceLost() {
  for (int i = 0; i < kGlobalTextureSlots; ++i) globalTextureSlot(i).preload();
}

void releaseGameTextureSlots() {
  for (int i = 3; i < kGlobalTextureSlots; ++i) globalTextureSlot(i).release();
}

void releaseGlobalTextureSlots() {
  for (int i = 0; i < kGlobalTextureSlots; ++i) globalTextureSlot(i).release();
}

}  // namespace vh
