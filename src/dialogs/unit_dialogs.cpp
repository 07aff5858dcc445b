// The unit panel's child dialogs: split, type upgrade, commanders and replacements.
#include "dialogs/unit_dialogs.h"

#include <cmath>
#include <string_view>

#include "base/format.h"
#include "base/log.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/management_common.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/helpers.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_actions.h"
#include "units/unit_texts.h"
#include "world/camera.h"
#include "world/hex.h"
#include "world/map.h"

namespace vh {

namespace {

// Builds and runs four dialogs that act on a single unit. The constructors add controls by layout
// id and finish with refresh, which derives the texts and button states from the unit and the
// controls. Player input arrives in onGuiEvent, while onKeyboard turns keys into clicks on the
// same buttons, so both routes share one set of rules. The split dialog leaves a request in the
// unit; the other three act on the unit directly. A null unit marks a dialog that could not be
// built, so the handlers test it before anything else, and replyAndClose comes last on the paths
// that close.
const wchar_t* unitDialogText(const char* key) { return stringBase().getText(key); }

// True for the press alone: the release of the same key arrives with keyDown false and must not
// click a second time.
bool keyDownOf(unsigned key, bool keyDown, unsigned wanted) { return keyDown && key == wanted; }

// The static is added first and then fetched by id, because makeTitle needs the control itself to
// set its format.
CDXUTStatic* titleOf(CDXUTDialog& d, int id, const std::wstring& t) {
  d.addStaticFromLayout(id, t.c_str());
  auto* s = static_cast<CDXUTStatic*>(d.getControl(id, CONTROL_STATIC));
  makeTitle(s, plat::DT_CENTER | plat::DT_VCENTER);
  return s;
}

// Both key and hint are keys into the string base, not finished texts.
void button(CDXUTDialog& d, int id, const char* key, const char* hint) {
  d.addButtonFromLayout(id, unitDialogText(key), unitDialogText(hint), 0);
}

// The cast relies on the control type passed to getControl. Callers test the result for null, so a
// missing slider disables the feature instead of crashing.
CDXUTSlider* unitDialogSlider(CDXUTDialog& d, int id) {
  return static_cast<CDXUTSlider*>(d.getControl(id, CONTROL_SLIDER));
}
CDXUTListBox* listOf(CDXUTDialog& d, int id) {
  return static_cast<CDXUTListBox*>(d.getControl(id, CONTROL_LISTBOX));
}

// A missing, hidden or disabled control counts as unusable, so a key cannot press a button that
// the mouse could not.
bool enabled(CDXUTDialog& d, int id) {
  CDXUTControl* c = d.getControlById(id);
  return c && c->visible && c->enabled;
}
void setEnabled(CDXUTDialog& d, int id, bool on) {
  if (CDXUTControl* c = d.getControlById(id)) c->setEnabled(on);
}

void setEdit(CDXUTDialog& d, int id, const std::wstring& t) {
  if (auto* e = static_cast<CDXUTEditBox*>(d.getControl(id, CONTROL_EDITBOX))) e->setText(t.c_str());
}
// A missing edit box reads as empty text, which the split's OK handles like a name the player
// deleted.
std::wstring editOf(CDXUTDialog& d, int id) {
  auto* e = static_cast<CDXUTEditBox*>(d.getControl(id, CONTROL_EDITBOX));
  return e ? e->getText() : L"";
}

// The keys of a dialog with an amount slider: Return takes OK and M the maximum, each only
// while its button is usable; Escape cancels.
void sliderDialogKeys(cDialog& d, unsigned key, bool keyDown, int ok, int cancel, int max) {
  // The key is compared before the dialog is looked at. After a click that closed the dialog, the
  // tests below therefore fail on the key and do not touch its controls.
  if (keyDownOf(key, keyDown, plat::VK_RETURN) && enabled(d.dialog, ok)) d.clickButton(ok);
  if (keyDownOf(key, keyDown, plat::VK_ESCAPE)) d.clickButton(cancel);
  // Unlike the other two keys, M leaves the dialog open, which is why d.dialog may still be used
  // after the click.
  if (keyDownOf(key, keyDown, 'M') && enabled(d.dialog, max)) {
    d.clickButton(max);
    d.dialog.enableNonUserEvents(false);
  }
}

// Gives 0 when there is no game or no current country, so callers need no null test of their own.
int currentCountryId() {
  cGra* g = gGame();
  return g && g->temp.currentCountry ? g->temp.currentCountry->id : 0;
}

}  // namespace

// --- the base of the four

cUnitDialog::cUnitDialog(int dialogId, cUnit* u)
    : cDialog(dialogId, layoutOf(dialogId).x, layoutOf(dialogId).y, layoutOf(dialogId).width,
              layoutOf(dialogId).height),
      unit(u) {}

// The owner is told first, while the dialog is still on the stack. closeTopDialog is not told
// which dialog to remove, so this one must be on top when the owner's handler returns.
void cUnitDialog::replyAndClose(int event, int controlId, CDXUTControl* control) {
  forwardToOwner(event, controlId, control);
  closeTopDialog();
}

// --- split

bool fillSplitCostHint(const std::wstring& t, float cost, std::wstring* out) {
  // The text is data: only the one numbered placeholder is filled, never a format of ours.
  const size_t at = t.find(L"%1%");
  // On either refusal out is left as it was, and the caller chooses a substitute.
  if (at == std::wstring::npos) return false;
  // The text without its placeholder must hold no further percent sign. "Cost %1% PP" passes,
  // while "%1% of 100%" or a second "%1%" is refused.
  std::wstring rest = t.substr(0, at) + t.substr(at + 3);
  if (rest.find(L'%') != std::wstring::npos) return false;
  // Two decimals are fixed here, and the loop below shortens them: 2.50 becomes 2.5, and 12.00
  // becomes 12.
  std::wstring number = wformat(L"%.2f", static_cast<double>(cost));
  // As a stream prints a number: no trailing zeros.
  while (number.size() > 1 && number.find(L'.') != std::wstring::npos &&
         (number.back() == L'0' || number.back() == L'.')) {
    // Trimming ends with the dot, so zeros of the whole part survive: 10.00 loses two zeros and
    // the dot and stays 10, not 1.
    const bool dot = number.back() == L'.';
    number.pop_back();
    if (dot) break;
  }
  *out = t.substr(0, at) + number + t.substr(at + 3);
  return true;
}

cDialogUnitSplit::cDialogUnitSplit(cUnit* u) : cUnitDialog(kId, u) {
  logLine(L"Constructing unit split dialog...");
  if (CDXUTControl* frame = dialog.getControlById(kId)) frame->movable = false;
  auto* j = dynamic_cast<cJednostka*>(u);
  if (!j) {
    // The original ended the process here; a dialog without a unit is dropped instead.
    logLine(L"Critical error: cannot create unit split dialog - unit is NULL.");
    // The cast fails for a null unit and also for a unit that is no cJednostka. In the second case
    // the base has stored a valid pointer, which must be cleared for usable() to report false.
    unit = nullptr;
    return;
  }
  // Both limits are percentages of the unit's maximum strength, the same scale as the slider.
  const sSplitShare share = splitShareLimits(*j);
  minimum = share.minimum;
  maximum = share.maximum;
  titleOf(dialog, kTitle, formatText("unit_splitt_title", u->name));
  addLabeledEditBox(&dialog, kAllocated, L"-", unitDialogText("unit_split_allocated_strength_hint"), 1093,
                    unitDialogText("unit_split_allocated_strength_after"));
  addLabeledEditBox(&dialog, kName, defaultSplitName(*u).c_str(),
                    unitDialogText("unit_split_new_unit_name_hint"), 1095,
                    unitDialogText("unit_split_new_unit_name"));
  // The name is the box the player types in; the allocated strength above it is output, rewritten
  // by refresh.
  if (CDXUTControl* name = dialog.getControlById(kName)) name->setEnabled(true);
  button(dialog, kMax, "unit_split_max", "unit_split_max_hint");
  // OK starts with the hint for its disabled state; refresh puts the cost there once the button is
  // usable.
  button(dialog, kOk, "unit_split_ok", "unit_split_ok_hint_disabled");
  button(dialog, kCancel, "unit_split_cancel", "unit_split_cancel_hint");
  // The upper end is never below the lower one: limits of 30 and 20 give the range 30 to 30.
  dialog.addSliderFromLayout(kSlider, minimum, std::max(minimum, maximum), 0);
  refresh();
}

void cDialogUnitSplit::refresh() {
  auto* j = dynamic_cast<cJednostka*>(unit);
  CDXUTSlider* slider = unitDialogSlider(dialog, kSlider);
  if (!j || !slider) return;
  const int share = slider->getValue();
  // A share of 40 with a maximum strength of 12 gives 40 * 0.01 * 12 = 4.8, shown as "4.8 (40%)".
  const double allocated = share * 0.01 * j->getMaxStrength();
  setEdit(dialog, kAllocated, wformat(L"%.1f (%d%%)", allocated, share));
  // While OK is disabled its hint is left alone, so the text explaining the disabled state stays
  // visible.
  if (enabled(dialog, kOk)) {
    std::wstring hint;
    // The cost does not depend on the slider. A text that cannot be filled shows "-" and is
    // logged, and the split itself stays possible.
    if (!fillSplitCostHint(unitDialogText("unit_split_ok_hint"), j->getSplitCost(), &hint)) {
      hint = L"-";
      logLine(L"Invalid value of format string unit_split_ok_hint");
    }
    // No null test is needed, since enabled() has just found this control.
    dialog.getControlById(kOk)->setHint(hint.c_str());
  }
}

void cDialogUnitSplit::onGuiEvent(int event, int controlId, CDXUTControl* control) {
  auto* j = dynamic_cast<cJednostka*>(unit);
  if (!j) {
    // Without a unit both buttons are reported as kCancel, so the owner does not go on to a split
    // that was never set up.
    if (controlId == kOk || controlId == kCancel) replyAndClose(event, kCancel, control);
    return;
  }
  switch (controlId) {
    case kSlider:
      refresh();
      return;
    case kMax:
      if (CDXUTSlider* slider = unitDialogSlider(dialog, kSlider))
        slider->setValueInternal(maximum, false, true);
      refresh();
      return;
    case kOk: {
      std::wstring name = editOf(dialog, kName);
      // A name the player emptied falls back to the default offered when the dialog opened.
      if (name.empty()) name = defaultSplitName(*j);
      const int share = unitDialogSlider(dialog, kSlider) ? unitDialogSlider(dialog, kSlider)->getValue() : 0;
      // The request must be in the unit before the owner is told below. The name is cut to
      // kUnitNameMax characters.
      j->splitName = name.substr(0, kUnitNameMax);
      // splitAmount turns the slider's percentage into the strength that the request stores.
      j->splitStrength = splitAmount(*j, share);
      cGra* game = gGame();
      if (game && game->map) {
        // Older highlights go first; otherwise hexes marked earlier would look like valid targets
        // beside the new ones.
        game->map->clearHighlights(0xFFFFFFFEu, true);
        for (sHex* hex : j->getFreeFriendlyNeighbours()) hex->setHighlight(HL_DEPLOY, -1);
      }
      replyAndClose(event, controlId, control);
      return;
    }
    case kCancel:
      // Cancel writes nothing: splitName and splitStrength keep the values they had before the
      // dialog opened.
      replyAndClose(event, controlId, control);
      return;
    default:
      return;
  }
}

void cDialogUnitSplit::onKeyboard(unsigned key, bool keyDown, bool) {
  sliderDialogKeys(*this, key, keyDown, kOk, kCancel, kMax);
}

// --- type upgrade

cDialogUpgradu::cDialogUpgradu(cUnit* u) : cUnitDialog(kId, u) {
  // The text comes from the string base and is passed as an argument, so a percent sign in it
  // cannot be read as a conversion.
  logLine(L"%s", std::wstring(unitDialogText("constructing_replacements_dialog...")));
  if (CDXUTControl* frame = dialog.getControlById(kId)) frame->movable = false;
  // The base constructor has already stored the null pointer, so returning is enough to make
  // usable() false.
  if (!u) {
    logLine(L"Critical error: cannot create replacements dialog - unit is NULL.");
    return;
  }
  button(dialog, kOk, "unit_upgrade_ok", "unit_upgrade_ok_hint");
  button(dialog, kCancel, "unit_upgrade_cancel", "unit_upgrade_cancel_hint");
  dialog.addListBoxFromLayout(kList, 0);
  titleOf(dialog, kTitle, formatText("choose_upgrade_for_unit_%s", u->name));
  CDXUTListBox* list = listOf(dialog, kList);
  if (list) {
    list->setColumns(unitDialogText("upgrade_type|pp_cost|turns"), {60, 20, 20});
    list->setVisible(true);
    sTypeUpgradeList allowed;
    u->getTypeUpgrades(allowed);
    // The loop's bounds are indices into the allowed table, so the two must be changed together.
    for (int t = 0; t <= 98; ++t) {
      if (!allowed.allowed[static_cast<size_t>(t)]) continue;
      // Semicolons separate the cells: a cost of 12.5 and a build time of 3 end the row with
      // ";12.50;3".
      const std::wstring row =
          wformat(L"%s;%.2f;%d", unitTypeTextKey(t), static_cast<double>(u->getTypeUpgradeCost(t)),
                  u->getTypeUpgradeBuildTime(t));
      // The type number travels with the row as its data, so OK does not depend on the row's
      // position or text.
      list->addItem(row.c_str(), numberAsItemData(t));
    }
  }
  setEnabled(dialog, kOk, true);
  refresh();
}

void cDialogUpgradu::refresh() {
  CDXUTListBox* list = listOf(dialog, kList);
  // A negative index means that no row is selected; OK is then disabled and its hint tells the
  // player to choose.
  const bool chosen = list && list->getSelectedIndex() >= 0;
  setEnabled(dialog, kOk, chosen);
  if (CDXUTControl* ok = dialog.getControlById(kOk))
    ok->setHint(chosen ? L"" : unitDialogText("upgrade_select_path"));
}

void cDialogUpgradu::onGuiEvent(int event, int controlId, CDXUTControl* control) {
  if (!unit) {
    if (controlId == kOk || controlId == kCancel) replyAndClose(event, kCancel, control);
    return;
  }
  if (controlId == kList) {
    refresh();
  } else if (controlId == kOk) {
    CDXUTListBox* list = listOf(dialog, kList);
    const sListBoxItem* item = list ? list->getItem(list->getSelectedIndex()) : nullptr;
    // Without a chosen row the dialog stays open and the owner hears nothing.
    if (!item) return;
    unit->upgradeType(static_cast<int>(numberOfItemData(item->data)));
    replyAndClose(event, controlId, control);
  } else if (controlId == kCancel) {
    replyAndClose(event, controlId, control);
  }
}

void cDialogUpgradu::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDownOf(key, keyDown, plat::VK_RETURN) && enabled(dialog, kOk)) clickButton(kOk);
  if (keyDownOf(key, keyDown, plat::VK_ESCAPE)) clickButton(kCancel);
}

// --- commanders

cDialogDowodcow::cDialogDowodcow(cUnit* u) : cUnitDialog(kId, u) {
  if (!u) {
    logLine(L"Critical error: cannot create commander assignment dialog - unit is NULL.");
    return;
  }
  titleOf(dialog, kTitle, unitDialogText("commander_title"));
  addLabeledEditBox(&dialog, kCurrent, L"-", unitDialogText("commander_selected_unit_commander_hint"), 863,
                    unitDialogText("commander_selected_unit_commander"));
  button(dialog, kRecall, "commander_recall", "commander_recall_hint");
  dialog.addStaticFromLayout(866, unitDialogText("commander_available_commanders"));
  dialog.addListBoxFromLayout(kAvailable, 0);
  if (CDXUTListBox* list = listOf(dialog, kAvailable)) {
    list->setColumns(unitDialogText("commander_list_available_columns"), {40, 10, 10, 40});
    // Skill and experience are compared as numbers; as text, 10 would sort before 9.
    list->setColumnSortTypes({SORT_TEXT, SORT_INTEGER, SORT_INTEGER, SORT_TEXT});
  }
  dialog.addStaticFromLayout(868, unitDialogText("commander_unavailable_commanders"));
  dialog.addListBoxFromLayout(kUnavailable, 0);
  if (CDXUTListBox* list = listOf(dialog, kUnavailable)) {
    // Wider names than the table's 20 per cent: a full name and "Assigned" fit at 1024 x 768.
    // Names and units wider, the hex narrower than 26, 33 and 15 per cent: the longest
    // commander and unit names at the game's font.
    list->setColumns(unitDialogText("commander_list_unavailable_columns"), {28, 6, 6, 14, 35, 11});
    // One entry for each of the six columns, in their order. The last holds a hex such as "(12,
    // 7)", which has no useful order.
    list->setColumnSortTypes({SORT_TEXT, SORT_INTEGER, SORT_INTEGER, SORT_TEXT, SORT_TEXT, SORT_NONE});
  }
  button(dialog, kAssign, "commander_assign", "commander_assign_hint");
  button(dialog, kExit, "commander_exit", "commander_exit_hint");
  // Must follow the creation of both lists and both buttons, since refresh fills the former and
  // switches the latter.
  refresh();
}

// Rebuilds both lists from the game's commanders of the current country and the unit's category,
// so a change of state moves a commander between them. Selections made before the call are lost.
void cDialogDowodcow::fillCommanderLists() {
  CDXUTListBox* available = listOf(dialog, kAvailable);
  CDXUTListBox* unavailable = listOf(dialog, kUnavailable);
  cGra* game = gGame();
  if (!available || !unavailable || !game || !unit) return;
  available->removeAllItems();
  unavailable->removeAllItems();
  for (cCommander* c : commandersOfKind(*game, currentCountryId(), unit->category)) {
    // Each row carries a plain pointer to its commander, which the click handlers cast back. The
    // lists do not own the commanders.
    void* data = c;
    const std::wstring name = cellText(c->name);
    switch (c->state) {
      case CS_NOT_ASSIGNED:
        available->addItem(wformat(L"%s;%i;%i;%s", name, c->skill, c->experience,
                                   std::wstring(unitDialogText("commander_status_in_hq")))
                               .c_str(),
                           data);
        break;
      case CS_ON_WAY_TO_HQ:
        unavailable->addItem(wformat(L"%s;%i;%i;%s;-;-", name, c->skill, c->experience,
                                     std::wstring(unitDialogText("commander_status_heading_to_hq")))
                                 .c_str(),
                             data);
        break;
      case CS_ASSIGNED: {
        const std::wstring status = unitDialogText("commander_status_assigned");
        // An assigned commander without a unit gets an empty unit name here and the hex (-1, -1)
        // below.
        const std::wstring unitName = c->unit ? cellText(c->unit->name) : std::wstring();
        // A naval commander's row shows "-" instead of the hex, and a click on it does not move
        // the map either.
        if (c->kind == UC_NAVAL)
          unavailable->addItem(
              wformat(L"%s;%i;%i;%s;%s;-", name, c->skill, c->experience, status, unitName).c_str(), data);
        else
          unavailable->addItem(wformat(L"%s;%i;%i;%s;%s;(%i, %i)", name, c->skill, c->experience, status,
                                       unitName, c->unit ? c->unit->col : -1, c->unit ? c->unit->row : -1)
                                   .c_str(),
                               data);
        break;
      }
      // A commander in another state appears in neither list.
      default:
        break;
    }
  }
  unavailable->sortByColumn(0);
  // The first row is preselected, so Assign can be usable without a further click.
  if (available->getSize() > 0) available->selectItem(0, true);
}

void cDialogDowodcow::refresh() {
  if (!unit) return;
  if (const cCommander* c = unit->commander)
    setEdit(dialog, kCurrent, formatText("%s_(%i_/_%i)", c->name, c->skill, c->experience));
  else
    setEdit(dialog, kCurrent, unitDialogText("commander_no_commander_assigned"));
  // Recall and Assign exclude each other: a unit with a commander must lose him before it can get
  // another.
  setEnabled(dialog, kRecall, unit->commander != nullptr);
  // The lists are filled before Assign is decided, because filling them sets the selection that is
  // tested below.
  fillCommanderLists();
  CDXUTListBox* available = listOf(dialog, kAvailable);
  setEnabled(dialog, kAssign,
             available && available->getSize() > 0 && available->getSelectedIndex() >= 0 && !unit->commander);
}

void cDialogDowodcow::onGuiEvent(int event, int controlId, CDXUTControl* control) {
  if (!unit) {
    // Without a unit Exit is the one button that still works, so the dialog can be left.
    if (controlId == kExit) replyAndClose(event, controlId, control);
    return;
  }
  switch (controlId) {
    case kRecall:
      if (!unit->commander) return;
      // Passing null takes the present commander away. The refresh after it reads the unit and the
      // lists anew.
      assignCommander(*unit, nullptr);
      refresh();
      return;
    case kAvailable: {
      CDXUTListBox* list = listOf(dialog, kAvailable);
      // The selected row is not tested here; the kAssign case checks it again before acting.
      setEnabled(dialog, kAssign, list && list->getSize() > 0 && !unit->commander);
      return;
    }
    case kUnavailable: {
      // The selection in this list cannot be assigned, so Assign stays off until the other list is
      // used or refreshed.
      setEnabled(dialog, kAssign, false);
      CDXUTListBox* list = listOf(dialog, kUnavailable);
      const sListBoxItem* item = list ? list->getItem(list->getSelectedIndex()) : nullptr;
      const auto* c = item ? static_cast<const cCommander*>(item->data) : nullptr;
      if (c && c->state == CS_ASSIGNED && c->kind != UC_NAVAL && c->unit)
        CenterAtHex(c->unit->col, c->unit->row, false);
      return;
    }
    case kAssign: {
      CDXUTListBox* list = listOf(dialog, kAvailable);
      const sListBoxItem* item = list ? list->getItem(list->getSelectedIndex()) : nullptr;
      auto* c = item ? static_cast<cCommander*>(item->data) : nullptr;
      // Repeats the button's conditions, so a click that arrives in an outdated state changes
      // nothing.
      if (!c || unit->commander) return;
      assignCommander(*unit, c);
      refresh();
      return;
    }
    case kExit:
      // Clicks in the unavailable list may have moved the map, so leaving brings it back to the
      // unit. Negative coordinates mean the unit has no hex to show.
      if (unit->col >= 0 && unit->row >= 0) CenterAtHex(unit->col, unit->row, false);
      replyAndClose(event, controlId, control);
      return;
    default:
      return;
  }
}

void cDialogDowodcow::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDownOf(key, keyDown, plat::VK_ESCAPE)) clickButton(kExit);
}

// --- replacements

cDialogUzupelnien::cDialogUzupelnien(cUnit* u) : cUnitDialog(kId, u) {
  logLine(L"%s", std::wstring(unitDialogText("constructing_replacements_dialog...")));
  auto* j = dynamic_cast<cJednostka*>(u);
  if (!j) {
    logLine(L"Critical error: cannot create replacements dialog - unit is NULL.");
    // As in the split, this also drops a unit that exists but is no cJednostka.
    unit = nullptr;
    return;
  }
  // Price and limit are taken once, so the cost shown by refresh and the purchase on OK use the
  // same price.
  const sReplacementOffer offer = replacementOffer(*j);
  price = offer.price;
  limit = offer.limit;
  titleOf(dialog, kTitle, formatText("unit_replacement_title", u->name));
  addLabeledEditBox(&dialog, kStrengthAfter, L"-", unitDialogText("unit_replacement_strength_after_hint"),
                    843, unitDialogText("unit_replacement_strength_after"));
  addLabeledEditBox(&dialog, kCost, L"-", unitDialogText("unit_replacement_cost_hint"), 845,
                    unitDialogText("unit_replacement_cost"));
  addLabeledEditBox(&dialog, kAvailable, L"-", unitDialogText("unit_replacement_pp_available_hint"), 847,
                    unitDialogText("unit_replacement_pp_available"));
  dialog.addSliderFromLayout(kSlider, 0, limit, 0);
  button(dialog, kMax, "unit_replacement_max", "unit_replacement_max_hint");
  button(dialog, kOk, "unit_replacement_ok", "unit_replacement_ok_hint");
  button(dialog, kCancel, "unit_replacement_cancel", "unit_replacement_cancel_hint");
  refresh();
}

void cDialogUzupelnien::refresh() {
  auto* j = dynamic_cast<cJednostka*>(unit);
  CDXUTSlider* slider = unitDialogSlider(dialog, kSlider);
  if (!j || !slider) return;
  const int n = slider->getValue();
  // Units other than land units show a whole number, their present value plus the points bought.
  if (j->category != UC_LAND) {
    setEdit(dialog, kStrengthAfter, wformat(L"%i", j->getStrengthValue() + n));
  } else {
    // For land units a point is one per cent of maximum strength: strength 6, maximum 10 and 20
    // points give 6 + 10 * 20 / 100 = 8.00, and a present value of 60 becomes 80%.
    setEdit(dialog, kStrengthAfter,
            wformat(L"%.2f (%i%%)", static_cast<double>(j->getStrength() + j->getMaxStrength() * n / 100.0f),
                    j->getStrengthValue() + n));
  }
  // The total follows the slider: 20 points at a price of 0.25 show 5.00.
  setEdit(dialog, kCost, formatText("%.2f_pp", static_cast<double>(price) * n));
  const cCountry* owner = j->getCountry();
  setEdit(dialog, kAvailable, formatText("%.2f_pp", owner ? owner->productionPoints : 0.0));
}

void cDialogUzupelnien::onGuiEvent(int event, int controlId, CDXUTControl* control) {
  auto* j = dynamic_cast<cJednostka*>(unit);
  if (!j) {
    if (controlId == kOk || controlId == kCancel) replyAndClose(event, kCancel, control);
    return;
  }
  switch (controlId) {
    case kSlider:
      refresh();
      return;
    case kMax:
      if (CDXUTSlider* slider = unitDialogSlider(dialog, kSlider))
        slider->setValueInternal(limit, false, true);
      refresh();
      return;
    case kOk: {
      const int n = unitDialogSlider(dialog, kSlider) ? unitDialogSlider(dialog, kSlider)->getValue() : 0;
      // With the slider at 0 nothing is bought, yet the dialog closes and the owner still hears
      // OK.
      if (n >= 1) buyReplacements(*j, n, price);
      replyAndClose(event, controlId, control);
      return;
    }
    case kCancel:
      replyAndClose(event, controlId, control);
      return;
    default:
      return;
  }
}

void cDialogUzupelnien::onKeyboard(unsigned key, bool keyDown, bool) {
  sliderDialogKeys(*this, key, keyDown, kOk, kCancel, kMax);
}

}  // namespace vh
