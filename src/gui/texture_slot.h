#pragma once
// A texture with the file it came from and how it was made, so pictures can be loaded by
// path, made blank to be drawn into, dropped, and brought back across device changes.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/gui_types.h"
#include "gui/texture_cache.h"
#include "platform/graphics.h"

namespace plat {
class Texture;
}

namespace vh {

class cTextureSlot {
 public:
  enum : int { KIND_NONE = 0, KIND_FILE = 1, KIND_BLANK = 2 };
  static constexpr HRESULT kUnknownKind = 20;
  static constexpr size_t kMaxPath = 499;

  cTextureSlot() = default;
  ~cTextureSlot() = default;
  cTextureSlot(const cTextureSlot&) = delete;
  cTextureSlot& operator=(const cTextureSlot&) = delete;

  // Releases what the slot held, then by kind: 0 keeps only the path, 1 loads the file
  // (a game path: its texture at once, its picture a frame or more later, see loadSharedTexture)
  // and logs "Loading file ...", 2 makes a blank 256 x 256 texture. A file's
  // picture is held to mostSide a side (a kind's own bound, as a flag's), kept for its reloads.
  HRESULT load(const wchar_t* path, int kind, int mipLevels, int mostSide = plat::kLargestPictureSide);
  // Kind 1 whose outcome is told later: logged as load logs it by the finishLoading that
  // returns true; a picture refused then leaves the slot empty.
  void loadInBackground(const wchar_t* path, int mostSide);
  // False while the picture of a loadInBackground is decoded; true once, when it has ended.
  bool finishLoading();
  // A blank width x height texture; kind 2, the path kept.
  HRESULT createBlank(unsigned width, unsigned height);
  // Kind 2 makes its blank 256 x 256 texture again; kind 0 has nothing to do.
  HRESULT onDeviceCreated();
  void preload();
  void release();
  int getKind() const;
  // Drops the texture but keeps what it was made from (the device went away).
  void dropTexture();

  tSharedTexture texture;  // a file's is shared with every other owner of the same file
  std::wstring path;
  uint8_t mipLevels = 0;
  uint8_t kind = 0;
  int mostSide = plat::kLargestPictureSide;

 private:
  bool loading_ = false;  // a loadInBackground not yet finished
};

// The nineteen shared slots:
//  0 intro logo "data\gfx\logof.png", then the cursor "data\gfx\cur.png"
//  1 intro logo "data\gfx\logog.png", then the console "data\gfx\console.png"
//  2 the GUI atlas "data\gfx\GUI.png"       3 the scenario's minimap picture
//  4 the minimap's blank render texture      5 the event dialog's picture
//  6-10 menu wallpapers                      11 "data\gfx\Flags\unknown.png"
//  12, 13 unit skin; 14-16 map skin; 17, 18 unit panel and in-game dialog pictures
constexpr int kGlobalTextureSlots = 19;
constexpr int kSlotAtlas = 2;
constexpr int kSlotUnknownFlag = 11;
constexpr const wchar_t* kUnknownFlagFile = L"data\\gfx\\Flags\\unknown.png";
constexpr int kSlotMapSkinOthers = 15;  // the map skin's borders and markers
cTextureSlot* globalTextureSlots();
cTextureSlot& globalTextureSlot(int index);

// Device callbacks and the end of a game. A device that goes away takes the textures with it,
// so the slots keep their paths and kinds: at the next device creation blank slots are made
// again and file slots are loaded again.
void onTextureSlotsDeviceCreated();
void onTextureSlotsDeviceLost();  // managed textures are preloaded
void onTextureSlotsDeviceDestroyed();
void releaseGlobalTextureSlots();  // every slot emptied
// destroyGame: the sixteen slots of the game graphics (3 to 18); logos, cursor and atlas stay.
void releaseGameTextureSlots();

}  // namespace vh
