// The diplomacy panel and its choices dialog.
#include <string>

#include "base/format.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "countries/diplomacy.h"
#include "dialogs/diplomacy_choices.h"
#include "dialogs/management_common.h"
#include "dialogs/panel.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "world/hex.h"
#include "world/model.h"

namespace vh {

namespace {

const wchar_t* diplomacyText(const char* key) { return stringBase().getText(key); }

// Result dialogs of an action taken at once go on top; those that follow a child dialog's
// reply go one place below it, so that they show when the child closes itself.
void pushResult(const std::wstring& body, const std::wstring& title, int position) {
  dialogStack().pushDialog(new cDialogTekstowy(body, title, cDialogTekstowy::kInfoLayout), position);
}

// One line of the panel: the control IDs of its label and value box, and the keys of its text and
// hint.
struct sValueRow {
  int label, value;
  const char* labelKey;
  const char* hintKey;
};
// refresh writes to the value boxes by these numbers (611, 613 and so on), so an ID changed here
// must be changed there too.
constexpr sValueRow kRows[] = {
    {609, 611, "panel_diplo_country", "panel_diplo_country_hint"},
    {612, 613, "panel_diplo_social_unrest", "panel_diplo_social_unrest_hint"},
    {614, 615, "panel_diplo_war_economy", "panel_diplo_war_economy_hint"},
    {616, 617, "panel_diplo_alliance", "panel_diplo_alliance_hint"},
    {618, 619, "panel_diplo_alliance_entry", "panel_diplo_alliance_entry_hint"},
    {620, 621, "panel_diplo_orientation", "panel_diplo_orientation_hint"},
    {622, 623, "panel_diplo_zone_of_influence", "panel_diplo_zone_of_influence_hint"},
    {624, 625, "panel_diplo_political_strength", "panel_diplo_political_strength_hint"},
};

struct sButton {
  int id;
  const char* textKey;
  const char* hintKey;
};
// The constructor creates the buttons from this table and refresh hides them all from it when
// there is no target. Which ones show for a target is decided by two ID lists in refresh, so a new
// button has to be added there as well.
constexpr sButton kButtons[] = {
    {cDiplomacyPanel::kDeclareWar, "panel_diplo_declare_war", "panel_diplo_declare_war_hint"},
    {cDiplomacyPanel::kPressure, "panel_diplo_extern_pressure", "panel_diplo_extern_pressure_hint"},
    {cDiplomacyPanel::kCoup, "panel_diplo_coupdetat", "panel_diplo_coupdetat_hint"},
    {cDiplomacyPanel::kDelayEntry, "panel_diplo_lower_war_entry", "panel_diplo_lower_war_entry_hint"},
    {cDiplomacyPanel::kHasteEntry, "panel_diplo_rise_war_entry", "panel_diplo_rise_war_entry_hint"},
    {cDiplomacyPanel::kElections, "panel_diplo_elections", "panel_diplo_elections_hint"},
    {cDiplomacyPanel::kOrientation, "panel_diplo_change_orientation", "panel_diplo_change_orientation_hint"},
};

// Indexed by the alliance code, so the order must follow the alliance values from AL_NONE to
// AL_COMINTERN_LEADER.
constexpr const char* kAllianceKeys[] = {
    "diplomacy_country_neutral",         "diplomacy_country_allies",        "diplomacy_country_axis",
    "diplomacy_country_comintern",       "diplomacy_country_allies_leader", "diplomacy_country_axis_leader",
    "diplomacy_country_comintern_leader"};

std::wstring allianceName(const cCountry& c) {
  std::wstring out;
  c.formatAllianceName(out, false);
  return out;
}
std::wstring leaningName(const cCountry& c) {
  std::wstring out;
  c.formatOrientationAlliance(out, false);
  return out;
}

// The outcome text of a declaration of war by the case declareWar returned.
std::wstring warOutcome(int outcome, const cCountry& self, const cCountry& target) {
  // The arguments fill the text's placeholders in order, which is why the target's name or its
  // leaning is passed twice in some cases.
  const std::wstring s = self.getDisplayName(), t = target.getDisplayName();
  switch (outcome) {
    case 1:
      return formatText("diplomacy_country_declare_war_on_country", s, t);
    case 2:
      return formatText("diplomacy_country_declare_war_on_country_country_join_alliance", s, t, t,
                        leaningName(target));
    case 3:
      return formatText("diplomacy_country_declare_war_on_alliance", s, allianceName(target));
    case 4:
      return formatText("diplomacy_country_declare_war_on_country_all_alliance_countries_at_war_with_country",
                        s, t, allianceName(self), t);
    case 5:
      return formatText(
          "diplomacy_country_declare_war_on_country_country_join_alliance_alliance_at_war_with_alliance", s,
          t, t, leaningName(target), leaningName(target), allianceName(self));
    case 6:
      return formatText("diplomacy_country_declare_war_on_country_alliance_at_war_with_alliance", s, t,
                        leaningName(target), allianceName(self));
    // An outcome outside 1 to 6 has no text and gives an empty body.
    default:
      return L"";
  }
}

}  // namespace

// ---- the panel

cDiplomacyPanel::cDiplomacyPanel() : cPanel(601) {
  for (const sValueRow& r : kRows)
    addLabeledEditBox(&dialog, r.value, L"-", diplomacyText(r.hintKey), r.label, diplomacyText(r.labelKey));
  dialog.addImageFromLayout(kFlag, nullptr, 0, 0, 128, 85, diplomacyText("panel_diplo_flag_hint"),
                            0xFFFFFFFFu);
  dialog.addStaticFromLayout(626, diplomacyText("panel_diplo_war_with"));
  dialog.addListBoxFromLayout(kWarList, 0);
  for (const sButton& b : kButtons)
    dialog.addButtonFromLayout(b.id, diplomacyText(b.textKey), diplomacyText(b.hintKey), 0);
  // Runs last because it fills and hides controls that must already exist.
  refresh();
}

// Rebuilds the whole panel from the model: the target is the controller of the selected hex, self
// the current country. Both pointers are replaced on each call and either may be null, so
// onGuiEvent tests them before use.
void cDiplomacyPanel::refresh() {
  ++refreshes;
  cModel* model = gModel();
  const sHex* hex = model ? model->temp.selectedHex : nullptr;
  target = hex ? hex->getController() : nullptr;
  self = model ? model->temp.currentCountry : nullptr;
  CDXUTListBox* wars = listBoxOf(dialog, kWarList);
  // Emptied before the early return below, so the enemies of an earlier target do not stay listed
  // when no country is selected.
  if (wars) wars->removeAllItems();
  if (!target) {
    for (const sButton& b : kButtons) setControlVisible(dialog, b.id, false);
    setControlVisible(dialog, kFlag, false);
    for (const sValueRow& r : kRows) setEditText(r.value, L"-");
    return;
  }
  const cCountry& t = *target;
  if (auto* flag = dynamic_cast<CDXUTImage*>(dialog.getControlById(kFlag)))
    flag->texture = t.getFlagTexture();
  setControlVisible(dialog, kFlag, true);
  setEditText(611, t.getDisplayName());
  setEditText(613, wformat(L"%.1f%%", static_cast<double>(t.socialUnrest)));
  setEditText(615, wformat(L"%.1f%%", static_cast<double>(t.warEconomy)));
  // A code outside the known range counts as neutral, which keeps the index into kAllianceKeys
  // within bounds.
  const int code = t.alliance >= AL_NONE && t.alliance <= AL_COMINTERN_LEADER ? t.alliance : AL_NONE;
  setEditText(617, diplomacyText(kAllianceKeys[code]));
  setEditText(619, wformat(L"%i%%", t.allianceEntry));
  std::wstring value;
  t.formatOrientation(value, true);
  setEditText(621, value);
  t.formatZoneOfInfluence(value, true);
  setEditText(623, value);
  setEditText(625, wformat(L"%i", t.politicalStrength));
  if (wars && model)
    for (const auto& c : model->countries)
      if (c && c.get() != target && c->isActive && model->relations.isAtWar(t.id, c->id))
        wars->addItem(cellText(c->getDisplayName()).c_str(), c.get());

  // Actions against others and actions on one's own country exclude each other. Without a current
  // country own is false and self is null, so both groups stay hidden.
  const bool own = target == self;
  for (int id : {kDeclareWar, kPressure, kCoup}) setControlVisible(dialog, id, !own && self);
  for (int id : {kDelayEntry, kHasteEntry, kElections, kOrientation}) setControlVisible(dialog, id, own);
  std::wstring hint;
  // The hint string is shared by the checks and may be filled by them, so it is cleared before
  // each one; otherwise the text for one button could appear on the next.
  auto check = [&](int id, bool allowed) { enableWithHint(dialog, id, allowed, hint); };
  if (own) {
    hint.clear(), check(kDelayEntry, canDelayWarEntry(t.id, hint));
    hint.clear(), check(kHasteEntry, canHasteWarEntry(t.id, hint));
    hint.clear(), check(kElections, canHoldElections(t.id, hint));
    // This check starts from the button's ordinary hint instead of an empty one, so that hint
    // remains unless the check replaces it.
    hint = diplomacyText("panel_diplo_change_orientation_hint");
    check(kOrientation, canChangeOrientation(t.id, hint));
  } else if (self) {
    hint.clear(), check(kDeclareWar, canDeclareWar(self->id, t.id, hint));
    hint.clear(), check(kPressure, canExertPressure(self->id, t.id, hint));
    hint.clear(), check(kCoup, canStageCoup(self->id, t.id, hint));
  }
}

// Handles the panel's own buttons and the replies that child dialogs forward to it as their owner.
// pendingStep tells which reply is awaited: 0 none, 1 the war question, 2 the direction of
// elections, 3 the direction of a change of orientation. The panel's actions start only at 0.
// Branches that return early leave the panel as it was; the others end in refresh.
void cDiplomacyPanel::onGuiEvent(int, int controlId, CDXUTControl*) {
  const bool idle = pendingStep == 0;
  cCountry* t = target;
  cCountry* s = self;
  std::wstring result;
  switch (controlId) {
    case kDeclareWar: {
      if (!idle || !t || !s) return;
      pendingStep = 1;
      auto* question = new cDialogPotwierdzenia(
          diplomacyText("diplomacy_declare_war_title"),
          formatText("diplomacy_declare_war_on_country_question", t->getDisplayName()),
          diplomacyText("diplomacy_declare_war_yes"), diplomacyText("diplomacy_declare_war_yes_hint"),
          diplomacyText("diplomacy_declare_war_no"), diplomacyText("diplomacy_declare_war_no_hint"));
      // The owner must be set before the push, since the answer reaches this method through it as
      // control 705 (war) or 706 (no war).
      question->owner = this;
      dialogStack().pushDialog(question, 0);
      break;
    }
    case 705:
      if (pendingStep == 1 && t && s) {
        // The rules do not check again: the question was only offered when war was allowed.
        std::wstring why;
        // The conditions are tested once more when the answer arrives. If war is no longer
        // allowed, nothing is declared and the step below is still reset.
        if (canDeclareWar(s->id, t->id, why)) {
          const int outcome = declareWar(s->id, t->id, true);
          pushResult(warOutcome(outcome, *s, *t),
                     formatText("diplomacy_declare_war_result_title", t->getDisplayName()), -1);
        }
      }
      // Reset whatever happened above, or the panel's action buttons would go on ignoring clicks.
      pendingStep = 0;
      break;
    case 706:
    case cDialogWyborow::kCancel:
      pendingStep = 0;
      break;
    case kPressure:
      if (!idle || !t || !s || !canExertPressure(s->id, t->id, result)) return;
      // The check may have left text in result, so it is cleared and the dialog shows only what
      // the action itself writes.
      result.clear();
      exertPressure(s->id, t->id, result);
      pushResult(result, diplomacyText("diplomacy_extern_pressure_result_title"), 0);
      break;
    case kCoup:
      if (!idle || !t || !s || !canStageCoup(s->id, t->id, result)) return;
      result.clear();
      stageCoup(s->id, t->id, result);
      pushResult(result, diplomacyText("diplomacy_coup_detat_result_title"), 0);
      break;
    case kDelayEntry:
    case kHasteEntry: {
      if (!idle || !t) return;
      const bool delay = controlId == kDelayEntry;
      if (!(delay ? canDelayWarEntry(t->id, result) : canHasteWarEntry(t->id, result))) return;
      result.clear();
      if (delay)
        delayWarEntry(t->id, result);
      else
        hasteWarEntry(t->id, result);
      pushResult(result, diplomacyText("diplomacy_delay_entry_result_title"), 0);
      break;
    }
    case kElections:
    case kOrientation: {
      if (!idle || !t) return;
      const bool elections = controlId == kElections;
      if (!(elections ? canHoldElections(t->id, result) : canChangeOrientation(t->id, result))) return;
      result.clear();
      const int o = t->orientation;
      const std::wstring orientationTitle =
          formatText("diplomacy_change_orientation_of_country_title", t->getDisplayName());
      // A firm democracy has a single direction for its elections, towards pro-allied, so they are
      // held at once without the choices dialog.
      if (elections && o == OR_FIRM_DEMOCRACY) {
        holdElections(t->id, OR_PRO_ALLIED, result);
        pushResult(result, diplomacyText("diplomacy_elections_result_title"), 0);
      } else if (!elections && o >= OR_FIRM_DEMOCRACY && o <= OR_COMMUNIST_REGIME) {
        // The three leanings follow the three regimes in the same order, so adding the regime's
        // value gives the leaning of its own side: a nationalist regime is 1 and pro-allied 3, and
        // 3 + 1 = 4 is pro-axis.
        changeOrientation(t->id, OR_PRO_ALLIED + o, result);
        pushResult(result, orientationTitle, 0);
      } else {
        // The direction has to be chosen first. The step remembers which action the reply belongs
        // to, because both use the same dialog and the same button IDs.
        pendingStep = elections ? 2 : 3;
        auto* choices = new cDialogWyborow(t, elections);
        choices->owner = this;
        dialogStack().pushDialog(choices, 0);
      }
      break;
    }
    default:
      // The choices dialog uses the orientation value itself as a button's ID, so a control ID in
      // this range is the chosen direction. Other IDs are ignored and leave a pending step in
      // place.
      if (controlId < OR_FIRM_DEMOCRACY || controlId > OR_PRO_COMMUNIST) return;
      if ((pendingStep == 2 || pendingStep == 3) && t) {
        const std::wstring name = t->getDisplayName();
        if (pendingStep == 2) {
          holdElections(t->id, controlId, result);
          // The choices dialog is still on top while it forwards the reply and closes itself right
          // after, so the result goes one place below it.
          pushResult(result, formatText("diplomacy_elections_in_country_title", name), -1);
        } else {
          changeOrientation(t->id, controlId, result);
          pushResult(result, formatText("diplomacy_change_orientation_of_country_title", name), -1);
        }
      }
      pendingStep = 0;
      break;
  }
  // The action may have changed the figures, the wars and which buttons are allowed, so all of it
  // is read again.
  refresh();
}

// ---- the choices dialog

int cDialogWyborow::choice = cDialogWyborow::kNone;

// The first direction is the regime on the country's own side, the other two are the rival
// leanings. For any other orientation out is left unset, so callers must test the result before
// reading it.
bool cDialogWyborow::directionsOf(int orientation, int out[3]) {
  switch (orientation) {
    case OR_PRO_ALLIED:
      out[0] = OR_FIRM_DEMOCRACY, out[1] = OR_PRO_AXIS, out[2] = OR_PRO_COMMUNIST;
      return true;
    case OR_PRO_AXIS:
      out[0] = OR_NATIONALIST_REGIME, out[1] = OR_PRO_ALLIED, out[2] = OR_PRO_COMMUNIST;
      return true;
    case OR_PRO_COMMUNIST:
      out[0] = OR_COMMUNIST_REGIME, out[1] = OR_PRO_AXIS, out[2] = OR_PRO_ALLIED;
      return true;
    default:
      return false;
  }
}

cDialogWyborow::cDialogWyborow(cCountry* c, bool elections)
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height), country(c) {
  // Cleared at each opening so that an earlier choice is not taken for this one.
  choice = kNone;
  // The base constructor made the frame draggable; this dialog stays in place.
  if (CDXUTControl* frame = dialog.getControlById(kId)) frame->movable = false;
  const std::wstring name = c ? c->getDisplayName() : std::wstring();
  const char* titleKey =
      elections ? "diplomacy_elections_in_country_title" : "diplomacy_change_orientation_of_country_title";
  const char* textKey =
      elections ? "diplomacy_elections_in_country" : "diplomacy_change_orientation_of_country";
  dialog.addStaticFromLayout(kTitle, formatText(titleKey, name).c_str());
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER);
  dialog.addStaticFromLayout(kText, formatText(textKey, name).c_str());
  if (auto* body = static_cast<CDXUTStatic*>(dialog.getControl(kText, CONTROL_STATIC)))
    body->textFormat = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_WORDBREAK;
  dialog.addButtonFromLayout(
      kCancel,
      diplomacyText(elections ? "diplomacy_elections_cancel" : "diplomacy_change_orientation_cancel"),
      diplomacyText(elections ? "diplomacy_elections_cancel_hint"
                              : "diplomacy_change_orientation_cancel_hint"),
      0);
  // Indexed by orientation value, so the order must match the OR_ constants from firm democracy to
  // pro-communist.
  static constexpr const char* kDirectionKeys[] = {
      "diplomacy_elections_democracy",        "diplomacy_elections_nationalist_regime",
      "diplomacy_elections_communist_regime", "diplomacy_elections_pro_allied",
      "diplomacy_elections_pro_axis",         "diplomacy_elections_pro_communist"};
  int directions[3];
  // Without a country, or for one that has no leaning, no direction or random button is added and
  // cancel is the only button.
  if (c && directionsOf(c->orientation, directions)) {
    for (int i = 0; i < 3; ++i) {
      // The layout entries 934 to 936 supply only the positions; the button's ID is the direction,
      // which is what the owner receives.
      const sGuiLayoutEntry place = layoutOf(kFirstPlace + i);
      CDXUTButton* button = nullptr;
      dialog.addButton(directions[i], diplomacyText(kDirectionKeys[directions[i]]), place.x, place.y,
                       place.width, place.height, 0, false, &button);
    }
    const sGuiLayoutEntry place = layoutOf(kRandomPlace);
    dialog.addButton(kRandom, diplomacyText("diplomacy_elections_random"), place.x, place.y, place.width,
                     place.height, 0, false, nullptr);
  }
  setVisible(true);
}

void cDialogWyborow::onGuiEvent(int event, int controlId, CDXUTControl* control) {
  if (controlId == kRandom) {
    int directions[3];
    // Picks index 0, 1 or 2 and clicks that direction's button, so the choice comes back through
    // this method and is stored and forwarded like one made by hand.
    if (country && directionsOf(country->orientation, directions)) clickButton(directions[randomInt(0, 2)]);
    return;
  }
  if (controlId != kCancel && (controlId < OR_FIRM_DEMOCRACY || controlId > OR_PRO_COMMUNIST)) return;
  choice = controlId == kCancel ? kNone : controlId;
  // The owner is told before the dialog closes, because closing destroys this object and its owner
  // pointer with it.
  forwardToOwner(event, controlId, control);
  closeTopDialog();
}

void cDialogWyborow::onKeyboard(unsigned key, bool keyDown, bool) {
  // Escape goes through the cancel button so that the panel hears of it and resets its pending
  // step. Closing directly would leave the panel waiting and its action buttons without effect.
  if (keyDown && key == plat::VK_ESCAPE) clickButton(kCancel);
}

}  // namespace vh
