#pragma once
// The one resource manager of all dialogs: shared fonts and textures by index, and the sprite
// with which dialogs draw. Nodes keep their description across device changes, so the
// indexes that dialogs hold stay valid; the platform objects follow the device.
#include <memory>
#include <string>
#include <vector>

#include "gui/gui_types.h"
#include "gui/texture_cache.h"
#include "platform/graphics.h"

namespace plat {
class Font;
class Sprite;
class Texture;
}  // namespace plat

namespace vh {

struct sFontNode {
  std::wstring face;  // at most 259 characters
  std::shared_ptr<plat::Font> font;
  int height = 0;
  int weight = 0;
};

struct sTextureNode {
  std::wstring file;          // a game path, at most 259 characters
  tSharedTexture texture;     // shared with every other owner of the same file
  int width = 0, height = 0;  // of the image as stored
};

class cDialogResourceManager {
 public:
  cDialogResourceManager() = default;
  ~cDialogResourceManager();
  cDialogResourceManager(const cDialogResourceManager&) = delete;
  cDialogResourceManager& operator=(const cDialogResourceManager&) = delete;

  // The node of an equal face (ignoring case), height and weight, or a new one.
  int addFont(const wchar_t* face, int height, int weight);
  // The node of an equal file name (ignoring case), or a new one.
  int addTexture(const wchar_t* file);
  HRESULT createFont(int index);
  HRESULT createTexture(int index);

  HRESULT onCreateDevice();
  HRESULT onResetDevice();
  void onLostDevice();
  void onDestroyDevice();
  bool hasDevice() const { return hasDevice_; }

  sFontNode* getFontNode(int index);
  sTextureNode* getTextureNode(int index);
  int fontNodeCount() const { return static_cast<int>(fontNodes_.size()); }
  int textureNodeCount() const { return static_cast<int>(textureNodes_.size()); }
  plat::Sprite* sprite() { return sprite_.get(); }

 private:
  std::unique_ptr<plat::Sprite> sprite_;
  std::vector<std::unique_ptr<sTextureNode>> textureNodes_;
  std::vector<std::unique_ptr<sFontNode>> fontNodes_;
  bool hasDevice_ = false;
};

cDialogResourceManager* getDialogResourceManager();

// The resource manager's share of the device events, to be called by the program's device
// callbacks before their own work (the GUI font objects and the texture slots are theirs:
// createGuiFontObjects, onTextureSlotsDeviceCreated and the others).
HRESULT guiOnDeviceCreated();
HRESULT guiOnDeviceReset();
void guiOnDeviceLost();
void guiOnDeviceDestroyed();

// Device callbacks for programs that draw nothing but the GUI (tools, tests): the resource
// manager's share first, then the GUI font objects and the texture slots, as the game's own do.
void setGuiOnlyDeviceCallbacks();

}  // namespace vh
