/*
 * Edits the current country's convoy orders directly in the convoys manager's vector; there is no
 * working copy and no cancel. Each edit checks the selection, changes the vector and then rebuilds
 * the list, and updateControls brings the buttons, radio buttons and slider in line with the
 * selected row. Selection is held as an index, while convoy ids are used to find the row again
 * after a rebuild. A new convoy is ordered on the map: the dialog hides itself, the two port nodes
 * are kept in static members, and createConvoyFromMap turns them into an order.
 */
#include "dialogs/convoys_dialog.h"

#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/management_common.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "gui/texture_slot.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "turn/convoys.h"
#include "world/city.h"

namespace vh {

// Static, so these values are shared by all instances and outlive the dialog; the constructor sets
// them afresh.
cCountry* cDialogKonwojow::country = nullptr;
int cDialogKonwojow::selectedIndex = -1;
// Zero means that no node is picked yet; createConvoyFromMap needs both above zero.
int cDialogKonwojow::departureNodeId = 0;
int cDialogKonwojow::destinationNodeId = 0;

namespace {
constexpr int kPicture = 941, kTitle = 942, kListLabel = 943, kList = 944, kNew = 945, kUp = 946, kDown = 947,
              kDelete = 950, kTypeLabel = 951, kProduction = 952, kSupply = 953, kValueText = 954,
              kSlider = 955, kAuto = 956, kExit = 957;

cConvoysManager* manager() {
  cGra* g = gGame();
  return g ? g->convoys.get() : nullptr;
}

CDXUTSlider* sliderOf(CDXUTDialog& d) {
  return static_cast<CDXUTSlider*>(d.getControl(kSlider, CONTROL_SLIDER));
}
}  // namespace

// The country is set first because convoys(), and through it the filling of the list, depends on
// it.
cDialogKonwojow::cDialogKonwojow()
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height) {
  cGra* g = gGame();
  country = g ? g->temp.currentCountry : nullptr;
  const sGuiLayoutEntry pic = layoutOf(kPicture);
  // Keeps the picture square and centred in its layout area: an area of 200 by 150 gives a side of
  // 150, moved 25 to the right and 0 down.
  const int side = std::min(pic.width, pic.height);
  dialog.addImage(kPicture, globalTextureSlot(kSlotAtlas).texture.get(), 1898, 1898, 2048, 2048,
                  pic.x + (pic.width - side) / 2, pic.y + (pic.height - side) / 2, side, side);
  dialog.addStaticFromLayout(kTitle, stringBase().getText("convoys_title"));
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  dialog.addStaticFromLayout(kListLabel, stringBase().getText("convoys_list"));
  dialog.addListBoxFromLayout(kList, 0);
  if (CDXUTListBox* list = listBoxOf(dialog, kList))
    list->setColumns(stringBase().getText("convoys_list_columns"), {30, 30, 30, 10});
  auto button = [this](int id, const char* key, const char* hint) {
    dialog.addButtonFromLayout(id, stringBase().getText(key), stringBase().getText(hint), 0);
  };
  button(kNew, "convoys_new", "convoys_new_hint");
  button(kUp, "convoys_moveup", "convoys_moveup_hint_no_selection");
  button(kDown, "convoys_movedown", "convoys_movedown_hint_no_selection");
  button(kDelete, "convoys_delete", "convoys_delete_hint_no_selection");
  dialog.addStaticFromLayout(kTypeLabel, stringBase().getText("convoys_type"));
  dialog.addRadioButtonFromLayout(kProduction, 1, stringBase().getText("convoys_type_pp"),
                                  stringBase().getText("convoys_type_pp_hint"), false);
  dialog.addRadioButtonFromLayout(kSupply, 1, stringBase().getText("convoys_type_supply"),
                                  stringBase().getText("convoys_type_supply_hint"), false);
  dialog.addStaticFromLayout(kValueText, L"");
  // These limits are only a start; updateControls sets the real range once a convoy is selected.
  dialog.addSliderFromLayout(kSlider, 0, 300, 150);
  button(kAuto, "convoys_auto", "convoys_auto");
  button(kExit, "convoys_exit", "convoys_exit_hint");
  selectedIndex = -1;
  departureNodeId = destinationNodeId = 0;
  // Filling with -1 selects nothing and so does not reach updateControls; the call after it is
  // what disables the controls that need a selection.
  fillConvoyList(-1);
  updateControls();
}

// Points to the manager's own vector, so changes made through it are changes to the game. It is
// fetched anew for each operation and is null without a manager or country.
std::vector<cKonwoj>* cDialogKonwojow::convoys() const {
  cConvoysManager* m = manager();
  return m && country ? m->of(country->id) : nullptr;
}

// The limit comes from the departure port alone; the arrival port plays no part. With 50 per size
// step and a port of size 3 it is 150. The kind is a separate argument because each kind has its
// own capacity constant.
int cDialogKonwojow::maxValue(const cKonwoj& convoy, int kind) const {
  if (!country) return 0;
  const int perSize =
      country->consts.getInt(kind == CK_RESOURCES ? kSlot_PortCapacity_ProductionPointsPerOnePortSize
                                                  : kSlot_PortCapacity_SupplyPerOnePortSize);
  return perSize * convoy.departurePortSize;
}

// Rebuilds the rows and then selects the convoy with the given id. With -1, or with no convoys,
// selectedIndex and the controls are left alone, so such callers must clear the selection and call
// updateControls themselves.
void cDialogKonwojow::fillConvoyList(int convoyId) {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  std::vector<cKonwoj>* all = convoys();
  if (!list) return;
  list->removeAllItems();
  if (!all) return;
  for (size_t i = 0; i < all->size(); ++i) {
    const cKonwoj& c = (*all)[i];
    // A convoy whose port pointer is null gets an empty cell in place of the name.
    list->addItem(
        wformat(L"%s;%s;%s;%i", cellText(c.departure ? c.departure->name : std::wstring()),
                cellText(c.arrival ? c.arrival->name : std::wstring()),
                textOf(c.kind == CK_RESOURCES ? "convoys_type_production" : "convoys_type_supply"), c.value)
            .c_str(),
        rowData(static_cast<int>(i)));
  }
  if (convoyId == -1 || all->empty()) return;
  // An id that is not in the list falls back to the first row.
  int row = 0;
  for (size_t i = 0; i < all->size(); ++i)
    if ((*all)[i].id == convoyId) row = static_cast<int>(i);
  selectIndex(row);
}

// The one place that turns a requested row into a selection: with 3 convoys, 0 to 2 are accepted
// and everything else becomes -1, which disables the controls.
void cDialogKonwojow::selectIndex(int index) {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  std::vector<cKonwoj>* all = convoys();
  const int n = all ? static_cast<int>(all->size()) : 0;
  selectedIndex = index >= 0 && index < n ? index : -1;
  if (list && selectedIndex >= 0) list->selectItem(selectedIndex, false);
  updateControls();
}

void cDialogKonwojow::updateControls() {
  std::vector<cKonwoj>* all = convoys();
  const int n = all ? static_cast<int>(all->size()) : 0;
  // The vector may have shrunk since the index was set; this check keeps the access below within
  // bounds.
  if (selectedIndex >= n) selectedIndex = -1;
  auto* production = dynamic_cast<CDXUTRadioButton*>(dialog.getControlById(kProduction));
  auto* supply = dynamic_cast<CDXUTRadioButton*>(dialog.getControlById(kSupply));
  CDXUTSlider* slider = sliderOf(dialog);
  if (selectedIndex < 0) {
    enableWithKey(dialog, kDelete, false, "convoys_delete_hint_no_selection");
    // Without a selection neither kind may look chosen, so both radio buttons are cleared as well
    // as disabled.
    for (CDXUTRadioButton* r : {production, supply})
      if (r) {
        r->setEnabled(false);
        r->setCheckedInternal(false, false, false, false);
      }
    if (slider) slider->setEnabled(false);
    setControlVisible(dialog, kValueText, false);
    enableWithKey(dialog, kUp, false, "convoys_moveup_hint_no_selection");
    enableWithKey(dialog, kDown, false, "convoys_movedown_hint_no_selection");
    return;
  }
  // An index that gets this far is below n, so n is above zero and all cannot be null.
  const cKonwoj& c = (*all)[static_cast<size_t>(selectedIndex)];
  enableWithKey(dialog, kDelete, true, "convoys_delete_hint");
  if (production) {
    production->setEnabled(true);
    production->setCheckedInternal(c.kind == CK_RESOURCES, false, false, false);
  }
  if (supply) {
    supply->setEnabled(true);
    supply->setCheckedInternal(c.kind != CK_RESOURCES, false, false, false);
  }
  if (slider) {
    slider->setEnabled(true);
    // The range goes before the value, so that the value is placed against this convoy's maximum
    // and not against the range left by the row shown earlier.
    slider->setRange(0, maxValue(c, c.kind));
    slider->setValueInternal(c.value, false, false);
  }
  setStaticText(dialog, kValueText, formatText("convoys_value_%i", c.value));
  setControlVisible(dialog, kValueText, true);
  // The disabled buttons say why: the first row cannot go up and the last cannot go down. A single
  // convoy is both, so both buttons are off.
  if (selectedIndex > 0)
    enableWithKey(dialog, kUp, true, "convoys_moveup_hint");
  else
    enableWithKey(dialog, kUp, false, "convoys_moveup_hint_is_topmost");
  if (selectedIndex < n - 1)
    enableWithKey(dialog, kDown, true, "convoys_movedown_hint");
  else
    enableWithKey(dialog, kDown, false, "convoys_movedown_hint_is_bottommost");
}

// Swaps the selected convoy with its neighbour, -1 for up and 1 for down. A move past either end
// does nothing.
void cDialogKonwojow::moveSelected(int by) {
  std::vector<cKonwoj>* all = convoys();
  if (!all || selectedIndex < 0 || selectedIndex >= static_cast<int>(all->size())) return;
  const int to = selectedIndex + by;
  if (to < 0 || to >= static_cast<int>(all->size())) return;
  std::swap((*all)[static_cast<size_t>(selectedIndex)], (*all)[static_cast<size_t>(to)]);
  // The id is read after the swap, from the new position, so the selection follows the convoy:
  // moving row 2 up leaves row 1 selected.
  const int id = (*all)[static_cast<size_t>(to)].id;
  fillConvoyList(id);
}

void cDialogKonwojow::deleteSelected() {
  std::vector<cKonwoj>* all = convoys();
  if (!all || selectedIndex < 0 || selectedIndex >= static_cast<int>(all->size())) return;
  all->erase(all->begin() + selectedIndex);
  // Cleared by hand, because fillConvoyList(-1) keeps the index and it would then point at the
  // convoy that moved up into the gap.
  selectedIndex = -1;
  fillConvoyList(-1);
  updateControls();
}

// Everything other than CK_RESOURCES is stored as CK_SUPPLY.
void cDialogKonwojow::setKind(int kind) {
  std::vector<cKonwoj>* all = convoys();
  if (!all || selectedIndex < 0 || selectedIndex >= static_cast<int>(all->size())) return;
  cKonwoj& c = (*all)[static_cast<size_t>(selectedIndex)];
  c.kind = kind == CK_RESOURCES ? CK_RESOURCES : CK_SUPPLY;
  // The two kinds have different capacities, so the old amount is dropped and the convoy starts at
  // the full limit of its new kind.
  c.value = maxValue(c, c.kind);
  fillConvoyList(c.id);
}

void cDialogKonwojow::setValue(int value) {
  std::vector<cKonwoj>* all = convoys();
  if (!all || selectedIndex < 0 || selectedIndex >= static_cast<int>(all->size())) return;
  cKonwoj& c = (*all)[static_cast<size_t>(selectedIndex)];
  // std::clamp needs an upper limit not below the lower one, so the capacity constant and port
  // size must not be negative. With a limit of 150, a value of 200 is stored as 150.
  c.value = std::clamp(value, 0, maxValue(c, c.kind));
  // The rebuild also refreshes the value column, the text and the slider through selectIndex.
  fillConvoyList(c.id);
}

// Finishes what beginConvoyOnMap started. A negative id means that no convoy was made, and the
// list then stays as it was.
void cDialogKonwojow::createConvoyFromMap() {
  cConvoysManager* m = manager();
  if (m && country && departureNodeId > 0 && destinationNodeId > 0) {
    const int id = m->createConvoyBetweenNodes(departureNodeId, destinationNodeId, country->id);
    logLine(L"Player action: new convoy %i from node %i to node %i", id, departureNodeId, destinationNodeId);
    if (id >= 0) {
      fillConvoyList(id);
      updateControls();
    }
  }
  // Cleared on success and failure alike, so the next order cannot reuse an old port.
  departureNodeId = destinationNodeId = 0;
}

// The dialog steps aside for the pick of the departure port; with no port to mark it stays and
// says why no convoy can be ordered.
void cDialogKonwojow::beginConvoyOnMap() {
  cConvoysManager* m = manager();
  cGra* g = gGame();
  departureNodeId = destinationNodeId = 0;
  if (!m || !g || !country) return;
  // The return value is the number of ports marked; zero leaves the player nothing to pick.
  if (m->markPortNodesOfCountry(*country) == 0) {
    dialogStack().pushDialog(
        new cDialogTekstowy(std::wstring(stringBase().getText("convoys_no_departure_port")),
                            std::wstring(stringBase().getText("convoys_title"))),
        0);
    return;
  }
  // Hidden and not closed, so the dialog still exists while the player picks on the map.
  setVisible(false);
  g->beginPicking(14);
}

void cDialogKonwojow::onGuiEvent(int, int controlId, CDXUTControl*) {
  switch (controlId) {
    case kExit:
      closeTopDialog();
      break;
    case kList: {
      CDXUTListBox* list = listBoxOf(dialog, kList);
      std::vector<cKonwoj>* all = convoys();
      const int n = all ? static_cast<int>(all->size()) : 0;
      // The list's selection is translated to a convoy index first; without a list the selection
      // is cleared.
      selectIndex(list ? rowIndex(list, list->getSelectedIndex(), n) : -1);
      break;
    }
    case kUp:
      moveSelected(-1);
      break;
    case kDown:
      moveSelected(1);
      break;
    case kAuto:
      // Planning may change the country's convoys, so an index from before could mean another one;
      // the selection is dropped and the list read again.
      if (country) country->planAutomaticConvoys();
      selectedIndex = -1;
      fillConvoyList(-1);
      updateControls();
      break;
    case kDelete:
      deleteSelected();
      break;
    case kSlider:
      if (CDXUTSlider* s = sliderOf(dialog)) setValue(s->getValue());
      break;
    case kSupply:
      setKind(CK_SUPPLY);
      break;
    case kProduction:
      setKind(CK_RESOURCES);
      break;
    case kNew:
      beginConvoyOnMap();
      break;
    default:
      break;
  }
}

void cDialogKonwojow::onKeyboard(unsigned key, bool keyDown, bool) {
  // Only Escape closes here; Enter has no effect in this handler.
  if (keyDown && key == plat::VK_ESCAPE) closeTopDialog();
}

}  // namespace vh
