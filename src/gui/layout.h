#pragma once
// The GUI layout table: the place and size of every control by control id, and the eight GUI
// fonts, read from "data\GUI_%ix%i.csv" for the configured resolution. Dragging a movable
// control or a game-screen panel updates the table in memory through onControlMoved.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "gui/gui_types.h"

namespace plat {
class Font;
}

namespace vh {

class CDXUTDialog;

struct sGuiLayoutEntry {
  int x = -1, y = -1, width = -1, height = -1;
};
constexpr int kGuiLayoutEntries = 3000;
extern sGuiLayoutEntry guiLayoutTable[kGuiLayoutEntries];

struct sGuiFontEntry {
  std::wstring face;
  int height = 0;
  int weight = 0;
  int dialogFont = 0;  // the dialog font number given to the entry
  D3DCOLOR colorA = 0, colorB = 0;
  std::shared_ptr<plat::Font> font;  // for drawing outside dialogs; follows the device
};
constexpr int kGuiFonts = 8;
extern sGuiFontEntry guiFontTable[kGuiFonts];

// (x - 2, y - 2, x + width + 4, y + height + 4) of entry 315: cleared black by the game screen.
extern RECT layoutBackdropRect;

// The size the game starts at when the settings name one without a layout file.
constexpr int kDefaultScreenWidth = 1024, kDefaultScreenHeight = 768;
// "data\GUI_<w>x<h>.csv" for the resolution of the settings. On success logs
// "Loading GUI coordinates nad fonts from \"...\"... OK"; a file that cannot be opened logs its
// FAILED line, and the default size's file is read instead (the settings' size becomes the
// default); when that one cannot be opened either, the process ends with exit code 1.
void loadGuiLayout();
// The game path of the layout file for a resolution.
std::wstring guiLayoutFileName(int width, int height);
// Reads one layout file (a game path) into the table: false when it cannot be opened.
bool readGuiLayoutFile(const std::wstring& gamePath);
// The same from the file's bytes (tools and fuzzing); gamePath names the file in log lines.
void readGuiLayoutText(std::string_view text, const std::wstring& gamePath);
// Every entry back to -1 and the fonts emptied (before a load; tests).
void resetGuiLayout();

// x, y, width, height of entry id become left, top, right, bottom.
void guiLayoutMakeRect(int id);
// The entry of an id, or null outside 0..2999.
sGuiLayoutEntry* guiLayoutEntry(int id);

// The layout hook of CDXUTControl::moveBy: stores the moved control's rectangle (relative to
// its dialog), moves the rest of a group with its head, refuses a panel move that would leave
// the screen. False refuses the move.
bool onControlMoved(CDXUTDialog* dialog, int id, RECT rect, int dx, int dy);
// The game-screen panels (ids 350, 400, 450, 600) move their other parts through these.
using PanelMoveFn = void (*)(int dx, int dy);
void setPanelMoveHook(int panelId, PanelMoveFn fn);

// The screen size the layout and the hint box work in: Main/ResolutionX and Main/ResolutionY
// of the settings (set here by tools and tests that run without a settings file).
int guiScreenWidth();
int guiScreenHeight();
void setGuiScreenSize(int width, int height);

// The font objects of the GUI font table follow the device.
void createGuiFontObjects();
void releaseGuiFontObjects();

}  // namespace vh
