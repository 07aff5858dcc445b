// The dialog base (countdown, owner protocol) and the small dialogs (self-sizing, the answers
// their owners read).
#include <gtest/gtest.h>

#include "dialogs/dialog.h"
#include "dialogs/text_dialogs.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "shell/dialog_stack.h"

using namespace vh;

namespace {

// Drives dialogs by calling their key, button and tick methods directly, then reads what they
// leave behind: their place on the dialog stack, their computed rectangles, and the static results
// a caller picks up after closing. The fixture clears the global stack and fills the global layout
// table before a test body runs, because the dialogs take their positions from that table while
// being constructed. A recording owner writes callbacks into a journal held by the test, so counts
// outlive the dialog. Tests that only look at sizes build dialogs as locals and never push them.
void setEntry(int id, int x, int y, int w, int h) { guiLayoutTable[id] = sGuiLayoutEntry{x, y, w, h}; }

// The layout groups of the small dialogs, as the game's layout file has them.
void smallDialogLayout() {
  resetGuiLayout();
  // Height 0 is a placeholder, since the text dialog works out its own height from the body.
  setEntry(684, 312, 270, 400, 0);
  setEntry(685, 24, 18, 24, 28);
  // These four numbers are margins around the body, not a box: 28 left, 12 above, 28 right, 18
  // below. With a frame 400 wide the body is 400 - 28 - 28 = 344 wide.
  setEntry(687, 28, 12, 28, 18);
  setEntry(688, 452, 24, 120, 34);
  // Same frame and margins as the 684 group, but with two buttons. The wide title test relies on
  // this when it compares the left edges of both dialogs.
  setEntry(759, 312, 270, 400, 0);
  setEntry(760, 24, 18, 24, 28);
  setEntry(762, 28, 12, 28, 18);
  setEntry(763, 352, 24, 140, 34);
  setEntry(764, 532, 24, 140, 34);
  // Rows are spaced by the last digit, so 698 lands at y 380 and 705 at y 350. Ids sharing a last
  // digit overlap, which does no harm because the tests reach these controls by id or by key.
  for (int id : {694, 695, 697, 698, 699, 700, 701, 702, 704, 705, 706, 722, 723, 725, 726, 727, 728})
    setEntry(id, 300, 300 + (id % 10) * 10, 200, 30);
}

struct Journal {
  int ticks = 0, resumes = 0;
  std::vector<int> buttons;
};

// Holds the journal by reference, so the journal must be declared first and the owner taken off
// the stack before the journal goes out of scope.
struct Owner : cDialog {
  explicit Owner(Journal& j) : cDialog(5), j_(j) {}
  void onGuiEvent(int, int controlId, CDXUTControl*) override { j_.buttons.push_back(controlId); }
  void onResume() override { ++j_.resumes; }
  void onTimerTick(float) override { ++j_.ticks; }
  Journal& j_;
};

struct DialogsTest : ::testing::Test {
  void SetUp() override {
    cDialogStack::closeTop(-1);
    smallDialogLayout();
  }
  void TearDown() override {
    cDialogStack::closeTop(-1);
    resetGuiLayout();
  }
};

}  // namespace

// Each row arms one action and gives it a single tick of 0.1 seconds. With 0.05 armed that tick
// passes zero and fires; with -1 the countdown is off, so not even the tick callback runs.
TEST_F(DialogsTest, CountdownActions) {
  struct Case {
    int action;
    float seconds;
    bool onStack, visible;
    int ticks;
  } cases[] = {
      {cDialog::AUTO_CLOSE_TOP, 0.0f, false, true, 1},  // 0 seconds fire on the first tick
      {cDialog::AUTO_HIDE, 0.05f, true, false, 1},      // hidden, still on the stack
      {cDialog::AUTO_SHOW, 0.05f, true, true, 1},
      {cDialog::AUTO_CLOSE_TOP, -1.0f, true, true, 0},  // negative: never fires, never ticks
  };
  for (const Case& c : cases) {
    Journal j;
    auto* d = new Owner(j);
    cDialogStack::push(d, 0);
    // Hidden beforehand, otherwise the show action would have nothing visible to change.
    if (c.action == cDialog::AUTO_SHOW) d->setVisible(false);
    d->armAutoClose(c.action, c.seconds);
    cDialogStack::top()->tickAutoClose(0.1f);
    EXPECT_EQ(cDialogStack::contains(d), c.onStack) << c.action;
    EXPECT_EQ(j.ticks, c.ticks) << c.action;
    // The dialog is dereferenced only in rows that expect it to remain on the stack; after a
    // close, only its address is used.
    if (c.onStack) {
      EXPECT_EQ(d->isVisible(), c.visible) << c.action;
      if (c.seconds >= 0) {
        // Firing also disarms: the seconds return to -1, the negative value that never fires, so
        // the action does not repeat on the next tick.
        EXPECT_EQ(d->autoCloseIdle, 1);
        EXPECT_EQ(d->autoCloseSeconds, -1.0f);
      }
    }
    cDialogStack::closeTop(-1);
  }
}

TEST_F(DialogsTest, CountdownTicksSeeTheDecreasedValueAndAHiddenTopKeepsTicking) {
  Journal j;
  auto* d = new Owner(j);
  cDialogStack::push(d, 0);
  d->armAutoClose(cDialog::AUTO_HIDE, 1.0f);
  d->tickAutoClose(0.25f);
  EXPECT_FLOAT_EQ(d->autoCloseSeconds, 0.75f);
  // 0.75 - 1.0 is below zero, so this tick hides the dialog. It stays on top of the stack but no
  // longer takes input.
  d->tickAutoClose(1.0f);
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(cDialogStack::topTakesInput());
  d->armAutoClose(cDialog::AUTO_SHOW, 0.5f);
  d->tickAutoClose(0.6f);
  EXPECT_TRUE(d->isVisible());
  // One callback for each of the three ticks, including the two that fired.
  EXPECT_EQ(j.ticks, 3);
}

TEST_F(DialogsTest, ConfirmationReportsToItsOwnerThenClosesAndTheOwnerResumes) {
  for (auto [key, button, answer] : {std::tuple{13u, 705, true}, std::tuple{27u, 706, false}}) {
    Journal j;
    auto* owner = new Owner(j);
    cDialogStack::push(owner, 0);
    auto* confirm = new cDialogPotwierdzenia(L"Title", L"Really?", L"Yes", L"", L"No", L"");
    // The answer is static and the first round leaves it true, so in the second round this check
    // shows that the constructor resets it.
    EXPECT_FALSE(cDialogPotwierdzenia::answer);
    // Must be set before the key arrives, because the click is reported through this pointer.
    confirm->owner = owner;
    cDialogStack::push(confirm, 0);
    cDialogStack::top()->onKeyboard(key, true, false);  // the key clicks its button
    EXPECT_EQ(cDialogPotwierdzenia::answer, answer);
    ASSERT_EQ(j.buttons, std::vector<int>{button});
    EXPECT_EQ(cDialogStack::top(), owner);
    EXPECT_EQ(j.resumes, 1);
    cDialogStack::closeTop(-1);
  }
}

// Typing 100 or 150 characters and confirming with 699 keeps 99. In the last row 5 characters are
// typed but 700 cancels, so the 7 characters of the initial text remain.
TEST_F(DialogsTest, PromptKeepsNinetyNineCharactersAndCancelKeepsTheInitialText) {
  struct Case {
    size_t typed;
    int button;
    size_t kept;
  } cases[] = {{99, 699, 99}, {100, 699, 99}, {150, 699, 99}, {5, 700, 7}};
  for (const Case& c : cases) {
    auto* prompt = new cDialogPobraniaTekstu(L"Rename", L"New name:", L"initial");
    EXPECT_EQ(cDialogPobraniaTekstu::enteredText, L"initial");
    cDialogStack::push(prompt, 0);
    static_cast<CDXUTEditBox*>(prompt->dialog.getControlById(698))
        ->setText(std::wstring(c.typed, L'x').c_str());
    prompt->clickButton(c.button);
    EXPECT_EQ(cDialogPobraniaTekstu::enteredText.size(), c.kept) << c.typed;
    EXPECT_EQ(cDialogStack::size(), 0);
  }
}

TEST_F(DialogsTest, ListChoiceHoldsTheSelectedDataOrNothing) {
  for (int selected : {-1, 1}) {
    // A leftover value: without a selection it must be gone, and with one it must be replaced by
    // 22, not added to.
    cDialogPobraniaListy::chosenData = {42};
    auto* choice = new cDialogPobraniaListy(L"Fleet", L"Choose:");
    auto* list = static_cast<CDXUTListBox*>(choice->dialog.getControlById(cDialogPobraniaListy::kListId));
    // The item's data pointer carries a plain integer, which the dialog hands back as an int.
    list->addItem(L"first", reinterpret_cast<void*>(intptr_t{11}));
    list->addItem(L"second", reinterpret_cast<void*>(intptr_t{22}));
    if (selected >= 0) list->selectItem(selected, false);
    cDialogStack::push(choice, 0);
    choice->clickButton(727);
    if (selected < 0)
      EXPECT_TRUE(cDialogPobraniaListy::chosenData.empty());
    else
      EXPECT_EQ(cDialogPobraniaListy::chosenData, std::vector<int>{22});
  }
  auto* choice = new cDialogPobraniaListy(L"Fleet", L"Choose:");
  cDialogStack::push(choice, 0);
  // Set after construction, so the empty result below can only come from cancelling.
  cDialogPobraniaListy::chosenData = {7};
  choice->onKeyboard(27, true, false);  // cancel
  EXPECT_TRUE(cDialogPobraniaListy::chosenData.empty());
}

TEST_F(DialogsTest, TextDialogSizesItselfToTitleAndBody) {
  const std::wstring shortBody = L"One line.";
  std::wstring longBody;
  for (int i = 0; i < 120; ++i) longBody += L"word ";
  // Sizes are ready once the constructor returns. In these rectangles right and bottom hold width
  // and height, not edges.
  cDialogTekstowy small(shortBody, L"Hi", 684);
  cDialogTekstowy tall(longBody, L"Hi", 684);
  // The layout width holds a short title: the dialog keeps its layout place and width.
  EXPECT_EQ(small.dialogRect.left, 312);
  EXPECT_EQ(small.dialogRect.right, 400);
  // A longer body wraps into more lines: only the height grows, by exactly the body's growth.
  EXPECT_EQ(tall.dialogRect.right, 400);
  EXPECT_GT(tall.bodyRect.bottom, small.bodyRect.bottom);
  EXPECT_EQ(tall.dialogRect.bottom - small.dialogRect.bottom, tall.bodyRect.bottom - small.bodyRect.bottom);
  // Height: title margins, body, gaps, button and its bottom margin.
  EXPECT_EQ(small.dialogRect.bottom, 18 + 28 + 12 + small.bodyRect.bottom + 18 + 24 + 34);
  // The body lies below the title; the button below the body at its layout x.
  EXPECT_EQ(small.bodyRect.top, 270 + 18 + 28 + 12);
  EXPECT_EQ(small.bodyRect.right, 400 - 28 - 28);
  CDXUTControl* ok = small.dialog.getControlById(688);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->x, 452);
  EXPECT_EQ(ok->y, small.bodyRect.top + small.bodyRect.bottom + 18);
  // The sized frame carries the dialog's id.
  CDXUTControl* frame = small.dialog.getControlById(cDialogTekstowy::kId);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->height, small.dialogRect.bottom);
  EXPECT_FALSE(frame->movable);
}

TEST_F(DialogsTest, AWideTitleWidensTheDialogEquallyToBothSides) {
  cDialogTekstowy wide(L"Body", std::wstring(120, L'M'), 684);
  const RECT r = wide.dialogRect;
  EXPECT_GT(r.right, 400);
  // How far the left edge moved out. If it went from 312 to 212, e is 100 and the width must be
  // 400 + 200 = 600.
  const int e = 312 - r.left;
  EXPECT_GT(e, 0);
  EXPECT_EQ(r.right, 400 + 2 * e);                     // same growth on both sides
  EXPECT_EQ(wide.dialog.getControlById(688)->x, 452);  // the button keeps its layout x
  // The question dialog widens the same way and keeps both buttons' x.
  cDialogZapytania q(L"Body", std::wstring(120, L'M'), 759, nullptr, nullptr);
  EXPECT_EQ(q.dialogRect.left, r.left);
  EXPECT_EQ(q.dialog.getControlById(763)->x, 352);
  EXPECT_EQ(q.dialog.getControlById(764)->x, 532);
}

TEST(BreakLongWords, OnlyWordsWiderThanTheLineAreCut) {
  // Stands in for a font at 8 pixels a character, so width 40 holds 5 characters and a 12-letter
  // word splits into 5, 5 and 2. Only single words are measured: spaces and existing line breaks
  // stay, and a whole line may still exceed the width.
  const auto eight = [](const std::wstring& w) { return static_cast<int>(w.size()) * 8; };
  struct Case {
    const wchar_t* text;
    int width;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"short words stay", 40, L"short words stay"},
      {L"abcdefghijkl", 40, L"abcde\nfghij\nkl"},
      {L"Game Übermäßig_lange_Partie is saved", 64, L"Game Übermäßi\ng_lange_\nPartie is saved"},
      {L"a\n/tmp/x/My Games/PBEM", 48, L"a\n/tmp/x\n/My Games/\nPBEM"},
      {L"", 40, L""},
      {L"abc", 0, L"abc"},      // no width: nothing to fit into
      {L"abc", 4, L"a\nb\nc"},  // one character a piece at least
  };
  for (const Case& c : cases) EXPECT_EQ(breakLongWords(c.text, c.width, eight), c.expected) << c.width;
}

TEST_F(DialogsTest, ALongNameInTheBodyWidensTheDialogWithinTheScreenAndIsBrokenBeyond) {
  // The screen size is global, so it is kept here and put back at the end. The checks in between
  // do not abort the test, so the restore is reached even when one fails.
  const int width = guiScreenWidth(), height = guiScreenHeight();
  setGuiScreenSize(1024, 768);
  // Without a device a character is estimated at 8 pixels: 60 characters need 480.
  const std::wstring name(60, L'n');
  cDialogTekstowy wider(L"Game " + name + L" is saved.", L"Turn ended", 684);
  EXPECT_GE(wider.bodyRect.right, 480) << "the body holds the whole name";
  EXPECT_EQ(wider.dialogRect.left + wider.dialogRect.right / 2, 312 + 400 / 2) << "grown to both sides";
  EXPECT_EQ(std::wstring(static_cast<CDXUTStatic*>(wider.dialog.getControl(687, CONTROL_STATIC))->getText())
                .find(L'\n'),
            std::wstring::npos);
  // A name wider than the screen: the dialog stays on the screen and the name is broken.
  const std::wstring huge(200, L'h');
  cDialogTekstowy broken(L"Game " + huge + L" is saved.", L"Turn ended", 684);
  EXPECT_GE(broken.dialogRect.left, 0);
  EXPECT_LE(broken.dialogRect.left + broken.dialogRect.right, 1024);
  const std::wstring shown =
      static_cast<CDXUTStatic*>(broken.dialog.getControl(687, CONTROL_STATIC))->getText();
  size_t start = 0;
  while (start < shown.size()) {
    size_t end = shown.find_first_of(L" \n", start);
    // The last piece has no separator after it; ending it at the text's size lets the next start
    // pass the end and stop the loop.
    if (end == std::wstring::npos) end = shown.size();
    EXPECT_LE(static_cast<int>(end - start) * 8, broken.bodyRect.right) << "a piece wider than the body";
    start = end + 1;
  }
  setGuiScreenSize(width, height);
}

TEST_F(DialogsTest, QuestionRunsItsCallbackThenCloses) {
  int yes = 0, no = 0;
  auto* q = new cDialogZapytania(
      L"Leave?", L"Exit", 759, [&](cDialog&) { ++yes; }, [&](cDialog&) { ++no; });
  cDialogStack::push(q, 0);
  q->onKeyboard(13, true, false);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(cDialogStack::size(), 0);
  // Without a no-callback, no (and Escape) simply closes.
  auto* plain = new cDialogZapytania(
      L"Leave?", L"Exit", 759, [&](cDialog&) { ++yes; }, nullptr);
  cDialogStack::push(plain, 0);
  // The count of yes stays at 1 from the first dialog, which shows that Escape did not run the yes
  // callback.
  plain->onKeyboard(27, true, false);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  EXPECT_EQ(cDialogStack::size(), 0);
}

TEST_F(DialogsTest, InformationTextClosesOnEnterOrEscapeAndTheExtendedOneOnlyRunsItsCallback) {
  for (unsigned key : {13u, 27u}) {
    cDialogStack::push(new cDialogTekstowy(L"Saved.", L"", 684), 0);
    cDialogStack::top()->onKeyboard(key, true, false);
    EXPECT_EQ(cDialogStack::size(), 0);
  }
  int oks = 0;
  // Unlike the plain text dialog, Enter here leaves closing to the callback, and this one only
  // counts.
  cDialogStack::push(new cDialogTekstowyEx(L"Note", L"Info", 684, [&](cDialog&) { ++oks; }), 0);
  cDialogStack::top()->onKeyboard(13, true, false);
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(cDialogStack::size(), 1);  // stays until something closes it
}

TEST_F(DialogsTest, FrameOfAPositiveIdIsDraggable) {
  cDialog framed(900, 10, 20, 300, 200);
  CDXUTControl* frame = framed.dialog.getControlById(900);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->movable);
  // With id 0 the base dialog creates no frame, so it starts without controls.
  cDialog bare(0, 10, 20, 300, 200);
  EXPECT_EQ(bare.dialog.getControlCount(), 0);
}
