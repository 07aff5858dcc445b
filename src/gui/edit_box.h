#pragma once
// Text input and display: the growable text buffer with its glyph geometry, the single-line
// edit box and the read-only, word-wrapped memo with its scroll bar.
#include <string>
#include <utility>
#include <vector>

#include "gui/control.h"
#include "gui/scroll_bar.h"

namespace vh {

class CDXUTStatic;

// The text of an edit box or memo. Its limits count UTF-16 code units, as the stored texts
// and the other tools do; positions (caret, selection) count characters.
struct sTextBuffer {
  static constexpr int kMaxUnits = 65535;

  bool grow(int minimum = -1);
  bool setText(const wchar_t* text);
  bool insertChar(int index, wchar_t ch);
  bool removeChar(int index);
  bool insertString(int index, const wchar_t* text, int count = -1);
  void replaceChar(int index, wchar_t ch);
  void clear();

  // Lays out the text in the measuring font; false (x positions 0) without one.
  bool analyse();
  int cpToX(int cp, bool trailing);
  // The character under pixel x and whether x lies on its trailing half.
  std::pair<int, bool> xToCp(int x);
  int getPriorItemPos(int cp);
  int getNextItemPos(int cp);

  const wchar_t* c_str() const { return text.c_str(); }
  int length() const { return static_cast<int>(text.size()); }
  int units() const { return unitCount; }
  static int unitsOf(wchar_t ch) { return static_cast<uint32_t>(ch) > 0xFFFFu ? 2 : 1; }

  std::wstring text;
  int capacity = 0;   // code units allocated, at most kMaxUnits
  int unitCount = 0;  // code units in use
  int font = -1;      // the GUI resource manager's font used for measuring
  bool analyseRequired = true;
  std::vector<int> analysis;  // the pen x of each character's leading edge, then of the end
};

class CDXUTEditBox : public CDXUTControl {
 public:
  explicit CDXUTEditBox(CDXUTDialog* owner = nullptr);
  void render(float elapsedSeconds) override;
  bool msgProc(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  bool canHaveFocus() override { return visible && enabled; }
  void onFocusIn() override;
  void setTextColor(D3DCOLOR) override {}  // the text keeps element 0's colours
  void updateRects() override;

  void setText(const wchar_t* text, bool selectAll = false);
  // Shown dimmed while the box is empty, never part of its text: the first key typed starts
  // the box's own text. Empty: none.
  void setPlaceholder(const wchar_t* text) { placeholder = text ? text : L""; }
  std::wstring placeholder;
  // Characters that typing and pasting refuse (a pasted text loses them).
  void setExcludedCharacters(const wchar_t* characters) { excluded = characters ? characters : L""; }
  std::wstring excluded;
  const wchar_t* getText() const { return buffer.c_str(); }
  int getTextLength() const { return buffer.length(); }
  void clearText();
  void placeCaret(int cp);
  void deleteSelectionText();
  void copyToClipboard();
  void pasteFromClipboard();
  void resetCaretBlink();
  bool hasSelection() const { return caret != selStart; }

  sTextBuffer buffer;
  int border = 5;
  RECT rcText{};
  RECT rcRender[9]{};
  double blinkPeriod = 0.53;
  double lastBlink = 0;
  bool caretOn = true;
  int caret = 0;
  bool insertMode = true;
  int selStart = 0;
  int firstVisible = 0;
  D3DCOLOR selTextColor = 0xFFFFFFFFu;
  D3DCOLOR selBkColor = 0xFF28325Cu;
  D3DCOLOR caretColor = 0xFFFFFFFFu;
  unsigned disabledFormat = 5;
  bool mouseDrag = false;

 private:
  void sendChange();
  int caretFromPoint(int px);
};

class CDXUTMemo : public CDXUTControl {
 public:
  explicit CDXUTMemo(CDXUTDialog* owner = nullptr);
  HRESULT onInit() override;
  void render(float elapsedSeconds) override;
  bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  void updateRects() override;

  void setText(const wchar_t* text);
  const wchar_t* getText() const { return buffer.c_str(); }
  void scrollToEnd();

  sTextBuffer buffer;
  int border = 5;
  RECT rcText{}, rcClip{};
  RECT rcRender[9]{};
  int lineHeight = 0;
  unsigned textFormat = 16;  // word break
  CDXUTScrollBar scrollBar;
  int sbWidth = 16;
};

// A disabled, centred edit box showing a value with its label; returns the label.
CDXUTStatic* addLabeledEditBox(CDXUTDialog* dialog, int editId, const wchar_t* text, const wchar_t* hint,
                               int labelId, const wchar_t* label);
void addLabeledMemo(CDXUTDialog* dialog, int memoId, const wchar_t* text, int labelId, const wchar_t* label);

}  // namespace vh
