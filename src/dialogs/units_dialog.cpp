/*
 * Lists one country's units, on the map or in reserve, and lets the player pick one. Filter, tab
 * and mode changes lead to refill, which rebuilds the columns, captions and rows and ends by
 * selecting the first row. rows_ holds the unit behind a list row, so it is rebuilt together with
 * the list. selectUnit sets both selectedUnit and the state of the choose button, and
 * chooseSelected relies on that state. Mouse and keyboard end in the same handlers, and the mode,
 * filters and auto-centre choice are static, so they carry over to the next opening.
 */
#include "dialogs/units_dialog.h"

#include <algorithm>
#include <array>

#include "base/format.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/management_common.h"
#include "dialogs/text_dialogs.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/frame.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "units/unit.h"
#include "units/unit_texts.h"
#include "world/camera.h"
#include "world/fleet.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

int cDialogJednostek::mode = 0;
// Static and not owning: it can outlive both the dialog and the unit, so chosenReserveUnit looks
// it up again before handing it out.
cUnit* cDialogJednostek::selectedUnit = nullptr;
// One bit for a type within the category; with all bits set no type is filtered out at first.
uint32_t cDialogJednostek::landTypeFilter = 0xFFFFFFFFu;
uint32_t cDialogJednostek::airTypeFilter = 0xFFFFFFFFu;
uint32_t cDialogJednostek::navalTypeFilter = 0xFFFFFFFFu;
bool cDialogJednostek::autoCenter = true;

namespace {
constexpr unsigned kCondensedFont = 5;  // the dialogs' condensed font

// The font of the list's header, rows and selected row.
void useListFont(CDXUTListBox& list, unsigned font) {
  for (unsigned element : {8u, 9u, 18u})
    if (sElement* e = list.getElement(element)) e->font = font;
}

// The check boxes of a category need consecutive IDs: the ID minus the first one is the filter
// bit, as the shifts in the constructor and in onGuiEvent assume.
constexpr int kTitle = 481, kCategoryTabs = 483, kFirstLand = 484, kFirstAir = 491, kFirstNaval = 494,
              kList = 501, kChoose = 502, kAutoCenter = 503, kModeTabs = 504, kClose = 505;
struct sRange {
  int first, last, firstType;
};
// Indexed by category. Box 492 stands for type 20 + (492 - 491) = 21. The first types are
// multiples of 20, so a type mod 20 gives the same bit as the offset of its box.
constexpr sRange kRanges[3] = {{484, 490, 0}, {491, 493, 20}, {494, 499, 40}};
constexpr const char* kAirCaptions[3] = {"unit_type_fighters", "unit_type_tactical_bombers",
                                         "unit_type_strategic_bombers"};
constexpr const char* kNavalCaptions[6] = {"unit_type_carrier", "unit_type_battleship",
                                           "unit_type_cruiser", "unit_type_submarine",
                                           "unit_type_cargo",   "unit_type_amphibious"};

// Returns a reference so that the check box handler can write the mask in place. A category other
// than air or naval gets the land mask, so callers check the range first.
uint32_t& maskOf(int category) {
  return category == cDialogJednostek::CAT_AIR     ? cDialogJednostek::airTypeFilter
         : category == cDialogJednostek::CAT_NAVAL ? cDialogJednostek::navalTypeFilter
                                                   : cDialogJednostek::landTypeFilter;
}

wchar_t flag(bool on) { return on ? L'+' : L' '; }

std::wstring availability(const cUnit& u) {
  return u.availableInTurns > 0 ? formatText("units_mgr_units_list_avail_in_%i_turns", u.availableInTurns)
                                : textOf("units_mgr_units_list_avail_now");
}

// Compares addresses and does not follow the pointer, so it can be asked about a unit that has
// since been destroyed.
template <class List>
bool holds(const List& list, const cUnit* unit) {
  return std::any_of(list.begin(), list.end(), [unit](const auto& u) { return u.get() == unit; });
}
}  // namespace

bool cDialogJednostek::passesTypeFilter(const cUnit& unit) {
  const int cat = unit.category;
  // Must come before maskOf, which would answer for an unknown category with the land mask.
  if (cat < CAT_LAND || cat > CAT_NAVAL) return false;
  // Type 42 gives bit 2, the bit of box 496 on the naval page.
  const int bit = unit.type % 20;
  return (maskOf(cat) >> bit & 1u) != 0;
}

cUnit* cDialogJednostek::chosenReserveUnit() {
  cModel* m = gModel();
  if (!m || !selectedUnit) return nullptr;
  // Only a unit still waiting in a reserve: the pointer may have outlived its unit.
  if (holds(m->reservePool, selectedUnit) || holds(m->navalReserve, selectedUnit)) return selectedUnit;
  return nullptr;
}

cDialogJednostek::cDialogJednostek(int countryId, bool toDeploy)
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height) {
  cModel* m = gModel();
  // May stay null: the title then has an empty name, and refill writes zero counts and adds no
  // rows.
  country = m ? m->country(countryId) : nullptr;
  // Drops the choice left by an earlier opening before refill makes a new one.
  selectedUnit = nullptr;
  dialog.addTabFrameFromLayout(kCategoryTabs);
  dialog.addStaticFromLayout(kTitle, formatText("units_mgr_units_list_for_country_%s",
                                                country ? country->getDisplayName() : std::wstring())
                                         .c_str());
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  // The land boxes start without text because refill, run at the end of the constructor, captions
  // the land page at once. The air and naval boxes need a text here, as refill captions just the
  // page being shown.
  for (int id = kFirstLand; id <= 490; ++id)
    dialog.addCheckBoxFromLayout(id, L"", L"", (landTypeFilter >> (id - kFirstLand) & 1u) != 0);
  for (int i = 0; i < 3; ++i)
    dialog.addCheckBoxFromLayout(kFirstAir + i, stringBase().getText(kAirCaptions[i]), L"",
                                 (airTypeFilter >> i & 1u) != 0);
  for (int i = 0; i < 6; ++i)
    dialog.addCheckBoxFromLayout(kFirstNaval + i, stringBase().getText(kNavalCaptions[i]), L"",
                                 (navalTypeFilter >> i & 1u) != 0);
  if (auto* tabs = static_cast<CDXUTTabFrame*>(dialog.getControl(kCategoryTabs, CONTROL_TABFRAME))) {
    // The order of the tabs has to follow eCategory: category() returns the tab index as the
    // category, and kRanges is indexed with it.
    tabs->addTab(stringBase().getText("units_mgr_units_list_tab_land"), 0, 484, 490);
    tabs->addTab(stringBase().getText("units_mgr_units_list_tab_air"), 1, 491, 493);
    tabs->addTab(stringBase().getText("units_mgr_units_list_tab_naval"), 2, 494, 499);
    tabs->setSelectedTab(0, false);
  }
  dialog.addTabFrameFromLayout(kModeTabs);
  if (auto* tabs = static_cast<CDXUTTabFrame*>(dialog.getControl(kModeTabs, CONTROL_TABFRAME))) {
    // The mode tabs show no controls of their own: an empty id range.
    tabs->addTab(stringBase().getText("units_mgr_units_list_tab_on_map"), 0, -1, -1);
    tabs->addTab(stringBase().getText("units_mgr_units_list_tab_to_deploy"), 1, -1, -1);
    tabs->setSelectedTab(mode != 0 ? 1 : 0, false);
  }
  dialog.addListBoxFromLayout(kList, 0);
  // Must be read before the first refill, since useListFont overwrites the font of this same
  // element.
  if (CDXUTListBox* list = listBoxOf(dialog, kList))
    if (const sElement* e = list->getElement(9)) listFont_ = e->font;
  dialog.addButtonFromLayout(kChoose, stringBase().getText(mode ? "units_mgr_deploy" : "units_mgr_select"),
                             stringBase().getText(mode ? "units_mgr_deploy_hint" : "units_mgr_select_hint"),
                             0);
  dialog.addCheckBoxFromLayout(kAutoCenter, stringBase().getText("units_mgr_auto_center_view"), L"",
                               autoCenter);
  setControlVisible(dialog, kAutoCenter, mode == 0);
  dialog.addButtonFromLayout(kClose, stringBase().getText("units_mgr_close"),
                             stringBase().getText("units_mgr_close_hint"), 0);
  // False does not force the map mode: the mode of the previous opening stays. When true, the
  // button above was still built for the old mode; refill rewrites its caption and selectUnit its
  // hint.
  if (toDeploy) {
    if (auto* tabs = static_cast<CDXUTTabFrame*>(dialog.getControl(kModeTabs, CONTROL_TABFRAME)))
      tabs->setSelectedTab(1, false);
    mode = 1;
    // Built in the to-deploy mode, the auto-centre box is hidden (a later switch only disables it).
    setControlVisible(dialog, kAutoCenter, false);
  }
  refill();
}

int cDialogJednostek::category() const {
  auto* tabs = static_cast<CDXUTTabFrame*>(
      const_cast<CDXUTDialog&>(dialog).getControl(kCategoryTabs, CONTROL_TABFRAME));
  // The clamp keeps the result a valid index into kRanges: a tab index of -1 becomes 0, land.
  return tabs ? std::clamp(tabs->getSelectedTab(), 0, 2) : CAT_LAND;
}

void cDialogJednostek::refill() {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  cModel* m = gModel();
  // Emptied before the check for the list, so that no old pointer stays behind even when the list
  // is missing.
  rows_.clear();
  if (!list) return;
  list->removeAllItems();
  const int c = category();
  const char* family = c == CAT_LAND ? "land" : (c == CAT_AIR ? "air" : "naval");
  // The key is put together from category and mode: naval units to deploy read
  // units_mgr_list_naval_todeploy_columns.
  const wchar_t* titles = stringBase().getText(std::string("units_mgr_list_") + family +
                                               (mode ? "_todeploy" : "_onmap") + "_columns");
  // The ships' seven columns of long names fit only in the condensed font.
  useListFont(*list, mode == 0 && c == CAT_NAVAL ? kCondensedFont : listFont_);
  // The widths, the sort types and the semicolon-separated cells of the rows built below have to
  // agree in number and order. Here that is 14: six cells of data and eight flags. A column added
  // in one place must be added in the others and in the title text.
  if (mode == 0 && c != CAT_NAVAL) {
    list->setColumns(titles, {28, 16, 3, 8, 20, 3, 2, 2, 2, 2, 2, 2, 2, 2});
    list->setColumnSortTypes({SORT_TEXT, SORT_PERCENTAGE, SORT_INTEGER, SORT_INTEGER, SORT_TEXT, SORT_INTEGER,
                              SORT_TEXT, SORT_TEXT, SORT_TEXT, SORT_TEXT, SORT_TEXT, SORT_TEXT, SORT_TEXT,
                              SORT_TEXT});
  } else if (mode == 0) {
    list->setColumns(titles, {21, 12, 20, 20, 17, 2, 8});
    list->setColumnSortTypes(
        {SORT_TEXT, SORT_PERCENTAGE, SORT_INTEGER, SORT_INTEGER, SORT_TEXT, SORT_INTEGER, SORT_TEXT});
  } else if (c != CAT_NAVAL) {
    list->setColumns(titles, {30, 18, 3, 40});
    list->setColumnSortTypes({SORT_TEXT, SORT_TEXT, SORT_INTEGER, SORT_TEXT});
  } else {
    list->setColumns(titles, {30, 18, 40});
    list->setColumnSortTypes({SORT_TEXT, SORT_TEXT, SORT_TEXT});
  }
  // Only the list of units on the map has column hints.
  if (mode == 0)
    list->setColumnHeaders(
        stringBase().getText(std::string("units_mgr_list_") + family + "_onmap_columns_hint"));
  setStaticText(dialog, kChoose, textOf(mode ? "units_mgr_deploy" : "units_mgr_select"));

  // Type captions: all units of the country on the map and in the reserve, filters ignored.
  std::array<std::pair<int, int>, 32> counts{};
  // Without a country the counts stay zero and the captions are still written.
  if (country) country->countUnits(counts);
  const sRange& r = kRanges[c];
  for (int id = r.first; id <= r.last; ++id) {
    const int type = r.firstType + id - r.first;
    // On the naval page box 496 gives 40 + 496 - 494 = 42. A type without a count slot shows
    // 0+[0].
    const int slot = unitCountSlotOfType(type);
    const auto [onMap, reserve] = slot >= 0 ? counts[static_cast<size_t>(slot)] : std::pair<int, int>{0, 0};
    setStaticText(dialog, id, wformat(L"%s (%i+[%i])", unitTypeTextKey(type), onMap, reserve));
  }
  // The rows below need both the model and the country; the columns and captions above do not.
  if (!m || !country) return;

  // The pointer is stored first, so that size - 1 is its index. The row carries that index because
  // its place in the list need not match its place in rows_ once the list is sorted.
  auto addRow = [&](cUnit* u, const std::wstring& text) {
    rows_.push_back(u);
    list->addItem(text.c_str(), rowData(static_cast<int>(rows_.size()) - 1));
  };
  auto landOrAirRow = [&](cJednostka* u) {
    const float maxStrength = u->getMaxStrength();
    const float strength = u->getEffectiveStrength();
    // A maximum of zero would divide by zero, so it shows 0%. A strength of 7.5 out of 10 shows as
    // 75% (7.5/10.0).
    const double percent = maxStrength > 0.0f ? 100.0 * strength / maxStrength : 0.0;
    std::wstring row = wformat(L"%s;%.0f%% (%.1f/%.1f);%i;%i;%s;%i", cellText(u->name), percent,
                               static_cast<double>(strength), static_cast<double>(maxStrength),
                               u->actionPoints, u->supply, cellText(unitTypeTextKey(u->type)), u->level);
    // Fills the last eight columns with a plus or a blank. Land and air units have different flags
    // in a different order, which must follow the column titles of their page. The hints are asked
    // with null because just their yes or no is used here.
    std::array<bool, 8> flags{};
    if (u->category == UC_LAND)
      flags = {u->getCorpsUpgradeHint(nullptr), u->getLevelUpHint(nullptr),
               u->commander != nullptr,         u->getStrategicMoveHint(nullptr),
               u->getReinforceHint(nullptr),    u->getAirborneAssaultHint(nullptr),
               u->getSeaTransportHint(nullptr), u->getAmphibiousTransportHint(nullptr)};
    else
      flags = {u->getLevelUpHint(nullptr),   u->commander != nullptr,     u->getStrategicMoveHint(nullptr),
               u->getReinforceHint(nullptr), u->getAirFightHint(nullptr), u->getBombardmentHint(nullptr),
               u->getNuclearHint(nullptr),   u->getReconHint(nullptr)};
    for (bool f : flags) row += wformat(L";%c", flag(f));
    addRow(u, row);
  };
  const int owner = country->id;
  // Tolerates empty pointers, and applies the type filter of the unit's own category, whatever
  // page is open.
  auto mine = [owner](const cUnit* u) { return u && u->ownerId == owner && passesTypeFilter(*u); };
  if (mode == 0) {
    if (c == CAT_LAND) {
      for (auto& u : m->landUnits)
        if (mine(u.get())) landOrAirRow(u.get());
    } else if (c == CAT_AIR) {
      for (auto& u : m->airUnits)
        if (mine(u.get())) landOrAirRow(u.get());
    } else {
      for (auto& s : m->ships) {
        if (!mine(s.get())) continue;
        const cFleet* f = s->fleet;
        // A ship without a fleet, or a fleet without a sea node, leaves the matching cells empty
        // instead of dropping the row.
        const sWezelGrafuMorz* node = f ? f->getSeaNode() : nullptr;
        // Integer division cuts the fraction off: 2 of 3 points show as 66%.
        const int hpPercent = s->maxHp > 0 ? s->hp * 100 / s->maxHp : 0;
        addRow(s.get(),
               wformat(L"%s;%i%% (%i/%i);%s;%s;%s;%c;%i", cellText(s->name), hpPercent, s->hp, s->maxHp,
                       cellText(s->getNavalKindName()), cellText(f ? f->name : std::wstring()),
                       cellText(node ? node->name : std::wstring()), flag(s->commander != nullptr),
                       s->getTurnsAtSea()));
      }
    }
  } else if (c != CAT_NAVAL) {
    // Land and air units wait in the same pool, so the category has to be compared as well;
    // otherwise aircraft that pass their own filter would appear on the land page.
    for (auto& u : m->reservePool)
      if (mine(u.get()) && u->category == c)
        addRow(u.get(), wformat(L"%s;%s;%i;%s", cellText(u->name), cellText(unitTypeTextKey(u->type)),
                                u->level, availability(*u)));
  } else {
    for (auto& s : m->navalReserve)
      if (mine(s.get())) {
        const std::wstring row =
            wformat(L"%s;%s;%s", cellText(s->name), cellText(s->getNavalKindName()), availability(*s));
        logLine(L"%s", row);
        addRow(s.get(), row);
      }
  }
  selectUnit(-1);
}

// Looks for the ID among the rows now listed. A unit that is filtered out or on another page is
// not found, which leaves selectedUnit null and the button disabled.
void cDialogJednostek::selectUnit(int unitId) {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  if (!list) return;
  const int n = static_cast<int>(rows_.size());
  // Takes the unit of the row shown at the top, not rows_[0], since the two can differ in a sorted
  // list.
  if (unitId < 1 && list->getSize() > 0) {
    const int i = rowIndex(list, 0, n);
    unitId = i >= 0 ? rows_[static_cast<size_t>(i)]->id : -1;
  }
  selectedUnit = nullptr;
  for (int row = 0; row < list->getSize(); ++row) {
    const int i = rowIndex(list, row, n);
    if (i < 0 || rows_[static_cast<size_t>(i)]->id != unitId) continue;
    list->selectItem(row, false);
    selectedUnit = rows_[static_cast<size_t>(i)];
    break;
  }
  // The first reason that applies decides the hint: nothing selected, then the waiting turns, then
  // the lack of a hex. The call with false serves for its count alone; chooseSelected repeats it
  // with true once the player goes ahead.
  if (!selectedUnit)
    enableWithKey(dialog, kChoose, false, "units_mgr_select_hint_no_unit_selected");
  else if (mode == 0)
    enableWithKey(dialog, kChoose, true, "units_mgr_select_hint");
  else if (selectedUnit->availableInTurns >= 1)
    enableWithKey(dialog, kChoose, false, "units_mgr_deploy_hint_not_ready_to_deploy");
  else if (selectedUnit->markDeploymentHexes(false) > 0)
    enableWithKey(dialog, kChoose, true, "units_mgr_deploy_hint");
  else
    enableWithKey(dialog, kChoose, false, "units_mgr_deploy_hint_no_destination_hexes");
}

void cDialogJednostek::centreOn(cUnit* unit) {
  cModel* m = gModel();
  if (!unit || !m) return;
  if (auto* ship = dynamic_cast<cJednostkaMorska*>(unit)) {
    // A ship is placed through the sea node of its fleet. Without a fleet or node the view stays
    // where it is.
    const sWezelGrafuMorz* node = ship->fleet ? ship->fleet->getSeaNode() : nullptr;
    if (!node) return;
    // Ports are centred on the hex kept for own units, other nodes on their main hex.
    if (node->kind == SNK_PORT)
      CenterAtHex(node->ownUnitColumn, node->ownUnitRow, false);
    else
      CenterAtHex(node->mainColumn, node->mainRow, false);
    return;
  }
  CenterAtHex(unit->col, unit->row, false);
}

void cDialogJednostek::setMode(int newMode) {
  // Stored before refill, which reads the mode for the columns, the rows and the button.
  mode = newMode != 0 ? 1 : 0;
  if (auto* tabs = static_cast<CDXUTTabFrame*>(dialog.getControl(kModeTabs, CONTROL_TABFRAME)))
    tabs->setSelectedTab(mode, false);
  if (CDXUTControl* c = dialog.getControlById(kAutoCenter)) c->setEnabled(mode == 0);
  refill();
}

// Used by the arrow keys. A mouse click arrives with the tab already changed, so its event handler
// calls refill alone.
void cDialogJednostek::setCategory(int c) {
  if (auto* tabs = static_cast<CDXUTTabFrame*>(dialog.getControl(kCategoryTabs, CONTROL_TABFRAME)))
    tabs->setSelectedTab(std::clamp(c, 0, 2), false);
  refill();
}

void cDialogJednostek::chooseSelected() {
  cModel* m = gModel();
  CDXUTControl* button = dialog.getControlById(kChoose);
  // The Enter key comes here without passing through the button, so its enabled state is checked
  // again. That state carries the result of selectUnit, for example that the unit is ready and has
  // a hex to go to.
  if (!m || !selectedUnit || !button || !button->enabled) return;
  cUnit* unit = selectedUnit;
  if (mode == 0) {
    CenterAtHex(unit->col, unit->row, false);
    if (unit->category != UC_NAVAL) m->temp.selectHex(unit->col, unit->row);
    unit->computeMovementRange(false);
    m->mapActionMode = unit->category == UC_LAND ? 4 : (unit->category == UC_AIR ? 12 : 0);
    closeTopDialog();  // nothing of this dialog is touched afterwards
    return;
  }
  m->temp.resetSelection();
  m->mapActionMode = unit->category == UC_LAND ? 1 : (unit->category == UC_AIR ? 2 : 3);
  unit->markDeploymentHexes(true);
  logLine(L"Player action: choosing where to deploy %s", unit->name);
  // Hidden and not closed: selectedUnit stays set, so chosenReserveUnit can still name the unit
  // while the hex is being picked. onResume later rebuilds the list.
  setVisible(false);
}

// Dispatches on the control ID alone and ignores the event code. The filter boxes have no case of
// their own and are found by ID range after the switch.
void cDialogJednostek::onGuiEvent(int, int controlId, CDXUTControl* control) {
  cModel* m = gModel();
  switch (controlId) {
    case kCategoryTabs:
      refill();
      return;
    case kList: {
      CDXUTListBox* list = listBoxOf(dialog, kList);
      const int i = list ? rowIndex(list, list->getSelectedIndex(), static_cast<int>(rows_.size())) : -1;
      if (i < 0) return;
      cUnit* unit = rows_[static_cast<size_t>(i)];
      selectUnit(unit->id);
      // Centring makes sense just for units on the map; those in reserve have no place there yet.
      if (autoCenter && mode == 0 && m && selectedUnit) {
        centreOn(unit);
        if (unit->category != UC_NAVAL) {
          m->temp.resetSelection();
          m->temp.selectHex(unit->col, unit->row);
        }
      }
      return;
    }
    case kChoose:
      chooseSelected();
      return;
    case kAutoCenter: {
      // The control may be null, in which case the box is looked up by its ID.
      auto* box = dynamic_cast<CDXUTCheckBox*>(control ? control : dialog.getControlById(kAutoCenter));
      if (!box) return;
      autoCenter = box->getChecked();
      // Ticking the box centres on the current unit at once; unticking it just stores the choice.
      if (autoCenter && selectedUnit && m && mode == 0) {
        centreOn(selectedUnit);
        m->temp.resetSelection();
        if (selectedUnit->category != UC_NAVAL) m->temp.selectHex(selectedUnit->col, selectedUnit->row);
      }
      return;
    }
    case kModeTabs: {
      auto* tabs = static_cast<CDXUTTabFrame*>(dialog.getControl(kModeTabs, CONTROL_TABFRAME));
      setMode(tabs && tabs->getSelectedTab() == 1 ? 1 : 0);
      return;
    }
    case kClose:
      closeTopDialog();
      return;
    default:
      break;
  }
  for (int c = 0; c < 3; ++c) {
    const sRange& r = kRanges[c];
    if (controlId < r.first || controlId > r.last) continue;
    auto* box = dynamic_cast<CDXUTCheckBox*>(dialog.getControlById(controlId));
    if (!box) return;
    // Box 493 belongs to air and gives 1 << 2 = 4: unticking it turns a mask of 7 into 3.
    const uint32_t bit = 1u << (controlId - r.first);
    uint32_t& mask = maskOf(c);
    mask = box->getChecked() ? (mask | bit) : (mask & ~bit);
    refill();
    return;
  }
}

void cDialogJednostek::onKeyboard(unsigned key, bool keyDown, bool) {
  // Acts on the press and ignores the release, so one keystroke does not count twice.
  if (!keyDown) return;
  CDXUTListBox* list = listBoxOf(dialog, kList);
  const sRange& r = kRanges[category()];
  auto toggleBox = [this](int id, int state) {  // state -1 toggles
    auto* box = dynamic_cast<CDXUTCheckBox*>(dialog.getControlById(id));
    if (!box) return;
    // The box has to hold its new state before the event is sent, because onGuiEvent reads the
    // mask bit or the auto-centre choice from it.
    box->setCheckedInternal(state < 0 ? !box->getChecked() : state != 0, false, false);
    onGuiEvent(EVENT_CHECKBOX_CHANGED, id, box);
  };
  switch (key) {
    case plat::VK_RETURN:
      chooseSelected();
      return;
    case plat::VK_ESCAPE:
      closeTopDialog();
      return;
    case plat::VK_UP:
    case plat::VK_DOWN:
      if (list && list->getSize() > 0) {
        // Stops at both ends without wrapping. With nothing selected the index is -1, and either
        // key leads to row 0.
        const int row =
            std::clamp(list->getSelectedIndex() + (key == plat::VK_UP ? -1 : 1), 0, list->getSize() - 1);
        list->selectItem(row, false);
        // Goes through the list's own event, so that the button, selectedUnit and the centring
        // follow as they do for a click.
        onGuiEvent(EVENT_LISTBOX_SELECTION, kList, list);
      }
      return;
    case plat::VK_LEFT:
      setCategory(std::max(category() - 1, 0));
      return;
    case plat::VK_RIGHT:
      setCategory(std::min(category() + 1, 2));
      return;
    case 'D':
      setMode(1);
      return;
    case 'M':
      setMode(0);
      return;
    case 'A':
      // The box is disabled by setMode in the to-deploy mode, and the key then does nothing.
      if (CDXUTControl* c = dialog.getControlById(kAutoCenter); c && c->enabled) toggleBox(kAutoCenter, -1);
      return;
    default:
      break;
  }
  int n = -1;
  if (key >= '0' && key <= '9') n = static_cast<int>(key - '0');
  if (key >= plat::VK_NUMPAD0 && key <= plat::VK_NUMPAD0 + 9) n = static_cast<int>(key - plat::VK_NUMPAD0);
  // Digit 1 is the first box of the open page. On the air page 4 gives 491 + 4 - 1 = 494, past
  // 493, and is ignored. Seven is the size of the largest page, land.
  if (n >= 1 && n <= 7 && r.first + n - 1 <= r.last) {
    toggleBox(r.first + n - 1, -1);
  } else if (n == 0 || n == 9) {
    // 9 ticks the whole page and 0 clears it. The boxes are changed one by one through their
    // events, so refill runs once for each box.
    for (int id = r.first; id <= r.last; ++id) toggleBox(id, n == 9 ? 1 : 0);
  }
}

void cDialogJednostek::onResume() {
  // Units may have left the reserve while the dialog was hidden, so the rows and their pointers
  // are rebuilt before they are used again.
  refill();
  armAutoClose(AUTO_SHOW, getDelay(DELAY_HUMAN_DEPLOY_AFTER) / 1000.0f);
}

}  // namespace vh
