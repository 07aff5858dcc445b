// Every text of the shipped layouts measured with the game's own fonts against the box it is
// drawn in: labels, buttons, check boxes, value boxes, list headers and cells, at every
// resolution the game folder has a layout for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/csv_reader.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "dialogs/combat_result_dialog.h"
#include "dialogs/convoys_dialog.h"
#include "dialogs/event_dialog.h"
#include "dialogs/fleets_dialog.h"
#include "dialogs/game_over_dialog.h"
#include "dialogs/hotkeys_dialog.h"
#include "dialogs/management_common.h"
#include "dialogs/new_turn_dialog.h"
#include "dialogs/panel.h"
#include "dialogs/purchase_dialog.h"
#include "dialogs/research_dialog.h"
#include "dialogs/save_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/statistics_dialog.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_dialogs.h"
#include "dialogs/unit_panel.h"
#include "dialogs/units_dialog.h"
#include "events/sample_game.h"
#include "game/save_writer.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/frame.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/resource_manager.h"
#include "gui/texture_slot.h"
#include "menus/loading_menu.h"
#include "menus/main_menu.h"
#include "menus/menu.h"
#include "menus/pause_menu.h"
#include "menus/scenario_menus.h"
#include "menus/scenario_settings_menu.h"
#include "platform/font.h"
#include "test_paths.h"
#include "test_util.h"
#include "turn/convoys.h"
#include "units/unit.h"
#include "world/assault_plan.h"
#include "world/city.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/report.h"
#include "world/sea_graph.h"

using namespace vh;
using vhtest::SampleGame;

namespace {

struct Resolution {
  int w, h;
};
constexpr Resolution kResolutions[] = {{1024, 768}, {1280, 720},  {1366, 768},
                                       {1600, 900}, {1920, 1080}, {1280, 1024}};

void loadShippedLayout(const Resolution& r) {
  resetGuiLayout();
  setGuiScreenSize(r.w, r.h);
  const std::filesystem::path file = std::filesystem::path(vhtest::gameDir()) / "data" /
                                     ("GUI_" + std::to_string(r.w) + "x" + std::to_string(r.h) + ".csv");
  ASSERT_TRUE(readGuiLayoutFile(file.wstring())) << file;
}

// The fonts the dialogs name, made once each.
class Fonts {
 public:
  plat::Font* of(const CDXUTDialog& d, const sElement* e) {
    if (!e) return nullptr;
    const sFontNode* n = getDialogResourceManager()->getFontNode(d.fontNode(e->font));
    if (!n) return nullptr;
    auto& f = fonts_[{n->face, n->height, n->weight}];
    if (!f) f = plat::createFont(n->face, n->height, n->weight);
    return f.get();
  }

 private:
  std::map<std::tuple<std::wstring, int, int>, std::unique_ptr<plat::Font>> fonts_;
};

// One text that does not fit its box.
struct Misfit {
  int id;
  std::wstring text;
  int needed, room;
};

int lineWidth(plat::Font& f, const std::wstring& text) {
  return f.measure(text, plat::Rect{0, 0, 100000, 100000}, plat::DT_LEFT).width();
}

class Measurer {
 public:
  explicit Measurer(Fonts& fonts) : fonts_(fonts) {}

  std::vector<Misfit> misfits(CDXUTDialog& d) {
    out_.clear();
    for (CDXUTControl* c : d.controls) {
      if (c->boundingBox.width() <= 1 || c->boundingBox.height() <= 1)
        continue;  // a placeholder, never shown
      if (auto* list = dynamic_cast<CDXUTListBox*>(c))
        checkList(d, *list);
      else if (auto* edit = dynamic_cast<CDXUTEditBox*>(c))
        checkWidth(d, c->controlId, edit->getText(), c->getElement(0), edit->rcText.width());
      else if (auto* box = dynamic_cast<CDXUTCheckBox*>(c))
        checkWidth(d, c->controlId, box->getText(), c->getElement(0), box->rcText.width());
      else if (auto* label = dynamic_cast<CDXUTStatic*>(c))
        checkLabel(d, *label);
    }
    return out_;
  }

 private:
  void checkWidth(const CDXUTDialog& d, int id, const std::wstring& text, const sElement* e, int room) {
    plat::Font* f = fonts_.of(d, e);
    if (text.empty() || !f) return;
    const int needed = lineWidth(*f, text);
    if (needed > room) out_.push_back({id, text, needed, room});
  }
  void checkLabel(const CDXUTDialog& d, CDXUTStatic& label) {
    const RECT& box = label.boundingBox;
    const sElement* e = label.getElement(static_cast<unsigned>(label.textElement));
    if (!(label.textFormat & plat::DT_WORDBREAK))
      return checkWidth(d, label.controlId, label.text, e, box.width());
    plat::Font* f = fonts_.of(d, e);
    if (label.text.empty() || !f) return;
    const int needed =
        f->measure(label.text, plat::Rect{0, 0, box.width(), 100000}, plat::DT_WORDBREAK).height();
    if (needed > box.height()) out_.push_back({label.controlId, label.text, needed, box.height()});
  }
  void checkList(const CDXUTDialog& d, CDXUTListBox& list) {
    const sElement* cellFont = list.getElement(list.getColumnCount() > 0 ? 9 : 8);
    if (list.getColumnCount() == 0) {
      for (int i = 0; i < list.getSize(); ++i)
        checkWidth(d, list.controlId, list.getItem(i)->cell(0), cellFont, list.rcText.width());
      return;
    }
    for (int k = 0; k < list.getColumnCount(); ++k) {
      const sListBoxColumn& column = *list.getColumn(k);
      checkWidth(d, list.controlId * 100 + k, column.title, list.getElement(9), column.width);
      for (int i = 0; i < list.getSize(); ++i)
        checkWidth(d, list.controlId * 100 + k, list.getItem(i)->cell(static_cast<size_t>(k)), cellFont,
                   column.width);
    }
  }

  Fonts& fonts_;
  std::vector<Misfit> out_;
};

// A unit of each kind the sample's first human country owns, for the unit panel.
std::vector<cUnit*> unitsOfEveryKind(cGra& g) {
  std::vector<cUnit*> out;
  std::map<int, bool> seen;
  auto take = [&](cUnit* u) {
    if (u && !seen[u->type]) {
      seen[u->type] = true;
      out.push_back(u);
    }
  };
  for (auto& u : g.landUnits) take(u.get());
  for (auto& u : g.airUnits) take(u.get());
  return out;
}

// Every land and air unit of the sample: names, commanders in range and supply sources differ
// from unit to unit, not only from kind to kind.
std::vector<cUnit*> everyUnit(cGra& g) {
  std::vector<cUnit*> out;
  for (auto& u : g.landUnits) out.push_back(u.get());
  for (auto& u : g.airUnits) out.push_back(u.get());
  return out;
}

// The longest unit name of the sample, for the boxes that show one name.
std::wstring longestUnitName(cGra& g) {
  std::wstring longest;
  for (cUnit* u : everyUnit(g))
    if (u->name.size() > longest.size()) longest = u->name;
  return longest;
}

// The attack panel with the sample's longest names on both sides and every attacker slot filled.
std::unique_ptr<cDialog> filledAttackPanel(cGra& g) {
  // The figures source is a plain function: the name waits for it here.
  static std::wstring name;
  name = longestUnitName(g);
  setAssaultFiguresSource([](const sAssaultPlan&, sAssaultFigures& f) {
    f.attackerNames = {name, name, name};
    f.attackStrength = 123.45;
    f.attackerTotalModifier = 1.25;
    f.hasDefender = true;
    f.defenderName = name;
    f.defenderBaseStrength = 99.99;
    f.defenderTotalModifier = 1.05;
    f.attackEffective = 154.31;
    f.defenceEffective = 104.99;
    f.odds = 1.47;
    f.column = 1;
  });
  static sAssaultPlan plan;
  plan = sAssaultPlan{};
  plan.defender = g.landUnits.front().get();
  plan.attackers[0] = g.landUnits.back().get();
  g.temp.assaultPlan = &plan;
  auto p = std::make_unique<cAttackPanel>();
  p->refresh();
  g.temp.assaultPlan = nullptr;
  setAssaultFiguresSource(nullptr);
  return p;
}

// The convoy results of the first country, one row of each outcome, with the sample's longest port
// names and four-figure counts.
std::unique_ptr<cDialog> convoyResults(cGra& g) {
  g.convoys->resize(g.countryCount());
  std::vector<sConvoyResult>& rows = g.convoys->results[0];
  rows.clear();
  for (const char* outcome : {"success", "partial_success", "failure", "convoy_not_executed"})
    rows.push_back({L"Byzantium", L"Londinium", formatText("supply_for_%i_units", 99), 1999, 1999, 1999,
                    textOf(outcome), L""});
  rows.push_back({L"Londinium", L"Byzantium", formatText("resources_(%i_pp)", 999), 1999, 1999, 1999,
                  textOf("success"), L""});
  auto d = std::make_unique<cDialogWynikuKonwojow>(1);
  rows.clear();
  return d;
}

struct Screen {
  const char* name;
  std::function<std::unique_ptr<cDialog>(cGra&)> make;
};

// The statistics dialog on one page of a report type, as its list and tab show it.
std::function<std::unique_ptr<cDialog>(cGra&)> statisticsPage(int type, int tab) {
  return [type, tab](cGra&) {
    auto d = std::make_unique<cDialogStatystyk>();
    d->reportType = type;
    d->showPage(true);
    if (auto* tabs = dynamic_cast<CDXUTTabFrame*>(d->dialog.getControlById(cDialogStatystyk::kPageTabs)))
      tabs->setSelectedTab(tab, false);
    d->showPage(true);
    return d;
  };
}

std::vector<Screen> screens() {
  return {
      {"settings", [](cGra&) { return std::make_unique<cDialogUstawien>(); }},
      {"save", [](cGra&) { return std::make_unique<cDialogZapisuGry>(); }},
      {"statistics", [](cGra&) { return std::make_unique<cDialogStatystyk>(); }},
      {"statistics, cities held", statisticsPage(RT_CITIES, 0)},
      {"statistics, cities owned", statisticsPage(RT_CITIES, 1)},
      {"statistics, all cities", statisticsPage(RT_CITIES, 2)},
      {"statistics, land commanders", statisticsPage(RT_COMMANDERS, 0)},
      {"statistics, air commanders", statisticsPage(RT_COMMANDERS, 1)},
      {"statistics, naval commanders", statisticsPage(RT_COMMANDERS, 2)},
      {"research", [](cGra& g) { return std::make_unique<cDialogResearchu>(g.country(1)); }},
      {"purchase", [](cGra& g) { return std::make_unique<cDialogZakupow>(g.country(1)); }},
      {"units", [](cGra&) { return std::make_unique<cDialogJednostek>(1, false); }},
      {"convoys", [](cGra&) { return std::make_unique<cDialogKonwojow>(); }},
      {"hot keys", [](cGra&) { return std::make_unique<cDialogSkrotowKlawiszowych>(); }},
      {"game over", [](cGra&) { return std::make_unique<cDialogGameOver>(L"The war is over."); }},
      {"convoy results", convoyResults},
      {"combat result",
       [](cGra&) {
         sCombatResult r;
         r.attackerCountryId = 1;
         r.defenderCountryId = 2;
         return std::make_unique<cDialogWynikuWalki>(r, 3000.0f);
       }},
      {"attack panel", [](cGra&) { return std::make_unique<cAttackPanel>(); }},
      {"attack panel, filled", filledAttackPanel},
      {"new turn", [](cGra&) { return std::make_unique<cDialogNowejTury>(1); }},
      {"end of turn question", [](cGra&) { return std::make_unique<cDialogPotwKoncaTury>(); }},
      {"minimap panel", [](cGra&) { return std::make_unique<cMinimapPanel>(); }},
      {"diplomacy panel", [](cGra&) { return std::make_unique<cDiplomacyPanel>(); }},
      {"hex panel", [](cGra&) { return std::make_unique<cHexPanel>(); }},
      {"information panel",
       [](cGra&) {
         auto p = std::make_unique<cInfoPanel>();
         p->refreshValues();
         return p;
       }},
  };
}

// The game folder's string base, which the shipped screens show.
bool loadShippedTexts() {
  return stringBase().load(pathToWide(std::filesystem::path(vhtest::gameDir()) / "lang_LANGID.db"), true);
}

std::string describe(const char* screen, const Resolution& r, const Misfit& m) {
  return std::string(screen) + " at " + std::to_string(r.w) + "x" + std::to_string(r.h) + ": control " +
         std::to_string(m.id) + " \"" + toUtf8(m.text) + "\" needs " + std::to_string(m.needed) +
         " px, has " + std::to_string(m.room);
}

}  // namespace

TEST(TextsFit, EveryLabelAndColumnOfTheShippedLayouts) {
  SampleGame s;
  ASSERT_TRUE(loadShippedTexts());
  cGra& g = s.g();
  g.temp.currentCountry = g.country(1);
  Fonts fonts;
  Measurer measure(fonts);
  for (const Resolution& r : kResolutions) {
    loadShippedLayout(r);
    for (const Screen& screen : screens()) {
      std::unique_ptr<cDialog> d = screen.make(g);
      for (const Misfit& m : measure.misfits(d->dialog)) ADD_FAILURE() << describe(screen.name, r, m);
    }
    // The unit panel for every unit, seen by its owner (all of it shows), with the commander in
    // whose range it stands.
    for (cUnit* u : everyUnit(g)) {
      u->updateCommanderInRange();
      g.temp.currentCountry = g.country(u->ownerId);
      g.temp.selectedHex = g.map->getHex(u->col, u->row);
      cUnitPanel panel;
      panel.refresh();
      for (const Misfit& m : measure.misfits(panel.dialog))
        ADD_FAILURE() << describe(("unit panel for " + toUtf8(u->name)).c_str(), r, m);
    }
    g.temp.selectedHex = nullptr;
    g.temp.currentCountry = g.country(1);
    // The unit's own dialogs for a unit of every kind.
    for (cUnit* u : unitsOfEveryKind(g)) {
      const std::string who = " for " + toUtf8(u->name);
      std::unique_ptr<cDialog> dialogs[] = {
          std::make_unique<cDialogUnitSplit>(u), std::make_unique<cDialogUpgradu>(u),
          std::make_unique<cDialogDowodcow>(u), std::make_unique<cDialogUzupelnien>(u)};
      const char* names[] = {"split", "type upgrade", "commanders", "replacements"};
      for (size_t k = 0; k < std::size(dialogs); ++k)
        for (const Misfit& m : measure.misfits(dialogs[k]->dialog))
          ADD_FAILURE() << describe((names[k] + who).c_str(), r, m);
    }
    // Every country's units dialog on each of its six pages.
    const char* pages[] = {"land", "air", "naval"};
    for (int id = 1; id <= g.countryCount(); ++id)
      for (bool toDeploy : {false, true})
        for (int category = 0; category < 3; ++category) {
          cDialogJednostek d(id, toDeploy);
          d.setMode(toDeploy ? 1 : 0);  // the page last shown is remembered between dialogs
          d.setCategory(category);
          const std::string page = std::string("units of country ") + std::to_string(id) + ", " +
                                   pages[category] + (toDeploy ? " to deploy" : " on the map");
          for (const Misfit& m : measure.misfits(d.dialog)) ADD_FAILURE() << describe(page.c_str(), r, m);
        }
    // The fleets dialog at every sea node with a fleet, as that fleet's owner sees it.
    for (const auto& node : g.seaGraph.nodes) {
      const std::vector<cFleet*> fleets = g.seaGraph.fleetsAt(node->id);
      if (fleets.empty()) continue;
      g.temp.currentCountry = g.country(fleets.front()->ownerId);
      cDialogFlot d(node->id);
      for (const Misfit& m : measure.misfits(d.dialog))
        ADD_FAILURE() << describe(("fleets at node " + std::to_string(node->id)).c_str(), r, m);
    }
    g.temp.currentCountry = g.country(1);
  }
  stringBase().clear();
}

namespace {

// A save of that name as the writer leaves it, in the saves folder or the e-mail one.
void writeSave(const std::filesystem::path& root, const std::wstring& name, bool pbem) {
  const std::filesystem::path folder = root / widePath(*saveFolderName(name));
  std::filesystem::create_directories(folder);
  vhtest::writeFile(folder / "Info.ini",
                    "[General_ENG]\nName=Europe 1939 (sample)\n[Save]\nSaveName=" + toCp1252(name) +
                        (pbem ? "\nPBEMGameName=" + toCp1252(name) : std::string()) +
                        "\nDate=40.12.28 23:58\nTurn=27\nImpulse=4\nGameMonth=12\nGameYear=1940\n");
}

// Every row of a saves list shows within its columns: the everyday name whole, the longest one
// cut to its beginning and an ellipsis.
void expectNamesFit(CDXUTDialog& d, CDXUTListBox* list, Fonts& fonts, const std::wstring& everyday,
                    const std::wstring& longest, const std::string& where) {
  ASSERT_NE(list, nullptr) << where;
  plat::Font* f = fonts.of(d, list->getElement(9));
  ASSERT_NE(f, nullptr);
  bool whole = false, cut = false;
  for (int i = 0; i < list->getSize(); ++i) {
    const sListBoxItem& item = *list->getItem(i);
    auto shown = [&](size_t k) -> const std::wstring& {
      return k < item.shown.size() && !item.shown[k].empty() ? item.shown[k] : item.cell(k);
    };
    for (int k = 0; k < list->getColumnCount(); ++k)
      EXPECT_LE(lineWidth(*f, shown(static_cast<size_t>(k))), list->getColumn(k)->width)
          << where << ": row " << i << " column " << k << " \"" << toUtf8(shown(static_cast<size_t>(k)))
          << "\"";
    if (item.cell(0) == everyday) {
      whole = true;
      EXPECT_EQ(shown(0), everyday) << where;
    }
    if (item.cell(0) == longest) {
      cut = true;
      const std::wstring& s = shown(0);
      ASSERT_GT(s.size(), 1u) << where;
      EXPECT_EQ(s.back(), L'\u2026') << where;
      EXPECT_TRUE(longest.starts_with(s.substr(0, s.size() - 1))) << where << ": " << toUtf8(s);
    }
  }
  EXPECT_TRUE(whole) << where << ": no row shows \"" << toUtf8(everyday) << "\"";
  EXPECT_TRUE(cut) << where << ": no row shows the longest name";
}

}  // namespace

// The saved games of the New game and Quick game screens and of the in-game save dialog, each
// under the name the player typed, at every resolution of the game folder.
TEST(TextsFit, SavedGamesListsShowTheTypedNamesWholeOrEndingInAnEllipsis) {
  SampleGame s;
  ASSERT_TRUE(loadShippedTexts());
  cGra& g = s.g();
  g.temp.currentCountry = g.country(1);
  vhtest::TempDir dir;
  cSaveGameWriter::setSaveRoots(dir / "Saves", dir / "PBEM Saves");
  const std::wstring everyday = L"Newcomer Germania";
  std::wstring longest;
  while (longest.size() < 100) longest += L"Newcomer Germania, ";
  longest.resize(100);
  for (bool pbem : {false, true})
    for (const std::wstring& name : {everyday, longest})
      writeSave(dir / (pbem ? "PBEM Saves" : "Saves"), name, pbem);
  Fonts fonts;
  for (const Resolution& r : kResolutions) {
    loadShippedLayout(r);
    const std::string at = " at " + std::to_string(r.w) + "x" + std::to_string(r.h);
    struct Tab {
      eScenarioListMenu menu;
      int tab;
      const char* name;
    };
    for (const Tab& t :
         {Tab{SCENARIO_LIST_SINGLE, 1, "saved games"}, Tab{SCENARIO_LIST_SINGLE, 2, "e-mail games"},
          Tab{SCENARIO_LIST_QUICK, 1, "saved quick games"}}) {
      openScenarioList(t.menu);
      auto* menu = static_cast<cScenarioListMenu*>(currentMenu());
      ASSERT_NE(menu, nullptr);
      auto* tabs = static_cast<CDXUTTabFrame*>(menu->getControl(cScenarioListMenu::kTabs, CONTROL_TABFRAME));
      ASSERT_NE(tabs, nullptr);
      tabs->setSelectedTab(t.tab, false);
      menu->onGuiEvent(0, cScenarioListMenu::kTabs, nullptr);
      expectNamesFit(*menu, menu->list(), fonts, everyday, longest, t.name + at);
      deleteCurrentMenu();
    }
    cDialogZapisuGry save;
    expectNamesFit(
        save.dialog,
        static_cast<CDXUTListBox*>(save.dialog.getControl(cDialogZapisuGry::kList, CONTROL_LISTBOX)), fonts,
        everyday, longest, "save dialog" + at);
  }
  cSaveGameWriter::setSaveRoots({}, {});
  releaseGlobalTextureSlots();
  stringBase().clear();
}

namespace {

// The port names of every scenario the game folder ships, for the hex panel's place field.
std::vector<std::wstring> shippedPortNames() {
  std::vector<std::wstring> out;
  std::error_code ec;
  for (const auto& folder : std::filesystem::directory_iterator(
           std::filesystem::path(vhtest::gameDir()) / "data" / "scenarios", ec)) {
    cCsvReader cities(pathToWide(folder.path() / "cities.csv"));
    while (!cities.isAtEnd()) {
      // Types 2 (supply and port) and 3 (port) are the ports.
      if (cities.readRecord(true) > 3 && (cities.fields[3] == L"2" || cities.fields[3] == L"3"))
        out.push_back(cities.fields[0]);
    }
  }
  return out;
}

}  // namespace

// The hex panel's place field with the sample's every city and with every shipped port's name
// at the largest port size of the sample's sea nodes, and the minimap's date with each month's
// longest day and three-digit turn counts: the longest values these fields show in play.
TEST(TextsFit, PlaceAndDateFieldsWithTheirLongestValues) {
  SampleGame s;
  ASSERT_TRUE(loadShippedTexts());
  cGra& g = s.g();
  g.temp.currentCountry = g.country(1);
  Fonts fonts;
  Measurer measure(fonts);
  cCity* port = nullptr;
  for (cCity* c : pointers(g.cities))
    if (c->isPort() && g.seaGraph.findNodeAtHex(c->col, c->row) > 0) port = c;
  ASSERT_NE(port, nullptr) << "the sample has a port on a sea node";
  sWezelGrafuMorz* portNode = g.seaGraph.getNode(g.seaGraph.findNodeAtHex(port->col, port->row));
  ASSERT_NE(portNode, nullptr);
  int largestSize = 0;
  for (const auto& node : g.seaGraph.nodes)
    largestSize = std::max({largestSize, node->sizeMax, node->sizeCurrent});
  const std::wstring portName = port->name;
  const int portSize = portNode->sizeCurrent;
  const std::vector<std::wstring> portNames = shippedPortNames();
  ASSERT_FALSE(portNames.empty());
  for (const Resolution& r : kResolutions) {
    loadShippedLayout(r);
    cHexPanel hexPanel;
    auto measureHex = [&](const std::string& what) {
      g.temp.selectedHex = g.map->getHex(port->col, port->row);
      hexPanel.refresh();
      for (const Misfit& m : measure.misfits(hexPanel.dialog))
        ADD_FAILURE() << describe(("hex panel, " + what).c_str(), r, m);
    };
    for (cCity* c : pointers(g.cities)) {
      g.temp.selectedHex = g.map->getHex(c->col, c->row);
      hexPanel.refresh();
      for (const Misfit& m : measure.misfits(hexPanel.dialog))
        ADD_FAILURE() << describe(("hex panel at " + toUtf8(c->name)).c_str(), r, m);
    }
    portNode->sizeCurrent = std::max(largestSize, 10);
    for (const std::wstring& name : portNames) {
      port->name = name;
      measureHex("port " + toUtf8(name));
    }
    port->name = portName;
    portNode->sizeCurrent = portSize;
    g.temp.selectedHex = nullptr;
    cMinimapPanel minimap;
    const int turn = g.turn, left = g.turnsLeft;
    const sGameDate date = g.date;
    for (int month = 1; month <= 12; ++month)
      for (int impulse = 1; impulse <= 4; ++impulse)
        for (auto [now, total] : {std::pair{1, 100}, std::pair{100, 100}, std::pair{999, 999}}) {
          g.turn = now;
          g.turnsLeft = total - now;
          g.calendarMonth = g.date.month = month;
          g.calendarDay = 28;
          g.date.impulse = impulse;
          minimap.refreshDate();
          for (const Misfit& m : measure.misfits(minimap.dialog))
            ADD_FAILURE() << describe("minimap date", r, m);
        }
    g.turn = turn;
    g.turnsLeft = left;
    g.date = date;
  }
  stringBase().clear();
}

// The game screen's panels lie side by side: none covers another at any resolution.
TEST(TextsFit, GameScreenPanelsNeverOverlap) {
  const std::pair<int, const char*> panels[] = {{351, "unit"},      {401, "hex"},     {451, "attack"},
                                                {601, "diplomacy"}, {315, "minimap"}, {292, "information"}};
  for (const Resolution& r : kResolutions) {
    loadShippedLayout(r);
    for (size_t i = 0; i < std::size(panels); ++i)
      for (size_t j = i + 1; j < std::size(panels); ++j) {
        const sGuiLayoutEntry a = guiLayoutTable[panels[i].first], b = guiLayoutTable[panels[j].first];
        const bool apart =
            a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << panels[i].second << " and " << panels[j].second << " panels at " << r.w << "x"
                           << r.h;
      }
  }
}

// The pause menu stands over the game screen: its version text is on the menu's frame, not
// loose over the panels' controls in a corner of the screen.
TEST(TextsFit, PauseMenuVersionStandsOnItsFrame) {
  for (const Resolution& r : kResolutions) {
    loadShippedLayout(r);
    cPauseMenu menu;
    const CDXUTControl* version = menu.getControlById(cPauseMenu::kVersion);
    ASSERT_NE(version, nullptr);
    const RECT v = version->boundingBox;
    const sGuiLayoutEntry f = guiLayoutTable[cPauseMenu::kFrame];
    EXPECT_TRUE(v.left >= f.x && v.right <= f.x + f.width && v.top >= f.y && v.bottom <= f.y + f.height)
        << r.w << "x" << r.h;
    for (int button : {cPauseMenu::kResume, cPauseMenu::kExit}) {
      const sGuiLayoutEntry b = guiLayoutTable[button];
      EXPECT_TRUE(v.bottom <= b.y || b.y + b.height <= v.top)
          << "button " << button << " at " << r.w << "x" << r.h;
    }
  }
}

namespace {

// Every layout the game offers: a resolution is offered where the game folder has its layout.
std::vector<Resolution> offeredResolutions() {
  std::vector<Resolution> out;
  std::error_code ec;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(vhtest::gameDir()) / "data", ec)) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(e.path().filename().string().c_str(), "GUI_%dx%d.cs%c", &w, &h, &tail) == 3 &&
        tail == 'v')
      out.push_back({w, h});
  }
  return out;
}

// The visible controls of a screen whole on the screen, with room to the screen's edge so that
// none reads as cut off there; the game screen's panels sit against the edges by design. A
// label's box is wider than its text (whether the text fits its box is TextsFit's).
void expectWhole(const CDXUTDialog& d, const std::string& what, const Resolution& r, int room) {
  for (const CDXUTControl* c : d.controls) {
    if (!c->visible || c->getType() == CONTROL_STATIC || c->boundingBox.width() <= 1 ||
        c->boundingBox.height() <= 1)
      continue;
    const RECT w = d.windowRect(c->boundingBox);
    EXPECT_TRUE(w.left >= room && w.top >= room && w.right <= r.w - room && w.bottom <= r.h - room)
        << what << " at " << r.w << "x" << r.h << ": control " << c->controlId << " at " << w.left << ","
        << w.top << " to " << w.right << "," << w.bottom;
  }
}

}  // namespace

TEST(ShippedLayouts, EveryScreenShowsItsControlsWholeAtEveryOfferedResolution) {
  SampleGame s;
  ASSERT_TRUE(loadShippedTexts());
  cGra& g = s.g();
  g.temp.currentCountry = g.country(1);
  selectedScenarioName() = L"Europe 1939 (sample)";
  constexpr int kRoom = 8;
  const std::vector<Resolution> offered = offeredResolutions();
  ASSERT_GE(offered.size(), 2u);
  for (const Resolution& r : offered) {
    loadShippedLayout(r);
    const std::pair<const char*, std::function<void()>> menus[] = {
        {"main menu", [] { showMainMenu(); }},
        {"scenario list", [] { openScenarioList(SCENARIO_LIST_SINGLE); }},
        {"quick game list", [] { openScenarioList(SCENARIO_LIST_QUICK); }},
        {"tutorial list", [] { openScenarioList(SCENARIO_LIST_TUTORIAL); }},
        {"scenario settings", [] { openScenarioSettingsMenu(LM_NEW_SCENARIO); }},
        {"loading screen", [] { setCurrentMenu(new cLoadingMenu(LM_NEW_SCENARIO)); }},
        {"pause menu", [] { openPauseMenu(); }},
    };
    for (const auto& [name, open] : menus) {
      open();
      ASSERT_NE(currentMenu(), nullptr) << name;
      expectWhole(*currentMenu(), name, r, kRoom);
      deleteCurrentMenu();
    }
    for (const Screen& screen : screens()) {
      std::unique_ptr<cDialog> d = screen.make(g);
      const bool panel = dynamic_cast<cPanel*>(d.get()) != nullptr;
      expectWhole(d->dialog, screen.name, r, panel ? 0 : kRoom);
    }
  }
  stringBase().clear();
}
