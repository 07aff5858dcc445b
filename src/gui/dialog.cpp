/*
 * Builds a dialog's contents and routes window messages to its controls. Construction registers
 * the atlas and fonts and fills the list of default elements, and adding a control hands it the
 * defaults of its type, so defaults must be set before the controls that need them. A message
 * passes through the layout drag, the caption and the focused control before it reaches hot keys,
 * focus cycling or the control under the pointer. The focused control and the drag state are
 * shared by all dialogs, so code here checks who owns the focus before using it as its own.
 * Controls are owned raw pointers, so focus, hover and hint are detached before a control is
 * deleted.
 */
#include "gui/dialog.h"

#include <algorithm>

#include "gui/controls.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/resource_manager.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

// Created on the first call, so it can be used whatever the order in which other static objects
// are built.
sGuiState& guiState() {
  static sGuiState state;
  return state;
}

// Only the layout drag is ended; focus and captionDragging stay as they are. Zeroing dragAnchorX
// is what marks the anchor as gone, so the next press can set a new one.
void resetGuiPressState() {
  guiState().controlDragging = false;
  guiState().dragAnchorX = 0;
  guiState().dragAnchorY = 0;
}

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
// Colours are alpha, red, green, blue from the top byte down: this one is mid grey (0x80 in each
// channel) at alpha 0xC8, 200 of 255.
constexpr D3DCOLOR kGreyDisabled = 0xC8808080u;

// The six colours of a state set: Normal, Disabled, Hidden, Focus, MouseOver, Pressed.
struct ColourSet {
  // Indexed by the STATE_ constants, so the brace lists in textureSet and fontSet depend on that
  // order.
  D3DCOLOR c[kControlStates];
};

// The current colour starts at the Hidden one, which is 0 in the sets built below, so an element
// begins fully transparent until it is blended towards another state.
void applySet(sBlendColor& b, const ColourSet& s) {
  for (int i = 0; i < kControlStates; ++i) b.states[i] = s.c[i];
  b.setCurrent(s.c[STATE_HIDDEN]);
}

// One default element: the control type and element index form its key, and the rectangle holds
// edges, not sizes. Button element 0 spans 400 to 420 by 1885 to 1915, so it is 20 wide and 30
// high. The font is a slot in the dialog's own font list.
struct DefaultRow {
  unsigned type, index;
  int l, t, r, b;  // atlas rectangle; all 0 for statics
  unsigned font, format;
  char tex, fnt;  // colour set letters ('-' none)
};

// Texture colour sets TA..TD and font colour sets FA..FH.
const DefaultRow kDefaults[] = {
    {CONTROL_STATIC, 0, 0, 0, 0, 0, 1, 5, '-', 'G'},
    {CONTROL_STATIC, 1, 0, 0, 0, 0, 1, 5, '-', 'G'},
    {CONTROL_STATIC, 2, 0, 0, 0, 0, 3, 5, '-', 'H'},
    {CONTROL_BUTTON, 0, 400, 1885, 420, 1915, 1, 5, 'C', 'A'},
    {CONTROL_BUTTON, 1, 420, 1885, 440, 1915, 1, 5, 'C', 'A'},
    {CONTROL_BUTTON, 2, 440, 1885, 460, 1915, 1, 5, 'C', 'A'},
    {CONTROL_BUTTON, 3, 461, 1885, 481, 1915, 1, 5, 'C', 'A'},
    {CONTROL_BUTTON, 4, 481, 1885, 501, 1915, 1, 5, 'C', 'A'},
    {CONTROL_BUTTON, 5, 501, 1885, 521, 1915, 1, 5, 'C', 'A'},
    {CONTROL_CHECKBOX, 0, 290, 1921, 315, 1946, 1, 260, 'A', 'E'},
    {CONTROL_CHECKBOX, 1, 316, 1921, 341, 1946, 1, 260, 'A', 'E'},
    {CONTROL_RADIOBUTTON, 0, 290, 1947, 315, 1972, 1, 260, 'A', 'E'},
    {CONTROL_RADIOBUTTON, 1, 316, 1947, 341, 1972, 1, 260, 'A', 'E'},
    {CONTROL_COMBOBOX, 0, 199, 1926, 229, 1956, 1, 5, 'B', 'F'},
    {CONTROL_COMBOBOX, 1, 259, 1926, 289, 1956, 1, 5, 'B', 'F'},
    {CONTROL_COMBOBOX, 2, 229, 1926, 259, 1956, 1, 5, 'B', 'F'},
    {CONTROL_COMBOBOX, 3, 212, 2033, 287, 2045, 1, 256, 'B', 'C'},
    {CONTROL_COMBOBOX, 4, 212, 1957, 237, 1982, 1, 256, 'A', 'C'},
    {CONTROL_COMBOBOX, 5, 237, 1957, 262, 1982, 1, 256, 'A', 'C'},
    {CONTROL_COMBOBOX, 6, 262, 1957, 287, 1982, 1, 256, 'A', 'C'},
    {CONTROL_COMBOBOX, 7, 212, 1982, 237, 2007, 1, 256, 'A', 'C'},
    {CONTROL_COMBOBOX, 8, 237, 1982, 262, 2007, 1, 256, 'A', 'C'},
    {CONTROL_COMBOBOX, 9, 262, 1982, 287, 2007, 1, 256, 'A', 'C'},
    {CONTROL_COMBOBOX, 10, 212, 2007, 237, 2032, 1, 256, 'A', 'C'},
    {CONTROL_COMBOBOX, 11, 237, 2007, 262, 2032, 1, 256, 'A', 'C'},
    {CONTROL_COMBOBOX, 12, 262, 2007, 287, 2032, 1, 256, 'A', 'B'},
    {CONTROL_SLIDER, 0, 136, 1900, 146, 1925, 1, 256, 'B', 'B'},
    {CONTROL_SLIDER, 1, 146, 1900, 156, 1925, 1, 256, 'B', 'B'},
    {CONTROL_SLIDER, 2, 156, 1900, 166, 1925, 1, 256, 'B', 'B'},
    {CONTROL_SLIDER, 3, 167, 1900, 177, 1925, 1, 256, 'A', 'B'},
    {CONTROL_SLIDER, 4, 178, 1900, 188, 1925, 1, 256, 'A', 'B'},
    {CONTROL_PROGRESSBAR, 0, 350, 1885, 355, 1910, 1, 256, 'B', 'B'},
    {CONTROL_PROGRESSBAR, 1, 355, 1885, 360, 1910, 1, 256, 'B', 'B'},
    {CONTROL_PROGRESSBAR, 2, 360, 1885, 365, 1910, 1, 256, 'B', 'B'},
    {CONTROL_PROGRESSBAR, 3, 350, 1910, 355, 1935, 1, 256, 'B', 'B'},
    {CONTROL_PROGRESSBAR, 4, 355, 1910, 360, 1935, 1, 256, 'B', 'B'},
    {CONTROL_PROGRESSBAR, 5, 360, 1910, 365, 1935, 1, 256, 'B', 'B'},
    {CONTROL_SCROLLBAR, 0, 290, 1973, 315, 1998, 1, 256, 'D', 'B'},
    {CONTROL_SCROLLBAR, 1, 290, 1998, 315, 2023, 1, 256, 'D', 'B'},
    {CONTROL_SCROLLBAR, 2, 290, 2023, 315, 2048, 1, 256, 'D', 'B'},
    {CONTROL_SCROLLBAR, 3, 316, 1973, 341, 2048, 1, 256, 'A', 'B'},
    {CONTROL_EDITBOX, 0, 178, 1936, 188, 1946, 1, 5, 'A', 'A'},
    {CONTROL_EDITBOX, 1, 168, 1926, 178, 1936, 1, 5, 'A', 'A'},
    {CONTROL_EDITBOX, 2, 178, 1926, 188, 1936, 1, 5, 'A', 'A'},
    {CONTROL_EDITBOX, 3, 188, 1926, 198, 1936, 1, 5, 'A', 'A'},
    {CONTROL_EDITBOX, 4, 168, 1936, 178, 1946, 1, 5, 'A', 'A'},
    {CONTROL_EDITBOX, 5, 188, 1936, 198, 1946, 1, 5, 'A', 'A'},
    {CONTROL_EDITBOX, 6, 168, 1946, 178, 1956, 1, 5, 'A', 'A'},
    {CONTROL_EDITBOX, 7, 178, 1946, 188, 1956, 1, 5, 'A', 'A'},
    {CONTROL_EDITBOX, 8, 188, 1946, 198, 1956, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 0, 178, 1936, 188, 1946, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 1, 168, 1926, 178, 1936, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 2, 178, 1926, 188, 1936, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 3, 188, 1926, 198, 1936, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 4, 168, 1936, 178, 1946, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 5, 188, 1936, 198, 1946, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 6, 168, 1946, 178, 1956, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 7, 178, 1946, 188, 1956, 1, 5, 'A', 'A'},
    {CONTROL_MEMO, 8, 188, 1946, 198, 1956, 1, 5, 'A', 'A'},
    {CONTROL_LISTBOX, 0, 350, 1936, 375, 1961, 1, 5, 'A', 'D'},
    {CONTROL_LISTBOX, 1, 375, 1936, 400, 1961, 1, 5, 'A', 'D'},
    {CONTROL_LISTBOX, 2, 400, 1936, 425, 1961, 1, 5, 'A', 'D'},
    {CONTROL_LISTBOX, 3, 350, 1961, 375, 1986, 1, 5, 'A', 'D'},
    {CONTROL_LISTBOX, 4, 375, 1961, 400, 1986, 1, 5, 'A', 'D'},
    {CONTROL_LISTBOX, 5, 400, 1961, 425, 1986, 1, 5, 'A', 'D'},
    {CONTROL_LISTBOX, 6, 350, 1986, 375, 2011, 1, 5, 'A', 'D'},
    {CONTROL_LISTBOX, 7, 375, 1986, 400, 2011, 1, 5, 'A', 'D'},
    {CONTROL_LISTBOX, 8, 400, 1986, 425, 2011, 1, 0, 'A', 'B'},
    {CONTROL_LISTBOX, 9, 425, 1936, 450, 1961, 1, 0, 'A', 'B'},
    {CONTROL_LISTBOX, 10, 425, 1961, 450, 1986, 1, 0, 'A', 'C'},
    {CONTROL_LISTBOX, 11, 425, 1986, 450, 2011, 1, 0, 'A', 'C'},
    {CONTROL_LISTBOX, 12, 450, 1936, 475, 1961, 1, 0, 'A', 'B'},
    {CONTROL_LISTBOX, 13, 450, 1961, 475, 1986, 1, 0, 'A', 'C'},
    {CONTROL_LISTBOX, 14, 450, 1986, 475, 2011, 1, 0, 'A', 'C'},
    {CONTROL_LISTBOX, 15, 475, 1936, 500, 1961, 1, 0, 'A', 'B'},
    {CONTROL_LISTBOX, 16, 475, 1961, 500, 1986, 1, 0, 'A', 'C'},
    {CONTROL_LISTBOX, 17, 475, 1986, 500, 2011, 1, 0, 'A', 'C'},
    {CONTROL_LISTBOX, 18, 350, 2011, 375, 2036, 1, 0, 'A', 'C'},
    {CONTROL_LISTBOX, 19, 375, 2011, 400, 2036, 1, 0, 'A', 'C'},
    {CONTROL_FRAME, 0, 45, 1958, 90, 2003, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 1, 0, 1913, 45, 1958, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 2, 45, 1913, 90, 1958, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 3, 90, 1913, 135, 1958, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 4, 0, 1958, 45, 2003, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 5, 90, 1958, 135, 2003, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 6, 0, 2003, 45, 2048, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 7, 45, 2003, 90, 2048, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 8, 90, 2003, 135, 2048, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 9, 1160, 400, 1190, 430, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 10, 1130, 370, 1160, 400, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 11, 1160, 370, 1190, 400, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 12, 1190, 370, 1220, 400, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 13, 1130, 400, 1160, 430, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 14, 1190, 400, 1220, 430, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 15, 1130, 430, 1160, 460, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 16, 1160, 430, 1190, 460, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 17, 1190, 430, 1220, 460, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 18, 231, 1905, 241, 1915, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 19, 221, 1895, 231, 1905, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 20, 231, 1895, 241, 1905, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 21, 241, 1895, 251, 1905, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 22, 221, 1905, 231, 1915, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 23, 241, 1905, 251, 1915, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 24, 221, 1915, 231, 1925, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 25, 231, 1915, 241, 1925, 1, 5, 'A', 'A'},
    {CONTROL_FRAME, 26, 241, 1915, 251, 1925, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 0, 190, 1895, 200, 1905, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 1, 200, 1895, 210, 1905, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 2, 210, 1895, 220, 1905, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 3, 190, 1905, 200, 1915, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 4, 200, 1905, 210, 1915, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 5, 210, 1905, 220, 1915, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 6, 190, 1915, 200, 1925, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 7, 200, 1915, 210, 1925, 1, 5, 'A', 'A'},
    {CONTROL_TABFRAME, 8, 210, 1915, 220, 1925, 1, 4, 'A', 'B'},
    {CONTROL_TABFRAME, 9, 65, 1885, 75, 1905, 1, 4, 'A', 'D'},
    {CONTROL_TABFRAME, 10, 75, 1885, 85, 1905, 1, 4, 'A', 'D'},
    {CONTROL_TABFRAME, 11, 85, 1885, 95, 1905, 1, 4, 'A', 'D'},
    {CONTROL_TABFRAME, 12, 95, 1885, 105, 1905, 1, 4, 'A', 'C'},
    {CONTROL_TABFRAME, 13, 105, 1885, 115, 1905, 1, 4, 'A', 'C'},
    {CONTROL_TABFRAME, 14, 115, 1885, 125, 1905, 1, 4, 'A', 'C'},
};

// The sets differ only in the Disabled colour: A greys the picture, B keeps it white at alpha 0x46
// (70 of 255), C leaves it as in Normal, and D has alpha 0. Any other letter gives set A; rows
// marked '-' are not looked up here.
ColourSet textureSet(char k) {
  ColourSet s{{kWhite, kGreyDisabled, 0, kWhite, kWhite, kWhite}};
  if (k == 'B') s.c[STATE_DISABLED] = 0x46FFFFFFu;
  if (k == 'C') s.c[STATE_DISABLED] = kWhite;
  if (k == 'D') s.c[STATE_DISABLED] = 0x00FFFFFFu;
  return s;
}

// The colours are read from guiFontTable at the time of the call and end up in the dialog's
// elements. The table must therefore hold its final colours before a dialog is constructed; a
// later change does not reach the defaults already built.
ColourSet fontSet(char k) {
  const D3DCOLOR a = guiFontTable[1].colorA, b = guiFontTable[1].colorB, a4 = guiFontTable[3].colorA;
  switch (k) {
    case 'A':
      return {{a, kGreyDisabled, 0, b, b, a}};
    case 'B':
      return {{a, a, 0, b, b, b}};
    case 'C':
      return {{b, kGreyDisabled, 0, b, b, b}};
    case 'D':
      return {{a, kGreyDisabled, 0, a, a, a}};
    case 'E':
      return {{a, a, 0, a, a, a}};
    case 'F':
      return {{a, a, 0, a, b, b}};
    case 'G':
      return {{a, a, 0, a, a, kWhite}};
    default:
      return {{a4, a4, 0, a4, a4, kWhite}};  // 'H'
  }
}

// The focus is shared by all dialogs, so a dialog asks this before it treats the focused control
// as one of its own. Null belongs to nobody.
bool ownedBy(const CDXUTControl* c, const CDXUTDialog* d) { return c && c->dialog == d; }

// Limits how many dialogs one step of focus cycling may look through, because the links between
// dialogs need not form a closed ring.
constexpr int kMaxDialogChain = 1024;

}  // namespace

// ---- construction and contents

CDXUTDialog::CDXUTDialog() {
  fonts.reserve(5);
  initDefaultElements();
}

// The list holds raw pointers, so the controls have to be deleted explicitly; removeAllControls
// also clears the shared focus and the hint that could still point at them.
CDXUTDialog::~CDXUTDialog() { removeAllControls(); }

// Fonts go into slots with the same numbers as their guiFontTable entries, which is what lets the
// rows above name a font by table index. dialogFont records that slot in the table.
void CDXUTDialog::initDefaultElements() {
  setTexture(0, L"data\\gfx\\GUI.png");
  for (int i = 0; i < kGuiFonts; ++i) {
    sGuiFontEntry& f = guiFontTable[i];
    setFont(static_cast<unsigned>(i), f.face.c_str(), f.height, f.weight);
    f.dialogFont = i;
  }
  // The caption belongs to the dialog and not to a control, so its element is kept outside the
  // list keyed by control type. Assigning a fresh element first keeps a repeated call from
  // inheriting old values.
  captionElement = sElement{};
  captionElement.setTexture(0, RECT{17, 269, 241, 287});
  captionElement.setFont(1, kWhite, 260);
  captionElement.textureColor.init(kWhite, kGreyDisabled, 0);
  captionElement.fontColor.init(kWhite, kGreyDisabled, 0);
  captionElement.textureColor.blend(STATE_NORMAL, 10.0f, 0.7f);
  captionElement.fontColor.blend(STATE_NORMAL, 10.0f, 0.7f);

  for (const DefaultRow& row : kDefaults) {
    sElement e;
    e.texture = 0;
    e.font = row.font;
    e.textFormat = row.format;
    e.rcTexture = RECT{row.l, row.t, row.r, row.b};
    // A row marked '-' keeps the texture colours of a newly constructed element.
    if (row.tex != '-') applySet(e.textureColor, textureSet(row.tex));
    applySet(e.fontColor, fontSet(row.fnt));
    // The element is copied into the list, so passing the address of this loop's local is fine.
    setDefaultElement(row.type, row.index, &e);
  }
}

// The index is a slot of this dialog, and the slot stores the resource manager's node number.
// Slots skipped on the way are filled with -1: setting slot 3 of an empty list makes four slots,
// with 0 to 2 at -1. Setting a used slot again replaces its node number.
HRESULT CDXUTDialog::setFont(unsigned index, const wchar_t* face, int h, int weight) {
  if (fonts.size() <= index) fonts.resize(index + 1, -1);
  fonts[index] = getDialogResourceManager()->addFont(face, h, weight);
  return S_OK;
}

// Uses the same slot scheme as setFont, with -1 for a slot that has not been set.
HRESULT CDXUTDialog::setTexture(unsigned index, const wchar_t* file) {
  if (textures.size() <= index) textures.resize(index + 1, -1);
  textures[index] = getDialogResourceManager()->addTexture(file);
  return S_OK;
}

// Goes from the dialog's slot to the manager's node and then to its texture. Null means there is
// no such node or that the node holds no texture at the moment, so callers must check.
plat::Texture* CDXUTDialog::getTexture(unsigned index) {
  sTextureNode* n = getDialogResourceManager()->getTextureNode(textureNode(index));
  return n ? n->texture.get() : nullptr;
}

// Type and index together are unique in the list: a second call with the same pair overwrites the
// first entry. Controls receive defaults only in initControl, so call this before adding the
// controls that should get the new one.
HRESULT CDXUTDialog::setDefaultElement(unsigned controlType, unsigned elementIndex, const sElement* element) {
  if (!element) return E_INVALIDARG;
  for (auto& h : defaultElements)
    if (h->controlType == controlType && h->elementIndex == elementIndex) {
      h->element = *element;
      return S_OK;
    }
  // Each holder is allocated separately, so pointers given out by getDefaultElement stay valid
  // when the vector grows.
  defaultElements.push_back(
      std::make_unique<sElementHolder>(sElementHolder{controlType, elementIndex, *element}));
  return S_OK;
}

// Gives the stored default itself, not a copy, so writing through the pointer changes what
// controls added later receive. Null when the pair has no entry.
sElement* CDXUTDialog::getDefaultElement(unsigned controlType, unsigned elementIndex) {
  for (auto& h : defaultElements)
    if (h->controlType == controlType && h->elementIndex == elementIndex) return &h->element;
  return nullptr;
}

// Must run before the control is appended: the current size of the list is then exactly the
// position it will take. onInit comes last so that it finds the default elements already handed
// over.
HRESULT CDXUTDialog::initControl(CDXUTControl* control) {
  if (!control) return E_INVALIDARG;
  control->index = static_cast<int>(controls.size());
  for (auto& h : defaultElements)
    if (h->controlType == control->type) control->setElement(h->elementIndex, h->element);
  return control->onInit();
}

// The dialog pointer is set before initControl so that onInit can use it, but id, place and size
// are filled in only afterwards, so onInit cannot rely on them. If it fails, the control has not
// been listed yet and is deleted here; the caller must not touch it again. updateRects closes the
// sequence because it needs the final place and size.
HRESULT CDXUTDialog::addControl(CDXUTControl* control, int cid, int px, int py, int w, int h) {
  if (!control) return E_OUTOFMEMORY;
  control->dialog = this;
  HRESULT hr = initControl(control);
  if (FAILED(hr)) {
    delete control;
    return hr;
  }
  controls.push_back(control);
  controlRegistry().emplace(cid, control);
  control->controlId = cid;
  control->x = px;
  control->y = py;
  control->width = w;
  control->height = h;
  control->updateRects();
  return S_OK;
}

// An id without a layout entry is not an error: the control is added with the values of a
// default-constructed entry.
HRESULT CDXUTDialog::addControlFromLayout(CDXUTControl* control, int cid) {
  const sGuiLayoutEntry* e = guiLayoutEntry(cid);
  const sGuiLayoutEntry none;
  if (!e) e = &none;
  HRESULT hr = addControl(control, cid, e->x, e->y, e->width, e->height);
  // Only on success, because addControl has already deleted a control it refused.
  if (!FAILED(hr)) control->isDefault = false;
  return hr;
}

// Removes the first control with that id and ignores an unknown id. Focus is cleared whoever holds
// it, and this happens before the delete so that onFocusOut runs on a live object.
void CDXUTDialog::removeControl(int cid) {
  auto it =
      std::find_if(controls.begin(), controls.end(), [cid](CDXUTControl* c) { return c->controlId == cid; });
  if (it == controls.end()) return;
  clearFocus();
  CDXUTControl* c = *it;
  // Without this, the next mouse move would call onMouseLeave on a deleted control.
  if (mouseOverControl == c) {
    mouseOverControl = nullptr;
    hintBox().setControl(nullptr, true);
  }
  controls.erase(it);
  delete c;
  // Focus cycling uses index as the position in the list, so the gap must be closed: after
  // removing 1 from 0, 1, 2, the old 2 becomes 1.
  for (size_t i = 0; i < controls.size(); ++i) controls[i]->index = static_cast<int>(i);
}

// Focus is dropped only if a control of this dialog holds it, and without calling onFocusOut.
void CDXUTDialog::removeAllControls() {
  sGuiState& g = guiState();
  if (ownedBy(g.focusedControl, this)) g.focusedControl = nullptr;
  mouseOverControl = nullptr;
  hintBox().setControl(nullptr, true);
  std::vector<CDXUTControl*> doomed;
  // The list is emptied before the first delete, so a control's destructor that calls back into
  // the dialog finds no siblings that are already gone.
  doomed.swap(controls);
  for (CDXUTControl* c : doomed) delete c;
}

// The type must match as well as the id, so a caller can cast the result to the class of that
// type. Null when no control fits both.
CDXUTControl* CDXUTDialog::getControl(int cid, unsigned t) {
  for (CDXUTControl* c : controls)
    if (c->controlId == cid && c->type == t) return c;
  return nullptr;
}

CDXUTControl* CDXUTDialog::getControlById(int cid) {
  for (CDXUTControl* c : controls)
    if (c->controlId == cid) return c;
  return nullptr;
}

// Takes coordinates relative to the area below the caption. The search runs backwards because
// later controls are drawn over earlier ones. Hidden controls let the one beneath be found, but
// disabled ones are returned, so callers that act on the result must check enabled.
CDXUTControl* CDXUTDialog::getControlAtPoint(int px, int py) {
  if (!visible || minimized) return nullptr;
  for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    if ((*it)->containsPoint(px, py) && (*it)->visible) return *it;
  return nullptr;
}

void CDXUTDialog::setControlEnabled(int cid, bool on) {
  CDXUTControl* c = getControlById(cid);
  if (!c) return;
  // A control switched off under the pointer takes its hint along: the box would stay over
  // whatever is used next (the next hover shows a disabled control's hint again).
  if (!on && c->enabled && hintBox().control == c) hintBox().setControl(nullptr, true);
  c->setEnabled(on);
}

// ---- the simple controls' factories

HRESULT CDXUTDialog::addStatic(int cid, const wchar_t* text, int px, int py, int w, int h, bool isDefault,
                               CDXUTStatic** out) {
  HRESULT hr;
  CDXUTStatic* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->setText(text);
  c->isDefault = isDefault;
  // msgProc passes neither mouse nor keyboard input to a disabled control, so a static text stays
  // passive.
  c->setEnabled(false);
  return S_OK;
}

HRESULT CDXUTDialog::addStaticFromLayout(int cid, const wchar_t* text) {
  auto* c = new CDXUTStatic(this);
  HRESULT hr = addControlFromLayout(c, cid);
  // The control has already been deleted at this point if adding it failed.
  if (FAILED(hr)) return hr;
  c->setText(text);
  c->setEnabled(false);
  return S_OK;
}

HRESULT CDXUTDialog::addButton(int cid, const wchar_t* text, int px, int py, int w, int h, unsigned hotkey,
                               bool isDefault, CDXUTButton** out) {
  HRESULT hr;
  CDXUTButton* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->setText(text);
  // msgProc compares this with the key code of a key release. The default of 0 matches no real
  // key, so it means no hot key.
  c->hotkey = hotkey;
  c->isDefault = isDefault;
  return S_OK;
}

HRESULT CDXUTDialog::addButtonFromLayout(int cid, const wchar_t* text, const wchar_t* hint, unsigned hotkey) {
  auto* c = new CDXUTButton(this);
  HRESULT hr = addControlFromLayout(c, cid);
  if (FAILED(hr)) return hr;
  c->setText(text);
  c->hotkey = hotkey;
  c->setHint(hint);
  return S_OK;
}

// The atlas holds three pictures of equal height stacked downwards: disabled, normal, mouse over.
// The caller gives the top one and the others follow from its height: with top 100 and bottom 130,
// normal is 130 to 160 and mouse over 160 to 190.
HRESULT CDXUTDialog::addIcon(int cid, int srcLeft, int srcTop, int srcRight, int srcBottom, int px, int py,
                             int w, int h, unsigned hotkey, bool isDefault, CDXUTIcon** out) {
  HRESULT hr;
  CDXUTIcon* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  const int ph = srcBottom - srcTop;
  c->rcDisabled = RECT{srcLeft, srcTop, srcRight, srcBottom};
  c->rcNormal = RECT{srcLeft, srcTop + ph, srcRight, srcBottom + ph};
  c->rcMouseOver = RECT{srcLeft, srcTop + 2 * ph, srcRight, srcBottom + 2 * ph};
  c->hotkey = hotkey;
  c->isDefault = isDefault;
  return S_OK;
}

HRESULT CDXUTDialog::addImage(int cid, plat::Texture* texture, int srcLeft, int srcTop, int srcRight,
                              int srcBottom, int px, int py, int w, int h, unsigned hotkey, bool isDefault,
                              CDXUTImage** out) {
  HRESULT hr;
  CDXUTImage* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->texture = texture;
  c->rcSource = RECT{srcLeft, srcTop, srcRight, srcBottom};
  c->hotkey = hotkey;
  c->isDefault = isDefault;
  // A disabled control is skipped by the hot key search, so the hotkey given here answers only if
  // the image is enabled later.
  c->setEnabled(false);
  return S_OK;
}

HRESULT CDXUTDialog::addImageFromLayout(int cid, plat::Texture* texture, int srcLeft, int srcTop,
                                        int srcRight, int srcBottom, const wchar_t* hint, D3DCOLOR colour) {
  auto* c = new CDXUTImage(this);
  HRESULT hr = addControlFromLayout(c, cid);
  if (FAILED(hr)) return hr;
  c->texture = texture;
  c->rcSource = RECT{srcLeft, srcTop, srcRight, srcBottom};
  // The hint works although the image is disabled, because hovering does not look at the enabled
  // flag.
  c->setHint(hint);
  c->colour = colour;
  c->setEnabled(false);
  return S_OK;
}

// ---- state

void CDXUTDialog::enableMouseInput(bool on) {
  mouseInput = on;
  // With the mouse off, no further move reaches onMouseMove to take the hint away, so it is
  // removed here.
  if (!on) hintBox().setControl(nullptr, true);
}

// The hint box is shared, so it is cleared only when it shows this dialog's hovered control; a
// hint that belongs to another dialog stays.
void CDXUTDialog::setVisible(bool on) {
  if (!on && mouseOverControl && hintBox().control == mouseOverControl) hintBox().setControl(nullptr, true);
  visible = on;
}

void CDXUTDialog::setBackgroundColors(D3DCOLOR tl, D3DCOLOR tr, D3DCOLOR bl, D3DCOLOR br) {
  colorTopLeft = tl;
  colorTopRight = tr;
  colorBottomLeft = bl;
  colorBottomRight = br;
}

// Null gives an empty caption, and longer text is cut to 255 characters.
void CDXUTDialog::setCaptionText(const wchar_t* text) {
  caption = text ? text : L"";
  if (caption.size() > 255) caption.resize(255);
}

// Focus is taken from whichever dialog holds it. The leave and focus-out handlers run while the
// pointers are still set, and the default control is focused last, after the controls have
// refreshed themselves.
void CDXUTDialog::refresh() {
  sGuiState& g = guiState();
  if (g.focusedControl) g.focusedControl->onFocusOut();
  if (mouseOverControl) mouseOverControl->onMouseLeave();
  g.focusedControl = nullptr;
  mouseOverControl = nullptr;
  hintBox().setControl(nullptr, true);
  for (CDXUTControl* c : controls) c->refresh();
  if (keyboardInput) focusDefaultControl();
}

// Null links the dialog to itself, a ring of one. Only these two pointers change and former
// neighbours keep their links, so a closed ring of three dialogs takes three calls, the last one
// linking back to the first.
void CDXUTDialog::setNextDialog(CDXUTDialog* next) {
  if (!next) next = this;
  nextDialog = next;
  next->prevDialog = this;
}

// ---- events and focus

void CDXUTDialog::sendEvent(unsigned event, bool triggeredByUser, CDXUTControl* control, bool playSound) {
  // User events play their sound and then go to the callback; events raised by the program are
  // silent and are delivered only when nonUserEvents is on. A missing control is reported as id 0.
  // The callback is the last step, so nothing here touches the control after it.
  if (!callback) return;
  if (triggeredByUser) {
    if (playSound) playGuiEventSound(event, control ? control->controlId : 0, control);
    callback(event, control ? control->controlId : 0, control);
    return;
  }
  if (nonUserEvents) callback(event, control ? control->controlId : 0, control);
}

// Does nothing if the control already has the focus, so its handlers do not run twice. onFocusIn
// runs before focusedControl is updated, so during that call the shared state still names the
// previous holder.
void CDXUTDialog::requestFocus(CDXUTControl* control) {
  sGuiState& g = guiState();
  if (!control || g.focusedControl == control || !control->canHaveFocus()) return;
  if (g.focusedControl) g.focusedControl->onFocusOut();
  control->onFocusIn();
  g.focusedControl = control;
}

// Works across dialogs, whichever owns the focused control, and also gives up the mouse capture.
void CDXUTDialog::clearFocus() {
  sGuiState& g = guiState();
  if (g.focusedControl) {
    g.focusedControl->onFocusOut();
    g.focusedControl = nullptr;
  }
  plat::setMouseCapture(false);
}

// Takes the first control flagged as default, without asking canHaveFocus. If none is flagged, the
// present focus stays untouched.
void CDXUTDialog::focusDefaultControl() {
  for (CDXUTControl* c : controls)
    if (c->isDefault) {
      clearFocus();
      guiState().focusedControl = c;
      c->onFocusIn();
      return;
    }
}

// Starts from the control's own dialog and not from the caller's, so repeated calls can walk
// through several linked dialogs. Returns the same control if the walk finds no other.
CDXUTControl* CDXUTDialog::nextControl(CDXUTControl* control) {
  CDXUTDialog* d = control->dialog;
  const size_t i = static_cast<size_t>(control->index) + 1;
  if (i < d->controls.size()) return d->controls[i];
  // After the last: the first control of the following dialogs that have any. The chain need
  // not lead back here, so the walk is bounded.
  CDXUTDialog* n = d->nextDialog ? d->nextDialog : d;
  for (int step = 0; step < kMaxDialogChain; ++step, n = n->nextDialog ? n->nextDialog : n) {
    if (!n->controls.empty()) return n->controls.front();
    if (n == d) break;
  }
  return control;
}

// Mirror of nextControl: from index 0 it goes to the last control of the nearest previous dialog
// that has any.
CDXUTControl* CDXUTDialog::prevControl(CDXUTControl* control) {
  CDXUTDialog* d = control->dialog;
  if (control->index > 0) return d->controls[control->index - 1];
  CDXUTDialog* p = d->prevDialog ? d->prevDialog : d;
  for (int step = 0; step < kMaxDialogChain; ++step, p = p->prevDialog ? p->prevDialog : p) {
    if (!p->controls.empty()) return p->controls.back();
    if (p == d) break;
  }
  return control;
}

// Acts only when the focus is in this dialog, but may move it into a linked one that accepts
// keyboard input. Controls that refuse focus are stepped over: with 0, 1, 2 and 1 refusing,
// forward from 0 lands on 2. Coming back to the start leaves the focus as it was; the step limit
// covers chains that do not return there.
void CDXUTDialog::onCycleFocus(bool forward) {
  sGuiState& g = guiState();
  CDXUTControl* start = g.focusedControl;
  if (!ownedBy(start, this)) return;
  CDXUTControl* c = start;
  for (int i = 0; i < 0xFFFF; ++i) {
    c = forward ? nextControl(c) : prevControl(c);
    if (c == start) return;
    if (c->dialog->keyboardInput && c->canHaveFocus()) {
      if (g.focusedControl) g.focusedControl->onFocusOut();
      g.focusedControl = c;
      c->onFocusIn();
      return;
    }
  }
}

// ---- messages

bool CDXUTDialog::msgProc(unsigned msg, WParam wParam, LParam lParam) {
  // Returns true when the message has been used up. The order of the stages matters, since each
  // one can keep the message from those after it.
  sGuiState& g = guiState();
  const int px = plat::xFromLParam(lParam), py = plat::yFromLParam(lParam);
  // For other messages lParam does not carry a position, so px and py count only when this is
  // true.
  const bool mouseMsg = msg >= plat::WM_MOUSEFIRST && msg <= plat::WM_MOUSELAST;

  // Layout drag of a movable control under the pointer, in 5-pixel steps.
  if (mouseOverControl && mouseOverControl->dialog == this && mouseOverControl->movable) {
    if (msg == plat::WM_LBUTTONDOWN) {
      // The press only sets the anchor and is not used up, so the control still receives it as a
      // normal click.
      if (g.dragAnchorX == 0) {
        g.dragAnchorX = px;
        g.dragAnchorY = py;
      }
    } else if (msg == plat::WM_LBUTTONUP) {
      g.dragAnchorX = 0;
      g.dragAnchorY = 0;
      // The release that ends a drag is consumed, so the control does not take it as the end of a
      // click.
      if (g.controlDragging) {
        g.controlDragging = false;
        return true;
      }
    } else if (msg == plat::WM_MOUSEMOVE && g.dragAnchorX != 0) {
      // Division cuts towards zero, giving multiples of 5, and a drag starts only beyond 5. An
      // offset of 9 gives 5 and does nothing; 10 gives 10 and starts it. From then on every full 5
      // pixels count.
      const int dx = 5 * ((px - g.dragAnchorX) / 5), dy = 5 * ((py - g.dragAnchorY) / 5);
      if (g.controlDragging || dx < -5 || dx > 5 || dy < -5 || dy > 5) {
        g.controlDragging = true;
        mouseOverControl->moveBy(dx, dy);
        // The anchor advances by the distance applied, not to the pointer, so the remainder is
        // kept: an offset of 13 moves 10 and leaves 3 for the next message.
        g.dragAnchorX += dx;
        g.dragAnchorY += dy;
        return true;
      }
    }
  }

  if (!visible) return false;

  if (hasCaption) {
    const bool inCaption = px >= x && px < x + width && py >= y && py < y + captionHeight;
    // Windows can report the second press of a quick pair as a double click instead of a button
    // down, so both must start the press here.
    if ((msg == plat::WM_LBUTTONDOWN || msg == plat::WM_LBUTTONDBLCLK) && inCaption) {
      g.captionDragging = true;
      plat::setMouseCapture(true);
      return true;
    }
    // Press and release must both fall in the caption to toggle minimized. This stands before the
    // minimized test below, otherwise a minimized dialog could not be restored.
    if (msg == plat::WM_LBUTTONUP && inCaption && g.captionDragging) {
      plat::setMouseCapture(false);
      minimized = !minimized;
      g.captionDragging = false;
      return true;
    }
  }

  if (minimized) return false;

  // Null when another dialog owns the focus. The focused control sees the raw message first,
  // whatever its kind, unless it is disabled.
  CDXUTControl* focused = ownedBy(g.focusedControl, this) ? g.focusedControl : nullptr;
  if (focused && focused->enabled && focused->msgProc(msg, wParam, lParam)) return true;

  switch (msg) {
    case plat::WM_ACTIVATEAPP:
      // A non-zero wParam means the application became active. The control is only notified and
      // focusedControl is kept, so the focus returns with the application. The message is not
      // consumed, so others can react too.
      if (focused && focused->enabled) {
        if (wParam)
          focused->onFocusIn();
        else
          focused->onFocusOut();
      }
      return false;
    case plat::WM_KEYDOWN:
    case plat::WM_KEYUP:
    case plat::WM_SYSKEYDOWN:
    case plat::WM_SYSKEYUP: {
      if (!keyboardInput) return false;
      if (focused && focused->enabled && focused->handleKeyboard(msg, wParam, lParam)) return true;
      if (msg == plat::WM_KEYUP) {
        // Hot keys fire on the key's release, never while an edit box has the focus.
        if (g.focusedControl && g.focusedControl->type == CONTROL_EDITBOX) return false;
        for (CDXUTControl* c : controls)
          if (c->visible && c->enabled && c->hotkey == wParam) {
            c->onHotkey();
            return true;
          }
        return false;
      }
      if (msg == plat::WM_KEYDOWN) {
        switch (wParam) {
          case plat::VK_TAB:
            // Tab with nothing focused picks the default control; otherwise it cycles, backwards
            // with Shift. It is consumed in either case.
            if (!g.focusedControl)
              focusDefaultControl();
            else
              onCycleFocus(!plat::isKeyDown(plat::VK_SHIFT));
            return true;
          case plat::VK_LEFT:
          case plat::VK_UP:
            // Arrows get here only if the focused control did not use them itself. With no focus
            // they are passed on for others to handle.
            if (!g.focusedControl) return false;
            onCycleFocus(false);
            return true;
          case plat::VK_RIGHT:
          case plat::VK_DOWN:
            if (!g.focusedControl) return false;
            onCycleFocus(true);
            return true;
          default:
            return false;
        }
      }
      return false;
    }
    default:
      break;
  }

  if (mouseMsg) {
    if (!mouseInput) return false;
    // Converts to the coordinates controls use, with the origin below the caption. For a dialog at
    // 100, 50 with an 18-pixel caption, the pointer at 130, 90 becomes 30, 22.
    const int rx = px - x, ry = py - y - (hasCaption ? captionHeight : 0);
    // The focused control is asked before the one under the pointer, so it can keep following the
    // mouse outside its own rectangle.
    if (focused && focused->enabled && focused->handleMouse(msg, rx, ry, wParam, lParam)) return true;
    CDXUTControl* under = getControlAtPoint(rx, ry);
    if (under && under->enabled) {
      if (under->handleMouse(msg, rx, ry, wParam, lParam)) return true;
    } else if (msg == plat::WM_LBUTTONDOWN) {
      // A press on empty space or on a disabled control takes the focus from this dialog's control
      // but is not consumed.
      if (focused) {
        focused->onFocusOut();
        g.focusedControl = nullptr;
      }
      return false;
    }
    // Only moves that no control consumed update the hover, and they are passed on afterwards.
    if (msg == plat::WM_MOUSEMOVE) onMouseMove(rx, ry);
    return false;
  }
  return false;
}

void CDXUTDialog::onMouseMove(int px, int py) {
  // msgProc moves mouseOverControl during a layout drag, so the hovered control must not change
  // until the drag ends.
  if (guiState().controlDragging) return;
  CDXUTControl* c = getControlAtPoint(px, py);
  // Handlers run only on a change, which keeps enter and leave calls paired. A null result is a
  // change as well: the old control is left and its hint is taken away.
  if (c == mouseOverControl) return;
  if (mouseOverControl) {
    mouseOverControl->onMouseLeave();
    hintBox().setControl(nullptr, true);
  }
  mouseOverControl = c;
  if (c) {
    c->onMouseEnter();
    hintBox().setControl(c, false);
  }
}

}  // namespace vh
