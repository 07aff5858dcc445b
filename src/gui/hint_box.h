#pragma once
// The one tooltip of the program, and the process-wide mouse state (pointer, presses and
// releases of the current update, drags) that the map, the sea-battle screen, the tutorial
// and the dialog stack read.
#include <cstdint>
#include <string>

namespace plat {
class Sprite;
}

namespace vh {

class CDXUTControl;

// Content the hint box can show instead of a text; it draws itself.
class cHoverable {
 public:
  cHoverable() = default;
  cHoverable(const cHoverable&) = default;
  cHoverable& operator=(const cHoverable&) = default;
  cHoverable(cHoverable&&) = default;
  cHoverable& operator=(cHoverable&&) = default;
  virtual ~cHoverable();
  virtual int* getSize(int size[2]);  // width and height in pixels; the base gives 0, 0
  virtual void draw(float x, float y);
};

class cHintBox {
 public:
  // Called once by the intro: 20, 20, 16, 40, the Delay/ControlHint value, no text.
  void init(int offsetX, int offsetY, int, int, int showDelayMs, const wchar_t* text);
  // A non-empty text is shown (measured at once; the wait goes on); null or empty clears it.
  void setText(const wchar_t* text);
  void setHoverable(cHoverable* content);
  // The hinted control; its hint goes through setText. A null control clears the hint.
  void setControl(CDXUTControl* control, bool force);
  // Every mouse event of the menus and the game screen.
  void updateMouse(bool leftDown, bool rightDown, int x, int y);
  // Once per frame after the dialogs: advances the wait by the clock and draws when due.
  void render();
  // The wait advanced by elapsedMs; true when the box is to be drawn this frame.
  bool advance(uint32_t elapsedMs);
  void draw(float x, float y);
  // Moves a box that would pass the right or bottom screen edge to the other side of the pointer.
  void flipAtScreenEdge(float* x, float* y) const;
  // Where the box at (x, y) is drawn: content that draws itself measured now (a control's hint
  // that came and went meanwhile leaves the box's size at nothing), flipped at the screen's edges
  // and then kept inside the screen.
  void placeOnScreen(float* x, float* y);

  // A game that ends drops the content it owned.
  void forgetHoverable(const cHoverable* content) {
    if (hoverable == content) hoverable = nullptr;
  }

  bool leftDown = false, rightDown = false;
  uint32_t lastTick = 0;
  int offsetX = 20, offsetY = 20;
  // Off the screen until the first pointer message: a pointer the game never saw (a game started
  // without touching the mouse) is at no edge, so the map does not scroll toward its corner.
  int mouseX = -1, mouseY = -1;
  int leftPressX = 0, leftPressY = 0, rightPressX = 0, rightPressY = 0;
  int showDelay = 0;
  int timer = 0;
  int width = 0, height = 0;
  std::wstring text;  // a copy of the shown text, so an owner's change can never leave it dangling
  cHoverable* hoverable = nullptr;
  CDXUTControl* control = nullptr;
  bool leftDragging = false, rightDragging = false;
  bool leftUp = false, rightUp = false;
  int leftDragDX = 0, leftDragDY = 0, rightDragDX = 0, rightDragDY = 0;
  bool rightPressedNow = false;
  bool leftReleasedNow = false;

 private:
  void measure();
  bool started_ = false;
};

cHintBox& hintBox();

// The hint box's frame, width x height at (x, y), inside an open sprite batch.
void drawHintFrame(plat::Sprite* sprite, float x, float y, int width, int height);

}  // namespace vh
