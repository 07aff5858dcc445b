#pragma once
// The sprite, the line and the "Arial" font (15, bold) that every screen draws with. The shell's
// device callbacks make and release them: the font from device creation to destruction, the
// sprite and line from each reset to the next loss. Main thread only.
#include <memory>

namespace plat {
class Font;
class Line;
class Sprite;
}  // namespace plat

namespace vh {

struct sDeviceObjects {
  sDeviceObjects();
  ~sDeviceObjects();
  sDeviceObjects(const sDeviceObjects&) = delete;
  sDeviceObjects& operator=(const sDeviceObjects&) = delete;
  std::unique_ptr<plat::Sprite> sprite;
  std::unique_ptr<plat::Line> line;
  std::unique_ptr<plat::Font> arial;
};
sDeviceObjects& deviceObjects();

inline plat::Sprite* gSprite() { return deviceObjects().sprite.get(); }
inline plat::Line* gLine() { return deviceObjects().line.get(); }
inline plat::Font* gArialFont() { return deviceObjects().arial.get(); }

}  // namespace vh
