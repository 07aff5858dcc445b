// The text buffer, the edit box's keys, characters, clipboard and caret, and the memo.
#include <gtest/gtest.h>

#include <filesystem>

#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/resource_manager.h"
#include "gui/texture_slot.h"
#include "gui_test_util.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "test_util.h"

using namespace vh;
using guitest::HeldKey;
using guitest::keyDown;
using guitest::Recorder;

namespace {

// Sends WM_CHAR straight to the control, so neither the dialog nor the focus takes part. Control
// codes go the same way: 1 selects all, 3 copies, 8 is Backspace, 13 is Enter, 22 pastes and 24
// cuts.
void type(CDXUTEditBox* e, unsigned ch) { e->msgProc(plat::WM_CHAR, ch, 0); }

// An edit box in its own dialog, with a recorder as the callback so tests can count the events it
// sends. The box starts with its caret behind the last character of the text, and several tests
// rely on that.
struct Box {
  CDXUTDialog d;
  Recorder r;
  CDXUTEditBox* e = nullptr;
  explicit Box(const wchar_t* text) {
    d.setCallback(r.fn());
    d.addEditBox(1, text, 0, 0, 200, 30, false, &e);
  }
};

}  // namespace

// Two limits are at work: setText takes at most 65533 code units, while inserting may fill the
// buffer up to 65534. Positions and length() count characters, so 32766 wide characters have
// length 32766 but 65532 units.
TEST(TextBuffer, LimitsCountUtf16CodeUnits) {
  sTextBuffer b;
  const wchar_t wide = static_cast<wchar_t>(0x1F600);  // two code units
  struct Case {
    std::wstring text;
    bool ok;
  } cases[] = {
      {std::wstring(65533, L'a'), true},
      {std::wstring(65534, L'a'), false},
      {std::wstring(32766, wide), true},   // 65532 units
      {std::wstring(32767, wide), false},  // 65534 units
      {L"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(b.setText(c.text.c_str()), c.ok) << c.text.size();
    if (c.ok) {
      EXPECT_EQ(b.length(), static_cast<int>(c.text.size()));
    }
  }
  // The last case left the buffer empty, so it is filled again to two units below the insertion
  // limit.
  ASSERT_TRUE(b.setText(std::wstring(32766, wide).c_str()));
  EXPECT_EQ(b.units(), 65532);
  EXPECT_TRUE(b.insertChar(0, L'x'));   // 65533
  EXPECT_TRUE(b.insertChar(0, L'x'));   // 65534
  EXPECT_FALSE(b.insertChar(0, L'x'));  // the limit
  // The two x's sit at 0 and 1, so position 5 holds a wide character and removing it frees two
  // units at once.
  EXPECT_TRUE(b.removeChar(5));         // one wide character: 65532
  // An insertion that does not fit is refused as a whole: 65532 + 3 is over the limit, and the two
  // characters tried next land exactly on 65534.
  EXPECT_FALSE(b.insertString(0, L"abc"));
  EXPECT_TRUE(b.insertString(0, L"ab"));
  EXPECT_FALSE(b.removeChar(b.length()));
  EXPECT_FALSE(b.insertChar(b.length() + 1, L'x'));
  b.clear();
  EXPECT_FALSE(b.removeChar(0));
  ASSERT_TRUE(b.setText(L"one two  three"));
  struct Word {
    // The words start at 0, 4 and 9, and the length is 14. From inside a word the prior position
    // is that word's own start (5 gives 4), from a word's start it is the word before (9 gives 4).
    // With no further word, next is the last character, 13, even when asked from 14.
    int from, prior, next;
  } words[] = {{0, 0, 4}, {5, 4, 9}, {9, 4, 13}, {14, 9, 13}};
  for (const Word& w : words) {
    EXPECT_EQ(b.getPriorItemPos(w.from), w.prior) << w.from;
    EXPECT_EQ(b.getNextItemPos(w.from), w.next) << w.from;
  }
}

TEST(EditBox, CharactersAndEvents) {
  struct Case {
    const wchar_t* text;
    // The selection is whatever lies between selStart and caret, in either order; equal values
    // mean no selection. In the third row caret 1 and selStart 3 enclose "bc", which leaves "ad".
    int caret, selStart;
    unsigned ch;
    const wchar_t* expect;
    int expectCaret;
    // Replacing a selection counts as one change, although it both removes and inserts.
    size_t changes;
  } cases[] = {
      {L"abc", 0, 0, 8, L"abc", 0, 0},     // Backspace at 0: nothing, no event
      {L"abc", 2, 2, 8, L"ac", 1, 1},      // Backspace removes the character before
      {L"abcd", 1, 3, 8, L"ad", 1, 1},     // Backspace removes the selection
      {L"abc", 1, 1, 'x', L"axbc", 2, 1},  // inserting
      {L"abc", 0, 3, 'x', L"x", 1, 1},     // typing over a selection
      {L"abc", 1, 1, 5, L"abc", 1, 0},     // other control codes are ignored
  };
  for (const Case& c : cases) {
    Box b(c.text);
    b.e->caret = c.caret;
    b.e->selStart = c.selStart;
    type(b.e, c.ch);
    EXPECT_EQ(std::wstring(b.e->getText()), c.expect) << c.text << " " << c.ch;
    EXPECT_EQ(b.e->caret, c.expectCaret) << c.text << " " << c.ch;
    EXPECT_EQ(b.r.count(EVENT_EDITBOX_CHANGE), c.changes) << c.text << " " << c.ch;
  }
  Box b(L"name");
  type(b.e, 13);
  EXPECT_EQ(b.r.count(EVENT_EDITBOX_STRING), 1u);
  // A letter's key-down is left unconsumed, since its text arrives separately as WM_CHAR.
  EXPECT_FALSE(b.e->msgProc(plat::WM_KEYDOWN, 'A', 0));
}

TEST(EditBox, KeysDeleteInsertAndSelectAll) {
  {
    Box b(L"abc");  // caret at the end
    // Delete behind the last character is consumed all the same, but it changes nothing and so
    // sends no change event.
    EXPECT_TRUE(b.e->handleKeyboard(plat::WM_KEYDOWN, plat::VK_DELETE, 0));
    EXPECT_EQ(std::wstring(b.e->getText()), L"abc");
    EXPECT_TRUE(b.r.events.empty());
    keyDown(b.e, plat::VK_HOME);
    EXPECT_EQ(b.e->caret, 0);
    keyDown(b.e, plat::VK_DELETE);
    EXPECT_EQ(std::wstring(b.e->getText()), L"bc");
    EXPECT_EQ(b.r.count(EVENT_EDITBOX_CHANGE), 1u);
  }
  {
    Box b(L"abc");
    // Insert alone toggles overwrite and is not consumed.
    EXPECT_FALSE(b.e->handleKeyboard(plat::WM_KEYDOWN, plat::VK_INSERT, 0));
    EXPECT_FALSE(b.e->insertMode);
    keyDown(b.e, plat::VK_HOME);
    type(b.e, 'X');
    EXPECT_EQ(std::wstring(b.e->getText()), L"Xbc");
    keyDown(b.e, plat::VK_END);
    type(b.e, 'Y');  // at the end overwrite appends
    EXPECT_EQ(std::wstring(b.e->getText()), L"XbcY");
    EXPECT_FALSE(b.e->handleKeyboard(plat::WM_KEYDOWN, plat::VK_INSERT, 0));
    EXPECT_TRUE(b.e->insertMode);
    // Up is consumed although the caret has no line to move to, while Escape is left to the
    // caller.
    EXPECT_TRUE(b.e->handleKeyboard(plat::WM_KEYDOWN, plat::VK_UP, 0));
    EXPECT_FALSE(b.e->handleKeyboard(plat::WM_KEYDOWN, plat::VK_ESCAPE, 0));
  }
  {
    Box b(L"hello world");
    // Shift+Left twice selects; Ctrl+A with a selection changes nothing.
    {
      // The inner braces limit how long Shift counts as held; the keys after them must arrive
      // without it.
      HeldKey shift(plat::VK_SHIFT);
      keyDown(b.e, plat::VK_LEFT);
      keyDown(b.e, plat::VK_LEFT);
    }
    EXPECT_EQ(b.e->caret, 9);
    // selStart stays at 11 as the anchor while the caret moves from 11 to 9.
    EXPECT_EQ(b.e->selStart, 11);
    type(b.e, 1);
    EXPECT_EQ(b.e->caret, 9);
    EXPECT_EQ(b.e->selStart, 11);
    keyDown(b.e, plat::VK_RIGHT);  // no Shift: the selection collapses
    EXPECT_EQ(b.e->selStart, b.e->caret);
    type(b.e, 1);  // now it selects everything
    EXPECT_EQ(b.e->selStart, 0);
    EXPECT_EQ(b.e->caret, 11);
    {
      HeldKey ctrl(plat::VK_CONTROL);
      keyDown(b.e, plat::VK_LEFT);
    }
    // Ctrl+Left goes by words: from 11 to the start of "world" at 6.
    EXPECT_EQ(b.e->caret, 6);
  }
}

TEST(EditBox, ClipboardRoundTrip) {
  Box a(L"Summer offensive 1942");
  Box b(L"Plan: ");
  // Characters 7 to 15 are "offensive", so the caret goes to 16, just behind them. Placing the
  // caret leaves selStart alone, which is what makes this a selection.
  a.e->selStart = 7;
  a.e->placeCaret(16);
  type(a.e, 3);  // Ctrl+C
  EXPECT_EQ(plat::clipboardText(), L"offensive");
  type(b.e, 22);  // Ctrl+V at the end
  EXPECT_EQ(std::wstring(b.e->getText()), L"Plan: offensive");
  EXPECT_EQ(b.e->caret, 15);
  // Pasting nine characters sends a single change event.
  EXPECT_EQ(b.r.count(EVENT_EDITBOX_CHANGE), 1u);
  // Copying kept the selection, so the cut takes the same word and leaves the spaces from both of
  // its sides. The count of one below also shows that copying sent no change event.
  type(a.e, 24);  // Ctrl+X
  EXPECT_EQ(std::wstring(a.e->getText()), L"Summer  1942");
  EXPECT_EQ(a.r.count(EVENT_EDITBOX_CHANGE), 1u);
  // Shift+Insert pastes over the selection without an event; Ctrl+Insert copies.
  b.e->selStart = 0;
  b.e->placeCaret(4);
  {
    HeldKey ctrl(plat::VK_CONTROL);
    b.e->handleKeyboard(plat::WM_KEYDOWN, plat::VK_INSERT, 0);
  }
  EXPECT_EQ(plat::clipboardText(), L"Plan");
  // Drops the event of the earlier paste, so that the check for none covers Shift+Insert alone.
  b.r.events.clear();
  {
    HeldKey shift(plat::VK_SHIFT);
    b.e->handleKeyboard(plat::WM_KEYDOWN, plat::VK_INSERT, 0);
  }
  EXPECT_EQ(std::wstring(b.e->getText()), L"Plan: offensive");
  EXPECT_TRUE(b.r.events.empty());
}

TEST(EditBox, LabelledFieldIgnoresTyping) {
  resetGuiLayout();
  // Entry 50 places the edit box and 51 the label. The border of 2 is taken off each side: left 10
  // + 2 = 12, right 10 + 200 - 2 = 208, bottom 10 + 24 - 2 = 32.
  guiLayoutTable[50] = sGuiLayoutEntry{10, 10, 200, 24};
  guiLayoutTable[51] = sGuiLayoutEntry{10, 40, 200, 24};
  CDXUTDialog d;
  CDXUTStatic* label = addLabeledEditBox(&d, 50, L"Operation Varn", L"The scenario", 51, L"Scenario");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->textFormat, static_cast<uint32_t>(plat::DT_VCENTER));
  auto* e = static_cast<CDXUTEditBox*>(d.getControl(50, CONTROL_EDITBOX));
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->enabled);
  EXPECT_EQ(e->border, 2);
  EXPECT_EQ(e->rcText, (RECT{12, 12, 208, 32}));
  EXPECT_EQ(e->getHint(), L"The scenario");
  EXPECT_FALSE(e->msgProc(plat::WM_CHAR, 'x', 0));
  EXPECT_FALSE(e->handleKeyboard(plat::WM_KEYDOWN, plat::VK_DELETE, 0));
  EXPECT_EQ(std::wstring(e->getText()), L"Operation Varn");
  // Being disabled stops user input only; the program can still clear the text, and the caret
  // returns to 0 with it.
  e->clearText();
  EXPECT_EQ(e->caret, 0);
  EXPECT_EQ(e->getTextLength(), 0);
}

TEST(Memo, ScrollsToTheEndAndByTheWheel) {
  guitest::knownFonts();
  CDXUTDialog d;
  CDXUTMemo* m = nullptr;
  ASSERT_EQ(d.addMemo(1, L"", 0, 0, 200, 150, false, &m), S_OK);
  EXPECT_EQ(m->lineHeight, 14);
  EXPECT_EQ(m->scrollBar.pageSize, (150 - 10) / 14);
  struct Case {
    int lines, expect;
  } cases[] = {{5, 0}, {100, 90}, {150000, 99999 - 10 + 1}};
  for (const Case& c : cases) {
    m->scrollBar.setTrackRange(0, c.lines);
    m->scrollBar.setTrackPos(0);
    m->scrollToEnd();
    EXPECT_EQ(m->scrollBar.position, c.expect) << c.lines;
  }
  m->scrollBar.setTrackRange(0, 100);
  m->scrollBar.setTrackPos(50);
  // 240 is two wheel notches of 120, and a positive value scrolls towards the start: 50 - 2 = 48.
  EXPECT_TRUE(m->handleMouse(plat::WM_MOUSEWHEEL, 5, 5, plat::makeWParam(0, 240), 0));
  EXPECT_EQ(m->scrollBar.position, 48);  // one line per notch
  EXPECT_FALSE(m->handleKeyboard(plat::WM_KEYDOWN, plat::VK_DOWN, 0));
}

namespace {

// A device with the GUI's callbacks, so fonts are real and text is measured.
class EditBoxWithFonts : public ::testing::Test {
 protected:
  EditBoxWithFonts() : dir_(true) {}
  // The picture, the font setup and the callbacks must be in place before createDevice, because
  // creating the device is what runs the callbacks. A failed ASSERT here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    vhtest::resetLog(dir_);
    std::filesystem::create_directories(dir_ / "data" / "gfx");
    std::vector<uint32_t> px(64, 0xFFFFFFFFu);
    ASSERT_TRUE(plat::savePng((dir_ / "data" / "gfx" / "GUI.png").string(), px.data(), 8, 8));
    guitest::knownFonts();
    setGuiOnlyDeviceCallbacks();
    ASSERT_TRUE(plat::createWindow(L"test", 320, 200, false));
    ASSERT_EQ(plat::createDevice(), plat::kOk);
  }
  // Texture slots are released while the device still exists, and the callbacks stay registered
  // until it is gone. Clearing them last keeps them from running for devices of later tests.
  void TearDown() override {
    releaseGlobalTextureSlots();
    plat::destroyWindowAndDevice();
    plat::setDeviceCallbacks(nullptr, nullptr, nullptr, nullptr);
  }
  vhtest::TempDir dir_;
};

}  // namespace

TEST_F(EditBoxWithFonts, CaretAndHitsUseTheGlyphAdvances) {
  CDXUTDialog d;
  CDXUTEditBox* e = nullptr;
  d.addEditBox(1, L"Willow iii", 0, 0, 300, 30, false, &e);
  e->render(0.1f);  // takes element 0's font for measuring
  plat::Font* font = d.elementFont(e->getElement(0));
  ASSERT_NE(font, nullptr);
  const std::wstring text = e->getText();
  // The loop includes the position behind the last character, because the caret can stand there
  // too.
  for (int i = 0; i <= static_cast<int>(text.size()); ++i) {
    const plat::Rect r = font->measure(text.substr(0, static_cast<size_t>(i)), plat::Rect{0, 0, 1000, 50},
                                       plat::DT_SINGLELINE);
    EXPECT_EQ(e->buffer.cpToX(i, false), i == 0 ? 0 : e->buffer.analysis[static_cast<size_t>(i)]) << i;
    if (i > 0) {
      EXPECT_NEAR(e->buffer.cpToX(i, false), r.right - r.left, 2) << i;
    }
  }
  // 'W' is wider than 'i': clicks land on the character under the pointer.
  EXPECT_GT(e->buffer.cpToX(1, false), e->buffer.cpToX(9, false) - e->buffer.cpToX(8, false));
  struct Case {
    int cp;
    double within;  // where in the character's box
    // A click in the left part of a character puts the caret before it, one in the right part
    // behind it: character 7 gives 7 at 0.2 and 8 at 0.8.
    int caret;
  } cases[] = {{0, 0.2, 0}, {0, 0.8, 1}, {7, 0.2, 7}, {7, 0.8, 8}, {9, 0.9, 10}};
  for (const Case& c : cases) {
    const int l = e->buffer.cpToX(c.cp, false), r = e->buffer.cpToX(c.cp, true);
    // cpToX gives the leading edge for false and the trailing edge for true, measured from the
    // start of the text. Adding rcText.left is enough only while nothing is scrolled, that is,
    // with firstVisible at 0.
    const int px = e->rcText.left + l + static_cast<int>((r - l) * c.within);
    e->handleMouse(plat::WM_LBUTTONDOWN, px, 15, 0, 0);
    e->handleMouse(plat::WM_LBUTTONUP, px, 15, 0, 0);
    EXPECT_EQ(e->caret, c.caret) << c.cp << " " << c.within;
  }
  // A long text scrolls so the caret stays inside the box.
  e->setText(std::wstring(200, L'm').c_str());
  EXPECT_EQ(e->caret, 200);
  EXPECT_GT(e->firstVisible, 0);
  // Both positions count from the start of the text, so their difference is the caret's offset
  // within the visible part.
  EXPECT_LE(e->buffer.cpToX(200, false) - e->buffer.cpToX(e->firstVisible, false), e->rcText.width());
  keyDown(e, plat::VK_HOME);
  EXPECT_EQ(e->firstVisible, 0);
  // The focus is global state that outlives this test, so it is dropped before the dialog and its
  // edit box go away.
  CDXUTDialog::clearFocus();
}
