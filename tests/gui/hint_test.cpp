// The hint box: its wait, its place at the pointer, the controls it follows, and the mouse
// state it keeps for the whole program.
#include <gtest/gtest.h>

#include "game/gra.h"
#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "platform/messages.h"

using namespace vh;

namespace {
struct HintBox : cHoverable {
  int* getSize(int size[2]) override {
    size[0] = 120;
    size[1] = 40;
    return size;
  }
};
}  // namespace

TEST(HintBox, ShownOnceTheDelayHasPassed) {
  cHintBox hb;
  hb.init(20, 20, 16, 40, 500, nullptr);
  EXPECT_FALSE(hb.advance(100));  // nothing to show
  hb.setText(L"A hint");
  EXPECT_GT(hb.width, 10);
  struct Frame {
    uint32_t ms;
    bool drawn;
  } frames[] = {{16, false}, {200, false}, {283, false}, {1, false}, {16, true}};
  for (const Frame& f : frames) EXPECT_EQ(hb.advance(f.ms), f.drawn);
  // A new text keeps the elapsed wait: shown at once.
  hb.setText(L"Another hint");
  EXPECT_TRUE(hb.advance(0));
  // Clearing it starts over.
  hb.setText(L"");
  EXPECT_EQ(hb.width, 0);
  hb.setText(L"Third");
  EXPECT_FALSE(hb.advance(16));
  // A hoverable restarts the wait and brings its own size.
  HintBox box;
  hb.setHoverable(&box);
  EXPECT_TRUE(hb.text.empty());
  EXPECT_EQ(hb.width, 120);
  EXPECT_FALSE(hb.advance(499));
  EXPECT_FALSE(hb.advance(1));
  EXPECT_TRUE(hb.advance(0));
  hb.forgetHoverable(&box);
  EXPECT_EQ(hb.hoverable, nullptr);
}

TEST(HintBox, FlipsAtTheScreenEdges) {
  setGuiScreenSize(1024, 768);
  cHintBox hb;
  hb.init(20, 20, 16, 40, 0, nullptr);
  hb.width = 150;
  hb.height = 60;
  struct Case {
    float x, y, ex, ey;
  } cases[] = {
      {100, 100, 100, 100},
      {900, 100, 730, 100},  // 900 + 150 passes 1024: the right edge lands at the pointer (880)
      {874, 100, 874, 100},  // exactly at the edge: stays
      {100, 720, 100, 640},
      {1000, 760, 830, 680},
  };
  for (const Case& c : cases) {
    float x = c.x, y = c.y;
    hb.flipAtScreenEdge(&x, &y);
    EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
  }
}

// Content that draws itself keeps its size when a control's hint came and went meanwhile, and
// every box shows whole inside the screen.
TEST(HintBox, ABoxShowsWholeInsideTheScreen) {
  setGuiScreenSize(1024, 768);
  cHintBox hb;
  hb.init(20, 20, 16, 40, 0, nullptr);
  HintBox box;
  hb.setHoverable(&box);
  hb.setControl(nullptr, true);  // the pointer left a control for the marker
  float x = 1000, y = 760;
  hb.placeOnScreen(&x, &y);
  EXPECT_EQ(x, 1000 - 120 - 20);
  EXPECT_EQ(y, 760 - 40 - 20);
  // Wider or taller than the room on the pointer's other side: against the screen's edge.
  hb.setHoverable(nullptr);
  hb.width = 1000;
  hb.height = 700;
  x = 600;
  y = 400;
  hb.placeOnScreen(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  x = 10;
  y = 10;
  hb.placeOnScreen(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
}

TEST(HintBox, MouseStateOfEachUpdate) {
  cHintBox hb;
  hb.init(20, 20, 16, 40, 0, nullptr);
  struct Step {
    bool left, right;
    int x, y;
    bool releasedNow, leftUp, leftDragging, rightPressedNow;
    int dx, dy;
  } steps[] = {
      {true, false, 10, 10, false, false, true, false, 0, 0},    // left press
      {true, false, 15, 30, false, false, true, false, 5, 20},   // drag
      {false, false, 16, 31, true, true, false, false, 5, 20},   // release: for this update only
      {false, false, 20, 40, false, true, false, false, 5, 20},  // leftUp stays until the next press
      {false, true, 20, 40, false, true, false, true, 5, 20},    // right press
      {false, true, 25, 45, false, true, false, false, 5, 20},
      {true, false, 25, 45, false, false, true, false, 0, 0},  // the next left press clears leftUp
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    hb.updateMouse(s.left, s.right, s.x, s.y);
    EXPECT_EQ(hb.leftReleasedNow, s.releasedNow) << i;
    EXPECT_EQ(hb.leftUp, s.leftUp) << i;
    EXPECT_EQ(hb.leftDragging, s.leftDragging) << i;
    EXPECT_EQ(hb.rightPressedNow, s.rightPressedNow) << i;
    EXPECT_EQ(hb.leftDragDX, s.dx) << i;
    EXPECT_EQ(hb.leftDragDY, s.dy) << i;
    EXPECT_EQ(hb.mouseX, s.x);
  }
  EXPECT_EQ(hb.rightDragDX, 5);
  EXPECT_EQ(hb.rightPressX, 20);
}

TEST(HintBox, FollowsTheControlUnderThePointer) {
  cHintBox& hb = hintBox();
  hb.init(20, 20, 16, 40, 0, nullptr);
  {
    CDXUTDialog d;
    CDXUTButton* b = nullptr;
    d.addButton(1, L"b", 10, 10, 100, 30, 0, false, &b);
    b->setHint(L"Press to go");
    d.addStatic(2, L"s", 10, 50, 100, 30);
    d.getControlById(2)->setHint(L"static hint");
    d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(20, 20));
    EXPECT_EQ(hb.control, b);
    EXPECT_EQ(hb.text, L"Press to go");
    b->setHint(L"Changed");
    EXPECT_EQ(hb.text, L"Changed");
    // A disabled static never takes the pointer: no hint.
    d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(20, 60));
    EXPECT_EQ(hb.control, nullptr);
    EXPECT_TRUE(hb.text.empty());
    // Leaving by the mouse state: the hinted control no longer holds the pointer.
    d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(20, 20));
    hb.updateMouse(false, false, 300, 300);
    EXPECT_EQ(hb.control, nullptr);
    // Hiding the hinted control clears the box.
    d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(500, 500));
    d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(20, 20));
    ASSERT_EQ(hb.control, b);
    b->setVisible(false);
    EXPECT_EQ(hb.control, nullptr);
    b->setVisible(true);
    d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(500, 500));
    d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(20, 20));
    ASSERT_EQ(hb.control, b);
  }
  // The dialog and its controls are gone: the box holds none of them.
  EXPECT_EQ(hb.control, nullptr);
  EXPECT_TRUE(hb.text.empty());
}

// A button switched off under the resting pointer (the sea battle's "Fight to the end" once the
// battle is over) takes its hint along: the box would cover the button used next. A control
// that stays on keeps its hint.
TEST(HintBox, AControlSwitchedOffUnderThePointerTakesItsHintAlong) {
  cHintBox& hb = hintBox();
  hb.init(20, 20, 16, 40, 0, nullptr);
  CDXUTDialog d;
  CDXUTButton* fight = nullptr;
  d.addButton(1, L"Fight to the end (E)", 10, 10, 100, 30, 0, false, &fight);
  fight->setHint(L"The rest of the battle is fought without your orders");
  d.addButton(2, L"Close (C)", 10, 50, 100, 30);
  d.setControlEnabled(2, false);
  d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(20, 20));
  ASSERT_EQ(hb.control, fight);
  d.setControlEnabled(1, true);  // already on: nothing changes
  EXPECT_EQ(hb.control, fight);
  d.setControlEnabled(1, false);
  d.setControlEnabled(2, true);
  EXPECT_EQ(hb.control, nullptr);
  EXPECT_TRUE(hb.text.empty());
}

TEST(GuiHelpers, FitRectToSquare) {
  struct Case {
    int rect[4];
    int h, v;
    int expect[4];
    float scale;
  } cases[] = {
      {{10, 20, 100, 40}, 1, 1, {40, 20, 40, 40}, 0.4f},
      {{10, 20, 100, 40}, 0, 1, {10, 20, 40, 40}, 0.4f},
      {{10, 20, 100, 40}, 2, 0, {70, 20, 40, 40}, 0.4f},
      {{10, 20, 40, 100}, 1, 1, {10, 50, 40, 40}, 1.0f},
      {{10, 20, 40, 100}, 1, 2, {10, 80, 40, 40}, 1.0f},
      {{0, 0, 41, 40}, 1, 1, {0, 0, 40, 40}, 40.0f / 41.0f},
  };
  for (auto& c : cases) {
    int r[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
    EXPECT_FLOAT_EQ(fitRectToSquare(r, c.h, c.v), c.scale);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], c.expect[i]) << i;
  }
}

TEST(HintBox, EndingAGameDropsItsHoverableAndRegistry) {
  HintBox seaNode;
  hintBox().setHoverable(&seaNode);
  CDXUTDialog d;
  d.addButton(77, L"b", 0, 0, 10, 10);
  ASSERT_EQ(controlRegistry().count(77), 1u);
  { cGra game; }
  EXPECT_EQ(hintBox().hoverable, nullptr);
  EXPECT_EQ(controlRegistry().count(77), 0u);
  hintBox().setHoverable(nullptr);
}
