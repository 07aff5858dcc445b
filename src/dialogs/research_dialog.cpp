/*
 * Shows six research fields of one country as rows of level, investment, progress and price, and
 * lets the player invest in each. The constructor creates the controls with placeholder texts, and
 * refresh then fills them from the country. A click goes through invest, which changes the country
 * and calls refresh again, so the rows are never updated one by one. Controls are found again by
 * ids computed from the row number, and rows are turned into technology fields by kRowFields.
 */
#include "dialogs/research_dialog.h"

#include "base/format.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "countries/research.h"
#include "dialogs/management_common.h"
#include "dialogs/text_dialogs.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/texture_slot.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "world/model.h"

namespace vh {

namespace {
// The column entries give the place and size of the header cell; the rows below are derived from
// them. kStripEntry is the layout entry whose rectangle is the first cell of the investment
// pictures in the atlas.
constexpr int kResearchTitle = 792, kLabelColumn = 794, kLevelColumn = 795, kInvestmentColumn = 796,
              kProgressColumn = 797, kPriceColumn = 798, kButtonColumn = 799, kStripEntry = 13;
// In row order, which must agree with kRowFields, or a label would stand beside another field's
// numbers.
constexpr const char* kLabels[6] = {"research_artillery",  "research_tanks",    "research_aircraft",
                                    "research_submarines", "research_warships", "research_nuclear"};
// The investment picture's hint by level, 0 to 3.
constexpr const char* kInvestmentHints[4] = {
    "research_investment_level0_hint", "research_investment_level1_hint", "research_investment_level2_hint",
    "research_investment_level3_hint"};

cCountry* currentCountry() {
  cModel* m = gModel();
  return m ? m->temp.currentCountry : nullptr;
}

// Row r of a column: (r + 1) x (h + 10) pixels below the column entry's top.
sGuiLayoutEntry rowRect(int column, int r) {
  sGuiLayoutEntry e = layoutOf(column);
  // With a height of 20, row 0 starts 30 pixels below the entry's top and row 1 starts 60 below.
  // The entry's own place stays free for the column header.
  e.y += (r + 1) * (e.height + 10);
  return e;
}

// The fields are edit boxes used for display only, so they are disabled. When a box can't be
// created it is left out, and setField later passes over it.
void addField(CDXUTDialog& d, int id, int column, int r, const std::wstring& text, const wchar_t* hint) {
  const sGuiLayoutEntry e = rowRect(column, r);
  CDXUTEditBox* box = nullptr;
  if (FAILED(d.addEditBox(id, text.c_str(), e.x, e.y, e.width, e.height, false, &box)) || !box) return;
  box->setEnabled(false);
  box->setHint(hint);
}

void setField(CDXUTDialog& d, int id, const std::wstring& text) {
  if (auto* box = dynamic_cast<CDXUTEditBox*>(d.getControlById(id))) box->setText(text.c_str());
}
}  // namespace

cDialogResearchu::cDialogResearchu() : cDialogResearchu(currentCountry()) {}

cDialogResearchu::cDialogResearchu(cCountry* c)
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height), country(c) {
  dialog.addStaticFromLayout(kResearchTitle, stringBase().getText("research_title"));
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kResearchTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  addColumnHeaders();
  const sGuiLayoutEntry strip = layoutOf(kStripEntry);
  // Each row takes one id from each group of ten: 1000 label, 1010 level, 1020 picture, 1030
  // progress, 1040 price. The level of row 2 is thus 1012. refresh and setField find the controls
  // by the same sums. Without a country the dashes stay, as refresh returns at once.
  for (int r = 0; r < 6; ++r) {
    const std::string hintKey = std::string(kLabels[r]) + "_hint";
    addField(dialog, 1000 + r, kLabelColumn, r, textOf(kLabels[r]), stringBase().getText(hintKey));
    addField(dialog, 1010 + r, kLevelColumn, r, L"-", stringBase().getText("research_technology_level_hint"));
    const sGuiLayoutEntry img = rowRect(kInvestmentColumn, r);
    CDXUTImage* image = nullptr;
    // Starts with the top cell of the strip, the picture for investment 0; refresh moves the
    // source rectangle down from there.
    if (!FAILED(dialog.addImage(1020 + r, globalTextureSlot(kSlotAtlas).texture.get(), strip.x, strip.y,
                                strip.x + strip.width, strip.y + strip.height, img.x, img.y, img.width,
                                img.height, 0, false, &image)) &&
        image)
      image->setHint(stringBase().getText(kInvestmentHints[0]));
    addField(dialog, 1030 + r, kProgressColumn, r, L"-", stringBase().getText("research_progress_hint"));
    addField(dialog, 1040 + r, kPriceColumn, r, L"-", stringBase().getText("research_price_hint"));
    const sGuiLayoutEntry b = rowRect(kButtonColumn, r);
    CDXUTButton* button = nullptr;
    if (!FAILED(dialog.addButton(kFirstInvest + r, stringBase().getText("research_invest"), b.x, b.y, b.width,
                                 b.height, 0, false, &button)) &&
        button)
      button->setHint(stringBase().getText("research_invest_hint"));
  }
  dialog.addButtonFromLayout(kClose, stringBase().getText("research_close"),
                             stringBase().getText("research_close_hint"), 0);
  refresh();
}

// The row above the fields names the columns, each with its hint.
void cDialogResearchu::addColumnHeaders() {
  struct sHeader {
    int column;
    const char* key;
    const char* hintKey;
  };
  // The button column has no header. The level, progress and price headers share their hints with
  // the fields below them.
  static constexpr sHeader kHeaders[] = {
      {kLabelColumn, "research_header_field", "research_header_field_hint"},
      {kLevelColumn, "research_header_level", "research_technology_level_hint"},
      {kInvestmentColumn, "research_header_investment", "research_header_investment_hint"},
      {kProgressColumn, "research_header_progress", "research_progress_hint"},
      {kPriceColumn, "research_header_price", "research_price_hint"}};
  int id = kFirstHeader;
  for (const sHeader& h : kHeaders) {
    const sGuiLayoutEntry e = layoutOf(h.column);
    CDXUTStatic* label = nullptr;
    // The id advances even when a header can't be created, so the others keep their own ids.
    if (FAILED(dialog.addStatic(id++, stringBase().getText(h.key), e.x, e.y, e.width, e.height, false,
                                &label)) ||
        !label)
      continue;
    label->textFormat = plat::DT_CENTER | plat::DT_VCENTER;
    label->setHint(stringBase().getText(h.hintKey));
  }
}

void cDialogResearchu::refresh() {
  if (!country) return;
  const sGameConsts& k = country->consts;
  // Prices are stored by technology field, not by row. The land doctrine is the seventh field and
  // has no row here, so it gets -1 in place of a price.
  for (int f = 0; f < 7; ++f)
    prices[static_cast<size_t>(f)] = f == TB_LAND_DOCTRINE ? -1.0f : researchInvestmentPrice(*country, f);
  const sGuiLayoutEntry strip = layoutOf(kStripEntry);
  for (int r = 0; r < 6; ++r) {
    const int f = kRowFields[static_cast<size_t>(r)];
    const size_t fi = static_cast<size_t>(f);
    setField(dialog, 1010 + r, wformat(L"%i", country->techLevels[fi]));
    const int investment = country->techInvestments[fi];
    if (auto* image = static_cast<CDXUTImage*>(dialog.getControl(1020 + r, CONTROL_IMAGE))) {
      // The picture is held to the four cells of the strip: an investment of 5 shows cell 3. For
      // cell 2 and a strip height of 20, the source runs from 40 to 60 pixels below the strip's
      // top.
      const int cell = investment < 0 ? 0 : (investment > 3 ? 3 : investment);
      image->rcSource = RECT{strip.x, strip.y + cell * strip.height, strip.x + strip.width,
                             strip.y + (cell + 1) * strip.height};
      // Outside 0 to 3 there is no hint to look up, so the earlier one stays.
      if (investment >= 0 && investment <= 3)
        image->setHint(stringBase().getText(kInvestmentHints[investment]));
    }
    // Progress is shown against the amount needed, whose constants lie in field order from the
    // infantry slot on.
    setField(dialog, 1030 + r,
             wformat(L"%i/%i", country->researchProgress[fi],
                     k.getInt(kSlot_Technology_InfantryProgressNeeded + f)));
    setField(dialog, 1040 + r, formatText("%.0f_pp", static_cast<double>(prices[fi])));
    // The check decides both whether the button can be pressed and which reason its hint gives.
    // Results not named here end in the hint about missing points, which also quotes the price.
    switch (researchInvestmentCheck(*country, f, prices[fi])) {
      case IC_ALLOWED:
        enableWithKey(dialog, kFirstInvest + r, true, "research_invest_hint");
        break;
      case IC_MAX_LEVEL:
        enableWithKey(dialog, kFirstInvest + r, false, "research_invest_hint_max_level_reached");
        break;
      case IC_MAX_INVESTMENT:
        enableWithKey(dialog, kFirstInvest + r, false, "research_invest_hint_max_investment");
        break;
      default:
        enableWithHint(dialog, kFirstInvest + r, false,
                       formatText("research_invest_hint_not_enough_pp", static_cast<double>(prices[fi])));
        break;
    }
  }
}

bool cDialogResearchu::invest(int row) {
  if (!country || row < 0 || row >= 6) return false;
  CDXUTControl* b = dialog.getControlById(kFirstInvest + row);
  // The button's state, last set by refresh, is the guard: a field at its limit or too dear is
  // refused here before the country is touched.
  if (!b || !b->enabled) return false;
  const bool done = investInResearch(*country, kRowFields[static_cast<size_t>(row)]);
  // Investing can change what the other rows may afford, so all of them are read again, also when
  // nothing was invested.
  refresh();
  return done;
}

void cDialogResearchu::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == kClose) {
    closeTopDialog();
    return;
  }
  // The offset from the first button is the row, so the six ids must stay consecutive.
  if (controlId >= kFirstInvest && controlId < kFirstInvest + 6) invest(controlId - kFirstInvest);
}

void cDialogResearchu::onKeyboard(unsigned key, bool keyDown, bool) {
  // Enter closes the dialog just as Escape does; it doesn't invest.
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) closeTopDialog();
}

}  // namespace vh
