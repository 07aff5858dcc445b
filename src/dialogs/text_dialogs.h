#pragma once
// The small general-purpose dialogs: information texts, the yes/no question with callbacks,
// the confirmation that reports to its owner, the text prompt, the choice from a list, the
// end-of-turn confirmation and the tutorial step. Each closes itself off the top of the stack.
// The answers that owners read are process-wide, one per dialog kind, overwritten by the next.
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog.h"

namespace vh {

class CDXUTDialog;
class CDXUTStatic;

// The text with line breaks inside every word wider than width (as measure gives it): a long
// name or folder path stays inside its box. Spaces and line breaks are kept as they are.
std::wstring breakLongWords(const std::wstring& text, int width,
                            const std::function<int(const std::wstring&)>& measure);

// breakLongWords measured in the static's own font (estimated without a device).
std::wstring fitLongWords(CDXUTDialog& dialog, CDXUTStatic* text, const std::wstring& body, int width);

// Information text with OK, sized to its title and body from a group of layout entries that
// start at layoutIndex (684 for information texts, 759 for the question).
struct cDialogTekstowy : cDialog {
  static constexpr int kId = 8000;
  static constexpr int kInfoLayout = 684;
  cDialogTekstowy(const std::wstring& body, const std::wstring& title, int layoutIndex = kInfoLayout);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;

  int layoutIndex;
  RECT dialogRect{}, titleRect{}, bodyRect{};  // x, y, width, height
  const std::wstring bodyText;                 // as given, before long words are broken

 protected:
  // The shared building: id, texts, the buttons' keys, one or two buttons.
  cDialogTekstowy(int dialogId, const std::wstring& body, const std::wstring& title, int layoutIndex,
                  bool twoButtons);
};

// As the information text, but OK runs a callback and the dialog stays until something closes it.
struct cDialogTekstowyEx : cDialogTekstowy {
  static constexpr int kId = 94949;
  using Callback = std::function<void(cDialog&)>;
  cDialogTekstowyEx(const std::wstring& body, const std::wstring& title, int layoutIndex, Callback onOk);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  Callback onOk;
};

// A yes/no question whose answers run callbacks (either may be empty); it then closes.
struct cDialogZapytania : cDialogTekstowy {
  static constexpr int kQuestionLayout = 759;
  using Callback = std::function<void(cDialog&)>;
  cDialogZapytania(const std::wstring& body, const std::wstring& title, int layoutIndex, Callback onYes,
                   Callback onNo);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  Callback onYes, onNo;
};

// A yes/no confirmation for an owner: answer holds the reply, the owner hears 705 or 706.
struct cDialogPotwierdzenia : cDialog {
  static constexpr int kId = 701;
  static constexpr int kYes = 705, kNo = 706;
  cDialogPotwierdzenia(const std::wstring& title, const std::wstring& question, const std::wstring& yesText,
                       const std::wstring& yesHint, const std::wstring& noText, const std::wstring& noHint);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  static bool answer;
};

// A text prompt for an owner: enteredText holds the edited text (at most kMaxText characters)
// after OK; cancel leaves the initial text.
struct cDialogPobraniaTekstu : cDialog {
  static constexpr int kId = 694;
  static constexpr size_t kMaxText = 99;
  cDialogPobraniaTekstu(const std::wstring& title, const std::wstring& prompt, const std::wstring& initial);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  static std::wstring enteredText;
};

// A choice from a list for an owner, who fills list box 726; chosenData holds the chosen row's
// data value after OK (nothing when no row was selected), and is empty after cancel.
struct cDialogPobraniaListy : cDialog {
  static constexpr int kId = 722;
  static constexpr int kListId = 726;
  cDialogPobraniaListy(const std::wstring& title, const std::wstring& prompt);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  static std::vector<int> chosenData;
};

// The end-of-turn question; yes stores "don't ask again" and ends the human turn.
struct cDialogPotwKoncaTury : cDialog {
  static constexpr int kId = 701;
  cDialogPotwKoncaTury();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  // The running game's end of the human turn from the screen.
  static void endHumanTurn();
};

// The text of one tutorial step.
struct cDialogTutorialStep : cDialog {
  static constexpr int kId = 8000;
  explicit cDialogTutorialStep(const std::wstring& stepText);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
};

// A static made a centred title (element 1) with the text format.
void makeTitle(CDXUTStatic* title, unsigned format);

}  // namespace vh
