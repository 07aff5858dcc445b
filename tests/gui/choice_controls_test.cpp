// Check boxes, radio buttons, the combo box, sliders, progress bars, scroll bars, frames and
// tab frames: their events, input and geometry.
#include <gtest/gtest.h>

#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/controls.h"
#include "gui/frame.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "gui_test_util.h"
#include "platform/font.h"

using namespace vh;
using guitest::at;
using guitest::keyDown;
using guitest::Recorder;

namespace {
// Presses and releases at one point through the dialog's own message handling, so the dialog does
// the hit test and moves the focus as it does for a real click. Tests that need the two halves in
// different places send the messages themselves.
void click(CDXUTDialog& d, int x, int y) {
  d.msgProc(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at(x, y));
  d.msgProc(plat::WM_LBUTTONUP, 0, at(x, y));
}
}  // namespace

// The callback and the non-user switch are set before the controls are added, because the event
// under test is sent while the control is being created. With the switch off, creation is silent
// whatever the starting value.
TEST(CheckBox, CreationIsANonUserEvent) {
  struct Case {
    bool nonUser, value;
    size_t events;
  } cases[] = {{false, true, 0}, {false, false, 0}, {true, true, 1}, {true, false, 1}};
  for (const Case& c : cases) {
    CDXUTDialog d;
    Recorder r;
    d.setCallback(r.fn());
    d.enableNonUserEvents(c.nonUser);
    CDXUTCheckBox* box = nullptr;
    ASSERT_EQ(d.addCheckBox(1, L"Grid", 0, 0, 100, 20, c.value, 0, false, &box), S_OK);
    EXPECT_EQ(box->isChecked, c.value);
    // A check box announces its starting value once, even when that value is false.
    EXPECT_EQ(r.count(EVENT_CHECKBOX_CHANGED), c.events) << c.nonUser << c.value;
    CDXUTRadioButton* radio = nullptr;
    d.addRadioButton(2, 1, L"One", 0, 30, 100, 20, c.value, 0, false, &radio);
    // A radio button differs from the check box here: created checked it gives two events, created
    // unchecked one. The recorder is shared, but the count is by event type, so the check box's
    // event does not disturb it.
    EXPECT_EQ(r.count(EVENT_RADIOBUTTON_CHANGED), c.nonUser ? (c.value ? 2u : 1u) : 0u);
  }
}

TEST(CheckBox, ClicksKeysAndHotKey) {
  CDXUTDialog d;
  Recorder r;
  d.setCallback(r.fn());
  CDXUTCheckBox* box = nullptr;
  d.addCheckBox(1, L"Grid", 10, 10, 200, 20, false, 'G', false, &box);
  // The box is a square as high as the control, 20 by 20 at its left edge. The text begins 5
  // pixels after it, at 35, and runs to the control's right edge at 210.
  EXPECT_EQ(box->rcButton, (RECT{10, 10, 30, 30}));
  EXPECT_EQ(box->rcText, (RECT{35, 10, 210, 30}));
  click(d, 15, 15);
  EXPECT_TRUE(box->isChecked);
  // A press inside and a release outside change nothing.
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(15, 15));
  // The release decides. At (400, 400) it is off the control, so the press is given up and the box
  // stays checked from the click before.
  d.msgProc(plat::WM_LBUTTONUP, 0, at(400, 400));
  EXPECT_TRUE(box->isChecked);
  // The space bar: down arms, up toggles.
  EXPECT_TRUE(box->handleKeyboard(plat::WM_KEYDOWN, plat::VK_SPACE, 0));
  // The key-up also disarms the box, which is why the second key-up below leaves it unchecked.
  EXPECT_TRUE(box->handleKeyboard(plat::WM_KEYUP, plat::VK_SPACE, 0));
  EXPECT_FALSE(box->isChecked);
  EXPECT_TRUE(box->handleKeyboard(plat::WM_KEYUP, plat::VK_SPACE, 0));  // not armed: consumed, no change
  EXPECT_FALSE(box->isChecked);
  // The hot key goes through the dialog and works on the key's release, without a key-down before
  // it.
  d.msgProc(plat::WM_KEYUP, 'G', 0);
  EXPECT_TRUE(box->isChecked);
  // The click, the space bar and the hot key make three. The abandoned press and the unarmed
  // key-up must add nothing.
  EXPECT_EQ(r.count(EVENT_CHECKBOX_CHANGED), 3u);
}

TEST(CheckBox, ClickTakesTheFocusOnlyWithKeyboardInput) {
  struct Case {
    bool keyboard, focused;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    // The focus is shared by all dialogs, not held by one, so a case has to begin without any left
    // from before.
    CDXUTDialog::clearFocus();
    CDXUTDialog d;
    d.enableKeyboardInput(c.keyboard);
    CDXUTCheckBox* box = nullptr;
    d.addCheckBox(1, L"Grid", 0, 0, 100, 20, false, 0, false, &box);
    click(d, 5, 5);
    // Without keyboard input the click still toggles the box, but the focus stays away from it.
    EXPECT_EQ(box->hasFocus, c.focused);
    EXPECT_TRUE(box->isChecked);
  }
  CDXUTDialog::clearFocus();
}

// A, B and D share group 7 in the first dialog, C is alone in group 8 there, and X has group 7 in
// the second dialog. Exclusion must therefore depend on both the dialog and the group number.
TEST(RadioButton, GroupsArePerDialogAndAClickResends) {
  CDXUTDialog d1, d2;
  Recorder r;
  d1.setCallback(r.fn());
  CDXUTRadioButton *a = nullptr, *b = nullptr, *c = nullptr, *other = nullptr, *x = nullptr;
  d1.addRadioButton(1, 7, L"A", 0, 0, 100, 20, true, 0, false, &a);
  d1.addRadioButton(2, 7, L"B", 0, 30, 100, 20, false, 0, false, &b);
  d1.addRadioButton(3, 8, L"C", 0, 60, 100, 20, true, 0, false, &c);
  d2.addRadioButton(4, 7, L"X", 0, 0, 100, 20, true, 0, false, &x);
  // A selected button of the same group in another dialog clears nothing here.
  EXPECT_TRUE(a->isChecked);
  // Adding a button that starts checked clears the rest of its group, just as a click would, so A
  // loses its mark to D.
  d1.addRadioButton(5, 7, L"D", 0, 90, 100, 20, true, 0, false, &other);
  EXPECT_FALSE(a->isChecked);
  EXPECT_TRUE(other->isChecked);
  EXPECT_TRUE(c->isChecked);  // another group
  EXPECT_TRUE(x->isChecked);

  // B is clicked twice on purpose: the second click changes no state but must still send its
  // event. The buttons are 20 high and 30 apart, so y 35 falls in B (30 to 50) and y 5 in A (0 to
  // 20).
  struct Step {
    CDXUTRadioButton* target;
    int clickY;
  } steps[] = {{b, 35}, {b, 35}, {a, 5}};
  for (const Step& s : steps) {
    r.events.clear();
    click(d1, 5, s.clickY);
    EXPECT_TRUE(s.target->isChecked);
    for (CDXUTRadioButton* rb : {a, b, other})
      if (rb != s.target) {
        EXPECT_FALSE(rb->isChecked);
      }
    EXPECT_TRUE(c->isChecked);
    // The user event (the group's clearing is non-user, unheard here).
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], (std::pair<unsigned, int>{EVENT_RADIOBUTTON_CHANGED, s.target->getId()}));
  }
  // The hot key selects.
  b->onHotkey();
  // Called on the control directly, since these buttons were created with 0 for the hot key and
  // the dialog has no key to match.
  EXPECT_TRUE(b->isChecked);
  EXPECT_FALSE(a->isChecked);
  CDXUTDialog::clearFocus();
}

TEST(Slider, KeysClampAndRelease) {
  CDXUTDialog d;
  Recorder r;
  d.setCallback(r.fn());
  CDXUTSlider* s = nullptr;
  ASSERT_EQ(d.addSlider(1, 0, 0, 120, 20, 0, 10, 5, false, &s), S_OK);
  struct Case {
    unsigned key;
    int start, expect;
  } cases[] = {
      {plat::VK_PRIOR, 5, 4}, {plat::VK_NEXT, 5, 6},    {plat::VK_LEFT, 5, 4}, {plat::VK_UP, 5, 4},
      {plat::VK_RIGHT, 5, 6}, {plat::VK_DOWN, 5, 6},    {plat::VK_HOME, 5, 0}, {plat::VK_END, 5, 10},
      {plat::VK_LEFT, 0, 0},  {plat::VK_RIGHT, 10, 10},
  };
  for (const Case& c : cases) {
    // Places the start value as a non-user change, then the recorder is emptied, so what is
    // counted below comes from the key alone.
    s->setValueInternal(c.start, false);
    r.events.clear();
    // A key at the end of the range is still reported as handled. From 0, the left key leaves 0
    // and sends no event, but returns true.
    EXPECT_TRUE(s->handleKeyboard(plat::WM_KEYDOWN, c.key, 0));
    EXPECT_EQ(s->value, c.expect) << c.key;
    EXPECT_EQ(r.events.size(), c.start == c.expect ? 0u : 1u) << c.key;
  }
  EXPECT_FALSE(s->handleKeyboard(plat::WM_KEYDOWN, 'A', 0));
  // A range that keeps the value sends nothing; one that moves it does (as non-user).
  r.events.clear();
  d.enableNonUserEvents(true);
  // The last case left the value at 10, which lies inside 0 to 20, so nothing moves. The next
  // range, 0 to 5, pulls it down to 5 and that one change is announced.
  s->setRange(0, 20);
  EXPECT_TRUE(r.events.empty());
  s->setRange(0, 5);
  EXPECT_EQ(s->value, 5);
  EXPECT_EQ(r.events.size(), 1u);

  // Grab and release the thumb without moving: the event comes anyway and the focus goes.
  s->setRange(0, 10);
  s->setValueInternal(5, false, false);
  r.events.clear();
  // Three pixels inside the thumb, so the press takes hold of it where it stands and the value
  // remains 5.
  const int tx = s->rcButton.left + 3;
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(tx, 10));
  EXPECT_TRUE(s->pressed);
  EXPECT_EQ(guiState().focusedControl, s);
  d.msgProc(plat::WM_LBUTTONUP, 0, at(tx, 10));
  EXPECT_FALSE(s->pressed);
  EXPECT_EQ(guiState().focusedControl, nullptr);
  EXPECT_EQ(r.count(EVENT_SLIDER_VALUE_CHANGED), 1u);
  EXPECT_EQ(s->value, 5);
}

// The value of a position adds a half and truncates toward zero: a negative half goes up.
TEST(Slider, ValueFromPositionTruncatesTowardZero) {
  CDXUTDialog d;
  CDXUTSlider* s = nullptr;
  // The range is negative so that cutting toward zero and rounding down give different answers.
  d.addSlider(1, 0, 0, 220, 20, -100, 0, 0, false, &s);  // half a value per pixel
  const int left = s->boundingBox.left;
  struct Case {
    int dx, value;
  } cases[] = {{6, -94}, {5, -94}, {7, -93}, {195, 0}, {0, -97}};
  // The rows fit -100 + (dx + 5) / 2 + 0.5 before the cut. For dx 5 that is -94.5, which becomes
  // -94 where rounding down would give -95; for dx 195 it is 0.5, which becomes 0.
  for (const Case& c : cases) EXPECT_EQ(s->valueFromPos(left + c.dx), c.value) << c.dx;
}

TEST(Slider, DragFollowsThePointerAndEmptyRangesDivideByNothing) {
  CDXUTDialog d;
  CDXUTSlider* s = nullptr;
  d.addSlider(1, 0, 0, 120, 20, 0, 100, 0, false, &s);
  EXPECT_EQ(s->rcButton.left, 5);
  // The thumb is held two pixels in from its left edge. Those pixels must not count: the pointer
  // ends at 57, yet the value is the 50 pixels travelled, at one value per pixel.
  const int grab = s->rcButton.left + 2;
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(grab, 10));
  d.msgProc(plat::WM_MOUSEMOVE, 0, at(grab + 50, 10));
  EXPECT_EQ(s->value, 50);
  EXPECT_EQ(s->buttonX, 50);
  d.msgProc(plat::WM_LBUTTONUP, 0, at(grab + 50, 10));

  // With equal ends there is no span to divide by. The value is drawn to 7, the thumb goes to its
  // start, and a position gives 7 wherever it lies.
  s->setRange(7, 7);
  EXPECT_EQ(s->value, 7);
  EXPECT_EQ(s->buttonX, 0);
  EXPECT_EQ(s->valueFromPos(60), 7);
  CDXUTProgressBar* p = nullptr;
  // The same empty span on a progress bar: the 9 is clamped to 3 and the fill is 0, not a division
  // by zero.
  ASSERT_EQ(d.addProgressBar(2, 0, 30, 110, 20, 3, 3, 9, &p), S_OK);
  EXPECT_EQ(p->value, 3);
  EXPECT_EQ(p->fillWidth, 0);
  struct Case {
    int value, fill;
  } cases[] = {{0, 0}, {60, 60}, {100, 100}, {150, 100}, {-5, 0}};
  CDXUTProgressBar* q = nullptr;
  // A bar 110 wide has 100 pixels to fill, so with a range of 100 the fill equals the value.
  // Values of 150 and -5 are held to the ends.
  d.addProgressBar(3, 0, 60, 110, 20, 0, 100, 0, &q);
  for (const Case& c : cases) {
    q->setValue(c.value);
    EXPECT_EQ(q->fillWidth, c.fill) << c.value;
  }
  CDXUTDialog::clearFocus();
}

TEST(ScrollBar, ThumbOfAFullPageAndOfLongTracks) {
  CDXUTScrollBar sb;
  sb.setLocation(0, 0);
  // The buttons are square, taking the bar's width of 16 at both ends, which leaves 132 - 32 = 100
  // for the track.
  sb.setSize(16, 132);  // buttons 16, track 100
  struct Case {
    int end, page, pos;
    bool thumb;
    int top, height;
  } cases[] = {
      {10, 10, 0, false, 0, 0},                                   // the page holds everything
      {5, 10, 0, false, 0, 0},                                    // more than everything
      {20, 10, 0, true, 16, 50},                                  // half
      {20, 10, 10, true, 66, 50},    {1000, 10, 0, true, 16, 8},  // never thinner than 8
      {1000, 10, 990, true, 108, 8},
  };
  // The thumb's height is track times page over range: 100 * 10 / 20 = 50. Its top divides the
  // free track by the highest position, so position 10 of 10 gives 16 + 50 = 66. With 1000 items
  // the height would be 1 and is raised to 8, and the last position 990 gives 16 + 92 = 108.
  for (const Case& c : cases) {
    sb.setTrackRange(0, c.end);
    sb.setPageSize(c.page);
    // The position comes last because it is clamped against the range and page, which still hold
    // the previous case's values until they are set.
    sb.setTrackPos(c.pos);
    EXPECT_EQ(sb.showThumb, c.thumb) << c.end;
    EXPECT_EQ(sb.rcThumb.height(), c.height) << c.end;
    if (c.thumb) {
      EXPECT_EQ(sb.rcThumb.top, c.top) << c.end << " " << c.pos;
    }
  }
  // Without a thumb the mouse is ignored.
  sb.setTrackRange(0, 5);
  // The page of 10 is left from the last case and covers the range of 5, so there is no thumb. The
  // point lies on the up arrow, and even that is not taken.
  EXPECT_FALSE(sb.handleMouse(plat::WM_LBUTTONDOWN, 5, 5, 0, 0));
  // Clamping and showing items.
  sb.setTrackRange(0, 30);
  sb.setPageSize(10);
  sb.setTrackPos(25);
  // The highest position is the range less the page, 30 - 10 = 20, so 25 is cut to it.
  EXPECT_EQ(sb.position, 20);
  // An item above the view becomes its first line. One below it, as 29 is next, becomes the last
  // line: 29 - 10 + 1 = 20.
  sb.showItem(3);
  EXPECT_EQ(sb.position, 3);
  sb.showItem(29);
  EXPECT_EQ(sb.position, 20);
  sb.scroll(-100);
  EXPECT_EQ(sb.position, 0);
}

// Time comes from the fake clock, so the repeat is tested at exact moments. The press moves one
// step at once; later steps happen when repeatArrow is called, and then only if enough time has
// passed.
TEST(ScrollBar, ArrowRepeatAndPagingFollowTheClock) {
  guitest::FakeClock clock;
  CDXUTScrollBar sb;
  sb.setLocation(0, 0);
  sb.setSize(16, 132);
  sb.setTrackRange(0, 100);
  sb.setPageSize(10);
  ASSERT_TRUE(sb.handleMouse(plat::WM_LBUTTONDOWN, 5, 120, 0, 0));  // the down arrow
  EXPECT_EQ(sb.position, 1);
  struct Step {
    double at;
    // The first repeat needs more than 0.33 s, the following ones about 0.05 s counted from the
    // last step actually taken. After the step at 0.34, 0.38 is too soon and 0.395 is enough; 0.44
    // is 0.045 after that and waits, 0.446 moves.
    int position;
  } steps[] = {{0.20, 1}, {0.33, 1}, {0.34, 2}, {0.38, 2}, {0.395, 3}, {0.44, 3}, {0.446, 4}};
  for (const Step& s : steps) {
    guitest::FakeClock::now() = 100.0 + s.at;
    sb.repeatArrow();
    EXPECT_EQ(sb.position, s.position) << s.at;
  }
  sb.handleMouse(plat::WM_LBUTTONUP, 5, 120, 0, 0);
  // A full second after the release, far beyond the repeat time, the position must stay where it
  // was.
  guitest::FakeClock::now() += 1.0;
  sb.repeatArrow();
  EXPECT_EQ(sb.position, 4);
  // The track above and below the thumb pages by the page less one.
  sb.setTrackPos(50);
  // Both points are taken while the position is 50 and the thumb covers 66 to 76. Paging down
  // moves it to 75, so the point above, 64, is still over the track when it is pressed.
  const int below = sb.rcThumb.bottom + 2, above = sb.rcThumb.top - 2;
  EXPECT_TRUE(sb.handleMouse(plat::WM_LBUTTONDOWN, 5, below, 0, 0));
  // A page of 10 moves by 9, keeping one line in view: 50 to 59, and back to 50 below.
  EXPECT_EQ(sb.position, 59);
  sb.handleMouse(plat::WM_LBUTTONUP, 5, below, 0, 0);
  EXPECT_TRUE(sb.handleMouse(plat::WM_LBUTTONDOWN, 5, above, 0, 0));
  sb.handleMouse(plat::WM_LBUTTONUP, 5, above, 0, 0);
  EXPECT_EQ(sb.position, 50);
  // The up arrow: one step at the press, none before 0.33 s.
  ASSERT_TRUE(sb.handleMouse(plat::WM_LBUTTONDOWN, 5, 4, 0, 0));
  EXPECT_EQ(sb.position, 49);
  guitest::FakeClock::now() += 0.3;
  sb.repeatArrow();
  EXPECT_EQ(sb.position, 49);
  // Together 0.34 s since the press, just past the first delay.
  guitest::FakeClock::now() += 0.04;
  sb.repeatArrow();
  EXPECT_EQ(sb.position, 48);
  sb.handleMouse(plat::WM_LBUTTONUP, 5, 4, 0, 0);
}

TEST(ComboBox, EventTable) {
  guitest::knownFonts();
  CDXUTDialog d;
  Recorder r;
  d.setCallback(r.fn());
  CDXUTComboBox* c = nullptr;
  ASSERT_EQ(d.addComboBox(1, 0, 0, 200, 30, 'R', false, &c), S_OK);
  EXPECT_EQ(c->addItem(nullptr, nullptr), E_INVALIDARG);
  int payload[3];
  // The payload array serves only for its addresses, which must be distinct; its contents are not
  // read.
  for (int k = 0; k < 3; ++k) c->addItem((L"Item " + std::to_wstring(k)).c_str(), &payload[k]);
  EXPECT_EQ(c->selected, 0);
  EXPECT_TRUE(r.events.empty());  // the first item's selection is a non-user event
  EXPECT_EQ(c->findItem(L"Item 2"), 2);
  // The search respects case, and the optional index below is where it starts: from 1, the item at
  // 0 is not found.
  EXPECT_EQ(c->findItem(L"item 2"), -1);
  EXPECT_EQ(c->findItem(L"Item 0", 1), -1);
  EXPECT_EQ(c->setSelectedByData(&payload[1]), S_OK);
  EXPECT_EQ(c->getSelectedData(), &payload[1]);
  EXPECT_EQ(c->setSelectedByData(nullptr), E_FAIL);
  // The index equal to the item count is the first invalid one. The refusal is reported, not
  // clamped.
  EXPECT_EQ(c->setSelectedByIndex(3), E_INVALIDARG);
  // The table below starts from item 0 and a closed list.
  c->setSelectedByIndex(0);

  struct Step {
    unsigned key;
    LParam lParam;
    bool opened;
    int selected;
    size_t events;
  } steps[] = {
      {plat::VK_DOWN, 0, false, 1, 1},                 // closed: a move is announced
      {plat::VK_F1 + 3, 0, true, 1, 0},                // F4 opens
      {plat::VK_F1 + 3, plat::KF_REPEAT, true, 1, 0},  // an auto-repeat is swallowed
      {plat::VK_DOWN, 0, true, 2, 0},                  // open: moves are silent
      {plat::VK_DOWN, 0, true, 2, 0},                  // at the end
      {plat::VK_RETURN, 0, false, 2, 0},               // focused equals selected: nothing
      {plat::VK_RETURN, 0, false, 2, 0},               // closed: not taken
      {plat::VK_F1 + 3, 0, true, 2, 0},
      {plat::VK_UP, 0, true, 1, 0},
      {plat::VK_F1 + 3, 0, false, 1, 1},  // closing with F4 always announces
  };
  // The rows form one sequence on the same box: each starts from the state the row before left, so
  // a row cannot be moved or removed alone. Only the events are emptied between them.
  for (const Step& s : steps) {
    r.events.clear();
    c->handleKeyboard(plat::WM_KEYDOWN, s.key, s.lParam);
    EXPECT_EQ(c->opened, s.opened) << s.key;
    EXPECT_EQ(c->selected, s.selected) << s.key;
    EXPECT_EQ(r.events.size(), s.events) << s.key;
  }
  // Enter on a closed box is refused, leaving the key free for whoever passed it on.
  EXPECT_FALSE(c->handleKeyboard(plat::WM_KEYDOWN, plat::VK_RETURN, 0));

  // The hot key steps and wraps.
  struct Hot {
    int from, to;
  } hots[] = {{0, 1}, {1, 2}, {2, 0}};
  for (const Hot& h : hots) {
    c->setSelectedByIndex(static_cast<unsigned>(h.from));
    r.events.clear();
    // Unlike the arrow key in the table, which stops at the last item, the hot key goes from 2
    // round to 0. It reaches the closed box through the dialog, on the key's release.
    d.msgProc(plat::WM_KEYUP, 'R', 0);
    EXPECT_EQ(c->selected, h.to);
    EXPECT_EQ(r.events.size(), 1u);
  }
  // The wheel over a closed box: one item per message, whatever the delta.
  c->setSelectedByIndex(0);
  // The wheel's signed delta travels in the high word, hence the mask. -360 is three notches of
  // 120 but moves one item down; 240 below is two and moves one up.
  c->handleMouse(plat::WM_MOUSEWHEEL, 5, 5, plat::makeWParam(0, static_cast<unsigned>(-360) & 0xFFFF), 0);
  EXPECT_EQ(c->selected, 1);
  c->handleMouse(plat::WM_MOUSEWHEEL, 5, 5, plat::makeWParam(0, 240), 0);
  EXPECT_EQ(c->selected, 0);
  CDXUTDialog::clearFocus();
}

TEST(ComboBox, MouseOpensPicksAndClosesOutside) {
  guitest::knownFonts();
  CDXUTDialog d;
  Recorder r;
  d.setCallback(r.fn());
  CDXUTComboBox* c = nullptr;
  d.addComboBox(1, 0, 0, 200, 30, 0, false, &c);
  for (const wchar_t* t : {L"a", L"b", L"c"}) c->addItem(t, nullptr);
  click(d, 10, 10);
  ASSERT_TRUE(c->opened);
  ASSERT_TRUE(c->hasFocus);
  // Items are laid out when the open list is drawn; without a device they are placed by hand
  // the way drawing places them.
  const int fh = 14, top = c->rcDropdownText.top;
  // Rows 14 high are stacked from the top of the list's text area. The press below at top + 17
  // therefore lands in the second row, which runs from 14 to 28, and picks item 1.
  for (int k = 0; k < 3; ++k) {
    c->items[k]->rcActive =
        RECT{c->rcDropdownText.left, top + k * fh, c->rcDropdownText.right, top + (k + 1) * fh};
    c->items[k]->visible = true;
  }
  r.events.clear();
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(c->rcDropdownText.left + 5, top + fh + 3));
  // The pick is made on the press: the list is already closed and the event sent before the button
  // comes up.
  EXPECT_FALSE(c->opened);
  EXPECT_EQ(c->selected, 1);
  EXPECT_EQ(r.events.size(), 1u);
  // Ends the press, so that the next click starts from a clean button state.
  d.msgProc(plat::WM_LBUTTONUP, 0, at(10, 10));
  // A press outside the open list announces although nothing changed.
  click(d, 10, 10);
  ASSERT_TRUE(c->opened);
  r.events.clear();
  d.msgProc(plat::WM_LBUTTONDOWN, 0, at(500, 500));
  EXPECT_FALSE(c->opened);
  EXPECT_EQ(c->selected, 1);
  EXPECT_EQ(r.events.size(), 1u);
  c->removeAllItems();
  // An emptied box has no selection, and the selected item is null, so callers must be ready for
  // that.
  EXPECT_EQ(c->selected, -1);
  EXPECT_EQ(c->getSelectedItem(), nullptr);
  CDXUTDialog::clearFocus();
}

TEST(TabFrame, PagesShowOnlyTheirIds) {
  CDXUTDialog d;
  Recorder r;
  d.setCallback(r.fn());
  CDXUTTabFrame* t = nullptr;
  ASSERT_EQ(d.addTabFrame(1, 0, 0, 400, 300, &t), S_OK);
  // Two controls for each tab. A tab is given a first and a last id, both included, and shows or
  // hides the controls by those numbers.
  for (int id = 10; id <= 15; ++id) d.addStatic(id, L"x", 0, 0, 10, 10);
  t->addTab(L"One", 0, 10, 11);
  t->addTab(L"Two", 1, 12, 13);
  t->addTab(L"Three", 2, 14, 15);
  t->tabs[0]->width = 50;  // measured widths (no device here)
  t->tabs[1]->width = 70;
  t->tabs[2]->width = 30;
  // Reads the controls' visible flags, which are what a tab change must alter.
  auto visibleIds = [&] {
    std::vector<int> v;
    for (int id = 10; id <= 15; ++id)
      if (d.getControlById(id)->visible) v.push_back(id);
    return v;
  };
  // The first tab added becomes the selected one, without an event, and the pages added after it
  // are hidden.
  EXPECT_EQ(t->getSelectedTab(), 0);
  EXPECT_EQ(visibleIds(), (std::vector<int>{10, 11}));
  EXPECT_TRUE(r.events.empty());
  struct Case {
    int x;
    int selected;
    std::vector<int> visible;
    size_t events;
  } cases[] = {
      {80, 1, {12, 13}, 1},                          // the second tab starts at 70
      {80, 1, {12, 13}, 1},                          // the selected tab again: announced again
      {170, 2, {14, 15}, 1},                         // the third at 160
      {10, 0, {10, 11}, 1},  {300, 0, {10, 11}, 0},  // right of the last tab: swallowed
  };
  for (const Case& c : cases) {
    r.events.clear();
    // A tab takes its text width plus 20, so they start at 0, 70 and 160 and the last ends at 210.
    // A press at 300 is past them: it is reported as handled, yet changes and announces nothing.
    EXPECT_TRUE(t->handleMouse(plat::WM_LBUTTONDOWN, c.x, 5, 0, 0));
    t->handleMouse(plat::WM_LBUTTONUP, c.x, 5, 0, 0);
    EXPECT_EQ(t->getSelectedTab(), c.selected) << c.x;
    EXPECT_EQ(visibleIds(), c.visible) << c.x;
    EXPECT_EQ(r.count(EVENT_TAB_CHANGED), c.events) << c.x;
  }
  EXPECT_FALSE(t->handleMouse(plat::WM_LBUTTONDOWN, 10, 100, 0, 0));  // below the strip
  int rect[4];
  // The four numbers are x, y, width and height, not a RECT's edges: the third tab gives 160 for
  // its left and 30 + 20 = 50 for its width.
  t->getTabRect(rect, 2);
  EXPECT_EQ(rect[0], t->rcTabs.left + 160);
  EXPECT_EQ(rect[2], 50);
  EXPECT_EQ(rect[3], 20);
  t->getTabRect(rect, 3);
  // With three tabs, index 3 is past the end and is marked by a left of -1.
  EXPECT_EQ(rect[0], -1);
  // An index past the end selects the last tab, where getTabRect reports it as missing.
  t->setSelectedTab(9, false);
  EXPECT_EQ(t->getSelectedTab(), 2);
  EXPECT_EQ(t->getSelectedTab(-2), -1);
  t->removeAllTabs();
  EXPECT_EQ(t->getSelectedTab(), -1);
  // Removing the tabs leaves the controls as they were: the last page stays visible and the hidden
  // ones are not brought back.
  EXPECT_EQ(visibleIds(), (std::vector<int>{14, 15}));
}

TEST(Frame, StylesInsetTheCentre) {
  CDXUTDialog d;
  struct Case {
    int style, inset;
  } cases[] = {{0, 45}, {1, 30}, {2, 10}};
  for (const Case& c : cases) {
    CDXUTFrame* f = nullptr;
    ASSERT_EQ(d.addFrame(20 + c.style, 10, 20, 200, 150, c.style, &f), S_OK);
    // The first rectangle is the centre, the second the top left corner and the last the bottom
    // right. The inset depends on the style: with style 2 the centre is 20, 30 to 200, 160.
    EXPECT_EQ(f->rcRender[0], (RECT{10 + c.inset, 20 + c.inset, 210 - c.inset, 170 - c.inset}));
    EXPECT_EQ(f->rcRender[1], (RECT{10, 20, 10 + c.inset, 20 + c.inset}));
    EXPECT_EQ(f->rcRender[8], (RECT{210 - c.inset, 170 - c.inset, 210, 170}));
    // A frame does not take the press, even on its border.
    EXPECT_FALSE(f->handleMouse(plat::WM_LBUTTONDOWN, 15, 25, 0, 0));
  }
}

TEST(Controls, LayoutFactoriesTakeTheirPlaceAndHint) {
  guitest::knownFonts();
  // Every entry gets its own place computed from its id, so a factory that read the wrong entry
  // would give a box that differs: 63 must yield 63, 126 to 183, 156.
  for (int id = 60; id < 72; ++id) guiLayoutTable[id] = sGuiLayoutEntry{id, 2 * id, 120, 30};
  CDXUTDialog d;
  Recorder r;
  d.setCallback(r.fn());
  ASSERT_EQ(d.addCheckBoxFromLayout(60, L"Box", L"box hint", true), S_OK);
  ASSERT_EQ(d.addRadioButtonFromLayout(61, 3, L"Radio", L"radio hint", true), S_OK);
  ASSERT_EQ(d.addComboBoxFromLayout(62, L"combo hint"), S_OK);
  ASSERT_EQ(d.addSliderFromLayout(63, 0, 10, 40), S_OK);
  ASSERT_EQ(d.addProgressBarFromLayout(64, 0, 10, 6), S_OK);
  ASSERT_EQ(d.addEditBoxFromLayout(65, L"text", L"edit hint"), S_OK);
  ASSERT_EQ(d.addMemoFromLayout(66, L"memo"), S_OK);
  ASSERT_EQ(d.addListBoxFromLayout(67, CDXUTListBox::STYLE_MULTISELECTION), S_OK);
  ASSERT_EQ(d.addFrameFromLayout(68, 1), S_OK);
  ASSERT_EQ(d.addTabFrameFromLayout(69), S_OK);
  struct Case {
    int id;
    unsigned type;
    const wchar_t* hint;
  } cases[] = {
      {60, CONTROL_CHECKBOX, L"box hint"},
      {61, CONTROL_RADIOBUTTON, L"radio hint"},
      {62, CONTROL_COMBOBOX, L"combo hint"},
      {63, CONTROL_SLIDER, L""},
      {64, CONTROL_PROGRESSBAR, L""},
      {65, CONTROL_EDITBOX, L"edit hint"},
      {66, CONTROL_MEMO, L""},
      {67, CONTROL_LISTBOX, L""},
      {68, CONTROL_FRAME, L""},
      {69, CONTROL_TABFRAME, L""},
  };
  for (const Case& c : cases) {
    // Asked for by id and type together, which also makes the casts after the loop valid.
    CDXUTControl* ctl = d.getControl(c.id, c.type);
    ASSERT_NE(ctl, nullptr) << c.id;
    EXPECT_EQ(ctl->boundingBox, (RECT{c.id, 2 * c.id, c.id + 120, 2 * c.id + 30})) << c.id;
    // The factories called without a hint must leave it empty.
    EXPECT_EQ(ctl->getHint(), c.hint) << c.id;
    EXPECT_FALSE(ctl->isDefault);
  }
  // The slider was created with 40 on a range of 0 to 10, so the starting value is clamped.
  EXPECT_EQ(static_cast<CDXUTSlider*>(d.getControlById(63))->value, 10);
  EXPECT_EQ(static_cast<CDXUTProgressBar*>(d.getControlById(64))->value, 6);
  EXPECT_EQ(static_cast<CDXUTListBox*>(d.getControlById(67))->style, CDXUTListBox::STYLE_MULTISELECTION);
  EXPECT_TRUE(r.events.empty());  // everything at creation is a non-user event
  // The labelled slider: label, slider and a right-aligned value text.
  guiLayoutTable[70] = sGuiLayoutEntry{0, 0, 100, 20};
  guiLayoutTable[71] = sGuiLayoutEntry{0, 30, 100, 20};
  guiLayoutTable[59] = sGuiLayoutEntry{0, 60, 100, 20};
  // The slider carries id 70, with 71 and 59 placing the label and the value text. What comes back
  // is the value text, which the caller needs in order to update the number.
  CDXUTStatic* v = addLabeledSlider(&d, 70, 0, 100, 30, 71, L"Volume", 59, L"30");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->textFormat, static_cast<uint32_t>(plat::DT_RIGHT | plat::DT_VCENTER));
  EXPECT_NE(d.getControl(70, CONTROL_SLIDER), nullptr);
  // The layout table is global, so the entries made up here are taken out before another test
  // reads it.
  resetGuiLayout();
}
