/*
 * Shows the price list of units, ships and points in four tabs and buys the selected row for one
 * country. Mouse and keyboard input meet in the same methods: selectTab refills the list and goes
 * on to selectRow, and both selectRow and selectLevel end in refreshSelection. That method
 * rebuilds the template, picture and price from the selected item and level, and buy spends by
 * exactly these, so a change of item or level must be followed by a refresh. Where a unit has no
 * picture file, onRender draws its counter over the empty frame.
 */
#include "dialogs/purchase_dialog.h"

#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/management_common.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_panel.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/device_objects.h"
#include "gui/frame.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "gui/texture_slot.h"
#include "platform/audio.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "units/unit.h"
#include "units/unit_texts.h"
#include "world/model.h"

namespace vh {

namespace {
// The five level buttons take the ids from kFirstLevel on, 746 to 750, so nothing else may use the
// numbers before kCostLabel.
constexpr int kTitle = 741, kTabs = 743, kItems = 744, kList = 745, kFirstLevel = 746, kCostLabel = 751,
              kCost = 752, kAvailableLabel = 753, kAvailable = 754, kPicture = 755, kBuy = 756, kClose = 757,
              kPictureImage = 7550;  // the ship or point picture inside the frame (no layout entry)
// Indexed by the special ship's kind, which is also its offset from PI_FIRST_SPECIAL_SHIP, so the
// order here must follow the kinds.
constexpr const char* kSpecialKeys[kSpecialNavalKinds] = {
    "nuk_light_carrier",     "nuk_escort_carrier",    "nuk_fleet_carrier",       "nuk_small_battleship",
    "nuk_battlecruiser",     "nuk_super_battleship",  "nuk_heavy_cruiser",       "nuk_light_cruiser",
    "nuk_auxiliary_cruiser", "nuk_coastal_submarine", "nuk_long_range_submarine"};
// In item order from PI_STRATEGIC_MOVE_POINT on: the Others tab adds the index to that item to get
// the row's item.
constexpr const char* kPointKeys[3] = {"strat_mov_pts", "sea_trans_pts", "amph_pts"};
// The level radio buttons' captions and hints.
constexpr const char* kLevelKeys[5][2] = {{"purchase_level1", "purchase_level1_hint"},
                                          {"purchase_level2", "purchase_level2_hint"},
                                          {"purchase_level3", "purchase_level3_hint"},
                                          {"purchase_level4", "purchase_level4_hint"},
                                          {"purchase_level5", "purchase_level5_hint"}};

// Null without a model; the dialog then still opens, but refreshSelection and buy return before
// they touch the country.
cCountry* currentCountry() {
  cModel* m = gModel();
  return m ? m->temp.currentCountry : nullptr;
}

// Turns a list item into a unit type by its offset within its range. Land items come back
// unchanged, which is right only while PI_FIRST_LAND equals the first land type, 0. The point
// items lie between the ordinary and the special ships and have no unit type, so they give -1.
int itemType(int item) {
  if (item >= PI_FIRST_LAND && item < PI_FIRST_AIR) return item;
  if (item >= PI_FIRST_AIR && item < PI_FIRST_SHIP) return item - PI_FIRST_AIR + UT_FIGHTER;
  if (item >= PI_FIRST_SHIP && item < PI_STRATEGIC_MOVE_POINT)
    return item - PI_FIRST_SHIP + UT_AIRCRAFT_CARRIER;
  if (item >= PI_FIRST_SPECIAL_SHIP && item < PI_COUNT)
    return specialKindBaseType(item - PI_FIRST_SPECIAL_SHIP);
  return -1;
}

std::wstring priceText(float value) { return formatText("%.2f_pp", static_cast<double>(value)); }
}  // namespace

cDialogZakupow::cDialogZakupow() : cDialogZakupow(currentCountry()) {}

// The prices are computed once, before the first tab prints them, and are not computed again after
// a purchase. The controls must exist before selectTab, which gives up when the tab frame or the
// list is missing.
cDialogZakupow::cDialogZakupow(cCountry* c)
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height), country(c) {
  if (country) prices = computePurchasePrices(*country);
  build();
  selectTab(TAB_LAND);
}

cDialogZakupow::~cDialogZakupow() { picture.release(); }

void cDialogZakupow::build() {
  dialog.addStaticFromLayout(kTitle, stringBase().getText("purchase_title"));
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  dialog.addTabFrameFromLayout(kTabs);
  // The tabs are added in the order of eTab, because the frame's selected index is used directly
  // as the tab number. All four share one list, which selectTab refills.
  if (auto* tabs = static_cast<CDXUTTabFrame*>(dialog.getControl(kTabs, CONTROL_TABFRAME)))
    for (const char* key : {"purchase_tab_land_units", "purchase_tab_air_units", "purchase_tab_sea_units",
                            "purchase_tab_others"})
      tabs->addTab(stringBase().getText(key), 0, kItems, kList);
  dialog.addStaticFromLayout(kItems, stringBase().getText("purchase_items"));
  dialog.addListBoxFromLayout(kList, 0);
  // Level 1 starts checked, in step with the initial value of the level field.
  for (int i = 0; i < 5; ++i)
    dialog.addRadioButtonFromLayout(kFirstLevel + i, 1, stringBase().getText(kLevelKeys[i][0]),
                                    stringBase().getText(kLevelKeys[i][1]), i == 0);
  dialog.addStaticFromLayout(kCostLabel, stringBase().getText("purchase_cost"));
  dialog.addStaticFromLayout(kCost, L"-");
  dialog.addStaticFromLayout(kAvailableLabel, stringBase().getText("purchase_available"));
  dialog.addStaticFromLayout(kAvailable, L"-");
  for (int id : {kCostLabel, kCost})
    if (CDXUTControl* c = dialog.getControlById(id)) c->setHint(stringBase().getText("purchase_cost_hint"));
  for (int id : {kAvailableLabel, kAvailable})
    if (CDXUTControl* c = dialog.getControlById(id))
      c->setHint(stringBase().getText("purchase_available_hint"));
  dialog.addFrameFromLayout(kPicture, 2);
  // The image starts hidden and without a texture; refreshSelection gives it both. It sits 15
  // pixels inside the frame on each side, hence the 30 taken off width and height, and onRender
  // uses the same inset.
  const sGuiLayoutEntry f = layoutOf(kPicture);
  CDXUTImage* image = nullptr;
  if (!FAILED(dialog.addImage(kPictureImage, nullptr, 0, 0, 256, 128, f.x + 15, f.y + 15, f.width - 30,
                              f.height - 30, 0, false, &image)) &&
      image)
    image->setVisible(false);
  dialog.addButtonFromLayout(kBuy, stringBase().getText("purchase_buy"),
                             stringBase().getText("purchase_buy_hint"), 0);
  dialog.addButtonFromLayout(kClose, stringBase().getText("purchase_exit"),
                             stringBase().getText("purchase_exit_hint"), 0);
}

int cDialogZakupow::tab() const {
  auto* tabs =
      static_cast<CDXUTTabFrame*>(const_cast<CDXUTDialog&>(dialog).getControl(kTabs, CONTROL_TABFRAME));
  // A negative index, when no tab is selected, counts as the land tab.
  return tabs ? std::max(tabs->getSelectedTab(), 0) : TAB_LAND;
}

int cDialogZakupow::rowCount() const {
  CDXUTListBox* list = listBoxOf(const_cast<CDXUTDialog&>(dialog), kList);
  return list ? list->getSize() : 0;
}

std::wstring cDialogZakupow::rowText(int row) const {
  CDXUTListBox* list = listBoxOf(const_cast<CDXUTDialog&>(dialog), kList);
  // A row outside the list gives an empty text instead of reaching getItem.
  const sListBoxItem* item = list && row >= 0 && row < list->getSize() ? list->getItem(row) : nullptr;
  if (!item) return {};
  std::wstring out;
  // Joins the cells with semicolons, the separator the rows were built with in selectTab.
  for (size_t i = 0; i < item->cells.size(); ++i) out += (i ? L";" : L"") + item->cells[i];
  return out;
}

void cDialogZakupow::selectTab(int t) {
  auto* tabs = static_cast<CDXUTTabFrame*>(dialog.getControl(kTabs, CONTROL_TABFRAME));
  CDXUTListBox* list = listBoxOf(dialog, kList);
  if (!tabs || !list) return;
  // Holds a wrong number at the nearest tab, so 7 opens the Others tab and the default case below
  // stands for that tab alone.
  t = std::clamp(t, 0, 3);
  tabs->setSelectedTab(t, false);
  list->removeAllItems();
  // Without a country the levels are 0, which leaves a dash in each level cell of the land and air
  // rows.
  const int artillery = country ? country->getTechLevel(TB_ARTILLERY) : 0;
  const int tanks = country ? country->getTechLevel(TB_TANKS) : 0;
  const int aircraft = country ? country->getTechLevel(TB_AIRCRAFT) : 0;
  const sGameConsts* k = country ? &country->consts : nullptr;
  // Build times lie in three runs of constants, for land, air and ships, so the type is counted
  // from the first of its run: UT_AIRCRAFT_CARRIER + 2 reads the third slot of the ship run. The
  // tests go upwards and rely on land types being numbered below air types and those below ships.
  auto buildTime = [k](int type) {
    if (!k) return 0;
    if (type <= UT_AIRBORNE_DIVISION) return k->getInt(kSlot_UnitsBuildTime_UnitType0 + type);
    if (type <= UT_STRATEGIC_BOMBER) return k->getInt(kSlot_UnitsBuildTime_UnitType20 + type - UT_FIGHTER);
    return k->getInt(kSlot_UnitsBuildTime_UnitType40 + type - UT_AIRCRAFT_CARRIER);
  };
  // Makes the seven cells of a land or air row: name, build time and a price for each level. With
  // a tech level of 3, levels 1 to 3 show prices and levels 4 and 5 a dash.
  auto levelRow = [&](int item, int type, int techLevel) {
    std::wstring row = cellText(unitTypeTextKey(type)) + wformat(L";%i", buildTime(type));
    for (int l = 1; l <= 5; ++l)
      row +=
          techLevel >= l ? wformat(L";%.2f", static_cast<double>(prices.of(item, l))) : std::wstring(L";-");
    // The item travels with the row as its data; selectRow reads it back from there, so the order
    // of rows may change without harm.
    list->addItem(row.c_str(), rowData(item));
  };
  switch (t) {
    case TAB_LAND:
      list->setColumns(stringBase().getText("purchase_list_land_columns"), {40, 10, 10, 10, 10, 10, 10});
      // The two armoured types follow the tank technology and the other land types the artillery
      // technology.
      for (int type = 0; type <= UT_AIRBORNE_DIVISION; ++type)
        levelRow(PI_FIRST_LAND + type, type,
                 type == UT_ARMOURED_DIVISION || type == UT_ARMOURED_CORPS ? tanks : artillery);
      break;
    case TAB_AIR:
      list->setColumns(stringBase().getText("purchase_list_air_columns"), {40, 10, 10, 10, 10, 10, 10});
      for (int type = UT_FIGHTER; type <= UT_STRATEGIC_BOMBER; ++type)
        levelRow(PI_FIRST_AIR + type - UT_FIGHTER, type, aircraft);
      break;
    case TAB_SEA:
      list->setColumns(stringBase().getText("purchase_list_naval_columns"), {40, 10, 10});
      // Ships have no levels in this table, so their one price is the one stored under level 1.
      for (int type = UT_AIRCRAFT_CARRIER; type <= UT_SUBMARINE; ++type) {
        const int item = PI_FIRST_SHIP + type - UT_AIRCRAFT_CARRIER;
        list->addItem(wformat(L"%s;%i;%.2f", cellText(unitTypeTextKey(type)), buildTime(type),
                              static_cast<double>(prices.of(item, 1)))
                          .c_str(),
                      rowData(item));
      }
      // The special ships follow the ordinary ones in the same list, but their build time is asked
      // of the country by kind instead of read from the constants.
      for (int kind = 0; kind < kSpecialNavalKinds; ++kind) {
        const int item = PI_FIRST_SPECIAL_SHIP + kind;
        list->addItem(wformat(L"%s;%i;%.2f", cellText(textOf(kSpecialKeys[kind])),
                              country ? navalPurchaseBuildTime(*country, kind) : 0,
                              static_cast<double>(prices.of(item, 1)))
                          .c_str(),
                      rowData(item));
      }
      break;
    default:
      list->setColumns(stringBase().getText("purchase_list_others_columns"), {40, 10});
      for (int i = 0; i < 3; ++i) {
        const int item = PI_STRATEGIC_MOVE_POINT + i;
        list->addItem(
            wformat(L"%s;%.2f", cellText(textOf(kPointKeys[i])), static_cast<double>(prices.of(item, 1)))
                .c_str(),
            rowData(item));
      }
      break;
  }
  // The old selection belonged to another list, so the first row is taken at once to bring item,
  // template and price into step.
  selectRow(0);
}

void cDialogZakupow::selectRow(int row) {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  if (!list || list->getSize() == 0) return;
  // The clamp lets the arrow keys pass index - 1 or index + 1 unchecked: at the first row, -1
  // becomes 0 again.
  row = std::clamp(row, 0, list->getSize() - 1);
  list->selectItem(row, false);
  const int item = rowIndex(list, row, PI_COUNT);
  // A negative index means the row gave no item; the earlier selection and its template then stay
  // in force.
  if (item < 0) return;
  selectedItem = item;
  refreshSelection();
}

void cDialogZakupow::selectLevel(int l) {
  CDXUTControl* button = dialog.getControlById(kFirstLevel + l - 1);
  // A disabled button refuses its level. This also covers the number keys, which reach this method
  // without a click, and the ships and points, whose level buttons are disabled as well as hidden.
  if (l < 1 || l > 5 || !button || !button->enabled) return;
  level = l;
  if (auto* radio = dynamic_cast<CDXUTRadioButton*>(button))
    radio->setCheckedInternal(true, true, false, false);
  refreshSelection();
}

void cDialogZakupow::setLevelButtons(int levels) {
  for (int i = 0; i < 5; ++i) {
    setControlVisible(dialog, kFirstLevel + i, levels != -1);
    // For -1 no index is below the limit, so hiding the buttons disables them too. The level
    // itself is kept and applies again on return to a land or air row.
    if (CDXUTControl* c = dialog.getControlById(kFirstLevel + i)) c->setEnabled(i < levels);
  }
  if (levels == -1) return;
  // With level 4 selected and a limit of 2, the level drops to 2. A limit of 0 still leaves level
  // 1 selected, though its button is disabled, so that the level never falls below 1 here.
  if (level > levels) level = std::max(levels, 1);
  if (auto* radio = dynamic_cast<CDXUTRadioButton*>(dialog.getControlById(kFirstLevel + level - 1)))
    radio->setCheckedInternal(true, true, false, false);
}

void cDialogZakupow::refreshSelection() {
  // Both templates are cleared first, so at most one is set afterwards; buy and onRender tell
  // units, ships and points apart by which one it is.
  unitTemplate.reset();
  shipTemplate.reset();
  picture.release();
  if (!country || selectedItem < 0) return;
  const int type = itemType(selectedItem);
  if (selectedItem < PI_FIRST_SHIP) {
    // This must come first, since it may lower the level that the template and the price below are
    // made for.
    setLevelButtons(purchaseLevelLimit(*country, type));
    unitTemplate = makeUnitTemplate(*country, type, level);
    // By type, level and owner only: the template's name is a random number and no file name.
    if (unitTemplate) {
      const std::wstring path = findUnitPicture(L"", type, unitTemplate->level, country->id);
      if (!path.empty() && FAILED(picture.load(path.c_str(), cTextureSlot::KIND_FILE, 1))) picture.release();
    }
    price = prices.of(selectedItem, level);
  } else if (selectedItem < PI_STRATEGIC_MOVE_POINT || selectedItem >= PI_FIRST_SPECIAL_SHIP) {
    setLevelButtons(-1);
    const int kind = selectedItem >= PI_FIRST_SPECIAL_SHIP ? selectedItem - PI_FIRST_SPECIAL_SHIP : NK_NONE;
    shipTemplate = makeShipTemplate(*country, type, kind);
    if (shipTemplate) loadShipPicture(picture, shipTemplate->type, country->id);
    price = prices.of(selectedItem, 1);
  } else {
    setLevelButtons(-1);
    price = prices.of(selectedItem, 1);
  }
  if (auto* image = static_cast<CDXUTImage*>(dialog.getControl(kPictureImage, CONTROL_IMAGE))) {
    const sGuiLayoutEntry f = layoutOf(kPicture);
    const int w = f.width - 30, h = f.height - 30;
    // Unit pictures are twice as wide as high and are centred vertically in the frame: with 200 by
    // 160 pixels inside it, the picture is drawn 200 by 100, 30 pixels down.
    if ((unitTemplate || shipTemplate) && picture.texture) {
      image->texture = picture.texture.get();
      image->rcSource = RECT{0, 0, 256, 128};
      image->setLocation(f.x + 15, f.y + 15 + (h - w / 2) / 2);
      image->setSize(w, w / 2);
      image->setVisible(true);
    } else if (!unitTemplate && !shipTemplate) {
      // The three point icons are 60-pixel squares in the atlas, 62 apart: the second item starts
      // at 1860 + 62 = 1922 and ends at 1982. The icon is drawn as the largest centred square that
      // fits.
      const int left = 1860 + 62 * (selectedItem - PI_STRATEGIC_MOVE_POINT);
      const int side = std::min(w, h);
      image->texture = globalTextureSlot(kSlotAtlas).texture.get();
      image->rcSource = RECT{left, 1400, left + 60, 1460};
      image->setLocation(f.x + 15 + (w - side) / 2, f.y + 15 + (h - side) / 2);
      image->setSize(side, side);
      image->setVisible(true);
    } else {
      // A template without a picture hides the image, leaving the frame free for the counter drawn
      // by onRender.
      image->setVisible(false);
    }
  }
  setStaticText(dialog, kCost, priceText(price));
  setStaticText(dialog, kAvailable, priceText(static_cast<float>(country->productionPoints)));
  // A price equal to the points at hand can still be paid. buy relies on this state of the button.
  if (CDXUTControl* b = dialog.getControlById(kBuy))
    b->setEnabled(static_cast<double>(price) <= country->productionPoints);
}

bool cDialogZakupow::buy() {
  CDXUTControl* b = dialog.getControlById(kBuy);
  // The Enter key arrives here without a click, so the button's state is tested again; a disabled
  // button stops the purchase.
  if (!country || selectedItem < 0 || !b || !b->enabled) return false;
  bool bought = false;
  // The templates decide before the item does; only the points, which have none, are told apart by
  // their item number.
  if (unitTemplate)
    bought = buyReserveUnit(*country, *unitTemplate, price);
  else if (shipTemplate)
    bought = buyReserveShip(*country, *shipTemplate, price);
  else if (selectedItem == PI_STRATEGIC_MOVE_POINT)
    bought = buyStrategicMovePoint(*country, price);
  else if (selectedItem == PI_SEA_TRANSPORT_POINTS)
    bought = buySeaTransportPoints(*country, price);
  else if (selectedItem == PI_AMPHIBIOUS_POINT)
    bought = buyAmphibiousPoint(*country, price);
  if (bought)
    if (plat::Sound* sound = soundBank().get(kSoundBuying)) sound->play(sfxVolumeToHundredthsDb(sfxVolume()));
  // A unit the game has no room for is not made (the table of limits): the player is told why.
  auto pastTheLimits = [&] {
    // Reads unitTemplate when there is no ship template, so it may be called only while one of the
    // two is set. The condition below tests that first.
    cModel* game = gModel();
    const eMadeKind kind = shipTemplate                       ? eMadeKind::Ship
                           : unitTemplate->category == UC_AIR ? eMadeKind::AirUnit
                                                              : eMadeKind::LandUnit;
    return game && !game->roomFor(kind);
  };
  if (!bought && (unitTemplate || shipTemplate) && pastTheLimits())
    dialogStack().pushDialog(
        new cDialogTekstowy(std::wstring(stringBase().getText("purchase_past_the_limits")),
                            stringBase().getText("purchase_title"), cDialogTekstowy::kInfoLayout),
        0);
  // Runs after a failed purchase as well, to show the current points and button state. It must
  // stay last, because it replaces the templates the limit check reads.
  refreshSelection();
  return bought;
}

void cDialogZakupow::onGuiEvent(int, int controlId, CDXUTControl*) {
  switch (controlId) {
    case kTabs:
      // The frame already holds the newly clicked tab, so tab() returns it and selectTab only has
      // to refill the list.
      selectTab(tab());
      break;
    case kList: {
      CDXUTListBox* list = listBoxOf(dialog, kList);
      if (list) selectRow(std::max(list->getSelectedIndex(), 0));
      break;
    }
    case kBuy:
      buy();
      break;
    case kClose:
      closeTopDialog();
      break;
    default:
      if (controlId >= kFirstLevel && controlId < kFirstLevel + 5) selectLevel(controlId - kFirstLevel + 1);
      break;
  }
}

void cDialogZakupow::onKeyboard(unsigned key, bool keyDown, bool) {
  if (!keyDown) return;
  CDXUTListBox* list = listBoxOf(dialog, kList);
  switch (key) {
    case plat::VK_RETURN:
      buy();  // nothing while the buy button is disabled
      break;
    case plat::VK_ESCAPE:
      closeTopDialog();
      break;
    case plat::VK_LEFT:
      // Left and right stop at the first and last tab; they don't wrap around.
      if (tab() > 0) selectTab(tab() - 1);
      break;
    case plat::VK_RIGHT:
      if (tab() < 3) selectTab(tab() + 1);
      break;
    case plat::VK_UP:
      if (list) selectRow(list->getSelectedIndex() - 1);
      break;
    case plat::VK_DOWN:
      if (list) selectRow(list->getSelectedIndex() + 1);
      break;
    default:
      // Digits of the main row and of the number pad both give levels 1 to 5; the key '3' less '0'
      // is level 3.
      if (key >= '1' && key <= '5') selectLevel(static_cast<int>(key - '0'));
      if (key >= plat::VK_NUMPAD0 + 1 && key <= plat::VK_NUMPAD0 + 5)
        selectLevel(static_cast<int>(key - plat::VK_NUMPAD0));
      break;
  }
}

void cDialogZakupow::onRender(float elapsed) {
  dialog.onRender(elapsed);
  // Without a picture file the unit's own counter stands in, drawn in screen pixels inside a
  // sprite batch of its own (the dialog's batch has ended).
  if ((!unitTemplate && !shipTemplate) || picture.texture || !dialog.getVisible()) return;
  const sGuiLayoutEntry f = layoutOf(kPicture);
  const int w = f.width - 30, h = f.height - 30;
  plat::Sprite* sprite = gSprite();
  if (w <= 0 || h <= 0 || !sprite) return;
  // Turns the dialog's own coordinates into window coordinates, which a sprite batch outside the
  // dialog needs.
  const RECT r = dialog.windowRect(RECT{f.x + 15, f.y + 15, f.x + 15 + w, f.y + 15 + h});
  sprite->begin(plat::SPRITE_ALPHABLEND);
  if (unitTemplate)
    unitTemplate->drawPortrait(r.left, r.top, w, h);
  else
    shipTemplate->drawPortrait(r.left, r.top, w, h);
  sprite->end();
}

}  // namespace vh
