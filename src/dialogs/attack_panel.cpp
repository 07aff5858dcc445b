// The attack panel: the planned land assault's sides, strengths, modifiers and odds column.
#include <algorithm>

#include "base/format.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/panel.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "platform/font.h"
#include "units/unit.h"
#include "world/assault_plan.h"

namespace vh {

namespace {

// Null stands for defaultFigures; assaultFigures makes that choice on each call, so a source set
// later takes effect at the next refresh.
AssaultFiguresFn g_figures = nullptr;

// The plan's figures, from the rules the battle fights with: the panel's strengths, modifiers
// and odds are the battle's own (sAssaultPlan::battleOdds), the lines of the modifiers' hints
// its factors.
void defaultFigures(const sAssaultPlan& plan, sAssaultFigures& out) {
  // Null entries are skipped. The country is taken from the first attacker that has one, so a
  // mixed group shows a single flag.
  for (cUnit* a : plan.attackers) {
    if (!a) continue;
    out.attackerNames.push_back(a->name);
    if (!out.attackerCountry) out.attackerCountry = a->getCountry();
  }
  const sAssaultOdds odds = plan.battleOdds();
  // The names double as the test for a real attacker: a plan whose entries are all null leaves the
  // whole attacking side at its initial values.
  if (!out.attackerNames.empty()) {
    out.attackStrength = odds.attackStrength;
    out.attackerTotalModifier = odds.attackModifier;
    out.armour = plan.getArmourModifier();
    out.directions = plan.getDirectionsModifier();
    out.attackerWeather = plan.getAttackerWeatherModifier();
    out.fortifications = plan.getFortificationModifier();
    out.river = plan.getRiverModifier();
    out.armourAgainstCity = plan.hasArmourAgainstCity();
    // Read only when it applies; refresh tests the same flag before it adds the line to the hint.
    if (out.armourAgainstCity) out.armourInCity = plan.getArmourInCityModifier();
  }
  if (plan.defender) {
    out.hasDefender = true;
    out.defenderName = plan.defender->name;
    out.defenderCountry = plan.defender->getCountry();
    out.defenderBaseStrength = odds.defenceStrength;
    out.defenderTotalModifier = odds.defenceModifier;
    out.terrain = plan.getTerrainModifier();
    out.city = plan.getCityModifier();
    out.defenderWeather = plan.getDefenderWeatherModifier();
    out.entrenchment = plan.getEntrenchmentModifier();
    out.defenderArmoured = plan.isDefenderArmoured();
    if (out.defenderArmoured) out.defenderArmourInCity = plan.getDefenderArmourInCityModifier();
  }
  // Effective strengths and the column compare two sides, so with one side missing they stay at
  // their initial values and the panel shows dashes instead.
  if (!out.attackerNames.empty() && plan.defender) {
    out.attackEffective = odds.attack;
    out.defenceEffective = odds.defence;
    out.odds = odds.odds;
    out.column = odds.column;
    out.weakerThanOneToOne = odds.weakerThanOneToOne;
  }
}

// The value is a fraction and is shown as a whole percentage: 0.25 becomes "25%" and -0.1 becomes
// "-10%" after the translated name.
std::wstring modifierLine(const char* key, double value) {
  return wformat(L"%s: %.0f%%", std::wstring(stringBase().getText(key)), value * 100.0);
}

// Without a country the image is only hidden. Its old texture and hint stay in the control, so
// both are set again before it is made visible.
void showFlag(cPanel& p, int id, cCountry* country) {
  auto* img = static_cast<CDXUTImage*>(p.dialog.getControl(id, CONTROL_IMAGE));
  if (!img) return;
  if (country) {
    img->texture = country->getFlagTexture();
    img->setHint(country->getDisplayName().c_str());
    img->setVisible(true);
  } else {
    img->setVisible(false);
  }
}

void setHintOf(cPanel& p, int id, const std::wstring& hint) {
  if (CDXUTControl* c = p.dialog.getControlById(id)) c->setHint(hint.c_str());
}

}  // namespace

// Passing null brings the default source back.
void setAssaultFiguresSource(AssaultFiguresFn fn) { g_figures = fn; }

// The figures are reset first because a source may fill only the fields that apply. Without the
// reset, names would pile up in attackerNames and a side that has left the plan would keep its old
// numbers.
void assaultFigures(const sAssaultPlan& plan, sAssaultFigures& out) {
  out = sAssaultFigures{};
  (g_figures ? g_figures : defaultFigures)(plan, out);
}

// Creates the controls with placeholder texts; refresh later addresses them by the same numeric
// ids, so an id changed here must change there too. The attackers' names get a memo because there
// may be several, one to a line, while the single defender gets an edit box.
cAttackPanel::cAttackPanel() : cPanel(451) {
  auto text = [](const char* key) { return stringBase().getText(key); };
  addLabeledMemo(&dialog, 464, L"", 463, text("attack_panel_att_name"));
  dialog.addImageFromLayout(465, nullptr, 0, 0, 128, 85, L"", 0xFFFFFFFFu);
  addLabeledEditBox(&dialog, 467, L"-", text("attack_panel_att_strength_hint"), 466,
                    text("attack_panel_att_strength"));
  addLabeledEditBox(&dialog, 469, L"", text("attack_panel_att_mod_hint"), 468, text("attack_panel_att_mod"));
  addLabeledEditBox(&dialog, 471, L"-", text("attack_panel_att_effective_strength_hint"), 470,
                    text("attack_panel_att_effective_strength"));
  addLabeledEditBox(&dialog, 454, L"", text("attack_panel_def_name_hint"), 453,
                    text("attack_panel_def_name"));
  if (auto* e = static_cast<CDXUTEditBox*>(dialog.getControl(454, CONTROL_EDITBOX))) {
    e->disabledFormat = plat::DT_LEFT | plat::DT_VCENTER;
    e->updateRects();
  }
  useCondensedFont(454);
  dialog.addImageFromLayout(455, nullptr, 0, 0, 128, 85, L"", 0xFFFFFFFFu);
  addLabeledEditBox(&dialog, 457, L"-", text("attack_panel_def_strength_hint"), 456,
                    text("attack_panel_def_strength"));
  addLabeledEditBox(&dialog, 459, L"", text("attack_panel_def_mod_hint"), 458, text("attack_panel_def_mod"));
  addLabeledEditBox(&dialog, 461, L"-", text("attack_panel_def_effective_strength_hint"), 460,
                    text("attack_panel_def_effective_strength"));
  addLabeledEditBox(&dialog, 473, L"-", text("attack_panel_def_column_hint"), 472,
                    text("attack_panel_def_column"));
  // Remembers the normal font colours of the odds label (472) and its box (473) before a warning
  // can recolour them; showOddsWarning restores from this copy.
  for (int i : {0, 1})
    if (CDXUTControl* c = dialog.getControlById(472 + i); c && c->getElement(0))
      oddsColors[i] = c->getElement(0)->fontColor;
}

// Rebuilds the whole panel from the current plan. Each side has a branch that fills it and one
// that puts back dashes and empty hints, so nothing of an earlier plan remains when a side drops
// out.
void cAttackPanel::refresh() {
  ++refreshes;
  cGra* game = gGame();
  plan = game ? game->temp.assaultPlan : nullptr;
  sAssaultFigures f;
  // Without a plan the figures keep their initial values, and the tests on plan below lead to the
  // empty branches.
  if (plan) assaultFigures(*plan, f);
  const bool attackers = plan && !f.attackerNames.empty();
  if (attackers) {
    std::wstring names;
    // The separator goes before each name but the first: "A" and "B" give "A," and "B" on two
    // lines, with no comma at the end.
    for (const std::wstring& n : f.attackerNames) names += (names.empty() ? L"" : L",\n") + n;
    setEditText(464, names);
    showFlag(*this, 465, f.attackerCountry);
    setEditText(467, wformat(L"%.2f", f.attackStrength));
    setEditText(469, wformat(L"%.0f%%", f.attackerTotalModifier * 100.0));
    // The box shows only the total modifier; its hint lists the factors one per line, with the
    // city line for armour added only when it applies.
    std::wstring hint =
        modifierLine("mod_armour", f.armour) + L"\n" + modifierLine("mod_directions", f.directions) + L"\n" +
        modifierLine("mod_weather", f.attackerWeather) + L"\n" +
        modifierLine("mod_fortifications", f.fortifications) + L"\n" + modifierLine("mod_river", f.river);
    if (f.armourAgainstCity) hint += L"\n" + modifierLine("mod_armouredincity", f.armourInCity);
    setHintOf(*this, 469, hint);
    // Effective strength is worked out against an opponent, so a dash stands here until there is a
    // defender.
    setEditText(471, f.hasDefender ? wformat(L"%.2f", f.attackEffective) : std::wstring(L"-"));
    setHidden(false);
  } else {
    setEditText(464, L"");
    showFlag(*this, 465, nullptr);
    setEditText(467, L"-");
    setEditText(469, L"-");
    setHintOf(*this, 469, L"");
    setEditText(471, L"-");
    setHidden(true);
  }
  if (plan && f.hasDefender) {
    setEditText(454, f.defenderName);
    showFlag(*this, 455, f.defenderCountry);
    setEditText(457, wformat(L"%.2f", f.defenderBaseStrength));
    setEditText(459, wformat(L"%.0f%%", f.defenderTotalModifier * 100.0));
    std::wstring hint = modifierLine("mod_terrain", f.terrain) + L"\n" + modifierLine("mod_city", f.city) +
                        L"\n" + modifierLine("mod_weather", f.defenderWeather) + L"\n" +
                        modifierLine("mod_entrenchement", f.entrenchment);
    if (f.defenderArmoured) hint += L"\n" + modifierLine("mod_armouredincity", f.defenderArmourInCity);
    hint += L"\n" + wformat(L"%s: %.2f", std::wstring(stringBase().getText("mod_allies")), f.alliesBonus);
    setHintOf(*this, 459, hint);
    // As on the attacker's side, the effective value needs both sides.
    setEditText(461, attackers ? wformat(L"%.2f", f.defenceEffective) : std::wstring(L"-"));
    setHidden(false);
  } else {
    setEditText(454, L"");
    showFlag(*this, 455, nullptr);
    setEditText(457, L"-");
    setEditText(459, L"-");
    setHintOf(*this, 459, L"");
    setEditText(461, L"-");
    setHidden(true);
  }
  showOdds(attackers && f.hasDefender, f);
}

// The column the battle's table is read in, with the exact odds it comes from; an attack weaker
// than 1 : 1 shows its real ratio and warns that it inflicts nothing.
void cAttackPanel::showOdds(bool bothSides, const sAssaultFigures& f) {
  // Weakness counts only with both sides present, so a half-built plan neither warns nor changes
  // the hint.
  const bool weak = bothSides && f.weakerThanOneToOne;
  // Three forms: "-" with a side missing, "0.80 : 1" for a weak attack with odds 0.8, and
  // otherwise the column with the exact odds in brackets. The column is capped at 7 for display,
  // so column 9 with odds 9.4 reads "7 : 1 (9.40)".
  if (!bothSides)
    setEditText(473, L"-");
  else if (weak)
    setEditText(473, wformat(L"%.2f : 1", f.odds));
  else
    setEditText(473, wformat(L"%i : 1 (%.2f)", std::min(f.column, 7), f.odds));
  setHintOf(*this, 473,
            stringBase().getText(weak ? "attack_panel_weak_odds_hint" : "attack_panel_def_column_hint"));
  showOddsWarning(weak);
}

// Where the player looks before the second click attacks: the hint alone goes unread.
void cAttackPanel::showOddsWarning(bool weak) {
  setStaticText(472, stringBase().getText(weak ? "attack_panel_weak_odds" : "attack_panel_def_column"));
  // Covers both the label (472) and the value box (473).
  for (int i : {0, 1})
    if (CDXUTControl* c = dialog.getControlById(472 + i); c && c->getElement(0)) {
      sBlendColor& color = c->getElement(0)->fontColor;
      // The saved colours come back first in either case, so a warning disappears as soon as the
      // odds improve, and the hidden state, which the loop below skips, keeps its normal colour.
      color = oddsColors[i];
      if (weak) {
        for (int state = 0; state < kControlStates; ++state)
          if (state != STATE_HIDDEN) color.states[state] = kWarningColor;
        // The states are the colours the control turns to; the current colour is set as well so
        // that the warning shows at once.
        color.setCurrent(kWarningColor);
      }
    }
}

}  // namespace vh
