// The game screen's panels: routing of their events, moves, and what the attack, information,
// hex and minimap panels show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/game_date.h"
#include "base/ini_file.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "dialogs/panel.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/unit_panel.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/layout.h"
#include "shell/input_routing.h"
#include "test_paths.h"
#include "test_util.h"
#include "units/unit.h"
#include "world/assault_plan.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace {

using namespace vh;

// A game with three countries on a 20 x 15 map of plain held by country 1, and a layout table
// that gives every panel control a place.
class PanelWorld {
 public:
  // The layout table is filled before a test builds its panels, so that their controls have places
  // to take. The game is published through setGame while it is still empty and is then filled in
  // place, so code that looks up the current game sees this fixture.
  PanelWorld() {
    vhtest::resetLog(dir_);
    resetGuiLayout();
    setGuiScreenSize(1024, 768);
    // Entry 0 keeps what the reset gave it. The places follow from the id, so a test can work out
    // an untouched entry again: id 474 has x = 3318 % 900 = 618.
    for (int id = 1; id < kGuiLayoutEntries; ++id)
      guiLayoutTable[id] = sGuiLayoutEntry{(id * 7) % 900, (id * 3) % 700, 40, 20};
    setGame(&game);
    for (int i = 1; i <= 3; ++i) {
      auto c = std::make_unique<cCountry>();
      c->id = i;
      c->name = L"Country" + std::to_wstring(i);
      game.countries.push_back(std::move(c));
    }
    // Sized for the three countries added above. They are at peace or war only as a test sets it,
    // as the hex panel test does for 1 and 2.
    game.relations.reset(3);
    game.map = std::make_unique<cMap>(20, 15);
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 15; ++r) {
        sHex& h = *game.map->getHex(c, r);
        h.terrain = HT_PLAIN;
        // Holder and owner are set together; tests that need an enemy or sea hex overwrite both.
        h.controllerId = h.ownerId = 1;
      }
    game.temp.currentCountry = game.country(1);
    game.country(1)->humanControlled = true;
  }
  // Panels go first, while the game and the layout still exist. The global pointers are cleared
  // next, and the game is withdrawn last, because the member behind setGame is destroyed as soon
  // as this body ends.
  ~PanelWorld() {
    game.releaseGamePanels();
    clearPanelPointers();
    setGame(nullptr);
    resetGuiLayout();
  }
  // setGame was given the address of this object's own game. A copy would not be the published
  // game, yet its destructor would withdraw it.
  PanelWorld(const PanelWorld&) = delete;
  PanelWorld& operator=(const PanelWorld&) = delete;

  // Puts a land unit on the map. The game's list owns it and the hex has only a plain pointer,
  // taken before the move, which leaves the unit at the same address. The column and row must lie
  // on the 20 x 15 map, and a second unit on the same hex replaces the first one there.
  cJednostkaLadowa* unit(int owner, int col, int row, const wchar_t* name, int strength = 10) {
    auto u = std::make_unique<cJednostkaLadowa>();
    u->setType(UT_INFANTRY_DIVISION);
    u->ownerId = owner;
    u->col = col;
    u->row = row;
    u->name = name;
    u->strengthValue = strength;
    game.map->getHex(col, row)->unit = u.get();
    game.landUnits.push_back(std::move(u));
    return game.landUnits.back().get();
  }

  // Declared before the game, so the temporary folder with the log outlives the game's
  // destruction.
  vhtest::TempDir dir_;
  cGra game;
};

std::wstring panelEditText(cPanel& p, int id) { return p.editTextOf(id); }

// --- routing

std::vector<std::string>* g_heard = nullptr;
// Stands in for a real panel: it overrides the event handler and notes its name without calling
// the base, so the test sees the routing and none of the panel's reaction. g_heard must point to a
// list before an event is sent.
template <class Base>
struct Recording : Base {
  explicit Recording(const char* n) : name(n) {}
  void onGuiEvent(int, int, CDXUTControl*) override { g_heard->push_back(name); }
  // Not copied; the tests pass string literals, which outlive the recorder.
  const char* name;
};

TEST(GamePanels, EventsReachTheFourPanelsInTheirOrder) {
  PanelWorld w;
  std::vector<std::string> heard;
  g_heard = &heard;
  Recording<cUnitPanel> unit("unit");
  Recording<cHexPanel> hex("hex");
  Recording<cAttackPanel> attack("attack");
  Recording<cDiplomacyPanel> diplomacy("diplomacy");
  // The pointers are set in the reverse of the expected order, so the order heard must come from
  // the callback and not from when each panel was registered.
  gDiplomacyPanel = &diplomacy;
  gAttackPanel = &attack;
  gHexPanel = &hex;
  gUnitPanel = &unit;
  // Control 421 belongs to the hex panel, yet all four panels are expected to hear the click: the
  // callback passes an event on without choosing a panel by id.
  PanelGuiEventCallback(EVENT_BUTTON_CLICKED, 421, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"unit", "hex", "attack", "diplomacy"}));
  // The recorders are locals declared after the world and die before it, so the global pointers
  // must let go of them here and not wait for the fixture's destructor.
  clearPanelPointers();
  g_heard = nullptr;
}

TEST(GamePanels, CreatedInTheirOrderWithTheirHiddenStates) {
  PanelWorld w;
  w.game.createGamePanels();
  ASSERT_TRUE(gInfoPanel && gUnitPanel && gAttackPanel && gDiplomacyPanel && gHexPanel && gMinimapPanel);
  EXPECT_FALSE(gInfoPanel->isHidden());
  EXPECT_FALSE(gMinimapPanel->isHidden());
  for (cPanel* p : std::initializer_list<cPanel*>{gUnitPanel, gAttackPanel, gDiplomacyPanel, gHexPanel})
    EXPECT_TRUE(p->isHidden());
  // Framed panels have their frame; the info and minimap panels none.
  EXPECT_NE(gAttackPanel->dialog.getControl(451, CONTROL_FRAME), nullptr);
  EXPECT_NE(gHexPanel->dialog.getControl(401, CONTROL_FRAME), nullptr);
  EXPECT_EQ(gInfoPanel->dialog.getControl(-1, CONTROL_FRAME), nullptr);
}

// --- moving

TEST(GamePanels, AMoveShiftsEveryLayoutEntryOfThePanelAndItsControls) {
  PanelWorld w;
  w.game.createGamePanels();
  // Copies, not references, because the move changes the table itself.
  const sGuiLayoutEntry before452 = guiLayoutTable[452], before460 = guiLayoutTable[460];
  CDXUTControl* value = gAttackPanel->dialog.getControlById(467);
  ASSERT_NE(value, nullptr);
  const RECT box = value->boundingBox;
  EXPECT_TRUE(gAttackPanel->moveBy(5, 7));  // 473 has a control
  EXPECT_EQ(guiLayoutTable[452].x, before452.x + 5) << "an id without a control moves too";
  EXPECT_EQ(guiLayoutTable[460].y, before460.y + 7);
  EXPECT_EQ(value->boundingBox.left, box.left + 5);
  EXPECT_EQ(value->boundingBox.top, box.top + 7);
  // 473 is the panel's last id, so 474 is the first one beyond its range and still has the value
  // the fixture's formula gives, 618.
  EXPECT_EQ(guiLayoutTable[474].x, (474 * 7) % 900) << "outside the range nothing moves";

  // The layout hook moves the panel whose toggle icon was moved.
  const int x = guiLayoutTable[451].x;
  guiLayoutTable[450] = sGuiLayoutEntry{10, 10, 20, 20};
  // The rectangle is the 20 x 20 icon from (10, 10) after a move by 3 and 4. The event comes from
  // the information panel, which has the icon, but it is the attack panel's entries that must
  // follow.
  EXPECT_TRUE(onControlMoved(&gInfoPanel->dialog, 450, RECT{13, 14, 33, 34}, 3, 4));
  EXPECT_EQ(guiLayoutTable[451].x, x + 3);
  // The unit panel's last id is the nuclear strike's state holder; the diplomacy panel's is its
  // list of wars.
  EXPECT_TRUE(gUnitPanel->moveBy(1, 1));
  EXPECT_TRUE(gDiplomacyPanel->moveBy(1, 1));
}

// --- attack panel

TEST(AttackPanel, NoPlanHidesThePanelAndShowsDashes) {
  PanelWorld w;
  cAttackPanel panel;
  // Shown first, so that the hidden state checked below is the work of refresh.
  panel.setHidden(false);
  panel.refresh();
  EXPECT_TRUE(panel.isHidden());
  for (int id : {467, 469, 471, 457, 459, 461, 473}) EXPECT_EQ(panelEditText(panel, id), L"-") << id;
  // The two name fields are left empty, unlike the figures, which become dashes.
  EXPECT_EQ(panelEditText(panel, 464), L"");
  EXPECT_EQ(panelEditText(panel, 454), L"");
}

TEST(AttackPanel, OneAndThreeAttackers) {
  PanelWorld w;
  cAttackPanel panel;
  sAssaultPlan plan;
  // The defender belongs to country 2 and the attackers to country 1. The plan only points to the
  // units; the game owns them.
  plan.defender = w.unit(2, 5, 5, L"Defender", 40);
  plan.attackers[0] = w.unit(1, 5, 4, L"First", 30);
  w.game.temp.assaultPlan = &plan;
  panel.refresh();
  EXPECT_FALSE(panel.isHidden());
  EXPECT_EQ(panel.plan, &plan);
  EXPECT_EQ(panelEditText(panel, 464), L"First");
  EXPECT_EQ(panelEditText(panel, 454), L"Defender");
  // The fixture has no rule constants: the modifier is whatever the rules give, in percent.
  EXPECT_EQ(panelEditText(panel, 469).back(), L'%');
  const std::wstring oneColumn = panelEditText(panel, 473);
  // This part of the text is in both forms of the field, such as \"1 : 1 (1.50)\" and \"0.00 :
  // 1\", so the check holds on whichever side of even odds the rules put this attack.
  EXPECT_NE(oneColumn.find(L" : 1"), std::wstring::npos) << vh::toUtf8(oneColumn);

  // Slots 1 and 3 stay empty. The name list must skip the gaps, keep the order of the slots and
  // put a comma and a line break between names.
  plan.attackers[2] = w.unit(1, 6, 5, L"Second", 30);
  plan.attackers[4] = w.unit(1, 4, 5, L"Third", 30);
  panel.refresh();
  EXPECT_EQ(panelEditText(panel, 464), L"First,\nSecond,\nThird");
  auto* hint469 = panel.dialog.getControlById(469);
  ASSERT_NE(hint469, nullptr);
  EXPECT_EQ(std::count(hint469->getHint().begin(), hint469->getHint().end(), L'\n'), 4)
      << "five modifier lines";

  // The battle rules' figures: an armoured attack on a city has a sixth line; the defender's
  // last line is the allies' bonus with two decimals and no percent sign.
  setAssaultFiguresSource([](const sAssaultPlan&, sAssaultFigures& f) {
    f.attackerNames = {L"A", L"B", L"C"};
    f.attackStrength = 12.5;
    f.armour = 1.5;
    f.attackerTotalModifier = 1.5;
    f.armourAgainstCity = true;
    f.hasDefender = true;
    f.defenderName = L"D";
    f.defenderBaseStrength = 4;
    f.alliesBonus = 1;
    f.defenderTotalModifier = 2;
    f.attackEffective = 15;
    f.defenceEffective = 10;
    f.odds = 1.5;
    f.column = 1;
  });
  panel.refresh();
  // The source belongs to no single panel, so it is taken away at once. The checks below read
  // texts already written, and the last refresh of this test needs the ordinary figures back.
  setAssaultFiguresSource(nullptr);
  EXPECT_EQ(panelEditText(panel, 467), L"12.50");
  EXPECT_EQ(panelEditText(panel, 469), L"150%");
  EXPECT_EQ(panelEditText(panel, 471), L"15.00");
  EXPECT_EQ(panelEditText(panel, 461), L"10.00");
  EXPECT_EQ(panelEditText(panel, 473), L"1 : 1 (1.50)");
  EXPECT_EQ(std::count(hint469->getHint().begin(), hint469->getHint().end(), L'\n'), 5);
  const std::wstring defHint = panel.dialog.getControlById(459)->getHint();
  // Takes the text after the last line break. Without any break rfind gives npos, and npos + 1 is
  // 0, so the whole hint would be compared.
  EXPECT_EQ(defHint.substr(defHint.rfind(L'\n') + 1),
            std::wstring(stringBase().getText("mod_allies")) + L": 1.00");

  // A defender without attackers: the panel shows, the attackers' side and column are dashes.
  plan.attackers[0] = plan.attackers[2] = plan.attackers[4] = nullptr;
  panel.refresh();
  EXPECT_FALSE(panel.isHidden());
  EXPECT_EQ(panelEditText(panel, 467), L"-");
  EXPECT_EQ(panelEditText(panel, 473), L"-");
  EXPECT_EQ(panelEditText(panel, 454), L"Defender");
  // The plan is a local that dies before the world, so the game must not keep pointing to it.
  w.game.temp.assaultPlan = nullptr;
}

// An attacker of no strength: the real ratio and the warning that the attack inflicts nothing,
// never the 1 : 1 column the battle table is read in.
TEST(AttackPanel, WeakerThanOneToOneShowsTheRealRatioAndWarns) {
  PanelWorld w;
  cAttackPanel panel;
  sAssaultPlan plan;
  plan.defender = w.unit(2, 5, 5, L"Defender", 40);
  // Strength 0 against 40 gives a ratio of exactly 0, whatever the modifiers are, hence the fixed
  // text \"0.00 : 1\" below.
  plan.attackers[0] = w.unit(1, 5, 4, L"Spent", 0);
  w.game.temp.assaultPlan = &plan;
  panel.refresh();
  EXPECT_EQ(panelEditText(panel, 473), L"0.00 : 1");
  EXPECT_EQ(panel.dialog.getControlById(473)->getHint(), stringBase().getText("attack_panel_weak_odds_hint"));
  // Where the player looks, not only in the hint: the label says it, both in the warning colour.
  auto label = [&panel] {
    return std::wstring(static_cast<CDXUTStatic*>(panel.dialog.getControlById(472))->getText());
  };
  // Takes the panel as a parameter so that the colours of a second, untouched panel can be read in
  // the same way.
  auto colourOf = [](cAttackPanel& p, int id) {
    return p.dialog.getControlById(id)->getElement(0)->fontColor.states[STATE_NORMAL];
  };
  auto colour = [&](int id) { return colourOf(panel, id); };
  EXPECT_EQ(label(), stringBase().getText("attack_panel_weak_odds"));
  for (int id : {472, 473}) EXPECT_EQ(colour(id), cAttackPanel::kWarningColor) << id;
  // Odds of 1.5: the battle table's column again, with its own hint.
  setAssaultFiguresSource([](const sAssaultPlan&, sAssaultFigures& f) {
    f.attackerNames = {L"Strong"};
    f.hasDefender = true;
    f.defenderName = L"Defender";
    f.odds = 1.5;
    f.column = 1;
  });
  panel.refresh();
  setAssaultFiguresSource(nullptr);
  EXPECT_EQ(panelEditText(panel, 473), L"1 : 1 (1.50)");
  EXPECT_EQ(panel.dialog.getControlById(473)->getHint(),
            stringBase().getText("attack_panel_def_column_hint"));
  EXPECT_EQ(label(), stringBase().getText("attack_panel_def_column"));
  // A new panel that has never been refreshed supplies the expected colours. This shows that the
  // warning colour was undone, without writing the normal colours into the test.
  cAttackPanel asMade;
  for (int id : {472, 473}) EXPECT_EQ(colour(id), colourOf(asMade, id)) << "the colours as made, " << id;
  w.game.temp.assaultPlan = nullptr;
}

// --- information panel

TEST(InfoPanel, StatusLineIsShownAndLoggedOnlyInTheBusyStates) {
  PanelWorld w;
  w.game.createGamePanels();
  // State 7 is the quiet case: the text reaches the label but not the log. State 9 below is a busy
  // one, where it must reach both.
  w.game.setGameStateQuiet(7);
  SetStatus(L"human turn");
  EXPECT_EQ(gInfoPanel->staticTextOf(293), L"human turn");
  EXPECT_EQ(vhtest::readLogText().find(L"SetStatus: human turn"), std::wstring::npos);
  w.game.setGameStateQuiet(9);
  SetStatus(L"computer moves");
  EXPECT_EQ(gInfoPanel->status, L"computer moves");
  EXPECT_NE(vhtest::readLogText().find(L"SetStatus: computer moves"), std::wstring::npos);
  // A very long status is logged cut, never overflowing.
  SetStatus(std::wstring(1000, L'x'));
  EXPECT_EQ(gInfoPanel->status.size(), 1000u);
}

TEST(InfoPanel, HumanAndComputerTurnLooks) {
  PanelWorld w;
  // Both switches are set before the panels are created, and the icons are checked with no refresh
  // in between.
  settings().autoConvoys = true;
  w.game.disabledPurchase = true;
  w.game.createGamePanels();
  // The settings are shared by the whole process, so this one is put back at once; the convoy icon
  // must still be disabled below. The purchase switch belongs to this test's game and needs no
  // such care.
  settings().autoConvoys = false;
  cInfoPanel& info = *gInfoPanel;
  // Command icons: those the scenario or settings switch off are disabled with their reason.
  const struct {
    int id;
    bool enabled;
    const char* hint;
  } icons[] = {{336, false, "purchase_disabled"},
               {339, true, "open_research_management_window"},
               {341, false, "convoys_managed_automatically"},
               {343, true, "finish_turn"}};
  for (const auto& i : icons) {
    CDXUTControl* c = info.dialog.getControlById(i.id);
    ASSERT_NE(c, nullptr) << i.id;
    EXPECT_EQ(c->enabled, i.enabled) << i.id;
    EXPECT_EQ(c->getHint(), stringBase().getText(i.hint)) << i.id;
  }
  // The computer's turn switches off the mouse, hides the four panel icons and shows control 7542;
  // the human turn must reverse all three.
  info.setAITurnMode();
  EXPECT_FALSE(info.dialog.mouseInput);
  for (int id : {350, 400, 450, 600}) EXPECT_FALSE(info.dialog.getControlById(id)->visible) << id;
  EXPECT_TRUE(info.dialog.getControlById(7542)->visible);
  info.setHumanTurnMode();
  EXPECT_TRUE(info.dialog.mouseInput);
  for (int id : {350, 400, 450, 600}) EXPECT_TRUE(info.dialog.getControlById(id)->visible) << id;
  EXPECT_FALSE(info.dialog.getControlById(7542)->visible);
  // Icons hidden with 1070 come back at the next human turn.
  info.togglePanelButtons();
  EXPECT_FALSE(info.dialog.getControlById(450)->visible);
  info.setAITurnMode();
  info.setHumanTurnMode();
  EXPECT_TRUE(info.dialog.getControlById(450)->visible);
}

TEST(InfoPanel, AComputerTurnShowsNoCountersBesideItsName) {
  PanelWorld w;
  w.game.createGamePanels();
  cCountry& human = *w.game.country(1);
  human.productionPoints = 120.4;
  human.diplomacyPoints = 3;
  human.strategicMovePoints = 2;
  human.strategicMovePointsMax = 5;
  gInfoPanel->refreshValues();
  // 120.4 is shown without its fraction.
  EXPECT_EQ(gInfoPanel->staticTextOf(294), L"120");
  EXPECT_EQ(gInfoPanel->staticTextOf(296), L"3");
  EXPECT_EQ(gInfoPanel->staticTextOf(298), L"2/5");
  EXPECT_EQ(gInfoPanel->staticTextOf(332), human.getDisplayName());
  cCountry& computer = *w.game.country(2);
  // A figure far from 120, so that it would be noticed if the refresh wrote the computer's points
  // into the hidden counter.
  computer.productionPoints = 999;
  w.game.temp.currentCountry = &computer;
  gInfoPanel->refreshValues();
  EXPECT_EQ(gInfoPanel->staticTextOf(332), computer.getDisplayName());
  for (int id : {294, 296, 298, 300, 302, 304})
    EXPECT_FALSE(gInfoPanel->dialog.getControlById(id)->visible) << id;
  // The text of a hidden control can still be read. It must keep the human's last figure, which
  // shows that the counters are skipped and not just covered.
  EXPECT_EQ(gInfoPanel->staticTextOf(294), L"120") << "never the computer's figures";
  w.game.temp.currentCountry = &human;
  gInfoPanel->refreshValues();
  for (int id : {294, 296, 298, 300, 302, 304})
    EXPECT_TRUE(gInfoPanel->dialog.getControlById(id)->visible) << id;
}

// --- hex panel

TEST(HexPanel, CitySeaAndFoggedHexes) {
  PanelWorld w;
  cHexPanel panel;
  auto text = [](const char* key) { return std::wstring(stringBase().getText(key)); };
  // No hex: dashes.
  panel.refresh();
  EXPECT_EQ(panel.staticTextOf(402), L"-");
  EXPECT_EQ(panelEditText(panel, 419), L"-");

  // A normal city of country 1.
  cCity city;
  city.name = L"Town";
  city.type = CT_NORMAL;
  city.victoryPoints = 4;
  city.productionPoints = 6;
  // Production is shown as the present figure over the figure without bombing: 6 now and 6 + 2 =
  // 8, hence \"6.0/8.0\" below.
  city.bombingLosses = 2;
  city.supply = 3;
  // The first of these figures is shown before the city's own supply in brackets, hence \"5 (3)\".
  city.supplyInfo = {5, 0, 0};
  sHex& cityHex = *w.game.map->getHex(3, 4);
  cityHex.city = &city;
  cityHex.fortification = 2;
  w.game.temp.selectedHex = &cityHex;
  panel.refresh();
  EXPECT_EQ(panel.staticTextOf(402), text("hex_panel_name_city"));
  EXPECT_EQ(panelEditText(panel, 403), L"Town");
  EXPECT_EQ(panelEditText(panel, 407), L"5 (3)");
  EXPECT_EQ(panelEditText(panel, 409), L"6.0/8.0");
  EXPECT_EQ(panelEditText(panel, 411), L"4");
  EXPECT_EQ(panelEditText(panel, 413), w.game.country(1)->getDisplayName());
  EXPECT_EQ(panelEditText(panel, 417), L"2");
  EXPECT_EQ(panelEditText(panel, 419), text("weather_good"));

  // A sea zone: its name, dashes for figures and weather.
  sWezelGrafuMorz node;
  node.name = L"North Sea";
  // The graph gives the node its id, and the hex refers to the zone by that id, not by a pointer.
  const int id = w.game.seaGraph.addNode(node).id;
  sHex& sea = *w.game.map->getHex(10, 10);
  sea.terrain = HT_WATER;
  // Country ids start at 1 here, so 0 means that nobody holds the hex, and the holder's field
  // shows a dash.
  sea.controllerId = sea.ownerId = 0;
  sea.seaZoneId = static_cast<uint16_t>(id);
  w.game.temp.selectedHex = &sea;
  panel.refresh();
  EXPECT_EQ(panel.staticTextOf(402), text("hex_panel_name_sea_zone"));
  EXPECT_EQ(panelEditText(panel, 403), L"North Sea");
  for (int v : {407, 409, 411, 413, 415, 417, 419}) EXPECT_EQ(panelEditText(panel, v), L"-") << v;
  EXPECT_FALSE(panel.dialog.getControlById(421)->enabled);
  EXPECT_EQ(panel.dialog.getControlById(421)->getHint(), text("hexpanel_mulberry_hint_not_land_hex"));

  // A fogged enemy hex still describes its land and holder (the fog hides units, not land),
  // and an enemy hex is never friendly for a harbour.
  sHex& fogged = *w.game.map->getHex(15, 2);
  fogged.controllerId = fogged.ownerId = 2;
  fogged.visibility = 0;
  // The hex is land with a coast and a sea zone, so the refusal expected below is about its holder
  // and not about its position.
  fogged.seaZoneId = 1;
  fogged.coastal = 1;
  w.game.relations.setWar(1, 2, true);
  w.game.temp.selectedHex = &fogged;
  panel.refresh();
  // A plain hex without a city has no kind of its own to name, so the dash here does not come from
  // the fog.
  EXPECT_EQ(panel.staticTextOf(402), L"-");
  EXPECT_EQ(panelEditText(panel, 405), formatText("hex_panel_additional_info_plain", 15, 2));
  EXPECT_EQ(panelEditText(panel, 413), w.game.country(2)->getDisplayName());
  EXPECT_EQ(panel.dialog.getControlById(421)->getHint(), text("hexpanel_mulberry_hint_not_friendly_hex"));
  w.game.temp.selectedHex = nullptr;
}

// --- minimap panel

TEST(MinimapPanel, AClickMovesTheCamera) {
  PanelWorld w;
  w.game.map->minimapRect = plat::Rect{100, 100, 200, 250};
  w.game.setGameStateQuiet(GS_HUMAN_TURN);
  setViewMap(w.game.map.get());
  cMinimapPanel panel;
  panel.rebuildMinimapImage(100, 100, 200, 250);
  hintBox().mouseX = 150;  // half across, half down
  hintBox().mouseY = 175;
  panel.clickButton(315);
  panel.dialog.enableNonUserEvents(false);
  // The click is scaled from the minimap's rectangle to the map: (150 - 100) / 100 of 20 columns
  // is 10, and (175 - 100) / 150 of 15 rows is 7.5, cut to row 7.
  EXPECT_EQ(cameraTarget().column, 10);
  EXPECT_EQ(cameraTarget().row, 7);
  // The map belongs to the world and goes with it, so the view lets go of it first.
  setViewMap(nullptr);
}

// Each of the six buttons, clicked on the panel as the player clicks it, acts exactly once.
TEST(MinimapPanel, EachButtonActsOnce) {
  PanelWorld w;
  w.game.setGameStateQuiet(GS_HUMAN_TURN);
  setViewMap(w.game.map.get());
  cMinimapPanel panel;
  sSettings& st = settings();
  // The map's modes and zoom are process-wide: the pictures drawn by later tests keep theirs.
  struct KeptView {
    sSettings& st;
    int ownership = st.ownershipMode, border = st.borderMode, map = st.mapMode;
    bool airSuperiority = st.showAirSuperiority;
    float zoom = zoomLevel(), target = targetViewScale(), current = currentViewScale();
    ~KeptView() {
      st.ownershipMode = ownership;
      st.borderMode = border;
      st.mapMode = map;
      st.showAirSuperiority = airSuperiority;
      setZoomLevel(zoom);
      setTargetViewScale(target);
      setCurrentViewScale(current);
    }
  } kept{st};
  // One row for each button: value reads the state, and once gives the state expected after a
  // single action. Acting twice would show: mode 3 of four must become 0, not 1, and a switch
  // would be back where it began. Scales are compared as whole millionths.
  struct Case {
    int id;
    std::function<int()> value;  // what the button changes
    std::function<int(int)> once;
  } const cases[] = {
      {319, [&] { return st.ownershipMode.load(); }, [](int v) { return (v + 1) % 4; }},
      {318, [&] { return st.borderMode.load(); }, [](int v) { return (v + 1) % 3; }},
      {320, [&] { return st.mapMode.load(); }, [](int v) { return (v + 1) % 3; }},
      {321, [&] { return st.showAirSuperiority ? 1 : 0; }, [](int v) { return 1 - v; }},
      {316, [] { return static_cast<int>(std::lround(targetViewScale() * 1e6)); }, nullptr},
      {317, [] { return static_cast<int>(std::lround(targetViewScale() * 1e6)); }, nullptr},
  };
  for (const Case& c : cases) {
    // The zoom rows have no once function, and calling an empty std::function throws, so they are
    // checked here and leave through continue.
    if (c.id == 316 || c.id == 317) {
      // One zoom step by the button is one wheel step of the map.
      setZoomLevel(0.5f);
      setTargetViewScale(0.5f);
      setCurrentViewScale(0.5f);
      // The wheel supplies the expected result, one step in for 316 and one step out for 317, so
      // the test need not know the size of a step.
      w.game.map->zoomByWheel(c.id == 316 ? 1.0f : -1.0f, 0, 0);
      const int oneStep = c.value();
      // All three scales go back to 0.5, so the button starts from exactly the state the wheel
      // started from.
      setZoomLevel(0.5f);
      setTargetViewScale(0.5f);
      setCurrentViewScale(0.5f);
      panel.clickButton(c.id);
      panel.dialog.enableNonUserEvents(false);
      EXPECT_EQ(c.value(), oneStep) << c.id;
      continue;
    }
    const int before = c.value();
    panel.clickButton(c.id);
    panel.dialog.enableNonUserEvents(false);
    EXPECT_EQ(c.value(), c.once(before)) << c.id;
  }
  setViewMap(nullptr);
}

TEST(MinimapPanel, DateAtTheFirstTurnAndASecondMinimapLoad) {
  PanelWorld w;
  cMinimapPanel panel;
  w.game.turn = 1;
  // The total shown is the current turn plus the turns left: 1 + 9 gives \"1/10\".
  w.game.turnsLeft = 9;
  w.game.calendarDay = 3;
  w.game.calendarMonth = 9;
  w.game.calendarYear = 1939;
  panel.refreshDate();
  const std::wstring expected = formatText(
      "%s_(turn_%i/%i)", L"3-" + std::wstring(stringBase().getText("september")) + L"-1939", 1, 10);
  EXPECT_EQ(panel.staticTextOf(311), expected);
  panel.rebuildMinimapImage(0, 0, 50, 40);
  // The second load has other bounds, so the checks below can tell that the image was replaced:
  // one control with id 315 remains, and its left edge is the new 10.
  panel.rebuildMinimapImage(10, 10, 60, 50);
  int images = 0;
  for (int i = 0; i < panel.dialog.getControlCount(); ++i)
    if (panel.dialog.getControlAt(i)->controlId == 315) ++images;
  EXPECT_EQ(images, 1);
  EXPECT_EQ(panel.minimapLeft, 10);
}

// A shipped scenario's list entry names the date its last turn shows: the load moves the date on
// one impulse, every turn one more, and from the second turn on the panel shows that date.
TEST(MinimapPanel, EachSampleScenarioEndsOnTheDateItsInfoNames) {
  PanelWorld w;
  cMinimapPanel panel;
  for (const char* name : {"Breakthrough", "Invasion", "Sample1939"}) {
    // The game folder's copy, with the consts.ini the game reads beside it.
    const std::string folder = vhtest::gameDir() + "/data/scenarios/" + name;
    // Loaded anew for each scenario and before any date is worked out. An ASSERT that fails ends
    // the whole test, so later scenarios are then not tried.
    ASSERT_TRUE(w.game.consts.load(folder)) << name;
    cIniFile info(widen(folder + "/Info.ini"));
    // A missing file or key gives 0, which the next check rejects, so a scenario that was not
    // found cannot pass.
    const int lastTurn = info.getInt("Duration/Turns", 0);
    ASSERT_GE(lastTurn, 2) << name;
    w.game.date.impulse = info.getInt("Save/Impulse", 0);
    w.game.date.month = info.getInt("Save/GameMonth", 0);
    w.game.date.year = info.getInt("Save/GameYear", 0);
    // Moves the date one impulse for each turn between the saved turn and the last one; a save at
    // turn 0 with 10 turns takes ten steps.
    for (int turn = info.getInt("Save/Turn", 0); turn < lastTurn; ++turn)
      if (++w.game.date.impulse > impulsesPerMonth(w.game.date.month)) {
        w.game.date.impulse = 1;
        if (++w.game.date.month > 12) {
          w.game.date.month = 1;
          ++w.game.date.year;
        }
      }
    w.game.turn = lastTurn;
    // With no turns left the total equals the current turn, so the panel must show the last turn
    // on both sides of the slash.
    w.game.turnsLeft = 0;
    panel.refreshDate();
    int day = 0, month = 0, year = 0;
    // The end date is written as day.month.year. The count of 3 makes sure that all three numbers
    // were read and none kept its 0.
    ASSERT_EQ(
        std::swscanf(info.getWString("Duration/EndDate", L"").c_str(), L"%d.%d.%d", &day, &month, &year), 3)
        << name;
    const std::wstring shown =
        wformat(L"%i-%s-%i", day, std::wstring(stringBase().getText(monthNameKey(month))), year);
    EXPECT_EQ(panel.staticTextOf(311), formatText("%s_(turn_%i/%i)", shown, lastTurn, lastTurn)) << name;
  }
}

}  // namespace

namespace {

TEST(GamePanels, TheWorkersRefreshesWaitForTheMainThread) {
  PanelWorld w;
  w.game.createGamePanels();
  // Claims that every caller is on the worker thread, so the test can take the worker's path
  // without starting a thread.
  struct Worker : vh::cNoWorkerLink {
    bool onWorkerThread() override { return true; }
  } worker;
  // Optional, so that the replacement can be ended in the middle of the test. The worker is
  // declared first and so outlives the link to it.
  std::optional<vh::tScopedService<vh::iWorkerLink>> scoped;
  scoped.emplace(vh::workerLinkSlot(), worker);
  const int before = gAttackPanel->refreshes;
  vh::refreshPanel(vh::PANEL_ATTACK);
  vh::SetStatus(L"from the worker");
  EXPECT_EQ(gAttackPanel->refreshes, before);
  EXPECT_NE(gInfoPanel->staticTextOf(293), L"from the worker");
  // From here the caller counts as the main thread again, which must happen before the waiting
  // refreshes are run.
  scoped.reset();
  vh::runPendingPanelRefreshes();
  gInfoPanel->onRender(0.0f);
  // Exactly one more: the request made as the worker was kept and carried out once, neither lost
  // nor repeated.
  EXPECT_EQ(gAttackPanel->refreshes, before + 1);
  EXPECT_EQ(gInfoPanel->staticTextOf(293), L"from the worker");
}

}  // namespace
