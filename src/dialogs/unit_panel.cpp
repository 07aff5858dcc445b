// The unit panel: what the current player knows of the unit on the selected hex, and the action
// bar. The figures shown follow the unit's spotted level: nothing below 3, picture, name and
// owner at 3 and 4, everything at 5 and 6.
#include "dialogs/unit_panel.h"

#include <algorithm>
#include <cmath>

#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "platform/font.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_composition.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/skin.h"

namespace vh {

namespace {

// Fills the panel for the unit on the selected hex and decides which actions it offers. refresh
// picks the unit, calls reset to clear what the last one left, then writes name and owner, and
// passes a fully visible unit to fillFull. The helpers there write the figures and store for each
// action an enabled state and a hint in hidden holder controls. fillActionBar finally copies those
// states to the visible icons and arranges them for the unit's type. The order matters: reset must
// run first, the block on foreign units after the offers, and the bar last.
const wchar_t* unitPanelText(const char* key) { return stringBase().getText(key); }

// The action icons' pictures: a strip of 32 x 32 cells in the GUI atlas, each in its three looks
// (disabled, normal, mouse-over) stacked downwards.
constexpr int kStripX = 1400, kStripY = 1600, kCell = 32;
// The value is the picture's column in the strip, so PIC_SUPPLY, 2, starts at x = 1400 + 2 * 32 =
// 1464. An entry inserted in the middle shifts the pictures of those after it.
enum eIconPicture : int {
  PIC_TYPE_UPGRADE,
  PIC_LEVEL_UP,
  PIC_SUPPLY,
  PIC_COMMANDER,
  PIC_REINFORCE,
  PIC_DISBAND,
  PIC_UNDO,
  PIC_STRATEGIC,
  PIC_AIRBORNE,
  PIC_AMPHIBIOUS,
  PIC_SEA_TRANSPORT,
  PIC_RECON,
  PIC_NUCLEAR,
  PIC_REBASE,
  PIC_SPLIT,
  PIC_MERGE,
  PIC_RENAME,
  PIC_LOCK,
  PIC_AIR_FIGHT,
  PIC_BOMBARD,
};

// A state holder, its bar icon (0: none) and its picture.
struct sAction {
  int holder;
  int bar;
  int picture;
};
// Links the place where an action's state is decided to the icon that shows it. The two rows with
// bar 0 are skipped when states are copied to the bar.
constexpr sAction kActions[] = {
    {361, 973, PIC_TYPE_UPGRADE}, {364, 974, PIC_LEVEL_UP},      {367, 975, PIC_SUPPLY},
    {372, 976, PIC_COMMANDER},    {375, 977, PIC_REINFORCE},     {380, 978, PIC_DISBAND},
    {381, 979, PIC_UNDO},         {382, 980, PIC_STRATEGIC},     {383, 981, PIC_AIRBORNE},
    {384, 982, PIC_AMPHIBIOUS},   {385, 983, PIC_SEA_TRANSPORT}, {386, 0, PIC_AIR_FIGHT},
    {387, 0, PIC_BOMBARD},        {388, 987, PIC_RECON},         {390, 989, PIC_NUCLEAR},
};
// Holds 985 too, although no row of kActions names it, so that arranging and hiding the bar reach
// the rebase icon.
constexpr int kBarIcons[] = {973, 974, 975, 976, 977, 978, 979, 980, 981, 982, 983, 985, 987, 989};

// Values reset to "-" with the no-unit hint.
constexpr int kValues[] = {354, 358, 360, 363, 366, 369, 371, 374, 393, 377, 379};

}  // namespace

// --- pictures

std::wstring findUnitPicture(const std::wstring& name, int type, int level, int ownerId) {
  // Tries each file name in both folders before the next name, so a picture named after the unit
  // in the common folder wins over a type picture in the skin's folder.
  std::vector<fs::path> folders;
  const std::wstring skinFolder =
      unitsSkinFolder(unitsSkin().name.empty() ? kDefaultUnitsSkin : unitsSkin().name);
  folders.push_back(resolvePath(skinFolder + L"\\Units images"));
  folders.push_back(resolvePath(L"data\\gfx\\Units images"));
  std::wstring fromName = name;
  // A slash would act as a path separator: "1/2 Corps" is looked up as "1_2 Corps.png".
  std::replace(fromName.begin(), fromName.end(), L'/', L'_');
  // From the most particular to the most general: type 5, level 2, owner 7 tries "5_2_7.png", then
  // "5_2.png", then the default.
  const std::wstring candidates[] = {fromName + L".png", wformat(L"%i_%i_%i.png", type, level, ownerId),
                                     wformat(L"%i_%i.png", type, level), L"default.png"};
  for (const std::wstring& file : candidates) {
    // Names come from data and the player: only what the sanitiser lets through is looked up,
    // and only inside the two folders.
    if (!isSafeName(file)) continue;
    for (const fs::path& folder : folders) {
      std::optional<fs::path> p = safeChild(folder, file);
      if (!p) continue;
      std::wstring path = pathToWide(resolveIn(folder, file));
      if (fileExists(path)) return path;
    }
  }
  // Not even the default was found; the caller then hides the picture.
  return {};
}

// --- action bar

int actionBarStepsBack(int unitType, int iconId) {
  // The result is the number of slots an icon moves back towards the start of the bar, closing
  // gaps left by hidden icons; -1 hides it.
  auto in = [iconId](int a, int b) { return iconId >= a && iconId <= b; };
  switch (unitType) {
    case UT_NONE:
      return 0;
    case UT_FIGHTER:
    case UT_TACTICAL_BOMBER:
      // Icon 973 is not shown for these types, so 974 to 980 each move up one slot and 974 takes
      // the first place.
      if (in(974, 980) || iconId == 985) return 1;
      return iconId == 987 ? 2 : -1;
    case UT_STRATEGIC_BOMBER:
      if (in(974, 980) || iconId == 985) return 1;
      // The strategic bomber differs from the other two aircraft by showing 989 as well.
      return iconId == 987 || iconId == 989 ? 2 : -1;
    case UT_AIRBORNE_DIVISION:
      // No gaps to close here; arrangeActionBar gives this type its own placement.
      return in(973, 983) ? 0 : -1;
    case UT_ARMOURED_CORPS:
      if (in(974, 980)) return 1;
      // Both 973 and 981 are missing for this type, so the icons after 981 move two slots.
      return iconId == 982 || iconId == 983 ? 2 : -1;
    default:
      if (in(973, 980)) return 0;
      // Here 973 stays and 981 alone is missing, so one slot is enough.
      return iconId == 982 || iconId == 983 ? 1 : -1;
  }
}

void cUnitPanel::arrangeActionBar(int unitType) {
  if (unitType == UT_NONE) return;
  const sGuiLayoutEntry* first = guiLayoutEntry(973);
  const sGuiLayoutEntry* second = guiLayoutEntry(974);
  if (!first || !second) return;
  // The vector from the second slot to the first is one step back. With 973 at x = 10 and 974 at x
  // = 50, dx is -40 and two steps move an icon by -80. This assumes evenly spaced slots.
  const int dx = first->x - second->x, dy = first->y - second->y;
  for (int id : kBarIcons) {
    CDXUTControl* icon = dialog.getControlById(id);
    const sGuiLayoutEntry* at = guiLayoutEntry(id);
    if (!icon || !at) continue;
    const int steps = actionBarStepsBack(unitType, id);
    icon->setVisible(steps >= 0);
    // A hidden icon keeps its old location, which is set anew when it is shown again.
    if (steps < 0) continue;
    // For this type the icons after 973 move by the vertical distance between the first two slots
    // and keep their x. Positions start from the layout entry, not from the present location, so
    // repeated calls do not add up.
    if (unitType == UT_AIRBORNE_DIVISION && id != 973)
      icon->setLocation(at->x, at->y + (second->y - first->y));
    else
      icon->setLocation(at->x + steps * dx, at->y + steps * dy);
  }
}

// --- construction

cUnitPanel::cUnitPanel() : cPanel(351) {
  picture_.load(L"data\\gfx\\Units images\\default.png", cTextureSlot::KIND_NONE, 1);
  dialog.addImageFromLayout(kPicture, nullptr, 0, 0, 256, 128, L"", 0xFFFFFFFFu);
  // Adds a labelled value box that starts as "-". The label and hint arguments are text keys, and
  // left is meant for long values that read badly when centred.
  auto value = [this](int label, const char* key, int id, const char* hint, bool left = false) {
    if (CDXUTStatic* l = addLabeledEditBox(&dialog, id, L"-", unitPanelText(hint), label, unitPanelText(key)))
      l->textFormat = plat::DT_VCENTER | plat::DT_SINGLELINE;
    if (left)
      if (auto* e = static_cast<CDXUTEditBox*>(dialog.getControl(id, CONTROL_EDITBOX))) {
        // The boxes are shown disabled, so the format for the disabled state is the one that
        // counts.
        e->disabledFormat = plat::DT_LEFT | plat::DT_VCENTER;
        e->updateRects();
      }
  };
  value(353, "unitpanel_name", kName, "unitpanel_name_hint", true);
  if (CDXUTControl* l = dialog.getControlById(353)) l->setVisible(false);
  // The icon's rectangle is its cell in the strip: PIC_RENAME is 16, so x runs from 1400 + 512 =
  // 1912 to 1944.
  atlasIcon(kRename, kStripX + PIC_RENAME * kCell, kStripY, kStripX + (PIC_RENAME + 1) * kCell,
            kStripY + kCell, unitPanelText("unitpanel_no_unit_selected"));
  value(356, "unitpanel_owner", kOwner, "unitpanel_owner_hint");
  dialog.addImageFromLayout(kFlag, nullptr, 0, 0, 128, 85, L"", 0xFFFFFFFFu);
  // Hidden until refresh has an owner whose flag texture it can show.
  if (CDXUTControl* f = dialog.getControlById(kFlag)) f->setVisible(false);
  value(359, "unitpanel_size", kType, "unitpanel_size_hint");
  if (CDXUTControl* l = dialog.getControlById(359)) l->setVisible(false);
  value(362, "unitpanel_level", kLevel, "unitpanel_level_hint");
  value(365, "unitpanel_supply", kSupply, "unitpanel_supply_hint");
  value(368, "unitpanel_ap", kAp, "unitpanel_ap_hint");
  value(370, "unitpanel_commander", kCommander, "unitpanel_commander_hint", true);
  dialog.addProgressBarFromLayout(kStrengthBar, 0, 100, 50);
  value(373, "unitpanel_strength", kStrength, "unitpanel_strength_hint");
  value(376, "unitpanel_effectiveness", kEffectiveness, "unitpanel_no_unit_selected");
  // The long names, types and commanders and the longest label in the condensed font.
  for (int id : {static_cast<int>(kName), static_cast<int>(kType), static_cast<int>(kCommander), 376})
    useCondensedFont(id);
  value(378, "unitpanel_bonus", kBonus, "unitpanel_bonus_hint");
  dialog.addProgressBarFromLayout(kExperienceBar, 0, 100, 50);
  value(392, "unitpanel_experience", kExperience, "unitpanel_experience_hint");
  dialog.addListBoxFromLayout(kComposition, 0);
  if (auto* list = static_cast<CDXUTListBox*>(dialog.getControl(kComposition, CONTROL_LISTBOX)))
    list->setColumns(unitPanelText("unitpanel_statlistbox_columns"), {70, 30});
  // Passes the picture's topmost cell and starts with the no-unit hint, which the later offers
  // replace.
  auto icon = [this](int id, int picture) {
    return atlasIcon(id, kStripX + picture * kCell, kStripY, kStripX + (picture + 1) * kCell, kStripY + kCell,
                     unitPanelText("unitpanel_no_unit_selected"));
  };
  icon(kSplit, PIC_SPLIT);
  icon(kMerge, PIC_MERGE);
  if (CDXUTIcon* lock = icon(kLockIcon, PIC_LOCK)) {
    // The lock explains itself with a fixed hint; reset and offerOrders change its enabled state
    // alone.
    lock->setHint(unitPanelText("lock_interception"));
    lock->setEnabled(false);
  }
  dialog.addCheckBoxFromLayout(kLockBox, L"", unitPanelText("lock_interception"), false);
  if (CDXUTControl* box = dialog.getControlById(kLockBox)) box->setEnabled(false);
  // Holders followed by their bar icons; the rebase icon has no holder.
  for (const sAction& a : kActions) {
    icon(a.holder, a.picture);
    if (a.bar) icon(a.bar, a.picture);
    if (a.holder == 387) icon(985, PIC_REBASE);
  }
  // The holders stay invisible and serve as storage for state and hint, which fillActionBar copies
  // to the bar.
  for (const sAction& a : kActions)
    if (CDXUTControl* h = dialog.getControlById(a.holder)) h->setVisible(false);
  // Comes last because it touches the controls created above, and leaves the panel in its no-unit
  // state.
  reset();
}

// --- refresh

void cUnitPanel::setHolder(int id, bool enabled, const std::wstring& hint) {
  // State and hint are set together, so a hint cannot outlive the state it explains. Value boxes
  // pass false, which keeps them read-only. An unknown id is ignored.
  if (CDXUTControl* c = dialog.getControlById(id)) {
    c->setEnabled(enabled);
    c->setHint(hint.c_str());
  }
}

void cUnitPanel::disableAll(const std::wstring& hint, std::initializer_list<int> ids) {
  // One shared hint for the whole group, used where the reason is the same for all of them.
  for (int id : ids) setHolder(id, false, hint);
}

void cUnitPanel::reset() {
  const std::wstring none = unitPanelText("unitpanel_no_unit_selected");
  if (CDXUTControl* p = dialog.getControlById(kPicture)) p->setVisible(false);
  // The hint is reset with the text, so a box that is not filled afterwards says that no unit is
  // selected.
  for (int id : kValues) {
    setEditText(id, L"-");
    if (CDXUTControl* c = dialog.getControlById(id)) c->setHint(none.c_str());
  }
  for (int id : {kStrengthBar, kExperienceBar})
    if (auto* bar = static_cast<CDXUTProgressBar*>(dialog.getControl(id, CONTROL_PROGRESSBAR)))
      bar->setValue(0);
  if (auto* list = static_cast<CDXUTListBox*>(dialog.getControl(kComposition, CONTROL_LISTBOX)))
    list->removeAllItems();
  if (CDXUTControl* f = dialog.getControlById(kFlag)) f->setVisible(false);
  // The list covers the holders of kActions and also 985, which has no holder and keeps its state
  // in the bar icon itself.
  disableAll(none,
             {355, 361, 364, 367, 372, 375, 380, 381, 382, 396, 397, 383, 384, 385, 386, 387, 388, 390, 985});
  if (auto* box = static_cast<CDXUTCheckBox*>(dialog.getControl(kLockBox, CONTROL_CHECKBOX))) {
    box->setEnabled(false);
    box->setCheckedInternal(false, false, false);
  }
  if (CDXUTControl* lock = dialog.getControlById(kLockIcon)) lock->setEnabled(false);
  // Forgets the supply city of the last unit. Zero means no city, since showSupplySource stores
  // coordinates plus one.
  if (CDXUTControl* holder = dialog.getControlById(367)) holder->userData[0] = holder->userData[1] = 0;
}

void cUnitPanel::showPicture(const cUnit& u) {
  // Units that are no cJednostka have no level here and look for their picture as level 1.
  int level = 1;
  if (auto* j = dynamic_cast<const cJednostka*>(&u)) level = j->level;
  // Holds everything findUnitPicture searches by, so an unchanged key means the files need not be
  // searched again.
  const std::wstring lookup = wformat(L"%s|%i|%i|%i", u.name, u.type, level, u.ownerId);
  // The lookup decides the file; the file is loaded again only when it changes.
  if (lookup != pictureKey_) {
    pictureKey_ = lookup;
    const std::wstring path = findUnitPicture(u.name, u.type, level, u.ownerId);
    // Different units can lead to the same file, the default picture for example, and then the
    // loaded texture is kept.
    if (path != picturePath) {
      picturePath = path;
      // When loading fails the path is cleared but the key stays, so the same unit is not tried
      // again on each refresh.
      if (path.empty())
        picture_.release();
      else if (FAILED(picture_.load(path.c_str(), cTextureSlot::KIND_FILE, 1)))
        picturePath.clear();
    }
  }
  auto* img = static_cast<CDXUTImage*>(dialog.getControl(kPicture, CONTROL_IMAGE));
  if (!img) return;
  // The image control borrows the texture; picture_ keeps it and must outlive its use here.
  // Without a path the control is hidden.
  img->texture = picturePath.empty() ? nullptr : picture_.texture.get();
  img->setVisible(img->texture != nullptr);
}

void cUnitPanel::refresh() {
  ++refreshes;
  cGra* game = gGame();
  sHex* hex = game ? game->temp.selectedHex : nullptr;
  unit = hex ? hex->unit : nullptr;
  // The mode chooses the bar: 0 hides it, 1 is for land units and 2 for air units.
  if (!unit) {
    barMode = 0;
  } else if (unit->category == UC_LAND) {
    barMode = 1;
  } else if (unit->category == UC_AIR) {
    barMode = 2;
  } else {
    barMode = 0;
    // A unit that is neither land nor air has no bar, and with automatic panels switched on the
    // panel hides itself.
    if (settings().autoShowingPanels.load()) setHidden(true);
  }
  // Must come before any value is written: what the spotted level withholds then reads "-" instead
  // of the previous unit's figures.
  reset();
  const cCountry* current = game ? game->temp.currentCountry : nullptr;
  // Without a current country no unit counts as own, so visibility rests on the spotted level
  // alone.
  const bool own = unit && current && unit->ownerId == current->id;
  const int level = unit ? unit->spottedLevel : 0;
  // The current player's own units are always known to him in full.
  const bool partly = unit && (own || (level >= 3 && level <= 6));
  if (partly) {
    showPicture(*unit);
    auto* land = dynamic_cast<cJednostkaLadowa*>(unit);
    setEditText(kName, land ? wformat(L"%s (%d)", unit->name, land->aiOrder) : unit->name);
    setHolder(kName, false, unitPanelText("unitpanel_name_hint"));
    // The rename icon is enabled for own units, and its hint gives the reason when it is not.
    setHolder(kRename, own,
              unitPanelText(own ? "unitpanel_rename_hint_allowed" : "unitpanel_rename_hint_not_owned"));
    // A unit without a country keeps the "-" and the hidden flag that reset left.
    if (cCountry* owner = unit->getCountry()) {
      setEditText(kOwner, owner->getDisplayName());
      if (auto* flag = static_cast<CDXUTImage*>(dialog.getControl(kFlag, CONTROL_IMAGE))) {
        flag->texture = owner->getFlagTexture();
        flag->setVisible(true);
      }
    }
    setHolder(kOwner, false, unitPanelText("unitpanel_owner_hint"));
    // Levels 3 and 4 stop here, with the actions still disabled by reset.
    if (own || level == SL_SHORT_FULL || level == SL_FULL) fillFull(*unit, own);
  }
  // Runs without a unit as well, so that the bar takes over the disabled states and is hidden.
  fillActionBar();
}

// Everything the panel shows of a unit seen in full, in the panel's order, each figure with the
// action it goes with.
void cUnitPanel::fillFull(cUnit& u, bool own) {
  showTypeAndUpgrade(u);
  auto* j = dynamic_cast<cJednostka*>(&u);
  if (!j) return;  // a ship: its type is all the panel knows to show
  showLevelAndLevelUp(*j);
  showSupply(*j);
  showActionPointsAndTrenches(*j);
  showCommander(u);
  showExperience(u);
  showComposition(*j, own);
  showStrengthAndReinforcement(*j);
  showEffectiveness(*j);
  offerMoveUndo(*j);
  offerOrders(*j);
  // Offered without a check of its own. Like the offers above it ignores ownership, so the block
  // that follows must stay after them to take the actions back for a foreign unit.
  setHolder(380, true, unitPanelText("unitpanel_disband_icon_hint"));
  // Someone else's unit: no action.
  if (!own)
    disableAll(unitPanelText("unitpanel_not_owned_unit"), {355, 361, 364, 367, 372, 375, 380, 381, 382, 396,
                                                           397, 383, 384, 385, 386, 387, 388, 985, 390});
}

void cUnitPanel::showTypeAndUpgrade(const cUnit& u) {
  cGra* game = gGame();
  setEditText(kType, u.getNavalKindName());
  setHolder(kType, false, unitPanelText("unitpanel_size_hint"));
  std::wstring hint;
  // canTypeUpgrade gives the answer and, through hint, the text that explains it.
  const bool can = u.canTypeUpgrade(&hint);
  // The game-wide switch outranks the unit's own answer and brings its own hint.
  if (game && game->disabledTechChange)
    setHolder(361, false, unitPanelText("unitpanel_size_disabled"));
  else
    setHolder(361, can, hint);
}

void cUnitPanel::showLevelAndLevelUp(const cJednostka& j) {
  cGra* game = gGame();
  setEditText(kLevel, wformat(L"%i", j.level));
  setHolder(kLevel, false, unitPanelText("unitpanel_level_hint"));
  std::wstring hint;
  const bool can = j.getLevelUpHint(&hint);
  // As with the type upgrade, a game that disables levels overrides what the unit could do.
  if (game && game->disabledLevel)
    setHolder(364, false, unitPanelText("unitpanel_level_disabled"));
  else
    setHolder(364, can, hint);
}

// Out of supply, turns without it, the supplying city (its icon centres the map on it), or
// peace time.
void cUnitPanel::showSupply(const cJednostka& j) {
  const cCountry* owner = j.getCountry();
  // The figure comes from the constants of the unit's owner; without an owner it is 0.
  const int noSupplyTurns = owner ? owner->consts.getInt(kSlot_TurnsWithoustSupplyModifier_NoSupply) : 0;
  // The first matching case wins: supply of 0 is reported even when turnsWithoutSupply or a source
  // is set as well.
  if (j.supply == 0) {
    setEditText(kSupply, formatText("unitpanel_supply_out_of_supply_more", noSupplyTurns));
    setHolder(kSupply, false, formatText("unitpanel_supply_out_of_supply_more_hint", noSupplyTurns));
  } else if (j.turnsWithoutSupply > 0) {
    setEditText(kSupply, formatText("unitpanel_supply_out_of_supply", j.turnsWithoutSupply));
    // Both coordinates must be set; -1 in either means no source, which leads to the peace-time
    // text.
    setHolder(kSupply, false, formatText("unitpanel_supply_out_of_supply_hint", j.turnsWithoutSupply));
  } else if (j.supplySourceCol != -1 && j.supplySourceRow != -1) {
    showSupplySource(j);
  } else {
    setEditText(kSupply, formatText("unitpanel_supply_peace_time", j.supply));
    setHolder(kSupply, false, formatText("unitpanel_supply_peace_time_hint", j.supply));
  }
}

void cUnitPanel::showSupplySource(const cJednostka& j) {
  cGra* game = gGame();
  CDXUTControl* supplyIcon = dialog.getControlById(367);
  // The bounds are tested before getHex, so coordinates outside the map give a null source instead
  // of a bad lookup.
  const sHex* source = game && game->map && game->map->isInside(j.supplySourceCol, j.supplySourceRow)
                           ? game->map->getHex(j.supplySourceCol, j.supplySourceRow)
                           : nullptr;
  if (source && source->city) {
    setHolder(367, true, unitPanelText("unitpanel_supply_icon_hint"));
    if (supplyIcon) {
      // Stored plus one to keep 0 free for "no city": hex (0, 5) is stored as 1 and 6, and a
      // reader must subtract one again.
      supplyIcon->userData[0] = static_cast<uintptr_t>(j.supplySourceCol) + 1;
      supplyIcon->userData[1] = static_cast<uintptr_t>(j.supplySourceRow) + 1;
    }
    setEditText(kSupply, formatText("unitpanel_supply_value_from_city", j.supply, source->city->name));
    setHolder(kSupply, false,
              formatText("unitpanel_supply_value_from_city_hint", j.supply, source->city->name));
  } else {
    // Reached when a source is set but no city can be found there; the icon is disabled and its
    // hint names the coordinates.
    setEditText(kSupply, L"-! BUG !-");
    setHolder(367, false,
              wformat(L"No city at given coordinates (%i, %i)", j.supplySourceCol, j.supplySourceRow));
  }
}

// Action points, frozen or not; the trench bonus of a land unit.
void cUnitPanel::showActionPointsAndTrenches(const cJednostka& j) {
  // The plain points are written first, and a frozen land unit overwrites them below.
  setEditText(kAp, wformat(L"%i", j.actionPoints));
  setHolder(kAp, false, unitPanelText("unitpanel_ap_hint"));
  if (const auto* land = dynamic_cast<const cJednostkaLadowa*>(&j)) {
    // Above 9999 the length of the freeze is treated as unknown and no number is shown; 1 to 9999
    // are shown as turns, and 0 leaves the plain points.
    if (land->freezeTime > 9999) {
      setEditText(kAp, unitPanelText("unitpanel_ap_frozen_unknown"));
      setHolder(kAp, false, unitPanelText("unitpanel_ap_frozen_unknown_hint"));
    } else if (land->freezeTime >= 1) {
      setEditText(kAp, formatText("unitpanel_ap_frozen", land->freezeTime));
      setHolder(kAp, false, formatText("unitpanel_ap_frozen_hint", land->freezeTime));
    }
    const cCountry* owner = j.getCountry();
    const float multiplier = owner ? owner->consts.getReal(kSlot_Trenches_TrenchBonusMultiplier) : 0.0f;
    const float entrenchment = static_cast<float>(land->trenchBonusMultiplier);
    // The cast cuts the fraction off: a trench value of 3 and a multiplier of 2.5 give 7.5, shown
    // as 7%.
    setEditText(kBonus, wformat(L"%i%%", static_cast<int>(entrenchment * multiplier)));
  }
  // Set for other units too, whose value stays at the "-" from reset.
  setHolder(kBonus, false, unitPanelText("unitpanel_bonus_hint"));
}

// The unit's own commander, or in brackets the one whose range it is in.
void cUnitPanel::showCommander(const cUnit& u) {
  // The unit's own commander comes before one in range; with neither the box keeps its "-".
  if (const cCommander* c = u.commander)
    setEditText(kCommander, wformat(L"%s (%i/%i)", c->name, c->skill, c->experience));
  else if (const cCommander* near = u.getCommanderInRange())
    setEditText(kCommander, wformat(L"[ %s (%i/%i) ]", near->name, near->skill, near->experience));
  setHolder(kCommander, false, unitPanelText("unitpanel_commander_hint"));
  setHolder(372, true, unitPanelText("unitpanel_commander_icon_hint"));
}

void cUnitPanel::showExperience(const cUnit& u) {
  // The experience value is used unscaled, so it has to fit the bar's range of 0 to 100.
  if (auto* bar = static_cast<CDXUTProgressBar*>(dialog.getControl(kExperienceBar, CONTROL_PROGRESSBAR)))
    bar->setValue(u.experience);
  setEditText(kExperience, wformat(L"%i", u.experience));
  setHolder(kExperience, false, unitPanelText("unitpanel_experience_hint"));
}

// For own and allied units only.
void cUnitPanel::showComposition(const cJednostka& j, bool own) {
  cGra* game = gGame();
  const cCountry* current = game ? game->temp.currentCountry : nullptr;
  // For a foreign unit there must be a current country, and the owner's id must be above 0 before
  // the alliance is asked about.
  if (!own && !(current && j.ownerId > 0 && current->isAlliedWith(j.ownerId))) return;
  auto* list = static_cast<CDXUTListBox*>(dialog.getControl(kComposition, CONTROL_LISTBOX));
  if (!list) return;
  sUnitComposition c;
  j.getComposition(c);
  std::vector<std::wstring> rows;
  formatCompositionCsv(c, false, rows);
  // The list was emptied by reset, so rows do not pile up. They carry no data because they are for
  // reading only.
  for (const std::wstring& row : rows) list->addItem(row.c_str(), nullptr);
}

void cUnitPanel::showStrengthAndReinforcement(const cJednostka& j) {
  const float maxStrength = j.getMaxStrength();
  // A maximum of 0 would divide by zero, so it counts as 0 per cent.
  const double percent = maxStrength > 0.0f ? j.getStrength() / maxStrength * 100.0 : 0.0;
  if (auto* bar = static_cast<CDXUTProgressBar*>(dialog.getControl(kStrengthBar, CONTROL_PROGRESSBAR)))
    bar->setValue(static_cast<int>(percent));
  // The text rounds while the bar cuts off: strength 2 of 3 is 66.7 per cent, a bar at 66 and the
  // text "2.0(67%)". The figure in square brackets is the effective strength.
  setEditText(kStrength, wformat(L"%.1f(%.f%%) - [%.1f]", static_cast<double>(j.getStrength()), percent,
                                 static_cast<double>(j.getEffectiveStrength())));
  setHolder(kStrength, false, unitPanelText("unitpanel_strength_hint"));
  std::wstring hint;
  // setHolder takes hint by reference, so it sees the text written by getReinforceHint whatever
  // order the arguments are evaluated in. With a parameter taken by value that would no longer
  // hold.
  setHolder(375, j.getReinforceHint(&hint), hint);
}

void cUnitPanel::showEffectiveness(const cJednostka& j) {
  setEditText(kEffectiveness, wformat(L"%i%%", j.effectiveness));
  std::wstring hint;
  j.getEffectivenessHint(&hint);
  setHolder(kEffectiveness, false, hint);
}

// Only the last move can be taken back, and not once it found an enemy.
void cUnitPanel::offerMoveUndo(const cJednostka& j) {
  cGra* game = gGame();
  const sMoveUndo* undo = game ? &game->temp.moveUndo : nullptr;
  // The obstacles are tested from the general to the particular, and the hint names the first one
  // found. The unit is compared by address, so another unit with equal values does not match.
  if (!undo || !undo->unit)
    setHolder(381, false, unitPanelText("unitpanel_undo_move_icon_hint_no_undo_possible"));
  else if (undo->unit != &j)
    setHolder(381, false, unitPanelText("unitpanel_undo_move_icon_hint_wrong_unit_selected"));
  else if (j.spottedNewEnemy)
    setHolder(381, false, unitPanelText("unitpanel_undo_move_icon_hint_enemy_unit_discovered"));
  else
    setHolder(381, true, unitPanelText("unitpanel_undo_move_icon_hint"));
}

// The check is a member function that returns whether the order is possible and writes the reason
// to hint, so a new order needs one more call in offerOrders and no new code here.
void cUnitPanel::offerOrder(int id, const cJednostka& j, bool (cJednostka::*check)(std::wstring*) const) {
  std::wstring hint;
  const bool can = (j.*check)(&hint);
  setHolder(id, can, hint);
}

// Strategic move, split, merge, the fighter's lock, the air and transport orders.
void cUnitPanel::offerOrders(const cJednostka& j) {
  offerOrder(382, j, &cJednostka::getStrategicMoveHint);
  offerOrder(kSplit, j, &cJednostka::getSplitHint);
  offerOrder(kMerge, j, &cJednostka::getMergeHint);
  const auto* air = dynamic_cast<const cJednostkaLotnicza*>(&j);
  // Both the type and the class must fit, since interceptionLocked is read through the cast
  // pointer.
  if (j.type == UT_FIGHTER && air) {
    if (CDXUTControl* lock = dialog.getControlById(kLockIcon)) lock->setEnabled(true);
    if (auto* box = static_cast<CDXUTCheckBox*>(dialog.getControl(kLockBox, CONTROL_CHECKBOX))) {
      box->setEnabled(true);
      // Shows the lock stored in the unit, replacing the unchecked state that reset left.
      box->setCheckedInternal(air->interceptionLocked, false, false);
    }
  }
  offerOrder(383, j, &cJednostka::getAirborneAssaultHint);
  offerOrder(385, j, &cJednostka::getSeaTransportHint);
  offerOrder(384, j, &cJednostka::getAmphibiousTransportHint);
  offerOrder(386, j, &cJednostka::getAirFightHint);
  offerOrder(387, j, &cJednostka::getBombardmentHint);
  offerOrder(390, j, &cJednostka::getNuclearHint);
  offerOrder(388, j, &cJednostka::getReconHint);
  // Written straight to the bar icon, since this order has no holder for fillActionBar to copy
  // from.
  offerOrder(985, j, &cJednostka::getRebaseHint);
}

void cUnitPanel::fillActionBar() {
  for (const sAction& a : kActions) {
    if (!a.bar) continue;
    CDXUTControl* holder = dialog.getControlById(a.holder);
    CDXUTControl* icon = dialog.getControlById(a.bar);
    if (!holder || !icon) continue;
    // The icon repeats the holder's state and hint and decides nothing itself, so a rule changed
    // in a show or offer method reaches the bar without a change here.
    icon->setEnabled(holder->enabled);
    icon->setHint(holder->getHint().c_str());
  }
  if (barMode == 0) {
    // Hides 985 as well. The icons become visible again when arrangeActionBar runs for a land or
    // air unit.
    for (int id : kBarIcons)
      if (CDXUTControl* icon = dialog.getControlById(id)) icon->setVisible(false);
    return;
  }
  // refresh sets a mode other than 0 only for an existing unit; UT_NONE would leave the bar as it
  // is.
  arrangeActionBar(unit ? unit->type : UT_NONE);
}

}  // namespace vh
