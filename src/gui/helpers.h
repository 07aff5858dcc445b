#pragma once
// Small helpers of the toolkit that are used well beyond the dialogs.
#include <cstdint>
#include <string>
#include <string_view>

#include "gui/gui_types.h"

namespace plat {
class Font;
class Sprite;
class Texture;
}  // namespace plat

namespace vh {

class CDXUTControl;

// The interface sound of a GUI event the user caused (nothing for a null control or an event
// without a sound, such as a tab change).
void playGuiEventSound(unsigned event, int controlId, CDXUTControl* control);
// The sound-bank slot of a GUI event, or -1.
int guiEventSoundSlot(unsigned event);

// The clock the controls time caret blinks and arrow repeats by: the framework time unless a
// test installs its own (null restores the framework time).
using GuiClockFn = double (*)();
void setGuiClock(GuiClockFn fn);
double guiClock();

// A number carried as a list or combo item's data: the pointer is never followed, only read back.
inline void* numberAsItemData(intptr_t number) {
  return reinterpret_cast<void*>(number);  // NOLINT(performance-no-int-to-ptr): a number, never dereferenced
}
inline intptr_t numberOfItemData(const void* data) { return reinterpret_cast<intptr_t>(data); }

// Makes a name safe as one cell of a list-box row or one token of a ';'/'|' separated list:
// each separator becomes a similar-looking character that does not split.
std::wstring cellText(std::wstring_view name);

// The text as it fits width pixels in the font: whole when it fits, else its longest beginning
// (trailing spaces dropped) and an ellipsis.
std::wstring fitTextToWidth(plat::Font& font, const std::wstring& text, int width);

// The nine pieces of a frame between outer and inner (inner is the centre): centre, top-left,
// top, top-right, left, right, bottom-left, bottom, bottom-right.
void ninePieceRects(const RECT& outer, const RECT& inner, RECT out[9]);

// Draws source of texture stretched into dest (x, y, width, height); with
// combineWithCurrentTransform the sprite's transform (a camera zoom) applies on top. The
// sprite's transform is left as it was.
void drawSpriteRect(plat::Sprite* sprite, plat::Texture* texture, const RECT* source, const int dest[4],
                    D3DCOLOR colour, float depth, bool combineWithCurrentTransform);

// Shrinks rect (x, y, width, height) to a square aligned by hAlign / vAlign (0 start, 2 end,
// other centre); returns the new side over the old width.
float fitRectToSquare(int rect[4], int hAlign, int vAlign);

}  // namespace vh
