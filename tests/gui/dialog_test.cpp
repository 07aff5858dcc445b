// Dialogs and the simple controls: colours, focus, hot keys, clicks, the layout drag, the
// caption, the control registry.
#include <gtest/gtest.h>

#include <vector>

#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui_test_util.h"
#include "platform/messages.h"

using namespace vh;

using guitest::at;
using guitest::Recorder;

TEST(BlendColor, Rates) {
  struct Case {
    float rate, elapsed;
    float expectAlpha;  // start 0 (hidden), target FF
  } cases[] = {
      {0.0f, 0.1f, 1.0f},       // rate 0: the target at once
      {0.7f, 0.0f, 0.0f},       // no time: unchanged
      {0.5f, 1.0f / 30, 0.5f},  // one step of a 30 Hz frame at rate 0.5: half way
      {0.8f, 10.0f, 1.0f},      // long enough: there
  };
  for (const Case& c : cases) {
    sBlendColor b;
    b.init(0xFFFFFFFFu, 0xC8808080u, 0);
    EXPECT_EQ(b.currentColor(), 0u);
    b.blend(STATE_NORMAL, c.elapsed, c.rate);
    EXPECT_NEAR(b.current[3], c.expectAlpha, 1e-4) << c.rate << " " << c.elapsed;
  }
  sBlendColor b;
  b.init(0xFF102030u, 0xC8808080u, 0x00000000u);
  EXPECT_EQ(b.states[STATE_FOCUS], 0xFF102030u);
  EXPECT_EQ(b.states[STATE_DISABLED], 0xC8808080u);
  b.blend(STATE_DISABLED, 1.0f, 0.0f);
  EXPECT_EQ(b.currentColor(), 0xC8808080u);
  // Channels at or beyond the ends are clamped when turned back into a colour.
  const float over[4] = {1.5f, -0.2f, 0.5f, 1.0f};
  EXPECT_EQ(colorFromFloats(over), 0xFFFF0080u);
}

TEST(Dialog, DefaultElementsAreCopiedIntoEachControl) {
  resetGuiLayout();
  guiFontTable[1].colorA = 0xFF112233u;
  guiFontTable[1].colorB = 0xFF445566u;
  CDXUTDialog d;
  CDXUTButton* b1 = nullptr;
  CDXUTButton* b2 = nullptr;
  ASSERT_EQ(d.addButton(1, L"One", 0, 0, 80, 30, 0, false, &b1), S_OK);
  ASSERT_EQ(d.addButton(2, L"Two", 0, 40, 80, 30, 0, false, &b2), S_OK);
  ASSERT_EQ(b1->elements.size(), 6u);
  EXPECT_EQ(b1->elements[4].rcTexture, (RECT{481, 1885, 501, 1915}));
  // Font set FA: a, grey, 0, b, b, a.
  EXPECT_EQ(b1->elements[0].fontColor.states[STATE_NORMAL], 0xFF112233u);
  EXPECT_EQ(b1->elements[0].fontColor.states[STATE_MOUSEOVER], 0xFF445566u);
  EXPECT_EQ(b1->elements[0].fontColor.states[STATE_PRESSED], 0xFF112233u);
  b1->setTextColor(0xFFABCDEFu);
  EXPECT_EQ(b2->elements[0].fontColor.states[STATE_NORMAL], 0xFF112233u);
  EXPECT_EQ(d.getDefaultElement(CONTROL_BUTTON, 0)->fontColor.states[STATE_NORMAL], 0xFF112233u);
  // setFont beyond the end fills the gap with -1.
  CDXUTDialog e;
  e.fonts.resize(2);
  e.setFont(5, L"DejaVu Sans", 12, 400);
  ASSERT_EQ(e.fonts.size(), 6u);
  EXPECT_EQ(e.fonts[2], -1);
  EXPECT_EQ(e.fonts[4], -1);
  EXPECT_GE(e.fonts[5], 0);
}

TEST(Dialog, FocusCyclesOverFocusableControlsOfLinkedDialogs) {
  CDXUTDialog a, b;
  a.setNextDialog(&b);
  b.setNextDialog(&a);
  a.addButton(1, L"a1", 0, 0, 50, 20, 0, true);
  a.addStatic(2, L"static", 0, 30, 50, 20);  // cannot take the focus
  a.addButton(3, L"a3", 0, 60, 50, 20);
  b.addButton(4, L"b4", 0, 0, 50, 20);
  b.getControlById(4)->setEnabled(false);  // skipped while disabled
  b.addButton(5, L"b5", 0, 30, 50, 20);

  // Tab without focus focuses the default control.
  EXPECT_TRUE(a.msgProc(plat::WM_KEYDOWN, plat::VK_TAB, 0));
  EXPECT_EQ(guiState().focusedControl, a.getControlById(1));
  struct Step {
    CDXUTDialog* d;
    unsigned key;
    int expect;
  } steps[] = {
      {&a, plat::VK_TAB, 3},  {&a, plat::VK_RIGHT, 5}, {&b, plat::VK_DOWN, 1},
      {&a, plat::VK_LEFT, 5}, {&b, plat::VK_UP, 3},    {&a, plat::VK_UP, 1},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(s.d->msgProc(plat::WM_KEYDOWN, s.key, 0));
    ASSERT_NE(guiState().focusedControl, nullptr);
    EXPECT_EQ(guiState().focusedControl->controlId, s.expect) << "key " << s.key;
  }
  // Alone in its dialog, the focus stays where it is.
  CDXUTDialog lone;
  lone.addButton(9, L"only", 0, 0, 50, 20, 0, true);
  lone.addStatic(10, L"text", 0, 30, 50, 20);
  lone.focusDefaultControl();
  lone.onCycleFocus(true);
  EXPECT_EQ(guiState().focusedControl, lone.getControlById(9));
  // Without a focused control the arrows are the caller's.
  CDXUTDialog::clearFocus();
  EXPECT_FALSE(lone.msgProc(plat::WM_KEYDOWN, plat::VK_RIGHT, 0));
}

TEST(Dialog, HotKeysFireOnKeyUpOnly) {
  CDXUTDialog d;
  Recorder rec;
  d.setCallback(rec.fn());
  d.addButton(1, L"Save", 0, 0, 80, 30, 'S');
  d.addButton(2, L"Hidden", 0, 40, 80, 30, 'H');
  d.getControlById(2)->setVisible(false);
  d.addButton(3, L"Off", 0, 80, 80, 30, 'O');
  d.getControlById(3)->setEnabled(false);
  struct Case {
    unsigned msg, key;
    bool consumed;
    size_t events;
  } cases[] = {
      {plat::WM_KEYDOWN, 'S', false, 0}, {plat::WM_KEYUP, 'S', true, 1},  {plat::WM_KEYUP, 'H', false, 1},
      {plat::WM_KEYUP, 'O', false, 1},   {plat::WM_KEYUP, 'X', false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.msgProc(c.msg, c.key, 0), c.consumed) << c.msg << " " << c.key;
    EXPECT_EQ(rec.events.size(), c.events);
  }
  EXPECT_EQ(rec.events[0], std::make_pair(0x101u, 1));
  // No key at all while the dialog takes no keyboard input.
  d.enableKeyboardInput(false);
  EXPECT_FALSE(d.msgProc(plat::WM_KEYUP, 'S', 0));
}

TEST(Dialog, SpaceBarAndMouseClicks) {
  CDXUTDialog d;
  Recorder rec;
  d.setCallback(rec.fn());
  d.setLocation(100, 50);
  CDXUTButton* b = nullptr;
  d.addButton(7, L"Go", 10, 10, 80, 30, 0, false, &b);
  d.requestFocus(b);
  // A space-bar release without its press is consumed and sends nothing.
  EXPECT_TRUE(d.msgProc(plat::WM_KEYUP, plat::VK_SPACE, 0));
  EXPECT_TRUE(rec.events.empty());
  d.msgProc(plat::WM_KEYDOWN, plat::VK_SPACE, 0);
  d.msgProc(plat::WM_KEYUP, plat::VK_SPACE, 0);
  EXPECT_EQ(rec.events.size(), 1u);

  // Pressed inside, released outside: nothing, the press and the capture end.
  EXPECT_TRUE(d.msgProc(plat::WM_LBUTTONDOWN, 0, at(120, 70)));
  EXPECT_TRUE(b->pressed);
  EXPECT_TRUE(d.msgProc(plat::WM_LBUTTONUP, 0, at(400, 400)));
  EXPECT_FALSE(b->pressed);
  EXPECT_EQ(rec.events.size(), 1u);
  // Pressed and released inside: a click.
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(120, 70));
  d.msgProc(plat::WM_LBUTTONUP, 0, at(125, 75));
  EXPECT_EQ(rec.events.size(), 2u);
  // A disabled button ignores clicks; a click on empty space drops the focus.
  b->setEnabled(false);
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(120, 70));
  d.msgProc(plat::WM_LBUTTONUP, 0, at(120, 70));
  EXPECT_EQ(rec.events.size(), 2u);
  b->setEnabled(true);
  d.requestFocus(b);
  EXPECT_FALSE(d.msgProc(plat::WM_LBUTTONDOWN, 0, at(500, 500)));
  EXPECT_EQ(guiState().focusedControl, nullptr);
}

TEST(Dialog, NonUserEventsNeedTheirSwitch) {
  CDXUTDialog d;
  Recorder rec;
  d.setCallback(rec.fn());
  d.addButton(1, L"b", 0, 0, 10, 10);
  d.sendEvent(0x201, false, d.getControlById(1));
  EXPECT_TRUE(rec.events.empty());
  d.enableNonUserEvents(true);
  d.sendEvent(0x201, false, d.getControlById(1));
  EXPECT_EQ(rec.events.size(), 1u);
}

TEST(Dialog, LayoutDragSnapsToFivePixels) {
  resetGuiLayout();
  CDXUTDialog d;
  Recorder rec;
  d.setCallback(rec.fn());
  CDXUTButton* b = nullptr;
  d.addButton(120, L"drag me", 100, 100, 80, 30, 0, false, &b);
  b->movable = true;
  resetGuiPressState();
  d.msgProc(plat::WM_MOUSEMOVE, 0, at(110, 110));
  ASSERT_EQ(d.mouseOverControl, b);

  // Small moves (snapped under 10 pixels) then a release: a plain click.
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(110, 110));
  EXPECT_FALSE(d.msgProc(plat::WM_MOUSEMOVE, 0, at(117, 104)) && guiState().controlDragging);
  EXPECT_EQ(b->x, 100);
  d.msgProc(plat::WM_LBUTTONUP, 0, at(117, 104));
  EXPECT_EQ(rec.events.size(), 1u);

  // A larger move drags in 5-pixel steps; the release is consumed.
  struct Step {
    int px, py, x, y;
  } steps[] = {
      {110, 110, 100, 100},  // press
      {123, 111, 110, 100},  // dx 13 -> 10
      {124, 111, 110, 100},  // 4 more from the moved anchor (120): snapped to 0
      {131, 98, 120, 90},    // 11 -> 10, -12 -> -10
  };
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(steps[0].px, steps[0].py));
  for (size_t i = 1; i < std::size(steps); ++i) {
    d.msgProc(plat::WM_MOUSEMOVE, 0, at(steps[i].px, steps[i].py));
    EXPECT_EQ(b->x, steps[i].x) << i;
    EXPECT_EQ(b->y, steps[i].y) << i;
  }
  EXPECT_TRUE(guiState().controlDragging);
  EXPECT_TRUE(d.msgProc(plat::WM_LBUTTONUP, 0, at(131, 98)));
  EXPECT_EQ(rec.events.size(), 1u);  // no click
  EXPECT_FALSE(guiState().controlDragging);
  EXPECT_EQ(guiLayoutTable[120].x, 120);
  EXPECT_EQ(guiLayoutTable[120].y, 90);
}

TEST(Dialog, CaptionTogglesMinimizedAndBlocksControls) {
  CDXUTDialog d;
  d.setLocation(10, 10);
  d.setSize(200, 100);
  d.enableCaption(true);
  d.setCaptionText(L"Title");
  Recorder rec;
  d.setCallback(rec.fn());
  d.addButton(1, L"b", 0, 0, 50, 20);
  EXPECT_TRUE(d.msgProc(plat::WM_LBUTTONDOWN, 0, at(50, 15)));
  EXPECT_TRUE(d.msgProc(plat::WM_LBUTTONUP, 0, at(50, 15)));
  EXPECT_TRUE(d.minimized);
  // Controls get nothing while minimized (the button lies at 10, 28 on the screen).
  EXPECT_FALSE(d.msgProc(plat::WM_LBUTTONDOWN, 0, at(20, 35)));
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(50, 15));
  d.msgProc(plat::WM_LBUTTONUP, 0, at(50, 15));
  EXPECT_FALSE(d.minimized);
  EXPECT_TRUE(d.msgProc(plat::WM_LBUTTONDOWN, 0, at(20, 35)));
}

TEST(Dialog, RegistryKeepsTheFirstAndForgetsOnDestruction) {
  controlRegistry().clear();
  auto d = std::make_unique<CDXUTDialog>();
  d->addButton(42, L"first", 0, 0, 10, 10);
  d->addStatic(42, L"second", 0, 0, 10, 10);
  EXPECT_EQ(controlRegistry().at(42), d->getControlAt(0));
  EXPECT_EQ(d->getControlById(42), d->getControlAt(0));
  // Removing the first control of the id removes the entry too.
  d->removeControl(42);
  EXPECT_EQ(controlRegistry().count(42), 0u);
  EXPECT_EQ(d->getControlCount(), 1);
  d->addButton(43, L"x", 0, 0, 10, 10);
  d.reset();
  EXPECT_TRUE(controlRegistry().empty());
}

TEST(Controls, StaticTextsAndPieces) {
  CDXUTDialog d;
  CDXUTStatic* s = nullptr;
  d.addStatic(1, std::wstring(5000, L'x').c_str(), 0, 0, 10, 10, false, &s);
  EXPECT_EQ(s->text.size(), 4095u);
  EXPECT_FALSE(s->enabled);  // statics are made disabled: no pointer, no hint
  EXPECT_FALSE(s->containsPoint(5, 5));

  struct Case {
    int width;
    bool middle;
    RECT left, middle_, right;
  } cases[] = {
      {100, true, {10, 5, 30, 35}, {30, 5, 90, 35}, {90, 5, 110, 35}},
      {40, false, {10, 5, 30, 35}, {30, 5, 30, 35}, {30, 5, 50, 35}},
      {30, false, {10, 5, 25, 35}, {25, 5, 25, 35}, {25, 5, 40, 35}},
      {25, false, {10, 5, 22, 35}, {22, 5, 22, 35}, {22, 5, 34, 35}},
  };
  for (const Case& c : cases) {
    RECT l, m, r;
    EXPECT_EQ(CDXUTButton::pieceRects(RECT{10, 5, 10 + c.width, 35}, &l, &m, &r), c.middle) << c.width;
    EXPECT_EQ(l, c.left) << c.width;
    EXPECT_EQ(r, c.right) << c.width;
    if (c.middle) {
      EXPECT_EQ(m, c.middle_) << c.width;
    }
  }
}

TEST(Controls, IconPicturesLieUnderEachOther) {
  CDXUTDialog d;
  CDXUTIcon* icon = nullptr;
  d.addIcon(5, 600, 1900, 632, 1932, 0, 0, 32, 32, 0, false, &icon);
  EXPECT_EQ(icon->rcDisabled, (RECT{600, 1900, 632, 1932}));
  EXPECT_EQ(icon->rcNormal, (RECT{600, 1932, 632, 1964}));
  EXPECT_EQ(icon->rcMouseOver, (RECT{600, 1964, 632, 1996}));
}

TEST(Dialog, FocusCyclingEndsOnAChainThatDoesNotComeBack) {
  CDXUTDialog a, empty;
  a.setNextDialog(&empty);  // empty's next stays itself: the chain never returns to a
  a.prevDialog = &empty;
  a.addButton(1, L"only", 0, 0, 50, 20, 0, true);
  a.focusDefaultControl();
  a.onCycleFocus(true);
  a.onCycleFocus(false);
  EXPECT_EQ(guiState().focusedControl, a.getControlById(1));
  CDXUTDialog::clearFocus();
}
