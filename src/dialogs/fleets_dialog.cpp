/*
 * Runs the window for the current country's fleets in one sea node. A refresh flows one way:
 * fillFleetList rebuilds the fleet rows, updateFleetSelection reads the selection back and sets
 * the fleet controls, fillShipList lists a single fleet's ships, and updateShipSelection decides
 * which ship buttons are offered. List rows carry indices into fleetRows and shipRows, so these
 * vectors must be rebuilt together with their lists. Selected ships are also marked in the model,
 * and the marks tell fleet splitting and transfers what to take. Work that needs a child dialog is
 * noted in pendingAction and finished by onResume.
 */
#include "dialogs/fleets_dialog.h"

#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/management_common.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_dialogs.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

// The constructor sets this and the destructor clears it, but only while it still points at the
// dialog being destroyed, so a newer dialog's entry survives the end of an older one.
cDialogFlot* cDialogFlot::open = nullptr;

namespace {
constexpr int kFleetsTitle = 551, kFleetsPicture = 552, kFleetsLabel = 553, kFleets = 555, kRenameFleet = 556,
              kMoveFleet = 557, kActive = 558, kFormationLabel = 559, kRegular = 560, kRaiders = 561,
              kShipsLabel = 562, kShipsHint = 563, kShips = 564, kNewFleet = 566, kMoveShips = 567,
              kRenameShip = 568, kCommander = 569, kRepair = 570, kDisband = 571, kUnload = 572, kRecon = 573,
              kAttackHex = 574, kBombard = 575, kTransportedLabel = 576, kTransported = 577, kClose = 578;
// Comes from the disband question, whose owner is set to this dialog. It lies outside this
// dialog's own ids, 551 to 578, so the one switch in onGuiEvent can handle both.
constexpr int kConfirmYes = 705;
// These are switched off together when no ship is selected. A new ship button has to be added here
// as well as to updateShipSelection, or it keeps its last state when the selection becomes empty.
constexpr int kShipButtons[] = {kNewFleet, kMoveShips, kRenameShip, kCommander, kRepair,
                                kDisband,  kUnload,    kRecon,      kAttackHex, kBombard};

// Without a stack (tools) the fallback frees the dialog: nothing shows it.
void pushChild(cDialog* child) { dialogStack().pushDialog(child, 0); }

template <class V, class T>
bool contains(const V& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

bool fleetExists(const cFleet* f) {
  // Only addresses are compared and f is never dereferenced, so the question can be asked about a
  // pointer whose fleet may already be gone.
  cModel* m = gModel();
  return m && f &&
         std::any_of(m->fleets.begin(), m->fleets.end(), [f](const auto& p) { return p.get() == f; });
}

// The selected rows of a multi-selection list, checked against the rows' own list.
std::vector<int> selectedIndices(CDXUTListBox* list, int count) {
  std::vector<int> out;
  if (!list) return out;
  // Starting from -1 gives the first selected row, and passing a row back gives the next one until
  // a negative answer ends the walk. Sorting can separate a row's place from its index, so
  // rowIndex translates it: the fleet at fleetRows[2] is still found when its row stands first.
  for (int row = list->getSelectedIndex(-1); row >= 0; row = list->getSelectedIndex(row)) {
    const int i = rowIndex(list, row, count);
    if (i >= 0) out.push_back(i);
  }
  return out;
}

void setRowSelected(CDXUTListBox* list, int row, bool on) {
  // Rows out of range and a missing list are ignored. Only the item's flag changes, not
  // list->selected, so callers that need a current row set that themselves, and they run the
  // selection update afterwards.
  if (sListBoxItem* item = list && row >= 0 && row < list->getSize() ? list->getItem(row) : nullptr)
    item->selected = on;
}
}  // namespace

cDialogFlot::cDialogFlot(int seaNodeId)
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height),
      nodeId(seaNodeId) {
  open = this;
  // The node may be missing, in which case the title is formatted with an empty name.
  const sWezelGrafuMorz* n = node();
  dialog.addStaticFromLayout(kFleetsTitle, formatText("fleets_title", n ? n->name : std::wstring()).c_str());
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kFleetsTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  const sGuiLayoutEntry pic = layoutOf(kFleetsPicture);
  dialog.addImage(kFleetsPicture, nullptr, 0, 0, 256, 128, pic.x, pic.y, pic.width, pic.height);
  dialog.addStaticFromLayout(kFleetsLabel, stringBase().getText("fleets_fleets_list"));
  dialog.addListBoxFromLayout(kFleets, CDXUTListBox::STYLE_MULTISELECTION);
  if (CDXUTListBox* l = listBoxOf(dialog, kFleets)) {
    // Wider than the 28 and 15 per cent of old: the longest fleet names and "100% (40/40)" at
    // the game's font.
    l->setColumns(stringBase().getText("fleets_list_fleets_columns"), {33, 5, 16, 10, 14, 12, 2, 8});
    // The strength cell needs its leading number compared: as text, "100% (40/40)" would sort
    // before "20% (8/40)".
    l->setColumnSortTypes({SORT_TEXT, SORT_INTEGER, SORT_LEADING_INTEGER, SORT_DECIMAL, SORT_TEXT, SORT_TEXT,
                           SORT_TEXT, SORT_INTEGER});
  }
  auto button = [this](int id, const char* key, const char* hint) {
    dialog.addButtonFromLayout(id, stringBase().getText(key), stringBase().getText(hint), 0);
  };
  button(kRenameFleet, "fleets_rename_fleet", "fleets_rename_fleet_hint");
  button(kMoveFleet, "fleets_move_fleet", "fleets_move_fleet_hint");
  dialog.addCheckBoxFromLayout(kActive, stringBase().getText("fleets_active"),
                               stringBase().getText("fleets_active_hint"), false);
  dialog.addStaticFromLayout(kFormationLabel, stringBase().getText("fleets_formation"));
  dialog.addRadioButtonFromLayout(kRegular, 1, stringBase().getText("fleets_regular"), L"", false);
  dialog.addRadioButtonFromLayout(kRaiders, 1, stringBase().getText("fleets_raiders"), L"", false);
  dialog.addStaticFromLayout(kShipsLabel, stringBase().getText("fleets_units_list"));
  dialog.addStaticFromLayout(kShipsHint, stringBase().getText("fleets_units_list_hint"));
  dialog.addListBoxFromLayout(kShips, CDXUTListBox::STYLE_MULTISELECTION);
  if (CDXUTListBox* l = listBoxOf(dialog, kShips)) {
    // Six columns, again adding up to 100, matching the fields that fillShipList writes.
    l->setColumns(stringBase().getText("fleets_list_units_columns"), {30, 20, 15, 23, 2, 10});
    l->setColumnSortTypes({SORT_TEXT, SORT_LEADING_INTEGER, SORT_DECIMAL, SORT_TEXT, SORT_TEXT, SORT_TEXT});
  }
  button(kNewFleet, "fleets_create_fleet", "fleets_create_fleet_hint");
  button(kMoveShips, "fleets_move_group", "fleets_move_group_hint");
  button(kRenameShip, "fleets_rename_group", "fleets_rename_group_hint");
  button(kCommander, "fleets_group_commander", "fleets_group_commander_hint");
  button(kRepair, "fleets_repair_group", "fleets_repair_group_hint");
  button(kDisband, "fleets_disband_group", "fleets_disband_group_hint");
  button(kUnload, "fleets_unload", "fleets_unload_group_hint");
  button(kRecon, "fleets_recon", "fleets_recon_hint");
  button(kAttackHex, "fleets_attack_hex", "fleets_attack_hex_hint");
  button(kBombard, "fleets_shore_bombardment", "fleets_shore_bombardment_hint");
  dialog.addStaticFromLayout(kTransportedLabel, stringBase().getText("fleets_transported"));
  dialog.addStaticFromLayout(kTransported, stringBase().getText("fleets_transported_none"));
  button(kClose, "fleets_close", "fleets_close_hint");
  // Must stay last: filling the list runs the whole selection chain, which looks up the buttons,
  // radio buttons and texts created above.
  fillFleetList(-1);
}

cDialogFlot::~cDialogFlot() {
  if (open == this) open = nullptr;
  picture.release();
}

sWezelGrafuMorz* cDialogFlot::node() const {
  // The node is looked up by id at each use instead of being kept as a pointer. Without a model
  // the result is null, so callers test it.
  cModel* m = gModel();
  return m ? m->seaGraph.getNode(nodeId) : nullptr;
}

void cDialogFlot::forgetFleet(cFleet* fleet) {
  // Drops the pointer from the fleet vectors without touching the list. The remaining rows then
  // carry outdated indices: after the first of three fleets is erased, the second one's row still
  // says 1 although it now stands at 0. A refill has to follow before rows are read again.
  std::erase(selectedFleets, fleet);
  std::erase(fleetRows, fleet);
  std::erase(transferTargets, fleet);
}

// Rebuilds the fleet rows and returns how many there are; onResume closes the dialog on 0. A
// marker of -1 selects the previously selected fleets again, and another value leaves all rows
// unselected, so that updateFleetSelection falls back to the first one.
int cDialogFlot::fillFleetList(int marker) {
  CDXUTListBox* list = listBoxOf(dialog, kFleets);
  cModel* m = gModel();
  fleetRows.clear();
  if (!list) return 0;
  list->removeAllItems();
  const cCountry* current = m ? m->temp.currentCountry : nullptr;
  if (m && current)
    for (auto& f : m->fleets) {
      if (f->seaNodeId != nodeId || f->ownerId != current->id) continue;
      // Marks left from an earlier selection are wiped on each listed fleet;
      // takeShipSelectionFromList sets them anew at the end of the refresh.
      f->clearShipMarks();
      int maxPoints = f->totalMaxStrengthPoints();
      const int points = f->totalStrengthPoints();
      float attack = 0.0f;
      for (const cJednostkaMorska* s : f->ships) attack += s->getAttackValue();
      // Keeps the percentage below from dividing by zero. The multiplication comes first there
      // because the values are integers: 30 of 40 points gives 3000 / 40 = 75, while 30 / 40 alone
      // would already be 0.
      if (maxPoints == 0) maxPoints = 1;
      const std::wstring row = wformat(
          L"%s;%i;%i%% (%i/%i);%.1f;%s;%s;%c;%d", cellText(f->name), static_cast<int>(f->ships.size()),
          100 * points / maxPoints, points, maxPoints, static_cast<double>(attack),
          textOf(f->formation == FF_RAIDERS ? "raider" : "regular"), textOf(f->active ? "active" : "passive"),
          f->bestCommander() ? L'+' : L' ', f->distanceToFriendlyPort());
      // Pushed before the row is added, so that size minus one is this fleet's own index.
      fleetRows.push_back(f.get());
      list->addItem(row.c_str(), rowData(static_cast<int>(fleetRows.size()) - 1));
    }
  // Fleets that left the node or no longer exist drop out of the selection here. The test compares
  // pointers only, so a stale one is not followed.
  std::erase_if(selectedFleets, [this](cFleet* f) { return !contains(fleetRows, f); });
  if (marker == -1)
    for (int row = 0; row < list->getSize(); ++row) {
      const int i = rowIndex(list, row, static_cast<int>(fleetRows.size()));
      if (i >= 0 && contains(selectedFleets, fleetRows[static_cast<size_t>(i)])) {
        setRowSelected(list, row, true);
        // With several fleets selected again, the last of them in row order ends up as the current
        // row.
        list->selected = row;
      }
    }
  // Reads the flags set just above, so it has to come after them. It also refills the ship list.
  updateFleetSelection();
  return list->getSize();
}

void cDialogFlot::selectFleetRows(const std::vector<int>& rows) {
  CDXUTListBox* list = listBoxOf(dialog, kFleets);
  if (!list) return;
  // The numbers are row positions as the list stands now, not indices into fleetRows. Rows not
  // named are unselected, and an empty vector ends with the first row selected by the update
  // below.
  for (int row = 0; row < list->getSize(); ++row) setRowSelected(list, row, contains(rows, row));
  updateFleetSelection();
}

void cDialogFlot::selectShipRows(const std::vector<int>& rows) {
  CDXUTListBox* list = listBoxOf(dialog, kShips);
  if (!list) return;
  // Positions in the ship list as shown. It has rows only while a single fleet is selected, so
  // otherwise nothing is flagged and the update switches the ship buttons off.
  for (int row = 0; row < list->getSize(); ++row) setRowSelected(list, row, contains(rows, row));
  updateShipSelection();
}

void cDialogFlot::updateFleetSelection() {
  logLine(L"-- Selecting fleet");
  CDXUTListBox* list = listBoxOf(dialog, kFleets);
  // The old selection may name fleets that are gone, so a pointer is looked up in fleetRows before
  // its marks are cleared.
  for (cFleet* f : selectedFleets)
    if (contains(fleetRows, f)) f->clearShipMarks();
  selectedFleets.clear();
  const int n = static_cast<int>(fleetRows.size());
  std::vector<int> chosen = selectedIndices(list, n);
  // A filled list always gets a selection: the first row is flagged and the rows are read again,
  // so that the choice passes through the same index translation as a click.
  if (chosen.empty() && list && list->getSize() > 0) {
    setRowSelected(list, 0, true);
    list->selected = 0;
    chosen = selectedIndices(list, n);
  }
  for (int i : chosen) selectedFleets.push_back(fleetRows[static_cast<size_t>(i)]);

  auto* regular = dynamic_cast<CDXUTRadioButton*>(dialog.getControlById(kRegular));
  auto* raiders = dynamic_cast<CDXUTRadioButton*>(dialog.getControlById(kRaiders));
  auto* active = dynamic_cast<CDXUTCheckBox*>(dialog.getControlById(kActive));
  auto check = [](CDXUTCheckBox* box, bool on) {
    if (box) box->setCheckedInternal(on, false, false);
  };
  // With no fleet selected the formation controls, move and rename are all switched off. The ship
  // list is still refilled, which empties it and disables the ship buttons.
  if (selectedFleets.empty()) {
    for (CDXUTRadioButton* r : {regular, raiders})
      if (r) {
        r->setCheckedInternal(false, false, false, false);
        r->setEnabled(false);
      }
    check(active, false);
    if (active) active->setEnabled(false);
    enableWithKey(dialog, kMoveFleet, false, "fleets_no_selection");
    enableWithKey(dialog, kRenameFleet, false, "fleets_no_selection");
    fillShipList();
    logLine(L"-- Selecting fleet done");
    return;
  }
  logLine(L"FORMATION");
  // Both are cleared first because a mixed selection sets neither again: one raider fleet and one
  // regular fleet leave the pair blank.
  for (CDXUTRadioButton* r : {regular, raiders})
    if (r) {
      r->setEnabled(true);
      r->setCheckedInternal(false, false, false, false);
    }
  const bool allRaiders = std::all_of(selectedFleets.begin(), selectedFleets.end(),
                                      [](const cFleet* f) { return f->formation == FF_RAIDERS; });
  const bool allRegular = std::none_of(selectedFleets.begin(), selectedFleets.end(),
                                       [](const cFleet* f) { return f->formation == FF_RAIDERS; });
  // Raiders are skipped in this test. An active regular fleet together with a passive raider fleet
  // therefore shows the box ticked, and one passive regular fleet is enough to clear it.
  const bool regularsActive = std::all_of(selectedFleets.begin(), selectedFleets.end(), [](const cFleet* f) {
    return f->formation == FF_RAIDERS || f->active;
  });
  // Raiders are kept passive by setFormation, so a selection of raiders alone gets an unticked and
  // disabled box.
  if (allRaiders) {
    if (raiders) raiders->setCheckedInternal(true, true, false, false);
    check(active, false);
    enableWithKey(dialog, kActive, false, "fleets_passive_hint");
  } else {
    if (allRegular && regular) regular->setCheckedInternal(true, true, false, false);
    check(active, regularsActive);
    enableWithKey(dialog, kActive, true, regularsActive ? "fleets_active_hint" : "fleets_passive_hint");
  }
  logLine(L"MOVE");
  // One fleet that has already moved blocks the move for the whole selection.
  if (std::any_of(selectedFleets.begin(), selectedFleets.end(),
                  [](const cFleet* f) { return f->hasMoved; })) {
    enableWithKey(dialog, kMoveFleet, false, "fleets_move_fleet_hint_already_moved");
  } else {
    // Ends up holding the nodes that all selected fleets can reach: {4, 7, 9} and {7, 9, 12} leave
    // {7, 9}. Each fleet's reachable list is updated just before it is read. An empty result
    // disables the move with its own hint.
    std::vector<int> common;
    for (size_t i = 0; i < selectedFleets.size(); ++i) {
      cFleet* f = selectedFleets[i];
      f->updateReachableNodes();
      if (i == 0) {
        common = f->reachable;
      } else {
        std::erase_if(common, [f](int id) { return !contains(f->reachable, id); });
        f->reachable = common;
      }
    }
    if (!common.empty())
      enableWithKey(dialog, kMoveFleet, true, "fleets_move_fleet_hint");
    else
      enableWithKey(dialog, kMoveFleet, false, "fleets_move_fleet_hint_no_destination_available");
  }
  logLine(L"RENAME");
  if (selectedFleets.size() == 1)
    enableWithKey(dialog, kRenameFleet, true, "fleets_rename_fleet_hint");
  else
    enableWithKey(dialog, kRenameFleet, false, "fleets_rename_fleet_hint_multiple_selection");
  // Comes after selectedFleets is final, since the ships listed are those of its single member.
  fillShipList();
  logLine(L"-- Selecting fleet done");
}

void cDialogFlot::fillShipList() {
  logLine(L"-- Reloading units");
  CDXUTListBox* list = listBoxOf(dialog, kShips);
  shipRows.clear();
  if (!list) return;
  list->removeAllItems();
  // Several selected fleets, or none, leave the list empty on purpose: the ship actions work on
  // one fleet at a time.
  if (selectedFleets.size() == 1)
    for (cJednostkaMorska* s : selectedFleets.front()->ships) {
      logLine(L"Adding unit to list");
      // Integer percentage, rounded down: 7 of 9 gives 77. A ship without a maximum shows 0
      // instead of dividing by zero.
      const int hpPercent = s->maxHp > 0 ? s->hp * 100 / s->maxHp : 0;
      shipRows.push_back(s);
      list->addItem(wformat(L"%s;%i%% (%i/%i);%.1f;%s;%c;%d", cellText(s->name), hpPercent, s->hp, s->maxHp,
                            static_cast<double>(s->getAttackValue()), cellText(s->getNavalKindName()),
                            s->commander ? L'+' : L' ', s->getTurnsAtSea())
                        .c_str(),
                    rowData(static_cast<int>(shipRows.size()) - 1));
    }
  updateShipSelection();
}

float cDialogFlot::repairCost(const cJednostkaMorska& ship) const {
  const cCountry* owner = ship.getCountry();
  // Returns 0 when there is no owner or the type lies outside the ship range. That 0 is not a free
  // repair, so callers test the owner before comparing the cost with the production points.
  if (!owner || ship.type < UT_FIRST_SHIP || ship.type > UT_LAST_SHIP) return 0.0f;
  // The costs sit in consecutive slots in the order of the ship types, beginning with the aircraft
  // carrier: the carrier reads the named slot itself and the next type the slot after it.
  // Reordering the types or the slots would give ships the wrong cost.
  return owner->consts.getReal(kSlot_CostOfRepairingOneStrengthPointInNavalUnit_UnitType40 + ship.type -
                               UT_AIRCRAFT_CARRIER);
}

// What the ship buttons' checks read: the first selected ship stands for a single selection.
struct cDialogFlot::sShipChoice {
  cJednostkaMorska* first = nullptr;
  cFleet* fleet = nullptr;
  const cCountry* owner = nullptr;
  const sWezelGrafuMorz* node = nullptr;
  bool one = false;
  // Counted over the whole selection. Zero carriers rules out recon and zero gunships rules out
  // bombardment, before any range is checked.
  int carriers = 0, gunships = 0;
  std::wstring passengers;  // of the selected transports, comma separated
};

void cDialogFlot::updateShipSelection() {
  logLine(L"Selecting unit");
  logLine(L"Passengers");
  // Goes first because everything below reads selectedShips, which this call rebuilds from the
  // list.
  takeShipSelectionFromList();
  // This return also protects describeShipChoice and the offers after it, which take the front of
  // selectedShips without a test.
  if (selectedShips.empty()) {
    for (int id : kShipButtons) enableWithKey(dialog, id, false, "fleets_no_unit_selected");
    return;
  }
  logLine(L"Loading image");
  showShipPicture();
  const sShipChoice choice = describeShipChoice();
  logLine(L"NEW FLEET");
  enableWithKey(dialog, kNewFleet, true, "fleets_create_fleet_hint");
  offerMoveShips(choice);
  logLine(L"RENAME");
  enableWithKey(dialog, kRenameShip, choice.one,
                choice.one ? "fleets_rename_group_hint" : "fleets_rename_group_hint_multiple_selection");
  logLine(L"COMMANDER");
  enableWithKey(
      dialog, kCommander, choice.one,
      choice.one ? "fleets_group_commander_hint" : "fleets_group_commander_hint_multiple_selection");
  offerRepair(choice);
  logLine(L"DISBAND");
  enableWithKey(dialog, kDisband, true, "fleets_disband_group_hint");
  offerUnload(choice);
  offerHexAttack(choice);
  offerShoreBombardment(choice);
  offerRecon(choice);
}

// The ships selected in the list, in list order, marked for the reorganisation; the first row
// when none is. Only one fleet's ships can be chosen.
void cDialogFlot::takeShipSelectionFromList() {
  CDXUTListBox* list = listBoxOf(dialog, kShips);
  const int n = static_cast<int>(shipRows.size());
  selectedShips.clear();
  // Leaves selectedShips empty, which the caller shows as no unit selected.
  if (selectedFleets.size() != 1 || !list) return;
  std::vector<int> chosen = selectedIndices(list, n);
  if (chosen.empty() && list->getSize() > 0) {
    setRowSelected(list, 0, true);
    list->selected = 0;
    chosen = selectedIndices(list, n);
  }
  // All rows are cleared before the chosen ones are set, so within the fleet the marks match
  // selectedShips exactly. A leftover mark would send an unselected ship along when a fleet is
  // split or ships are transferred.
  for (cJednostkaMorska* s : shipRows) s->battleFlags[0] = false;
  for (int i : chosen) {
    cJednostkaMorska* s = shipRows[static_cast<size_t>(i)];
    s->battleFlags[0] = true;
    selectedShips.push_back(s);
  }
}

void cDialogFlot::showShipPicture() {
  auto* image = static_cast<CDXUTImage*>(dialog.getControl(kFleetsPicture, CONTROL_IMAGE));
  // A picture belongs to exactly one ship; with several selected the image is hidden.
  if (selectedShips.size() == 1) {
    const cJednostkaMorska* s = selectedShips.front();
    // By type and owner only: a ship's name never becomes a file name.
    loadShipPicture(picture, s->type, s->ownerId);
    if (image) {
      // The control holds a plain pointer into the picture slot, so it is set again after each
      // load. Without a texture the control is hidden.
      image->texture = picture.texture.get();
      image->setVisible(image->texture != nullptr);
    }
  } else if (image) {
    image->setVisible(false);
  }
}

cDialogFlot::sShipChoice cDialogFlot::describeShipChoice() const {
  // Needs at least one selected ship, as first is taken from the front of the list.
  sShipChoice c;
  for (const cJednostkaMorska* s : selectedShips) {
    if (s->type == UT_AIRCRAFT_CARRIER) ++c.carriers;
    if (s->type == UT_BATTLESHIP || s->type == UT_CRUISER) ++c.gunships;
    if ((s->type == UT_CARGO || s->type == UT_AMPHIBIOUS) && s->carriedUnit)
      c.passengers += (c.passengers.empty() ? L"" : L", ") + s->carriedUnit->name;
  }
  c.first = selectedShips.front();
  c.fleet = selectedFleets.size() == 1 ? selectedFleets.front() : c.first->fleet;
  c.owner = c.first->getCountry();
  c.node = node();
  c.one = selectedShips.size() == 1;
  return c;
}

// Ships move to another fleet here that has not moved.
void cDialogFlot::offerMoveShips(const sShipChoice& c) {
  logLine(L"MOVE");
  cFleet* fleet = c.fleet;
  // The check matches the filter that builds the target list in onGuiEvent. If the two drift
  // apart, the button could open an empty list.
  const bool otherTarget = std::any_of(fleetRows.begin(), fleetRows.end(),
                                       [fleet](const cFleet* f) { return f != fleet && !f->hasMoved; });
  if (fleet && fleet->hasMoved)
    enableWithKey(dialog, kMoveShips, false, "fleets_move_group_hint_fleet_already_moved");
  else if (!otherTarget)
    enableWithKey(dialog, kMoveShips, false, "fleets_move_group_hint_no_possible_destination_fleets");
  else
    enableWithKey(dialog, kMoveShips, true, "fleets_move_group_hint");
}

// One damaged ship, in a port big enough for its type, not repaired this turn, its cost paid.
void cDialogFlot::offerRepair(const sShipChoice& c) {
  logLine(L"REPAIR");
  const cJednostkaMorska* first = c.first;
  const cCountry* owner = c.owner;
  const float cost = repairCost(*first);
  // Uses the same slot order by ship type as repairCost. The value 0 for a missing owner lets no
  // repair through, because the chain below refuses that case before it compares port sizes.
  const int minPort =
      owner && first->type >= UT_FIRST_SHIP && first->type <= UT_LAST_SHIP
          ? owner->consts.getInt(kSlot_MinimumPortSizeToDeploy_UnitType40 + first->type - UT_AIRCRAFT_CARRIER)
          : 0;
  // The first failing condition supplies the hint, so the order decides what the player is told.
  // The node is tested for null early, which lets the port size be read further down. A cost equal
  // to the production points is accepted: 2.5 against 2.5 passes.
  if (!c.one)
    enableWithKey(dialog, kRepair, false, "fleets_repair_group_hint_multiple_selection");
  else if (!c.node || c.node->kind != SNK_PORT)
    enableWithKey(dialog, kRepair, false, "fleets_repair_group_hint_move_to_port");
  else if (first->hp >= first->maxHp)
    enableWithKey(dialog, kRepair, false, "fleets_repair_group_hint_full_hp");
  else if (!first->canBeRepaired)
    enableWithKey(dialog, kRepair, false, "fleets_repair_group_hint_already_repaired");
  else if (!owner || static_cast<double>(cost) > owner->productionPoints)
    enableWithHint(dialog, kRepair, false,
                   wformat(L"%s. Repair cost: %.2f", textOf("fleets_repair_group_hint_not_enough_pp"),
                           static_cast<double>(cost)));
  else if (c.node->sizeCurrent < minPort)
    enableWithKey(dialog, kRepair, false, "fleets_repair_group_hint_port_to_small");
  else
    enableWithHint(
        dialog, kRepair, true,
        wformat(L"%s. Repair cost: %.2f", textOf("fleets_repair_group_hint"), static_cast<double>(cost)));
}

// The transported units are listed; one loaded transport unloads where it has a landing hex.
void cDialogFlot::offerUnload(const sShipChoice& c) {
  logLine(L"UNLOAD");
  cJednostkaMorska* first = c.first;
  if (!c.one) {
    enableWithKey(dialog, kUnload, false, "fleets_unload_hint_multiple_selection");
    // Several ships cannot unload at once, but the names of their passengers are still shown.
    setStaticText(dialog, kTransported, c.passengers);
  } else if (first->type != UT_CARGO && first->type != UT_AMPHIBIOUS) {
    enableWithKey(dialog, kUnload, false, "fleets_unload_hint_not_a_transport_unit");
    setStaticText(dialog, kTransported, textOf("fleets_transported_none"));
  } else if (!first->carriedUnit) {
    setStaticText(dialog, kTransported, textOf("fleets_transported_none"));
    if (CDXUTControl* ctl = dialog.getControlById(kUnload)) ctl->setEnabled(false);
  } else {
    // The only path on which carriedUnit is known to be set, as the reference passed here
    // requires.
    showTransportedUnit(*first->carriedUnit);
    offerLanding(c);
  }
}

void cDialogFlot::showTransportedUnit(const cJednostkaLadowa& u) {
  // The commander is optional, so the pointer is tested before the name is read.
  const std::wstring commander = u.commander ? wformat(L"commander: %s", u.commander->name) : L"no commander";
  setStaticText(dialog, kTransported,
                wformat(L"%s (strength: %.2f, level %d, %s)", u.name,
                        static_cast<double>(u.getEffectiveStrength()), u.level, commander));
}

// An amphibious transport lands before its fleet moves unless the country allows it after.
void cDialogFlot::offerLanding(const sShipChoice& c) {
  cJednostkaMorska* first = c.first;
  const sWezelGrafuMorz* n2 = c.node;
  // Without an owner this is false, which means the stricter rule applies.
  const bool afterMove =
      c.owner && c.owner->consts.getInt(kSlot_AmphibiousInvasion_AmphibiousAssaultAfterMovement) != 0;
  if (first->type == UT_AMPHIBIOUS && c.fleet && c.fleet->hasMoved && !afterMove)
    enableWithKey(dialog, kUnload, false, "fleets_unload_hint_already_moved");
  else if (first->markLandingHexes(false) > 0)
    enableWithKey(dialog, kUnload, true, "fleets_unload_hint");
  else if (first->type == UT_CARGO && n2 && n2->kind == SNK_PORT)
    enableWithKey(dialog, kUnload, false, "fleets_unload_hint_move_to_sea_zone");
  else if (first->type == UT_AMPHIBIOUS && n2 && n2->kind != SNK_PORT)
    enableWithKey(dialog, kUnload, false, "fleets_unload_hint_move_to_port");
  else
    enableWithKey(dialog, kUnload, false, "fleets_unload_hint_no_hex_available");
}

// One carrier strong enough whose planes have not struck yet, with a target in range.
void cDialogFlot::offerHexAttack(const sShipChoice& c) {
  logLine(L"HEX ATTACK");
  const cJednostkaMorska* first = c.first;
  const int minStrike =
      c.owner ? c.owner->consts.getInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack) : 0;
  // Conditions of the ship itself come first, and the search for targets runs only when they all
  // hold. A strength equal to the minimum is enough: with a minimum of 5, a ship with 5 may strike
  // and one with 4 may not.
  if (!c.one)
    enableWithKey(dialog, kAttackHex, false, "fleets_attack_hex_hint_multiple_selection");
  else if (first->type != UT_AIRCRAFT_CARRIER)
    enableWithKey(dialog, kAttackHex, false, "fleets_attack_hex_hint_not_a_carrier_unit");
  else if (first->hp < minStrike)
    enableWithKey(dialog, kAttackHex, false, "fleets_attack_hex_hint_hp_to_low");
  else if (first->airstrikeDone)
    enableWithKey(dialog, kAttackHex, false, "fleets_attack_hex_hint_already_attacked_using_planes");
  else if (c.fleet && c.fleet->markAttackTargets(false) > 0)
    enableWithKey(dialog, kAttackHex, true, "fleets_attack_hex_hint");
  else
    enableWithKey(dialog, kAttackHex, false, "fleets_attack_hex_hint_no_target_hexes_in_range");
}

// Battleships and cruisers that have not bombarded yet, with a coast hex in range.
void cDialogFlot::offerShoreBombardment(const sShipChoice& c) {
  logLine(L"SHORE BOMBARDMENT");
  // Ships of other types count as done, so the answer depends on the gunships alone: a cruiser
  // that has fired and a battleship that has not give false, whatever transports are selected with
  // them.
  const bool allBombed =
      std::all_of(selectedShips.begin(), selectedShips.end(), [](const cJednostkaMorska* s) {
        return (s->type != UT_BATTLESHIP && s->type != UT_CRUISER) || s->shoreBombardmentDone;
      });
  // Tested before allBombed, which is also true for a selection without any gunship and would then
  // give the wrong hint.
  if (c.gunships == 0)
    enableWithKey(dialog, kBombard, false, "fleets_shorebombardment_hint_no_battleship_or_cruiser_selected");
  else if (allBombed)
    enableWithKey(dialog, kBombard, false,
                  "fleets_shorebombardment_hint_all_selected_battleships_and_cruisers_already_bombed");
  else if (c.fleet && c.fleet->markShoreBombardmentTargets(false) > 0)
    enableWithKey(dialog, kBombard, true, "fleets_shorebombardment_hint");
  else
    enableWithKey(dialog, kBombard, false, "fleets_shorebombardment_hint_no_target_hexes_in_range");
}

// Carriers that have not flown recon yet, with a hex in range.
void cDialogFlot::offerRecon(const sShipChoice& c) {
  logLine(L"RECON");
  // Works like the bombardment test: ships that are not carriers count as done, and one carrier
  // that has not flown is enough to go on to the range check. The carrier count has to be tested
  // first for the same reason.
  const bool allRecon =
      std::all_of(selectedShips.begin(), selectedShips.end(),
                  [](const cJednostkaMorska* s) { return s->type != UT_AIRCRAFT_CARRIER || s->reconDone; });
  if (c.carriers == 0)
    enableWithKey(dialog, kRecon, false, "fleets_recon_hint_no_aircraft_carrier_selected");
  else if (allRecon)
    enableWithKey(dialog, kRecon, false,
                  "fleets_recon_hint_all_selected_aircraft_carriers_already_used_recon");
  else if (c.fleet && c.fleet->markReconHexes(false) > 0)
    enableWithKey(dialog, kRecon, true, "fleets_recon_hint");
  else
    enableWithKey(dialog, kRecon, false, "fleets_recon_hint_no_target_hexes_in_range");
}

void cDialogFlot::createFleet() {
  cModel* m = gModel();
  // The new fleet takes ships over from the old one: asked before any moves.
  if (!m || selectedFleets.size() != 1 || selectedShips.empty() || !m->roomFor(eMadeKind::Fleet)) return;
  cFleet* old = selectedFleets.front();
  // The model takes ownership of the new fleet, and only then does the old one let go of the same
  // marked ships. Both calls go by the marks set in takeShipSelectionFromList, so these must not
  // change in between.
  cFleet* fresh = m->takeIn(old->createFromMarkedShips());
  old->removeMarkedShips();
  logLine(L"Player action: new fleet %s from %s", fresh->name, old->name);
  // When all ships were selected the old fleet is left empty and is removed, and the new one takes
  // over the selection. Otherwise the old fleet stays selected. Its name was logged above, while
  // it still existed.
  if (old->ships.empty()) {
    old->destroy();  // forgets it here through fleetForgotten
    selectedFleets = {fresh};
  }
  m->seaGraph.updateAllVisibility(fresh->ownerId, false);
  fillFleetList(-1);
}

void cDialogFlot::repairShip() {
  if (selectedShips.empty()) return;
  cJednostkaMorska* s = selectedShips.front();
  cCountry* owner = s->getCountry();
  const float cost = repairCost(*s);
  // Checked again at paying: the button's state may be older than the PP.
  if (!owner || !s->canBeRepaired || s->hp >= s->maxHp || static_cast<double>(cost) > owner->productionPoints)
    return;
  // One point per repair, and the cleared flag stops a second one. The price is that of a single
  // strength point, as repairCost returns it.
  s->addHp(1.0f);
  s->canBeRepaired = false;
  owner->addProductionPoints(-static_cast<double>(cost));
  fillShipList();
  fillFleetList(-1);
}

void cDialogFlot::disbandShips() {
  cModel* m = gModel();
  if (!m || selectedFleets.size() != 1 || selectedShips.empty()) return;
  cFleet* fleet = selectedFleets.front();
  // Read now, because the fleet may not outlive its last ship and the visibility update still
  // needs the owner.
  const int owner = fleet->ownerId;
  // Disbanding three ships out of three drops the fleet from the selection before the kills; with
  // two out of three it stays, since it still exists afterwards.
  if (selectedShips.size() == fleet->ships.size()) selectedFleets.clear();
  // Killing works from a copy, because the dialog's own ship pointers are cleared first and must
  // not refer to ships that are going away.
  const std::vector<cJednostkaMorska*> doomed = selectedShips;
  selectedShips.clear();
  shipRows.clear();
  for (cJednostkaMorska* s : doomed) s->kill(true);
  m->seaGraph.updateAllVisibility(owner, false);
  // Any marker but -1 skips restoring the selection, so the first fleet in the list becomes
  // selected.
  fillFleetList(0);
}

void cDialogFlot::setFormation(int controlId) {
  auto* active = dynamic_cast<CDXUTCheckBox*>(dialog.getControlById(kActive));
  for (cFleet* f : selectedFleets) {
    // Becoming raiders also makes a fleet passive. The active box is the remaining case and
    // changes regular fleets only, so raiders in a mixed selection keep their passive state.
    if (controlId == kRegular) {
      f->formation = FF_REGULAR;
    } else if (controlId == kRaiders) {
      f->formation = FF_RAIDERS;
      f->active = false;
    } else if (f->formation == FF_REGULAR && active) {
      f->active = active->getChecked();
    }
  }
  // The rows show formation and state, so they are rebuilt; -1 keeps the same fleets selected, and
  // the controls are worked out again from them.
  fillFleetList(-1);
}

void cDialogFlot::hideFor(int action, int mapMode) {
  cModel* m = gModel();
  // Without a model there is no map to pick on, so the dialog stays visible and no action is
  // noted.
  if (!m) return;
  pendingAction = action;
  setVisible(false);
  m->mapActionMode = mapMode;
}

void cDialogFlot::onGuiEvent(int, int controlId, CDXUTControl*) {
  // The disabled buttons already express most of these conditions, but each action tests them
  // again before it takes the front of a list.
  const bool oneFleet = selectedFleets.size() == 1;
  const bool someShips = oneFleet && !selectedShips.empty();
  switch (controlId) {
    case kClose:
      closeTopDialog();
      return;
    case kFleets:
      updateFleetSelection();
      return;
    case kShips:
      updateShipSelection();
      return;
    case kRenameFleet:
      if (!oneFleet) return;
      // Noted before the child opens, because onResume has nothing else to tell it which answer
      // has come back.
      pendingAction = FDA_RENAME_FLEET;
      pushChild(new cDialogPobraniaTekstu(textOf("fleet_rename_title"), textOf("fleet_rename_name"),
                                          selectedFleets.front()->name));
      return;
    case kMoveFleet:
      if (selectedFleets.empty()) return;
      setVisible(false);
      selectedFleets.front()->markReachableNodes();
      if (cModel* m = gModel()) m->beginPicking(13);
      return;
    case kNewFleet:
      createFleet();
      return;
    case kMoveShips: {
      if (!someShips) return;
      pendingAction = FDA_TRANSFER_SHIPS;
      auto* choice =
          new cDialogPobraniaListy(textOf("fleets_move_group_title"), textOf("fleets_move_group_list"));
      // The targets are collected in step with the rows, so each row's data leads to its entry
      // here. Starting from an empty vector keeps the first row at index 0.
      transferTargets.clear();
      if (auto* list = static_cast<CDXUTListBox*>(
              choice->dialog.getControl(cDialogPobraniaListy::kListId, CONTROL_LISTBOX)))
        for (cFleet* f : fleetRows)
          if (f != selectedFleets.front() && !f->hasMoved) {
            transferTargets.push_back(f);
            list->addItem(cellText(f->name).c_str(), rowData(static_cast<int>(transferTargets.size()) - 1));
          }
      // The first target is preselected, so the list opens with a choice already made.
      if (auto* list = static_cast<CDXUTListBox*>(
              choice->dialog.getControl(cDialogPobraniaListy::kListId, CONTROL_LISTBOX));
          list && list->getSize() > 0)
        list->selectItem(0, false);
      pushChild(choice);
      return;
    }
    case kRenameShip:
      if (!oneFleet || selectedShips.size() != 1) return;
      pendingAction = FDA_RENAME_SHIP;
      pushChild(new cDialogPobraniaTekstu(textOf("fleets_rename_group_title"),
                                          textOf("fleets_rename_group_name"), selectedShips.front()->name));
      return;
    case kCommander:
      // Hidden while the commanders dialog is up; its closing resumes this dialog, which then
      // spreads the node's best commander over the owner's fleets.
      if (selectedShips.empty()) return;
      pendingAction = FDA_COMMANDER;
      setVisible(false);
      pushChild(new cDialogDowodcow(selectedShips.front()));
      return;
    case kRepair:
      repairShip();
      return;
    case kDisband: {
      if (!someShips) return;
      const std::wstring question = selectedShips.size() == 1
                                        ? formatText("disband_question_%s", selectedShips.front()->name)
                                        : textOf("disband_question_multiple_units");
      auto* confirm = new cDialogPotwierdzenia(textOf("disband_title"), question, textOf("disband_yes"),
                                               textOf("disband_yes_hint"), textOf("disband_no"),
                                               textOf("disband_no_hint"));
      // Sends the answer back to this dialog, where a yes arrives as kConfirmYes. That is why this
      // action sets no pendingAction.
      confirm->owner = this;
      pushChild(confirm);
      return;
    }
    case kConfirmYes:
      disbandShips();
      return;
    case kUnload:
      if (!someShips) return;
      // The hexes are marked for the first selected ship while the dialog is still up; then it
      // hides and the map is switched to picking.
      selectedShips.front()->markLandingHexes(true);
      hideFor(FDA_UNLOAD, 16);
      return;
    case kAttackHex:
      if (!oneFleet || selectedShips.size() != 1) return;
      selectedFleets.front()->markAttackTargets(true);
      hideFor(FDA_HEX_ATTACK, 8);
      return;
    case kBombard:
      if (!someShips) return;
      selectedFleets.front()->markShoreBombardmentTargets(true);
      hideFor(FDA_SHORE_BOMBARDMENT, 17);
      return;
    case kRecon:
      if (!someShips) return;
      selectedFleets.front()->markReconHexes(true);
      hideFor(FDA_RECON, 11);
      return;
    case kRegular:
    case kRaiders:
    case kActive:
      if (!selectedFleets.empty()) setFormation(controlId);
      return;
    default:
      return;
  }
}

void cDialogFlot::onResume() {
  cModel* m = gModel();
  switch (pendingAction) {
    case FDA_RENAME_FLEET:
      // The selection is tested again, since it may have changed while the child dialog was open.
      if (selectedFleets.size() == 1) selectedFleets.front()->setName(cDialogPobraniaTekstu::enteredText);
      break;
    case FDA_RENAME_SHIP:
      if (!selectedShips.empty()) selectedShips.front()->setName(cDialogPobraniaTekstu::enteredText);
      break;
    case FDA_TRANSFER_SHIPS: {
      // An empty choice means no target was picked, and the ships stay where they are.
      if (selectedFleets.size() != 1 || selectedShips.empty() || cDialogPobraniaListy::chosenData.empty())
        break;
      const int i = cDialogPobraniaListy::chosenData.front() - 1;  // rows carry index + 1
      // Data 3 stands for transferTargets[2], and data 0 becomes -1 and is refused here along with
      // anything past the end.
      if (i < 0 || i >= static_cast<int>(transferTargets.size())) break;
      cFleet* target = transferTargets[static_cast<size_t>(i)];
      cFleet* source = selectedFleets.front();
      // The target was noted before the child opened, so its existence is confirmed by address
      // before it is used.
      if (!fleetExists(target) || target == source) break;
      // Moves the ships by their marks, not by selectedShips, so the marks from the last selection
      // must still be in place.
      source->transferMarkedShips(*target);
      if (source->ships.empty()) {
        // Cleared before the fleet is destroyed, so the refill below does not look for it and
        // selects the first row instead.
        selectedFleets.clear();
        source->destroy();
      }
      if (m) m->seaGraph.updateAllVisibility(target->ownerId, false);
      break;
    }
    case FDA_COMMANDER:
      if (!selectedShips.empty())
        if (cFleet* f = selectedShips.front()->fleet)
          if (sWezelGrafuMorz* n = f->getSeaNode()) n->assignBestCommander(selectedShips.front()->ownerId);
      break;
    // The actions that hide the dialog for the map have no case of their own; for them, resuming
    // only refills the lists.
    default:
      break;
  }
  // Reset on each resume, so an old action is not carried out a second time the next time the
  // dialog comes back.
  pendingAction = FDA_NONE;
  transferTargets.clear();
  // The last fleet may have left the node or been destroyed in the meantime. With nothing to list
  // the dialog closes, and returning at once skips the timer below.
  if (fillFleetList(-1) == 0) {
    closeTopDialog();
    return;
  }
  // The float divisor keeps fractions: a delay of 1500 becomes 1.5, where integer division would
  // give 1.
  armAutoClose(AUTO_SHOW, getDelay(DELAY_HUMAN_RECON_AFTER) / 1000.0f);
}

void cDialogFlot::onKeyboard(unsigned key, bool keyDown, bool) {
  // Reacts to the press alone, so that releasing the same key does not close another dialog
  // underneath.
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) closeTopDialog();
}

}  // namespace vh
