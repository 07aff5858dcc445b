/*
 * Builds the game's message boxes, questions, prompts and tutorial step window, and turns their
 * buttons into results. The message and question kinds share one constructor, which measures the
 * texts, sizes the box around them and breaks words that still do not fit; the other dialogs take
 * their places from the layout table. Confirmation, prompt and list store their result in static
 * members, tell the owner and then close, while the extended message and the question run
 * callbacks instead. Where Enter and Escape are handled, they are passed on as button presses, so
 * the result logic stays in onGuiEvent.
 */
#include "dialogs/text_dialogs.h"

#include <algorithm>
#include <functional>

#include "base/ini_file.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "dialogs/screen_hooks.h"
#include "game/gra.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/helpers.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "platform/font.h"
#include "platform/messages.h"

namespace vh {

// These results are static so that they outlive the dialog that set them. There is one slot per
// dialog kind, so a later dialog of the same kind overwrites the earlier answer.
bool cDialogPotwierdzenia::answer = false;
std::wstring cDialogPobraniaTekstu::enteredText;
std::vector<int> cDialogPobraniaListy::chosenData;
// Without a running game this does nothing.
void cDialogPotwKoncaTury::endHumanTurn() {
  if (cGra* game = gGame()) game->endTurnFromScreen();
}

namespace {

// Returns a copy, and a default entry when the id has no layout, so the constructors can read its
// fields without a null check.
sGuiLayoutEntry entry(int id) {
  const sGuiLayoutEntry* e = guiLayoutEntry(id);
  return e ? *e : sGuiLayoutEntry{};
}

const wchar_t* dialogText(const char* key) { return stringBase().getText(key); }

// The release of a key is ignored, so one press and release acts once.
bool keyDownOf(unsigned key, bool keyDown, unsigned wanted) { return keyDown && key == wanted; }

// Without a font (no device yet) texts are estimated: 8 pixels a character, 16 a line.
constexpr int kEstimatedCharWidth = 8, kEstimatedLineHeight = 16;
// A grown text box keeps this far from the screen's sides.
constexpr int kScreenMargin = 16;

sElement* textElementOf(CDXUTStatic* s) { return s->getElement(static_cast<unsigned>(s->textElement)); }

// Measures on one line with the static's own font. The element is copied before its format is
// changed, so measuring leaves the control as it was, and the rectangle is made very wide so that
// it does not limit the result. If there is no font or the call fails, the estimate is used: 10
// characters give 80 pixels.
int titleWidth(CDXUTDialog& d, CDXUTStatic* title, const std::wstring& t) {
  sElement* e = textElementOf(title);
  if (e && d.elementFont(e)) {
    sElement one = *e;
    one.textFormat = plat::DT_LEFT | plat::DT_SINGLELINE;
    RECT r{0, 0, 100000, 1000};
    if (!FAILED(d.calcTextRect(t.c_str(), &one, &r))) return r.right - r.left;
  }
  return static_cast<int>(t.size()) * kEstimatedCharWidth;
}

// Measures the wrapped height for a given width, so that width must be final before the call. The
// width is kept at 1 or more, which also protects the division in the estimate below.
int bodyHeight(CDXUTDialog& d, CDXUTStatic* body, const std::wstring& t, int width) {
  sElement* e = textElementOf(body);
  if (e && d.elementFont(e)) {
    sElement wrapped = *e;
    wrapped.textFormat = plat::DT_LEFT | plat::DT_WORDBREAK;
    RECT r{0, 0, std::max(1, width), 1};
    if (!FAILED(d.calcTextRect(t.c_str(), &wrapped, &r))) return r.bottom - r.top;
  }
  // The estimate rounds up to whole lines: at width 200 a line holds 25 characters, so 60
  // characters take 3 lines, or 48 pixels. Empty text still counts as one line.
  const int perLine = std::max(1, width / kEstimatedCharWidth);
  const int lines = std::max(1, (static_cast<int>(t.size()) + perLine - 1) / perLine);
  return lines * kEstimatedLineHeight;
}

// The widest run of the text between spaces and line breaks.
int widestWord(const std::wstring& t, const std::function<int(const std::wstring&)>& measure) {
  int widest = 0;
  size_t start = 0;
  while (start < t.size()) {
    size_t end = t.find_first_of(L" \n", start);
    if (end == std::wstring::npos) end = t.size();
    // Two separators in a row give an empty run, which is skipped; text with no words at all
    // returns 0.
    if (end > start) widest = std::max(widest, measure(t.substr(start, end - start)));
    start = end + 1;
  }
  return widest;
}

CDXUTStatic* staticOf(CDXUTDialog& d, int id) {
  // The cast relies on getControl being asked for a static by type. Callers test the result for
  // null before using it.
  return static_cast<CDXUTStatic*>(d.getControl(id, CONTROL_STATIC));
}

// The static, button and frame factories of the layout-placed dialogs.
CDXUTStatic* addLayoutStatic(CDXUTDialog& d, int id, const std::wstring& t) {
  d.addStaticFromLayout(id, t.c_str());
  return staticOf(d, id);
}
void addLayoutButton(CDXUTDialog& d, int id, const wchar_t* t, const wchar_t* hint) {
  d.addButtonFromLayout(id, t, hint, 0);
}

// Closes the top dialog with the network lock held (after the application lock, the one order).
void closeTopNetworkLocked() {
  // The application lock is entered here only if it exists and neither this thread nor the main
  // loop's hold already covers it. The same flag decides whether it is left again, so a lock the
  // caller holds is still held afterwards.
  const bool takeApp = appLockExists() && !appLockHeldByMe() && !mainLoopHoldActive();
  if (takeApp) enterAppLock(nullptr, 0);
  enterNetworkLock(nullptr, 0);
  cDialog::closeTopDialog();
  leaveNetworkLock(nullptr, 0);
  if (takeApp) leaveAppLock(nullptr, 0);
}

}  // namespace

// Separators are copied through unchanged and only words wider than the width get extra line
// breaks. With a measure of one unit per character and width 5, "abcdefgh ij" becomes "abcde", a
// line break, then "fgh ij". A width of zero or less returns the text as it is.
std::wstring breakLongWords(const std::wstring& text, int width,
                            const std::function<int(const std::wstring&)>& measure) {
  if (width <= 0) return text;
  std::wstring out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(L" \n", start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring word = text.substr(start, end - start);
    // Cut the word into the longest pieces that fit; every piece keeps at least one character.
    while (word.size() > 1 && measure(word) > width) {
      // Starting at one character guarantees progress: even if a single character is wider than
      // the line, the word shrinks on each pass and the loop ends.
      size_t n = 1;
      while (n < word.size() && measure(word.substr(0, n + 1)) <= width) ++n;
      out += word.substr(0, n);
      out += L'\n';
      word.erase(0, n);
    }
    out += word;
    // Leaving here avoids reading a separator past the end. Text that ends in a space or line
    // break gets one more pass with an empty word, which is why the outer loop also admits start
    // equal to the size.
    if (end >= text.size()) break;
    out += text[end];
    start = end + 1;
  }
  return out;
}

// Uses the given static's font for measuring, so its text element must be set before this is
// called. Without a static the body comes back unchanged.
std::wstring fitLongWords(CDXUTDialog& dialog, CDXUTStatic* text, const std::wstring& body, int width) {
  if (!text) return body;
  return breakLongWords(body, width,
                        [&](const std::wstring& word) { return titleWidth(dialog, text, word); });
}

// Switches the static to its text element 1 as well as setting the format. Since titleWidth
// measures with the chosen element, this has to come before the title is measured.
void makeTitle(CDXUTStatic* title, unsigned format) {
  if (!title) return;
  title->textElement = 1;
  title->textFormat = format;
}

// --- information text, the extended one and the question

cDialogTekstowy::cDialogTekstowy(const std::wstring& body, const std::wstring& title, int index)
    : cDialogTekstowy(kId, body, title, index, false) {
  // Reading a message changes nothing; the kinds with callbacks may.
  changesGame = false;
}

// The index is the layout id of the whole group: index + 1 is the title, + 3 the body, + 4 the OK
// or Yes button and + 5 the No button. The order is fixed by what depends on what: width first,
// then the broken text, then its height, then the buttons and the frame.
cDialogTekstowy::cDialogTekstowy(int dialogId, const std::wstring& body, const std::wstring& title, int index,
                                 bool twoButtons)
    : cDialog(dialogId, entry(index).x, entry(index).y, entry(index).width, entry(index).height),
      layoutIndex(index),
      bodyText(body) {
  // Several of these fields are margins, not sizes. For title and body, x is the left margin and
  // width the right one; b.y is the gap above the body, b.height the gap below it, and ok.y the
  // space under the buttons.
  const sGuiLayoutEntry at = entry(index), t = entry(index + 1), b = entry(index + 3), ok = entry(index + 4),
                        no = entry(index + 5);
  CDXUTStatic* titleStatic = nullptr;
  CDXUTStatic* bodyStatic = nullptr;
  // Both texts start with a dummy place and size, because they must exist before their fonts can
  // be measured; the real ones are set further down.
  dialog.addStatic(index + 1, title.c_str(), 0, 0, 1, 1, false, &titleStatic);
  dialog.addStatic(index + 3, body.c_str(), 0, 0, 1, 1, false, &bodyStatic);
  makeTitle(titleStatic, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  if (bodyStatic) bodyStatic->textFormat = plat::DT_WORDBREAK;

  int x = at.x, y = at.y, w = at.width;
  const int tw = titleStatic ? titleWidth(dialog, titleStatic, title) : 0;
  // Widens the box evenly on both sides so it stays centred where the layout put it. With w 300, a
  // title 290 wide and margins of 20 each, 330 is needed, so x moves left by 15 and w becomes 330.
  if (w < tw + t.x + t.width) {
    const int e = (tw + t.x + t.width - w) / 2;
    x -= e;
    w += 2 * e;
  }
  // A long name or folder is one word: the box grows to hold it, within the screen, and a word
  // wider still is broken where the line ends. Without a known screen nothing is fitted.
  std::wstring shownBody = body;
  const int screen = guiScreenWidth();
  if (bodyStatic && screen > 0) {
    auto measure = [this, bodyStatic](const std::wstring& word) {
      return titleWidth(dialog, bodyStatic, word);
    };
    const int widest = widestWord(body, measure);
    // For example, with w 300, margins of 20, a word 400 wide and a screen of 1024, the line lacks
    // 140 and 692 is spare. So e is 71 and w becomes 442, leaving a line of 402. The added 1
    // covers the halving of odd numbers; the up to 2 pixels it may take beyond the spare room come
    // out of the screen margin.
    const int spare = screen - 2 * kScreenMargin - w;
    if (widest > w - b.width - b.x && spare > 0) {
      const int e = std::min(widest - (w - b.width - b.x), spare) / 2 + 1;
      x -= e;
      w += 2 * e;
    }
    // The right edge is corrected first and the left edge last, so a box wider than the screen
    // begins at 0 and keeps its left side visible.
    if (x + w > screen) x = screen - w;
    if (x < 0) x = 0;
    // Done after the box has its final width, and with the same measure, so words are cut only
    // where growing was not enough. The control's text is replaced only if something was broken.
    shownBody = breakLongWords(body, w - b.width - b.x, measure);
    if (shownBody != body) bodyStatic->setText(shownBody.c_str());
  }
  const int bodyWidth = w - b.width - b.x;
  const int bh = bodyStatic ? bodyHeight(dialog, bodyStatic, shownBody, bodyWidth) : 0;
  // Both rectangles hold x, y, width and height, not edges: right and bottom are passed to setSize
  // below. Code that treats them as ordinary edge rectangles would get wrong places.
  titleRect = {x + t.x, y + t.y, w - t.width - t.x, t.height};
  const int bodyTop = y + t.y + t.height + b.y;
  bodyRect = {x + b.x, bodyTop, bodyWidth, bh};
  const int buttonTop = bodyTop + bh + b.height;
  const int height = t.y + t.height + b.y + bh + b.height + ok.y + ok.height;
  dialogRect = {x, y, w, height};
  if (titleStatic) {
    titleStatic->setLocation(titleRect.left, titleRect.top);
    titleStatic->setSize(titleRect.right, titleRect.bottom);
  }
  if (bodyStatic) {
    bodyStatic->setLocation(bodyRect.left, bodyRect.top);
    bodyStatic->setSize(bodyRect.right, bodyRect.bottom);
  }
  const bool question = twoButtons;
  CDXUTButton* okButton = nullptr;
  // The same control id serves as OK in a message and Yes in a question, so the handlers of both
  // kinds test index + 4.
  dialog.addButton(index + 4, dialogText(question ? "question_dialog_yes" : "info_dialog_ok"), ok.x,
                   buttonTop, ok.width, ok.height, 0, false, &okButton);
  if (okButton) okButton->setHint(question ? L"" : dialogText("info_dialog_ok_hint"));
  if (question) {
    CDXUTButton* noButton = nullptr;
    dialog.addButton(index + 5, dialogText("question_dialog_no"), no.x, buttonTop, no.width, no.height, 0,
                     false, &noButton);
    if (noButton) noButton->setHint(L"");
  }
  // The sized frame replaces the base's; it is not dragged.
  dialog.removeControl(dialogId);
  dialog.addFrame(dialogId, x, y, w, height, 0);
  // Drawn first: the frame goes behind the texts.
  auto& controls = dialog.controls;
  // Moves the last control to the front and keeps the order of the rest: title, body, button,
  // frame becomes frame, title, body, button. It must directly follow addFrame, since it takes the
  // last control to be the frame.
  if (!controls.empty()) std::rotate(controls.begin(), controls.end() - 1, controls.end());
}

void cDialogTekstowy::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == layoutIndex + 4) closeTopDialog();
}

void cDialogTekstowy::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDownOf(key, keyDown, plat::VK_RETURN) || keyDownOf(key, keyDown, plat::VK_ESCAPE))
    clickButton(layoutIndex + 4);
}

cDialogTekstowyEx::cDialogTekstowyEx(const std::wstring& body, const std::wstring& title, int index,
                                     Callback ok)
    : cDialogTekstowy(kId, body, title, index, false), onOk(std::move(ok)) {}

// Unlike the plain message, this handler does not close the dialog; the callback receives it and
// decides what happens.
void cDialogTekstowyEx::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == layoutIndex + 4 && onOk) onOk(*this);
}

cDialogZapytania::cDialogZapytania(const std::wstring& body, const std::wstring& title, int index,
                                   Callback yes, Callback no)
    : cDialogTekstowy(cDialogTekstowy::kId, body, title, index, true),
      onYes(std::move(yes)),
      onNo(std::move(no)) {}

void cDialogZapytania::onGuiEvent(int, int controlId, CDXUTControl*) {
  // Events from other controls give null and are ignored. A button with an empty callback still
  // closes the dialog.
  Callback* run = controlId == layoutIndex + 4 ? &onYes : controlId == layoutIndex + 5 ? &onNo : nullptr;
  if (!run) return;
  // The callback may close dialogs or end the game; what it needs it takes before.
  if (*run) (*run)(*this);
  // A free function is called here, so no member of this dialog is needed after the callback has
  // run.
  closeTopNetworkLocked();
}

void cDialogZapytania::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDownOf(key, keyDown, plat::VK_RETURN)) clickButton(layoutIndex + 4);
  if (keyDownOf(key, keyDown, plat::VK_ESCAPE)) clickButton(layoutIndex + 5);
}

// --- confirmation, prompt and list

namespace {
constexpr int kConfirmTitle = 702, kConfirmQuestion = 704, kConfirmYes = cDialogPotwierdzenia::kYes,
              kConfirmNo = cDialogPotwierdzenia::kNo, kConfirmDontAsk = 707;
}

cDialogPotwierdzenia::cDialogPotwierdzenia(const std::wstring& title, const std::wstring& question,
                                           const std::wstring& yesText, const std::wstring& yesHint,
                                           const std::wstring& noText, const std::wstring& noHint)
    : cDialog(kId, entry(kId).x, entry(kId).y, entry(kId).width, entry(kId).height) {
  // Reset on opening, so an earlier Yes cannot be read as the answer to this question.
  answer = false;
  makeTitle(addLayoutStatic(dialog, kConfirmTitle, title), plat::DT_CENTER | plat::DT_VCENTER);
  if (CDXUTStatic* q = addLayoutStatic(dialog, kConfirmQuestion, question))
    q->textFormat = plat::DT_WORDBREAK;
  addLayoutButton(dialog, kConfirmYes, yesText.c_str(), yesHint.c_str());
  addLayoutButton(dialog, kConfirmNo, noText.c_str(), noHint.c_str());
}

void cDialogPotwierdzenia::onGuiEvent(int event, int controlId, CDXUTControl* control) {
  if (controlId != kConfirmYes && controlId != kConfirmNo) return;
  // The answer is stored before the owner is told, so the owner can already read it while handling
  // the forwarded event. Closing comes last.
  answer = controlId == kConfirmYes;
  forwardToOwner(event, controlId, control);
  closeTopDialog();
}

void cDialogPotwierdzenia::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDownOf(key, keyDown, plat::VK_RETURN)) clickButton(kConfirmYes);
  if (keyDownOf(key, keyDown, plat::VK_ESCAPE)) clickButton(kConfirmNo);
}

namespace {
constexpr int kPromptTitle = 695, kPromptText = 697, kPromptEdit = 698, kPromptOk = 699, kPromptCancel = 700;
constexpr int kListTitle = 723, kListText = 725, kListOk = 727, kListCancel = 728;
}  // namespace

cDialogPobraniaTekstu::cDialogPobraniaTekstu(const std::wstring& title, const std::wstring& prompt,
                                             const std::wstring& initial)
    : cDialog(kId, entry(kId).x, entry(kId).y, entry(kId).width, entry(kId).height) {
  makeTitle(addLayoutStatic(dialog, kPromptTitle, title), plat::DT_CENTER | plat::DT_VCENTER);
  if (CDXUTStatic* p = addLayoutStatic(dialog, kPromptText, prompt)) p->textFormat = plat::DT_WORDBREAK;
  dialog.addEditBoxFromLayout(kPromptEdit, initial.c_str(), L"");
  if (CDXUTControl* edit = dialog.getControlById(kPromptEdit)) CDXUTDialog::requestFocus(edit);
  addLayoutButton(dialog, kPromptOk, dialogText("get_text_dialog_ok"), dialogText("get_text_dialog_ok_hint"));
  addLayoutButton(dialog, kPromptCancel, dialogText("get_text_dialog_cancel"),
                  dialogText("get_text_dialog_cancel_hint"));
  // Cancel does not touch this value, so after a cancelled prompt it still holds the initial text.
  // The owner tells the two cases apart by the forwarded control id, not by the text.
  enteredText = initial;
}

void cDialogPobraniaTekstu::onGuiEvent(int event, int controlId, CDXUTControl* control) {
  if (controlId == kPromptOk) {
    auto* edit = static_cast<CDXUTEditBox*>(dialog.getControl(kPromptEdit, CONTROL_EDITBOX));
    std::wstring typed = edit ? edit->getText() : L"";
    // Longer input is cut to kMaxText characters, not refused.
    if (typed.size() > kMaxText) typed.resize(kMaxText);
    enteredText = typed;
  } else if (controlId != kPromptCancel) {
    return;
  }
  forwardToOwner(event, controlId, control);
  closeTopDialog();
}

void cDialogPobraniaTekstu::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDownOf(key, keyDown, plat::VK_RETURN)) clickButton(kPromptOk);
  if (keyDownOf(key, keyDown, plat::VK_ESCAPE)) clickButton(kPromptCancel);
}

cDialogPobraniaListy::cDialogPobraniaListy(const std::wstring& title, const std::wstring& prompt)
    : cDialog(kId, entry(kId).x, entry(kId).y, entry(kId).width, entry(kId).height) {
  makeTitle(addLayoutStatic(dialog, kListTitle, title), plat::DT_CENTER | plat::DT_VCENTER);
  if (CDXUTStatic* p = addLayoutStatic(dialog, kListText, prompt)) p->textFormat = plat::DT_WORDBREAK;
  // The list starts without rows here; whoever opens the dialog fills it, giving each row a number
  // as its data, because that number is what OK returns.
  dialog.addListBoxFromLayout(kListId, 0);
  // The OK button's hint is its own text (kept so: the hint key was never given a text of its own).
  addLayoutButton(dialog, kListOk, dialogText("get_list_dialog_ok"), dialogText("get_list_dialog_ok"));
  addLayoutButton(dialog, kListCancel, dialogText("get_list_dialog_cancel"),
                  dialogText("get_list_dialog_cancel_hint"));
}

void cDialogPobraniaListy::onGuiEvent(int event, int controlId, CDXUTControl* control) {
  if (controlId != kListOk && controlId != kListCancel) return;
  // Cleared for both buttons, so Cancel, or OK with no row selected, leaves the vector empty.
  // Otherwise it holds exactly one number, the data of the selected row and not its position.
  chosenData.clear();
  if (controlId == kListOk) {
    auto* list = static_cast<CDXUTListBox*>(dialog.getControl(kListId, CONTROL_LISTBOX));
    if (list) {
      const int row = list->getSelectedIndex();
      if (sListBoxItem* item = row >= 0 ? list->getItem(row) : nullptr)
        chosenData.push_back(static_cast<int>(numberOfItemData(item->data)));
    }
  }
  forwardToOwner(event, controlId, control);
  closeTopDialog();
}

void cDialogPobraniaListy::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDownOf(key, keyDown, plat::VK_RETURN)) clickButton(kListOk);
  if (keyDownOf(key, keyDown, plat::VK_ESCAPE)) clickButton(kListCancel);
}

// --- end of turn and tutorial step

cDialogPotwKoncaTury::cDialogPotwKoncaTury()
    : cDialog(kId, entry(kId).x, entry(kId).y, entry(kId).width, entry(kId).height) {
  // The title, question and buttons use the same control ids as the general confirmation, and so
  // the same layout entries; only the check box has an id of its own.
  makeTitle(addLayoutStatic(dialog, kConfirmTitle, dialogText("end_turn_title")),
            plat::DT_CENTER | plat::DT_VCENTER);
  // The key's misspelling is the string base's own; kept so.
  if (CDXUTStatic* q = addLayoutStatic(dialog, kConfirmQuestion, dialogText("ent_turn_confirm_question")))
    q->textFormat = plat::DT_WORDBREAK;
  addLayoutButton(dialog, kConfirmYes, dialogText("end_turn_yes"), dialogText("end_turn_yes_hint"));
  addLayoutButton(dialog, kConfirmNo, dialogText("end_turn_no"), dialogText("end_turn_no_hint"));
  dialog.addCheckBoxFromLayout(kConfirmDontAsk, dialogText("end_turn_dont_ask"),
                               dialogText("end_turn_dont_ask_hint"), false);
}

void cDialogPotwKoncaTury::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == kConfirmYes) {
    auto* box = static_cast<CDXUTCheckBox*>(dialog.getControl(kConfirmDontAsk, CONTROL_CHECKBOX));
    const bool dontAsk = box && box->getChecked();
    // The two settings have opposite meanings: with the box ticked, the running game gets skip =
    // true and the settings file gets ConfirmEndTurn = false. Both are written on every Yes,
    // ticked or not, while No leaves them alone.
    settings().skipEndTurnConfirmation = dontAsk;
    settingsStore().setBool("InterfaceSettings/ConfirmEndTurn", !dontAsk);
    // A failed save is only logged; the choice still holds for the running game and the turn still
    // ends.
    if (!settingsStore().save()) logLine(L"Settings.ini could not be saved");
    // The dialog is closed before the turn ends, so it is no longer on top when the end of turn
    // begins.
    closeTopDialog();
    endHumanTurn();
  } else if (controlId == kConfirmNo) {
    closeTopDialog();
  }
}

void cDialogPotwKoncaTury::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDownOf(key, keyDown, plat::VK_RETURN)) clickButton(kConfirmYes);
  if (keyDownOf(key, keyDown, plat::VK_ESCAPE)) clickButton(kConfirmNo);
}

namespace {
constexpr int kStepGroup = 1120, kStepTitle = 1121, kStepMemo = 1123, kStepOk = 1124;
}

cDialogTutorialStep::cDialogTutorialStep(const std::wstring& stepText) : cDialog(kId) {
  // The base is built from the id alone here, so the frame is added by hand, with its place taken
  // from the group's layout entry. It is added before the texts and the button.
  const sGuiLayoutEntry at = entry(kStepGroup);
  dialog.addFrame(kId, at.x, at.y, at.width, at.height, 0);
  makeTitle(addLayoutStatic(dialog, kStepTitle, dialogText("gui_tutorial_step_desc_title")),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  dialog.addMemoFromLayout(kStepMemo, stepText.c_str());
  addLayoutButton(dialog, kStepOk, dialogText("gui_tutorial_step_desc_ok_button"),
                  dialogText("gui_tutorial_step_desc_ok_button_hint"));
  setVisible(true);
}

void cDialogTutorialStep::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == kStepOk) closeTopDialog();
}

}  // namespace vh
