/*
 * Shows the statistics and report screen: a list of page types, a list of countries, and on the
 * other side either a table or single reports stepped through with a slider. Events change one of
 * two shared choices, reportType or country, and then showPage redraws from them. Tabbed pages
 * first settle their tabs with pageTabs, then clear the table with beginPage, then add rows; the
 * remaining types use the report view. Country, city and commander pointers held by list rows are
 * borrowed from the running game, which owns the objects.
 */
#include "dialogs/statistics_dialog.h"

#include <algorithm>
#include <initializer_list>

#include "base/format.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "countries/relations.h"
#include "dialogs/country_stats.h"
#include "dialogs/management_common.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/frame.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "menus/menu.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

const wchar_t* text(const char* key) { return stringBase().getText(key); }
std::wstring cell(const char* key) { return cellText(text(key)); }

// One line of the type list: the main tab it appears under (0 or 1), the string-base key of its
// label and the report type it selects.
struct sTypeRow {
  int mainTab;
  const char* key;
  int type;
};
// The list shows these in table order, so moving a line here moves it on screen. The mainTab
// values must match the positions of the two tabs added in the constructor.
constexpr sTypeRow kTypeRows[] = {
    {1, "reports_raider_activity", RT_RAIDER_ACTIVITY},
    {1, "reports_destroyed_convoys", RT_DESTROYED_CONVOYS},
    {1, "reports_battles_at_seas", RT_BATTLES_AT_SEA},
    {1, "reports_sea_zone_attacks", RT_SEA_ZONE_ATTACKS},
    {1, "reports_land_combat_(attack)", RT_LAND_COMBAT_ATTACK},
    {1, "reports_land_combat_(defence)", RT_LAND_COMBAT_DEFENCE},
    {1, "reports_air_strikes", RT_AIR_STRIKES},
    {1, "reports_air_to_air_combat", RT_AIR_TO_AIR_COMBAT},
    {1, "reports_air_to_air_combat_defender", RT_AIR_TO_AIR_COMBAT_DEFENDER},
    {1, "reports_shore_bombardment", RT_SHORE_BOMBARDMENT},
    {1, "reports_failed_disembarks", RT_FAILED_DISEMBARKS},
    {1, "reports_strategic_bombardment", RT_STRATEGIC_BOMBARDMENT},
    {1, "reports_strategic_bombardment_losses", RT_STRATEGIC_BOMBARDMENT_LOSSES},
    {1, "reports_sieges", RT_SIEGES},
    {1, "reports_event_results", RT_EVENT_RESULTS},
    {1, "reports_cheating", RT_CHEATING},
    {0, "reports_general_summary", RT_GENERAL_SUMMARY},
    {0, "reports_production", RT_PRODUCTION},
    {0, "reports_units_upkeep", RT_UNITS_UPKEEP},
    {0, "reports_research", RT_RESEARCH},
    {0, "reports_convoys", RT_CONVOYS},
    {0, "victory_points", RT_VICTORY_POINTS},
    {0, "reports_cities", RT_CITIES},
    {0, "reports_commanders", RT_COMMANDERS},
    {0, "lost_naval_units", RT_LOST_NAVAL_UNITS},
    {0, "unit_composition_losses", RT_UNIT_COMPOSITION_LOSSES},
};

// The controls of the single-report view. beginPage hides them as a group and showReportView shows
// them, so a control added to that view belongs here too.
constexpr int kReportViewIds[] = {cDialogStatystyk::kCount,     cDialogStatystyk::kSlider,
                                  cDialogStatystyk::kDateLabel, cDialogStatystyk::kDate,
                                  cDialogStatystyk::kText,      cDialogStatystyk::kPrevious,
                                  cDialogStatystyk::kNext};

// The shift by one keeps a type of value 0 apart from null item data, which the event handler
// reads as "nothing selected": 0 is stored as 1, and dataType turns it back into 0.
void* typeData(int type) { return numberAsItemData(static_cast<intptr_t>(type) + 1); }
int dataType(const void* p) { return static_cast<int>(numberOfItemData(p)) - 1; }

// Gives null both when the control is missing and when the id belongs to another kind of control,
// so callers test the result before use.
CDXUTTabFrame* tabsOf(CDXUTDialog& d, int id) { return dynamic_cast<CDXUTTabFrame*>(d.getControlById(id)); }
CDXUTSlider* sliderOf(CDXUTDialog& d) {
  return dynamic_cast<CDXUTSlider*>(d.getControlById(cDialogStatystyk::kSlider));
}

// Null stands for several cases at once: no list, no selected row, no item at that row, or a row
// added without data. The event handler ignores the click in all of them.
void* selectedData(CDXUTListBox* list) {
  const int row = list ? list->getSelectedIndex() : -1;
  sListBoxItem* item = row >= 0 ? list->getItem(row) : nullptr;
  return item ? item->data : nullptr;
}

std::wstring allianceNameOf(const cCountry& c) {
  std::wstring out;
  c.formatAllianceName(out, true);
  return out;
}

// An id the model has no country for is shown as "-", so the cell is never left empty by a missing
// country.
std::wstring nameOf(const cModel& model, int id) {
  const cCountry* c = model.country(id);
  return c ? cellText(c->getDisplayName()) : std::wstring(L"-");
}

// A playing country: active, not the pseudo-country that closes every impulse.
bool isPlaying(const cCountry& c) { return c.isActive && c.politicalStrength >= 0 && c.specialFlags == 0; }

}  // namespace

// Below 1000 the number is printed whole, and so are negative values, since they pass the first
// test. One-digit thousands and millions get a rounded decimal, larger ones are cut down by
// integer division: 1500 gives "1.5k", 25900 gives "25k", 2300000 gives "2.3 mln" and 12900000
// gives "12 mln".
std::wstring formatLargeNumber(int value) {
  if (value < 1000) return wformat(L"%i", value);
  if (value < 10000) return wformat(L"%.1fk", static_cast<double>(static_cast<float>(value) * 0.001f));
  if (value < 1000000) return wformat(L"%dk", value / 1000);
  if (value < 10000000)
    return wformat(L"%.1f mln", static_cast<double>(static_cast<float>(value) * 0.000001f));
  return wformat(L"%d mln", value / 1000000);
}

// Creates the controls first and fills them afterwards, because the filling methods look the
// controls up by id. A lookup that finds nothing is tolerated there and the step is skipped.
cDialogStatystyk::cDialogStatystyk()
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height) {
  dialog.addStaticFromLayout(kTitle, text("reports_title"));
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  dialog.addStaticFromLayout(kTypeLabel, text("reports_type"));
  dialog.addTabFrameFromLayout(kMainTabs);
  if (CDXUTTabFrame* tabs = tabsOf(dialog, kMainTabs)) {
    // The tabs show and hide no controls.
    tabs->addTab(text("reports_main_type_tab_statistics"), 0, 0, -1);
    // The position of a tab is what getSelectedTab returns and fillReportTypes compares with
    // mainTab: statistics is 0, events is 1.
    tabs->addTab(text("reports_main_type_tab_events"), 1, 0, -1);
    tabs->setSelectedTab(0, false);
  }
  dialog.addListBoxFromLayout(kTypes, 0);
  dialog.addStaticFromLayout(kCountryLabel, text("reports_country"));
  dialog.addListBoxFromLayout(kCountries, 0);
  dialog.addStaticFromLayout(kCount, L"");
  dialog.addSliderFromLayout(kSlider, 0, 0, 0);
  addLabeledEditBox(&dialog, kDate, L"", text("reports_date_hint"), kDateLabel, text("reports_date"));
  dialog.addMemoFromLayout(kText, L"");
  const sGuiLayoutEntry prev = layoutOf(kPrevious), next = layoutOf(kNext);
  CDXUTIcon* icon = nullptr;
  if (!FAILED(dialog.addIcon(kPrevious, 497, 1914, 512, 1935, prev.x, prev.y, prev.width, prev.height, 0,
                             false, &icon)) &&
      icon)
    icon->setHint(text("previous_report"));
  // Cleared so that the pointer from the first icon cannot be mistaken for the second one when its
  // hint is set.
  icon = nullptr;
  if (!FAILED(dialog.addIcon(kNext, 512, 1914, 529, 1935, next.x, next.y, next.width, next.height, 0, false,
                             &icon)) &&
      icon)
    icon->setHint(text("next_report"));
  dialog.addTabFrameFromLayout(kPageTabs);
  dialog.addListBoxFromLayout(kPageList, 0);
  dialog.addButtonFromLayout(kExit, text("reports_exit"), text("reports_exit_hint"), 0);
  // Builds the general summary's tabs ahead of the first page. The keys are the same as in
  // showGeneralSummary; as lastPage then already holds this type, a later call for it leaves the
  // tabs as they are.
  pageTabs(RT_GENERAL_SUMMARY,
           {"scenario_settings_tab_stats_general", "scenario_settings_tab_stats_resources",
            "scenario_settings_tab_stats_units", "scenario_settings_tab_stats_technology"});
  // The order matters: fillCountryList chooses the country that showPage then reads.
  fillReportTypes(0);
  fillCountryList();
  showPage(true);
  setVisible(true);
}

// Rebuilds the tabs only when the page type differs from the last tabbed page, so a redraw keeps
// the tab the player chose. Without that check a click on the third tab of the cities page would
// jump back to the first. The single-report view does not come through here, so going from cities
// to sieges and back keeps the cities tab as well.
void cDialogStatystyk::pageTabs(int type, std::initializer_list<const char*> keys) {
  CDXUTTabFrame* tabs = tabsOf(dialog, kPageTabs);
  if (!tabs) return;
  // The composition losses page passes no keys, so its call just empties the tab frame.
  if (lastPage != type || type == RT_UNIT_COMPOSITION_LOSSES) {
    tabs->removeAllTabs();
    int i = 0;
    for (const char* key : keys) {
      // The lost ships' one tab has a fixed text.
      tabs->addTab(type == RT_LOST_NAVAL_UNITS ? L"Naval units" : text(key), i++, 0, -1);
    }
    if (tabs->getTabCount() > 0) tabs->setSelectedTab(0, false);
  }
  lastPage = type;
}

// Any value other than 1 counts as the statistics tab, including a frame with nothing selected.
// Only the list changes: reportType stays as it was until a row is picked.
void cDialogStatystyk::fillReportTypes(int mainTab) {
  CDXUTListBox* list = listBoxOf(dialog, kTypes);
  if (!list) return;
  list->removeAllItems();
  const int tab = mainTab == 1 ? 1 : 0;
  for (const sTypeRow& r : kTypeRows)
    if (r.mainTab == tab) list->addItem(cell(r.key).c_str(), typeData(r.type));
}

// Lists the countries the current report type may be viewed for and sets the country field to
// match. The previous choice is kept when it is still listed, otherwise the first row is taken;
// with no game or an empty list the field becomes null, which the pages that need a country test
// for.
void cDialogStatystyk::fillCountryList() {
  CDXUTListBox* list = listBoxOf(dialog, kCountries);
  cGra* game = gGame();
  if (!list) return;
  list->removeAllItems();
  if (!game) {
    country = nullptr;
    return;
  }
  const cCountry* current = game->temp.currentCountry;
  std::vector<cCountry*> shown;
  for (const auto& c : game->countries) {
    // The same three conditions as isPlaying, negated, plus a guard for empty slots in the table.
    if (!c || !c->isActive || c->politicalStrength < 0 || c->specialFlags != 0) continue;
    // Lost ships can be viewed for each playing country. The other types are limited to the
    // current country and its allies, and list nobody when there is no current country.
    if (reportType != RT_LOST_NAVAL_UNITS &&
        !(current && (c.get() == current || c->isAlliedWith(current->id))))
      continue;
    shown.push_back(c.get());
  }
  std::sort(shown.begin(), shown.end(), compareCountryNames);
  int select = 0;
  // Sorting came first, so the index here is also the row to select, provided rows are added in
  // this order. The earlier choice is found by pointer, not by name.
  for (size_t i = 0; i < shown.size(); ++i) {
    list->addItem(cellText(shown[i]->getDisplayName()).c_str(), shown[i]);
    if (shown[i] == country) select = static_cast<int>(i);
  }
  if (shown.empty()) {
    country = nullptr;
    return;
  }
  list->selectItem(select, true);
  // Read back from the list rather than from the vector, so the field agrees with the row that is
  // really selected.
  country = static_cast<cCountry*>(selectedData(list));
}

// What every page reads: the game, the page's list of rows and its tabs (any may be missing).
struct cDialogStatystyk::sPage {
  cGra* game;
  CDXUTListBox* rows;
  CDXUTTabFrame* tabs;
};

namespace {

// A row added without data still shows, but a click on it does nothing, since the handler stops on
// null data.
void addRow(CDXUTListBox* rows, const std::wstring& row, void* data = nullptr) {
  if (rows) rows->addItem(row.c_str(), data);
}

}  // namespace

// Redraws the right side for the current type. Types without a table of their own fall to the
// single-report view, and fromStart matters only there: true moves the slider to the last report,
// false keeps its position.
void cDialogStatystyk::showPage(bool fromStart) {
  const sPage page{gGame(), listBoxOf(dialog, kPageList), tabsOf(dialog, kPageTabs)};
  switch (reportType) {
    case RT_GENERAL_SUMMARY:
      return showGeneralSummary(page);
    case RT_VICTORY_POINTS:
      return showVictoryPoints(page);
    case RT_LOST_NAVAL_UNITS:
      return showLostNavalUnits(page);
    case RT_CITIES:
      return showCities(page);
    case RT_COMMANDERS:
      return showCommanders(page);
    case RT_UNIT_COMPOSITION_LOSSES:
      return showCompositionLosses(page);
    default:
      showReportView();
      return showReports(page, fromStart);
  }
}

// Switches to the table view and empties it. Pages call it after pageTabs and before setting
// columns or rows; rows added earlier would be lost. The controls are switched even when the list
// is missing.
void cDialogStatystyk::beginPage(const sPage& page, unsigned style) {
  CDXUTListBox* rows = page.rows;
  for (int id : kReportViewIds) setControlVisible(dialog, id, false);
  setControlVisible(dialog, kPageList, true);
  setControlVisible(dialog, kPageTabs, reportType != RT_UNIT_COMPOSITION_LOSSES);
  if (!rows) return;
  rows->style = style;
  rows->updateRects();
  rows->removeAllItems();
}

// The tabs must be settled before the selected one is read, because it decides which group of
// statistics is added.
void cDialogStatystyk::showGeneralSummary(const sPage& page) {
  CDXUTListBox* rows = page.rows;
  CDXUTTabFrame* tabs = page.tabs;
  pageTabs(reportType, {"scenario_settings_tab_stats_general", "scenario_settings_tab_stats_resources",
                        "scenario_settings_tab_stats_units", "scenario_settings_tab_stats_technology"});
  beginPage(page, 0);
  if (!country || !rows || !tabs) return;
  addCountryStatsRows(*rows, *country, tabs->getSelectedTab(), true);
}

// Works from the whole game rather than the chosen country, so it does not need the country field.
// The first tab has one row for each of the three alliances, the second one for each playing
// country.
void cDialogStatystyk::showVictoryPoints(const sPage& page) {
  cGra* game = page.game;
  CDXUTListBox* rows = page.rows;
  CDXUTTabFrame* tabs = page.tabs;
  auto add = [rows](const std::wstring& row) { addRow(rows, row); };
  pageTabs(reportType, {"reports_victory_points_tab_alliances", "reports_victory_points_tab_countries"});
  beginPage(page, 0);
  if (!game || !rows || !tabs) return;
  if (tabs->getSelectedTab() == 0) {
    rows->setColumns(text("reports_victory_points_alliances_columns"), {50, 50});
    rows->setColumnSortTypes({SORT_TEXT, SORT_INTEGER});
    add(wformat(L"%s|%d", cell("allies2"), game->countAllianceVictoryPoints(AL_ALLIES)));
    add(wformat(L"%s|%d", cell("axis2"), game->countAllianceVictoryPoints(AL_AXIS)));
    add(wformat(L"%s|%d", cell("comintern2"), game->countAllianceVictoryPoints(AL_COMINTERN)));
  } else if (tabs->getSelectedTab() == 1) {
    // The column widths add up to 100, here 50 + 30 + 20, as on the other tables of this dialog;
    // keep that sum when changing one. The sort types go by position, so the points sort as
    // numbers.
    rows->setColumns(text("reports_victory_points_countries_columns"), {50, 30, 20});
    rows->setColumnSortTypes({SORT_TEXT, SORT_TEXT, SORT_INTEGER});
    // Every playing country, the last of the table included (only the pseudo-country that
    // closes the impulses is left out, by its own marks).
    for (const auto& c : game->countries)
      if (c && isPlaying(*c))
        add(wformat(L"%s;%s;%d", cellText(c->getDisplayName()), cellText(allianceNameOf(*c)),
                    game->countCountryVictoryPoints(c->id)));
  }
}

// One row for each loss report of the chosen country. The last cell has two lines, the date and
// the turn, which is why the page asks for tall rows.
void cDialogStatystyk::showLostNavalUnits(const sPage& page) {
  cGra* game = page.game;
  CDXUTListBox* rows = page.rows;
  pageTabs(reportType, {"lost_naval_units"});
  beginPage(page, CDXUTListBox::STYLE_TALL_ROWS);
  if (!rows) return;
  // Four columns, of which the last is the date added below. The report text therefore has to
  // bring three cells, that is two ";", for the date to land under its title.
  rows->setColumns(text("reports_killed_units_naval_columns"), {30, 30, 25, 15});
  reports = country && game && game->reports ? game->reports->filter(country->id, RT_LOST_NAVAL_UNITS)
                                             : std::vector<sReport>{};
  // The report's own ";"-separated cells fill the first columns.
  for (const sReport& r : reports)
    addRow(rows, wformat(L"%s;%i-%i-%i\nTurn %i", r.text, r.day, r.month, r.year, r.turn));
}

// Lists cities by controller, by owner, or all of them. The first two tabs need a chosen country,
// the third does not.
void cDialogStatystyk::showCities(const sPage& page) {
  cGra* game = page.game;
  CDXUTListBox* rows = page.rows;
  CDXUTTabFrame* tabs = page.tabs;
  pageTabs(reportType,
           {"reports_cities_tab_controlled", "reports_cities_tab_owned", "reports_cities_tab_all"});
  // Read after pageTabs, which may have gone back to the first tab, and before beginPage, whose
  // row style depends on it: only the third tab puts two names in a cell.
  const int tab = tabs ? tabs->getSelectedTab() : -1;
  beginPage(page, tab == 2 ? CDXUTListBox::STYLE_TALL_ROWS : 0);
  if (!game || !rows || tab < 0 || tab > 2 || (tab < 2 && !country)) return;
  static constexpr const char* kColumns[] = {"reports_cities_tab_controlled_columns",
                                             "reports_cities_tab_owned_columns",
                                             "reports_cities_tab_all_columns"};
  rows->setColumns(text(kColumns[tab]), {14, 20, 22, 4, 6, 9, 14, 11});
  rows->setColumnSortTypes(
      {SORT_TEXT, SORT_TEXT, SORT_TEXT, SORT_INTEGER, SORT_DECIMAL, SORT_INTEGER, SORT_INTEGER, SORT_AREA});
  for (const auto& c : game->cities) {
    if (!c) continue;
    const int controller = c->getControllerId(), owner = c->getOwnerId();
    if (tab == 0 && controller != country->id) continue;
    if (tab == 1 && owner != country->id) continue;
    // Supply entries are stored by country id minus one, so controller 3 reads entry 2. A city
    // with no controller, or an id past the end of the table, shows 0.
    const size_t k = controller > 0 ? static_cast<size_t>(controller - 1) : 0;
    const int forController = controller > 0 && k < c->supplyInfo.size() ? c->supplyInfo[k] : 0;
    // Shows the side the tab does not already fix: the owner for controlled cities, the controller
    // for owned ones, and both on two lines, owner first, for all cities.
    std::wstring holders = tab == 0   ? nameOf(*game, owner)
                           : tab == 1 ? nameOf(*game, controller)
                                      : nameOf(*game, owner) + L"\n" + nameOf(*game, controller);
    // Eight cells for the eight columns above, in the same order. The city pointer goes along as
    // row data so that a click can centre the map on it.
    addRow(rows,
           wformat(L"%s;%s;%s;%d;%.1f;%d;%d;(%d, %d)", cellText(c->name), holders, cellText(c->getTypeText()),
                   c->victoryPoints, static_cast<double>(c->productionPoints), forController, c->supply,
                   c->col, c->row),
           c.get());
  }
}

// Lists the chosen country's commanders of one branch, with the unit they lead or where they are.
void cDialogStatystyk::showCommanders(const sPage& page) {
  cGra* game = page.game;
  CDXUTListBox* rows = page.rows;
  CDXUTTabFrame* tabs = page.tabs;
  pageTabs(reportType,
           {"reports_commanders_tab_land", "reports_commanders_tab_air", "reports_commanders_tab_naval"});
  beginPage(page, 0);
  const int tab = tabs ? tabs->getSelectedTab() : -1;
  if (!game || !rows || !country || tab < 0 || tab > 2) return;
  static constexpr const char* kColumns[] = {"reports_commanders_tab_land_columns",
                                             "reports_commanders_tab_air_columns",
                                             "reports_commanders_tab_naval_columns"};
  rows->setColumns(text(kColumns[tab]), {30, 8, 14, 48});
  rows->setColumnSortTypes({SORT_TEXT, SORT_INTEGER, SORT_INTEGER, SORT_TEXT});
  // The tab index is compared directly with the commander's kind, so the tabs must stay in the
  // order land 0, air 1, naval 2. A commander in a state other than the three handled below gets
  // no row.
  for (const auto& m : game->commanders) {
    if (!m || m->kind != tab || m->countryId != country->id) continue;
    std::wstring status;
    if (m->state == CS_NOT_ASSIGNED)
      status = cell("commander_status_in_hq");
    else if (m->state == CS_ON_WAY_TO_HQ)
      status = cell("commander_status_heading_to_hq");
    else if (m->state == CS_ASSIGNED)
      status = m->unit ? cellText(m->unit->name) : std::wstring(L"-");
    else
      continue;
    addRow(rows, wformat(L"%s;%i;%i;%s", cellText(m->name), m->skill, m->experience, status), m.get());
  }
}

// Compares the chosen country with each other country in the table, whether still playing or not,
// and leaves out pairs with no casualties in either direction.
void cDialogStatystyk::showCompositionLosses(const sPage& page) {
  cGra* game = page.game;
  CDXUTListBox* rows = page.rows;
  pageTabs(reportType, {});
  beginPage(page, CDXUTListBox::STYLE_TALL_ROWS);
  if (!game || !rows || !country) return;
  // The counters' titles are fixed English; only the first is a string-base text.
  rows->setColumns(
      (std::wstring(text("reports_composition_losses_country")) + L"|Men|Tanks|Guns|AFV|Planes").c_str(),
      {20, 16, 16, 16, 16, 16});
  for (const auto& other : game->countries) {
    if (!other || other.get() == country) continue;
    const sUnitComposition a = game->relations.getCasualties(country->id, other->id);
    const sUnitComposition b = game->relations.getCasualties(other->id, country->id);
    if (a.isEmpty() && b.isEmpty()) continue;
    std::wstring row = cellText(other->getDisplayName());
    // Each cell holds both directions as "a/b": 1500 and 300 give "1.5k/300". The five counters
    // follow the order of the five fixed titles in the header.
    for (int k = 0; k < 5; ++k) row += L";" + formatLargeNumber(a[k]) + L"/" + formatLargeNumber(b[k]);
    addRow(rows, row);
  }
}

// Filters the reports anew on each redraw and shows the one the slider points at. Slider values
// are indexes into that filtered list: with 12 reports the range is 0 to 11, a fresh start stands
// at 11, and the counter shows 12 of 12.
void cDialogStatystyk::showReports(const sPage& page, bool fromStart) {
  if (!country) return;
  cGra* game = page.game;
  CDXUTSlider* slider = sliderOf(dialog);
  reports = game && game->reports ? game->reports->filter(country->id, reportType) : std::vector<sReport>{};
  if (reports.empty()) return showNoReports(slider);
  const int count = static_cast<int>(reports.size());
  if (slider) {
    slider->setEnabled(count >= 2);
    if (fromStart) {
      slider->setRange(0, count - 1);
      slider->setValueInternal(count - 1, false, true);
    }
  }
  // The clamp keeps the index inside the list whatever the slider returns, for example when the
  // list became shorter since the range was set. Without a slider the last report is shown.
  const int index = std::clamp(slider ? slider->getValue() : count - 1, 0, count - 1);
  setStaticText(dialog, kCount, formatText("reports_count", index + 1, count));
  showReport(reports[static_cast<size_t>(index)]);
}

// Clears what an earlier report left in the view. The previous and next icons still react, but
// they redraw the page and end up here again.
void cDialogStatystyk::showNoReports(CDXUTSlider* slider) {
  if (slider) {
    slider->setRange(0, 0);
    slider->setEnabled(false);
  }
  setStaticText(dialog, kCount, text("reports_count_no_reports"));
  setEditText(kDate, L"-");
  if (auto* memo = dynamic_cast<CDXUTMemo*>(dialog.getControlById(kText))) memo->setText(L"");
}

// The report's text, the map moved to its hex when it names one, then its date.
void cDialogStatystyk::showReport(const sReport& r) {
  if (auto* memo = dynamic_cast<CDXUTMemo*>(dialog.getControlById(kText))) memo->setText(r.text.c_str());
  // A coordinate of -1 means the report names no hex, and the map stays put. Since each redraw of
  // the view passes here, stepping through reports also moves the map.
  if (r.col != -1 && r.row != -1) CenterAtHex(r.col, r.row, false);
  setEditText(kDate, wformat(L"%i/%i/%i - turn %i", r.day, r.month, r.year, r.turn));
}

// The counterpart of beginPage: shows the report controls and hides the table and its tabs.
void cDialogStatystyk::showReportView() {
  for (int id : kReportViewIds) setControlVisible(dialog, id, true);
  setControlVisible(dialog, kPageTabs, false);
  setControlVisible(dialog, kPageList, false);
}

void cDialogStatystyk::setEditText(int id, const std::wstring& value) {
  if (auto* e = dynamic_cast<CDXUTEditBox*>(dialog.getControlById(id))) e->setText(value.c_str());
}

// Reacts to the control alone; the event code is not looked at. Each branch updates its choice
// before calling showPage, which reads nothing from the event itself.
void cDialogStatystyk::onGuiEvent(int, int controlId, CDXUTControl*) {
  switch (controlId) {
    case kExit:
      closeTopDialog();
      return;
    case kMainTabs: {
      CDXUTTabFrame* tabs = tabsOf(dialog, kMainTabs);
      fillReportTypes(tabs ? tabs->getSelectedTab() : 0);
      showPage(true);
      return;
    }
    case kTypes: {
      void* data = selectedData(listBoxOf(dialog, kTypes));
      if (!data) return;
      // The type is set before the country list is filled, because the list depends on it. Going
      // from lost ships to cities, for example, drops a country that is not allied and falls back
      // to the first one listed.
      reportType = dataType(data);
      fillCountryList();
      showPage(true);
      return;
    }
    case kCountries: {
      void* data = selectedData(listBoxOf(dialog, kCountries));
      if (!data) return;
      country = static_cast<cCountry*>(data);
      showPage(true);
      return;
    }
    case kSlider:
    case kPageTabs:
      // Passing false keeps the slider where the player has put it; true would throw it back to
      // the last report.
      showPage(false);
      return;
    case kPrevious:
    case kNext:
      // The icons only move the slider by one; showPage then reads the new position from it, so
      // there is no separate index to keep in step.
      if (CDXUTSlider* slider = sliderOf(dialog))
        slider->setValueInternal(slider->getValue() + (controlId == kNext ? 1 : -1), false, true);
      showPage(false);
      return;
    case kPageList: {
      void* data = selectedData(listBoxOf(dialog, kPageList));
      if (!data) return;
      // The row data has no type of its own: reportType tells whether it points to a city or a
      // commander. This holds because beginPage removes the old rows before another table is
      // filled.
      if (reportType == RT_CITIES) {
        const auto* city = static_cast<const cCity*>(data);
        CenterAtHex(city->col, city->row, false);
      } else if (reportType == RT_COMMANDERS) {
        const auto* m = static_cast<const cCommander*>(data);
        if (m->state != CS_ASSIGNED || !m->unit) return;
        // For a naval commander the map goes to the main hex of the sea node where the ship's
        // fleet is. If the unit is not a ship, has no fleet, or the node is not found, the map
        // does not move.
        if (m->kind == 2) {
          const auto* ship = dynamic_cast<const cJednostkaMorska*>(m->unit);
          cGra* game = gGame();
          const cFleet* fleet = ship ? ship->fleet : nullptr;
          const sWezelGrafuMorz* node = fleet && game ? game->seaGraph.getNode(fleet->seaNodeId) : nullptr;
          if (node) CenterAtHex(node->mainColumn, node->mainRow, false);
        } else {
          CenterAtHex(m->unit->col, m->unit->row, false);
        }
      }
      return;
    }
    default:
      return;
  }
}

// Return and Escape both press the exit button, so leaving by key takes the same path as a click.
// Key releases are ignored, which keeps one press from counting twice.
void cDialogStatystyk::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) clickButton(kExit);
}

}  // namespace vh
