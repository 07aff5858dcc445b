/*
 * Registers fonts and textures by description and builds their platform objects while a device
 * exists. Before that, addFont and addTexture just store a node; onCreateDevice later walks the
 * nodes and builds the objects, and from then on new nodes are built as they are added. Loss and
 * reset go to the fonts and the sprite, and destruction drops the objects while the nodes stay for
 * the next device. The free functions pass the device events to the one manager.
 */
#include "gui/resource_manager.h"

#include <cwctype>

#include "base/paths.h"
#include "base/text.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"

namespace vh {

namespace {
constexpr size_t kMaxName = 259;

// Cuts b to the stored length before comparing, so an overlong name finds the node that clipName
// shortened; without the cut such a name would add a new node on every call. Null counts as the
// empty name.
bool sameName(const std::wstring& a, const wchar_t* b) {
  std::wstring bb(b ? b : L"");
  if (bb.size() > kMaxName) bb.resize(kMaxName);
  if (a.size() != bb.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(bb[i]))) return false;
  return true;
}

std::wstring clipName(const wchar_t* s) {
  std::wstring r(s ? s : L"");
  if (r.size() > kMaxName) r.resize(kMaxName);
  return r;
}
}  // namespace

cDialogResourceManager* getDialogResourceManager() {
  // Never destroyed: at the end of the process the platform may be gone before statics are.
  static cDialogResourceManager* manager = new cDialogResourceManager;
  return manager;
}

cDialogResourceManager::~cDialogResourceManager() {
  // At the end of the process the platform may already be gone: the textures are kept, never
  // released.
  // NOLINTNEXTLINE(bugprone-unhandled-exception-at-new): out of memory here ends the process either way
  static auto* kept = new std::vector<tSharedTexture>;
  for (auto& n : textureNodes_)
    if (n->texture) kept->push_back(std::move(n->texture));
}

// Nodes are appended and not removed, so a node's position serves as its index for good. The index
// comes back even if createFont fails; the node's font is then null.
int cDialogResourceManager::addFont(const wchar_t* face, int height, int weight) {
  for (size_t i = 0; i < fontNodes_.size(); ++i) {
    const sFontNode& n = *fontNodes_[i];
    if (sameName(n.face, face) && n.height == height && n.weight == weight) return static_cast<int>(i);
  }
  auto node = std::make_unique<sFontNode>();
  node->face = clipName(face);
  node->height = height;
  node->weight = weight;
  fontNodes_.push_back(std::move(node));
  const int index = static_cast<int>(fontNodes_.size()) - 1;
  if (hasDevice_) createFont(index);
  return index;
}

int cDialogResourceManager::addTexture(const wchar_t* file) {
  for (size_t i = 0; i < textureNodes_.size(); ++i)
    if (sameName(textureNodes_[i]->file, file)) return static_cast<int>(i);
  auto node = std::make_unique<sTextureNode>();
  node->file = clipName(file);
  textureNodes_.push_back(std::move(node));
  const int index = static_cast<int>(textureNodes_.size()) - 1;
  if (hasDevice_) createTexture(index);
  return index;
}

HRESULT cDialogResourceManager::createFont(int index) {
  sFontNode* n = getFontNode(index);
  if (!n) return E_INVALIDARG;
  n->font.reset();
  n->font = plat::createFont(n->face, n->height, n->weight);
  return n->font ? S_OK : E_FAIL;
}

HRESULT cDialogResourceManager::createTexture(int index) {
  sTextureNode* n = getTextureNode(index);
  if (!n) return E_INVALIDARG;
  // A node without a file name counts as done, so that it does not end the pass in onCreateDevice.
  if (n->file.empty()) return S_OK;
  n->texture.reset();
  const fs::path path = resolvePath(n->file);
  std::error_code ec;
  // The old texture is already let go here, so a missing file leaves the node without one. The
  // error_code overload turns a failed lookup into false instead of throwing.
  if (!fs::is_regular_file(path, ec)) return plat::kNotFound;
  int w = 0, h = 0;
  n->texture = loadSharedTexture(path, &w, &h);
  if (!n->texture) return E_FAIL;
  n->width = w;
  n->height = h;
  return S_OK;
}

// Stops at the first failure, before the later nodes and the sprite are built; fonts come before
// textures.
HRESULT cDialogResourceManager::onCreateDevice() {
  hasDevice_ = true;
  for (size_t i = 0; i < fontNodes_.size(); ++i) {
    HRESULT hr = createFont(static_cast<int>(i));
    if (FAILED(hr)) return hr;
  }
  for (size_t i = 0; i < textureNodes_.size(); ++i) {
    HRESULT hr = createTexture(static_cast<int>(i));
    if (FAILED(hr)) return hr;
  }
  sprite_ = plat::createSprite();
  return sprite_ ? S_OK : E_FAIL;
}

HRESULT cDialogResourceManager::onResetDevice() {
  for (auto& n : fontNodes_)
    if (n->font) n->font->onDeviceReset();
  if (sprite_) sprite_->onDeviceReset();
  return S_OK;
}

void cDialogResourceManager::onLostDevice() {
  for (auto& n : fontNodes_)
    if (n->font) n->font->onDeviceLost();
  if (sprite_) sprite_->onDeviceLost();
}

void cDialogResourceManager::onDestroyDevice() {
  hasDevice_ = false;
  for (auto& n : fontNodes_) n->font.reset();
  for (auto& n : textureNodes_) {
    n->texture.reset();
  }
  sprite_.reset();
}

sFontNode* cDialogResourceManager::getFontNode(int index) {
  if (index < 0 || index >= static_cast<int>(fontNodes_.size())) return nullptr;
  // The node itself sits on the heap, so the pointer stays good when a later add makes the vector
  // grow.
  return fontNodes_[index].get();
}

sTextureNode* cDialogResourceManager::getTextureNode(int index) {
  if (index < 0 || index >= static_cast<int>(textureNodes_.size())) return nullptr;
  return textureNodes_[index].get();
}

HRESULT guiOnDeviceCreated() { return getDialogResourceManager()->onCreateDevice(); }
HRESULT guiOnDeviceReset() { return getDialogResourceManager()->onResetDevice(); }
void guiOnDeviceLost() { getDialogResourceManager()->onLostDevice(); }
void guiOnDeviceDestroyed() { getDialogResourceManager()->onDestroyDevice(); }

namespace {
plat::Result guiOnlyDeviceCreated() {
  // The manager's result is kept while the other two steps run regardless, so a failure here does
  // not skip them.
  const HRESULT hr = guiOnDeviceCreated();
  createGuiFontObjects();
  onTextureSlotsDeviceCreated();
  return hr;
}
void guiOnlyDeviceLost() {
  guiOnDeviceLost();
  onTextureSlotsDeviceLost();
}
void guiOnlyDeviceDestroyed() {
  guiOnDeviceDestroyed();
  releaseGuiFontObjects();
  onTextureSlotsDeviceDestroyed();
}
}  // namespace

// Reset goes straight to the manager's function; the other three events also reach the texture
// slots.
void setGuiOnlyDeviceCallbacks() {
  plat::setDeviceCallbacks(&guiOnlyDeviceCreated, &guiOnDeviceReset, &guiOnlyDeviceLost,
                           &guiOnlyDeviceDestroyed);
}

}  // namespace vh
