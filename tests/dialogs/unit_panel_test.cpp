// The unit panel: its figures by spotted level, supply texts, frozen action points, the action
// bar per unit type, the icons' dialogs and replies, and the split, upgrade, commanders and
// replacements dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/panel.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_dialogs.h"
#include "dialogs/unit_panel.h"
#include "game/gra.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "shell/dialog_stack.h"
#include "test_util.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/map.h"

namespace {

using namespace vh;

// A game of three countries on a 20 x 15 map of plain held by country 1, which the human plays;
// country 2 is at war with it, country 3 its ally. Land units have 10 strength points a level.
class UnitPanelWorld {
 public:
  // The fixture keeps its state partly in globals: the log, the GUI layout table, the screen size
  // and the current game pointer. A world therefore has to exist before a panel or dialog is
  // built, and each test declares it first so that it is also destroyed last.
  UnitPanelWorld() {
    vhtest::resetLog(dir_);
    resetGuiLayout();
    setGuiScreenSize(1024, 768);
    // Gives each layout entry a position of its own formula so that no control depends on a real
    // layout file. The bar entries are written afterwards and must stay after this loop: by this
    // formula 973 would stand at x = 6811 % 900 = 511 instead of 12.
    for (int id = 1; id < kGuiLayoutEntries; ++id)
      guiLayoutTable[id] = sGuiLayoutEntry{(id * 7) % 900, (id * 3) % 700, 40, 20};
    // The bar in one row, 26 pixels a slot; 985, 987 and 989 at slots 8, 10 and 11.
    for (int k = 0; k <= 10; ++k) guiLayoutTable[973 + k] = sGuiLayoutEntry{12 + 26 * k, 700, 25, 25};
    // 985 shares slot 8 with 981, and 987 shares slot 10 with 983. The bar tests count how far an
    // icon moves from these starting places, so changing a slot here changes the expected
    // positions there.
    guiLayoutTable[985] = sGuiLayoutEntry{12 + 26 * 8, 700, 25, 25};
    guiLayoutTable[987] = sGuiLayoutEntry{12 + 26 * 10, 700, 25, 25};
    guiLayoutTable[989] = sGuiLayoutEntry{12 + 26 * 11, 700, 25, 25};
    // Publishes the address of a member, so from here on code that asks for the current game sees
    // this one. The destructor has to take it back.
    setGame(&game);
    for (int i = 1; i <= 3; ++i) {
      auto c = std::make_unique<cCountry>();
      c->id = i;
      c->name = L"Country" + std::to_wstring(i);
      c->alliance = i == 2 ? AL_AXIS : AL_ALLIES;
      // Clears the whole table before single slots are set, so a constant that a test does not set
      // reads as zero. Tests that need a price, such as the disband one, write it themselves.
      c->consts.words.fill(0);
      // 100 soldiers per 10 strength points of a level-2 infantry division.
      c->consts.setInt(kSlot_UnitComposition_UnitType0_Level1 + 5, 100);
      // The maximum depends on the level alone: 10 points at level 1, 20 at level 2, 50 at level
      // 5. A level-2 unit with strengthValue 50 thus has 50 % of 20 = 10.0 points, the figure the
      // panel test expects.
      for (int t = 0; t < 7; ++t)
        for (int l = 1; l <= 5; ++l)
          c->consts.setReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + t +
                                kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (l - 1),
                            10.0f * static_cast<float>(l));
      for (int t = 0; t < 3; ++t) c->consts.setInt(kSlot_MaximumStrengthOfAirUnits_UnitType20 + t, 10);
      c->consts.setInt(kSlot_TurnsWithoustSupplyModifier_NoSupply, 3);
      game.countries.push_back(std::move(c));
    }
    // The table is sized for three countries before relations are entered. War is written once for
    // each direction, 1 to 2 and 2 to 1.
    game.relations.reset(3);
    game.relations.setWar(1, 2, true);
    game.relations.setWar(2, 1, true);
    game.map = std::make_unique<cMap>(20, 15);
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 15; ++r) {
        sHex& h = *game.map->getHex(c, r);
        h.terrain = HT_PLAIN;
        h.controllerId = h.ownerId = 1;
      }
    game.temp.currentCountry = game.country(1);
    game.country(1)->humanControlled = true;
  }
  // Closes one dialog at most, so a test may leave no more than one open. The selected hex and the
  // game pointer both refer to members that are about to be destroyed, which is why they are
  // cleared here in the body, before the members go.
  ~UnitPanelWorld() {
    if (cDialogStack::size() > 0) cDialogStack::closeTop(-1);
    game.temp.selectedHex = nullptr;
    setGame(nullptr);
    resetGuiLayout();
  }
  // Copying is ruled out because the global game pointer holds the address of this object's own
  // game member.
  UnitPanelWorld(const UnitPanelWorld&) = delete;
  UnitPanelWorld& operator=(const UnitPanelWorld&) = delete;

  // Puts a unit on the map and hands it to the game, which owns it; the hex keeps only a plain
  // pointer. The returned pointer stays valid when more units are added, because the vector moves
  // the unique_ptrs and not the units, but it ends with the unit's removal.
  cJednostkaLadowa* land(int owner, int col, int row, int type = UT_INFANTRY_DIVISION) {
    auto u = std::make_unique<cJednostkaLadowa>();
    u->setType(type);
    u->ownerId = owner;
    u->col = col;
    u->row = row;
    u->name = L"Land" + std::to_wstring(col);
    u->level = 2;
    u->strengthValue = 50;
    u->supply = 5;
    u->turnsWithoutSupply = 0;
    u->spottedLevel = SL_FULL;
    game.map->getHex(col, row)->unit = u.get();
    game.landUnits.push_back(std::move(u));
    return game.landUnits.back().get();
  }
  // The counterpart of land() for aircraft. It sets no level, strength or supply, so those keep
  // the class's defaults, and a test that needs them has to set them.
  cJednostkaLotnicza* air(int owner, int col, int row, int type) {
    auto u = std::make_unique<cJednostkaLotnicza>();
    u->setType(type);
    u->ownerId = owner;
    u->col = col;
    u->row = row;
    u->name = L"Air" + std::to_wstring(col);
    u->spottedLevel = SL_FULL;
    game.map->getHex(col, row)->unit = u.get();
    game.airUnits.push_back(std::move(u));
    return game.airUnits.back().get();
  }
  // The panel finds its unit through the selected hex, so the unit must already stand on the map.
  // Nothing is redrawn until the test calls refresh().
  void select(const cUnit* u) { game.temp.selectedHex = game.map->getHex(u->col, u->row); }

  // Declared before the game so that it is destroyed after it: the folder given to the log
  // outlives the game's own teardown.
  vhtest::TempDir dir_;
  cGra game;
};

// Expected texts are fetched by key from the same string base the panel uses, so the tests do not
// depend on the wording.
std::wstring text(const char* key) { return stringBase().getText(key); }
CDXUTControl* panelControl(cPanel& p, int id) { return p.dialog.getControlById(id); }

// --- figures

TEST(UnitPanel, FiguresFollowTheSpottedLevel) {
  // Each row gives the owner, the spotted level and which of three groups of figures must show.
  // For the enemy, name and owner appear from level 3 on and the full figures from SL_SHORT_FULL
  // on, while the composition stays hidden even at SL_FULL.
  struct Case {
    int owner;
    int level;
    bool named;        // picture's step: name and owner
    bool full;         // type, level, action points, ...
    bool composition;  // own or allied units only
  } cases[] = {
      {2, SL_NOT_SEEN, false, false, false},
      {2, SL_FAR, false, false, false},
      {2, 3, true, false, false},
      {2, SL_NEAR, true, false, false},
      {2, SL_SHORT_FULL, true, true, false},
      {2, SL_FULL, true, true, false},
      {3, SL_FULL, true, true, true},
      {1, SL_NOT_SEEN, true, true, true},  // own: always known
  };
  for (const Case& c : cases) {
    UnitPanelWorld w;
    cUnitPanel panel;
    cJednostkaLadowa* u = w.land(c.owner, 4, 4);
    u->spottedLevel = c.level;
    u->actionPoints = 3;
    // The order number is shown in brackets after the name. With column 4 in the name and order 7
    // here, the panel must read "Land4 (7)".
    u->aiOrder = 7;
    w.select(u);
    panel.refresh();
    const std::wstring where = L"owner " + std::to_wstring(c.owner) + L" level " + std::to_wstring(c.level);
    // Comparing the match itself with the flag tests both directions: a hidden unit fails the test
    // if its name does show, just as a known unit fails if it does not.
    EXPECT_EQ(panel.editTextOf(cUnitPanel::kName) == L"Land4 (7)", c.named) << where;
    EXPECT_EQ(panel.editTextOf(cUnitPanel::kOwner) == w.game.country(c.owner)->getDisplayName(), c.named)
        << where;
    EXPECT_EQ(panelControl(panel, cUnitPanel::kFlag)->visible, c.named) << where;
    EXPECT_EQ(panel.editTextOf(cUnitPanel::kLevel), c.full ? L"2" : L"-") << where;
    EXPECT_EQ(panel.editTextOf(cUnitPanel::kAp), c.full ? L"3" : L"-") << where;
    EXPECT_EQ(panel.editTextOf(cUnitPanel::kStrength), c.full ? L"10.0(50%) - [10.0]" : L"-") << where;
    if (!c.full) {
      EXPECT_EQ(panelControl(panel, cUnitPanel::kAp)->getHint(), text("unitpanel_no_unit_selected")) << where;
    }
    auto* list = static_cast<CDXUTListBox*>(panelControl(panel, cUnitPanel::kComposition));
    EXPECT_EQ(list->getSize() > 0, c.composition) << where;
    // Only the current player's own unit has actions.
    const bool own = c.owner == 1;
    // An ally is the case to watch here: all its figures are shown, composition included, yet its
    // icons stay disabled because the unit is not the current player's.
    EXPECT_EQ(panelControl(panel, 380)->enabled, own) << where;
    EXPECT_EQ(panelControl(panel, 978)->enabled, own) << where;
    if (c.full && !own) {
      EXPECT_EQ(panelControl(panel, 978)->getHint(), text("unitpanel_not_owned_unit")) << where;
    }
    if (!c.named) {
      // A unit not seen well enough leaves the bar in its reset state: every icon disabled.
      EXPECT_EQ(panel.barMode, 1);
      EXPECT_FALSE(panelControl(panel, 973)->enabled) << where;
      EXPECT_EQ(panelControl(panel, 973)->getHint(), text("unitpanel_no_unit_selected")) << where;
    }
  }
}

TEST(UnitPanel, SupplyTexts) {
  struct Case {
    const char* what;
    int supply, turnsWithout, sourceCol, sourceRow;
    bool city;
    std::wstring value;
    bool iconEnabled;
  };
  // The rows also fix which condition wins. "turns without" has supply 4 and a valid city as its
  // source, but the out-of-supply text still comes first. In the first row the text carries 3, not
  // the unit's own count of 2.
  const Case cases[] = {
      {"no supply", 0, 2, 5, 5, true, formatText("unitpanel_supply_out_of_supply_more", 3), false},
      {"turns without", 4, 2, 5, 5, true, formatText("unitpanel_supply_out_of_supply", 2), false},
      {"from a city", 4, 0, 5, 5, true,
       formatText("unitpanel_supply_value_from_city", 4, std::wstring(L"Town")), true},
      {"source without a city", 4, 0, 6, 6, false, L"-! BUG !-", false},
      {"peace time", 6, 0, -1, -1, false, formatText("unitpanel_supply_peace_time", 6), false},
  };
  for (const Case& c : cases) {
    UnitPanelWorld w;
    cCity town;
    town.name = L"Town";
    // The only city on the map stands at (5, 5). A source at (6, 6) therefore leads to the error
    // text, and (-1, -1) stands for having no source at all.
    w.game.map->getHex(5, 5)->city = &town;
    cUnitPanel panel;
    cJednostkaLadowa* u = w.land(1, 4, 4);
    u->supply = c.supply;
    u->turnsWithoutSupply = c.turnsWithout;
    u->supplySourceCol = c.sourceCol;
    u->supplySourceRow = c.sourceRow;
    w.select(u);
    panel.refresh();
    EXPECT_EQ(panel.editTextOf(cUnitPanel::kSupply), c.value) << c.what;
    EXPECT_EQ(panelControl(panel, 975)->enabled, c.iconEnabled) << c.what;
    // The string_view makes this a comparison of characters; comparing the two char pointers
    // directly would compare addresses.
    if (std::string_view(c.what) == "source without a city") {
      EXPECT_EQ(panelControl(panel, 975)->getHint(), L"No city at given coordinates (6, 6)");
    }
    // The town is a local declared after the world and is destroyed before it, so the hex must let
    // go of it while both still exist.
    w.game.map->getHex(5, 5)->city = nullptr;
  }
}

TEST(UnitPanel, FrozenActionPoints) {
  struct Case {
    int freeze;
    std::wstring value;
  };
  // With no freeze the plain action points show, here 2. The other rows sit on both sides of a
  // limit: 9999 is still printed as a number of turns, 10000 switches to the text for an unknown
  // duration.
  const Case cases[] = {{0, L"2"},
                        {1, formatText("unitpanel_ap_frozen", 1)},
                        {9999, formatText("unitpanel_ap_frozen", 9999)},
                        {10000, text("unitpanel_ap_frozen_unknown")}};
  for (const Case& c : cases) {
    UnitPanelWorld w;
    cUnitPanel panel;
    cJednostkaLadowa* u = w.land(1, 4, 4);
    u->actionPoints = 2;
    u->freezeTime = c.freeze;
    w.select(u);
    panel.refresh();
    EXPECT_EQ(panel.editTextOf(cUnitPanel::kAp), c.value) << c.freeze;
  }
}

// --- the bar

TEST(UnitPanel, BarLayoutPerUnitType) {
  struct Case {
    int type;
    std::vector<std::pair<int, int>> shown;  // icon, slot it stands in
  };
  // Hidden icons leave no gap: those to their right move left by 26 pixels for each one. An
  // infantry division has 977 at slot 4, x = 116; an armoured corps lacks 973, so it stands at
  // slot 3, x = 90. For the strategic bomber 989 moves from slot 11 to slot 9.
  const Case cases[] = {
      {UT_INFANTRY_DIVISION,
       {{973, 0}, {974, 1}, {975, 2}, {976, 3}, {977, 4}, {978, 5}, {979, 6}, {980, 7}, {982, 8}, {983, 9}}},
      {UT_ARMOURED_CORPS,
       {{974, 0}, {975, 1}, {976, 2}, {977, 3}, {978, 4}, {979, 5}, {980, 6}, {982, 7}, {983, 8}}},
      {UT_AIRBORNE_DIVISION,
       {{973, 0},
        {974, 1},
        {975, 2},
        {976, 3},
        {977, 4},
        {978, 5},
        {979, 6},
        {980, 7},
        {981, 8},
        {982, 9},
        {983, 10}}},
      {UT_FIGHTER,
       {{974, 0}, {975, 1}, {976, 2}, {977, 3}, {978, 4}, {979, 5}, {980, 6}, {985, 7}, {987, 8}}},
      {UT_STRATEGIC_BOMBER,
       {{974, 0}, {975, 1}, {976, 2}, {977, 3}, {978, 4}, {979, 5}, {980, 6}, {985, 7}, {987, 8}, {989, 9}}},
  };
  // Every icon is checked for every type, so an icon that shows where it should not fails the test
  // as well as one that is missing.
  const int all[] = {973, 974, 975, 976, 977, 978, 979, 980, 981, 982, 983, 985, 987, 989};
  for (const Case& c : cases) {
    UnitPanelWorld w;
    cUnitPanel panel;
    // The cast gives both branches a common type, since the two helpers return different classes.
    // The comparison relies on the aircraft types being numbered above the land types used in the
    // table.
    const cUnit* u =
        c.type >= UT_FIGHTER ? static_cast<cUnit*>(w.air(1, 4, 4, c.type)) : w.land(1, 4, 4, c.type);
    w.select(u);
    panel.refresh();
    // Mode 2 is the aircraft bar and mode 1 the land bar, which is also the reset state; the ship
    // below gets 0.
    EXPECT_EQ(panel.barMode, c.type >= UT_FIGHTER ? 2 : 1);
    for (int id : all) {
      bool expected = false;
      for (auto [icon, slot] : c.shown)
        if (icon == id) {
          expected = true;
          EXPECT_EQ(panelControl(panel, id)->x, 12 + 26 * slot) << c.type << " " << id;
        }
      EXPECT_EQ(panelControl(panel, id)->visible, expected) << c.type << " " << id;
    }
  }
  // Type 99 leaves the bar as it was; a ship has no bar.
  EXPECT_EQ(actionBarStepsBack(UT_NONE, 989), 0);
  UnitPanelWorld w;
  cUnitPanel panel;
  // This ship belongs to the test and not to the game's lists. The hex has only a plain pointer to
  // it, which is cleared at the end because the ship is destroyed before the world.
  auto ship = std::make_unique<cJednostkaMorska>();
  ship->setType(UT_CRUISER);
  ship->ownerId = 1;
  ship->col = ship->row = 3;
  w.game.map->getHex(3, 3)->unit = ship.get();
  w.game.temp.selectedHex = w.game.map->getHex(3, 3);
  panel.refresh();
  EXPECT_EQ(panel.barMode, 0);
  for (int id : all) EXPECT_FALSE(panelControl(panel, id)->visible) << id;
  w.game.map->getHex(3, 3)->unit = nullptr;
}

TEST(UnitPanel, AFighterShowsItsInterceptionLockABomberDoesNot) {
  // Both aircraft carry the lock flag, so the box of the bomber must ignore a flag that is really
  // set, not merely show an unset one.
  for (int type : {UT_FIGHTER, UT_TACTICAL_BOMBER}) {
    UnitPanelWorld w;
    cUnitPanel panel;
    cJednostkaLotnicza* a = w.air(1, 4, 4, type);
    a->interceptionLocked = true;
    w.select(a);
    panel.refresh();
    auto* box = static_cast<CDXUTCheckBox*>(panelControl(panel, cUnitPanel::kLockBox));
    EXPECT_EQ(box->enabled, type == UT_FIGHTER);
    EXPECT_EQ(box->getChecked(), type == UT_FIGHTER);
    if (type == UT_FIGHTER) {
      // Sets the box's state directly, which sends no event, and then delivers the event by hand.
      // The handler has to carry the box's new state over to the unit.
      box->isChecked = false;
      panel.onGuiEvent(EVENT_CHECKBOX_CHANGED, cUnitPanel::kLockBox, box);
      EXPECT_FALSE(a->interceptionLocked);
    }
  }
}

TEST(UnitPanel, DisabledLevelChangesOverrideThePossibleLevelUp) {
  UnitPanelWorld w;
  // Has to be set before refresh(), which is where the icon's state and hint are worked out.
  w.game.disabledLevel = true;
  cUnitPanel panel;
  w.select(w.land(1, 4, 4));
  panel.refresh();
  EXPECT_FALSE(panelControl(panel, 974)->enabled);
  EXPECT_EQ(panelControl(panel, 974)->getHint(), text("unitpanel_level_disabled"));
}

TEST(UnitPanel, PicturesResolveBySafeNamesOnly) {
  vhtest::TempDir game;
  const fs::path images = game.path() / "data" / "gfx" / "Units images";
  fs::create_directories(images);
  // The files hold a single letter because only the choice of path is tested; no picture is
  // loaded.
  for (const char* f : {"default.png", "0_2.png", "Guards_Rifles.png", "0_2_1.png"})
    std::ofstream(images / f) << "x";
  const fs::path old = fs::current_path();
  // The lookup starts from the working directory, which belongs to the whole process. The checks
  // below are EXPECTs, which carry on after a failure, so the old directory is restored either
  // way; a failing ASSERT would return before that.
  fs::current_path(game.path());
  auto file = [](const std::wstring& p) { return fs::path(p).filename().wstring(); };
  // The order of the search is the unit's name, then all three numbers, then the first two, then
  // the default. The slash in the name becomes an underscore, and each following line removes one
  // more possible match.
  EXPECT_EQ(file(findUnitPicture(L"Guards/Rifles", 0, 2, 1)), L"Guards_Rifles.png");
  EXPECT_EQ(file(findUnitPicture(L"Other", 0, 2, 1)), L"0_2_1.png");
  EXPECT_EQ(file(findUnitPicture(L"Other", 0, 2, 2)), L"0_2.png");
  EXPECT_EQ(file(findUnitPicture(L"Other", 4, 2, 2)), L"default.png");
  // Names that would leave the folder or carry a format are never looked up.
  for (const wchar_t* name : {L"..", L"..\\..\\Guards_Rifles", L"%s%n", L"a:b", L""})
    EXPECT_EQ(file(findUnitPicture(name, 4, 2, 2)), L"default.png") << name;
  fs::current_path(old);
}

// --- actions and child dialogs

TEST(UnitPanel, ReinforceTwiceOpensOneDialogAndItsRepliesClearTheBlock) {
  UnitPanelWorld w;
  cUnitPanel panel;
  cJednostkaLadowa* u = w.land(1, 4, 4);
  u->actionPoints = u->startingActionPoints = 3;
  w.select(u);
  panel.refresh();
  ASSERT_TRUE(panelControl(panel, 977)->enabled)
      << panelControl(panel, 977)->getHint() << " supply " << u->supply << " turns " << u->turnsWithoutSupply;
  panel.onGuiEvent(EVENT_BUTTON_CLICKED, 977, panelControl(panel, 977));
  // The second click arrives while pendingDialog is still 3, so it must not put another dialog on
  // the stack.
  panel.onGuiEvent(EVENT_BUTTON_CLICKED, 977, panelControl(panel, 977));
  EXPECT_EQ(cDialogStack::size(), 1);
  EXPECT_EQ(panel.pendingDialog, 3);
  ASSERT_NE(cDialogStack::top(), nullptr);
  EXPECT_EQ(cDialogStack::top()->id, cDialogUzupelnien::kId);
  EXPECT_EQ(cDialogStack::top()->owner, &panel);
  // Cancel closes the dialog and also replies to its owner, the panel, and that reply resets
  // pendingDialog to 0.
  cDialogStack::top()->clickButton(cDialogUzupelnien::kCancel);
  EXPECT_EQ(cDialogStack::size(), 0);
  EXPECT_EQ(panel.pendingDialog, 0);
  // A dialog that goes without replying (all closed at a turn's hand-over) blocks nothing.
  panel.onGuiEvent(EVENT_BUTTON_CLICKED, 976, panelControl(panel, 976));
  EXPECT_EQ(panel.pendingDialog, 2);
  cDialogStack::closeTop(-1);
  // Closing from the stack sends the panel no reply, so the block of 2 would remain. This call
  // lifts it, and the click that follows can open a dialog again.
  panel.forgetPendingDialog();
  panel.onGuiEvent(EVENT_BUTTON_CLICKED, 977, panelControl(panel, 977));
  EXPECT_EQ(cDialogStack::size(), 1);
}

TEST(UnitPanel, DisbandAsksThenRefundsAndAnswerNoKeepsTheUnit) {
  for (bool yes : {false, true}) {
    UnitPanelWorld w;
    // At 10 per strength point, 4.0 points are worth 40. The expected rise from 5 to 25 is 20,
    // half of that value.
    w.game.country(1)->consts.setReal(kSlot_CostOfRepairingOneStrengthPointInLandUnit_UnitType0, 10.0f);
    w.game.country(1)->productionPoints = 5.0;
    cUnitPanel panel;
    cJednostkaLadowa* u = w.land(1, 4, 4);
    u->level = 1;
    u->strengthValue = 40;  // 4.0 strength points
    w.select(u);
    panel.refresh();
    panel.onGuiEvent(EVENT_BUTTON_CLICKED, 978, panelControl(panel, 978));
    ASSERT_EQ(cDialogStack::size(), 1);
    EXPECT_EQ(panel.pendingDialog, 4);
    // 705 is the answer yes and 706 the answer no. Both replies must clear the block, but only yes
    // may touch the unit and the production points.
    cDialogStack::top()->clickButton(yes ? 705 : 706);
    EXPECT_EQ(panel.pendingDialog, 0);
    EXPECT_EQ(cDialogStack::size(), 0);
    EXPECT_DOUBLE_EQ(w.game.country(1)->productionPoints, yes ? 25.0 : 5.0);
    // After yes the unit is gone and u no longer points to anything, so the checks go through the
    // game's list and the hex instead.
    EXPECT_EQ(w.game.landUnits.empty(), yes);
    EXPECT_EQ(w.game.map->getHex(4, 4)->unit == nullptr, yes);
  }
}

TEST(UnitPanel, MoveModesOfTheStrategicMoveAndTheSplitReply) {
  UnitPanelWorld w;
  cUnitPanel panel;
  cJednostkaLadowa* u = w.land(1, 4, 4);
  w.select(u);
  panel.refresh();
  // A disabled icon does nothing.
  ASSERT_FALSE(panelControl(panel, 980)->enabled);
  panel.onGuiEvent(EVENT_BUTTON_CLICKED, 980, panelControl(panel, 980));
  EXPECT_EQ(w.game.mapActionMode, 0);
  // The split dialog's OK puts the map into the split mode without touching the block.
  panel.pendingDialog = 3;
  // The reply comes without a control, so the panel has to recognise it by its id alone.
  panel.onGuiEvent(EVENT_BUTTON_CLICKED, cDialogUnitSplit::kOk, nullptr);
  EXPECT_EQ(w.game.mapActionMode, 20);
  EXPECT_EQ(panel.pendingDialog, 3);
}

TEST(UnitDialogs, SplitDialogSharesNamesAndMarks) {
  UnitPanelWorld w;
  w.game.country(1)->setUnitNamePattern(UT_INFANTRY_DIVISION, L"Rifles");
  cJednostkaLadowa* u = w.land(1, 4, 4);
  u->level = 1;
  u->strengthValue = 30;
  auto* d = new cDialogUnitSplit(u);
  ASSERT_TRUE(d->usable());
  EXPECT_EQ(d->minimum, 2);   // floor(10 / 10) + 1
  EXPECT_EQ(d->maximum, 28);  // 30 % - 2
  cDialogStack::push(d, 0);
  d->onKeyboard('M', true, false);
  auto* slider = static_cast<CDXUTSlider*>(d->dialog.getControl(cDialogUnitSplit::kSlider, CONTROL_SLIDER));
  EXPECT_EQ(slider->getValue(), 28);
  static_cast<CDXUTEditBox*>(d->dialog.getControlById(cDialogUnitSplit::kName))->setText(L"");
  // Fixes the number of the default name at 42. It is queued just before OK, so that nothing
  // earlier in the test can use it up, and the queue is emptied afterwards to keep a leftover out
  // of later tests.
  queueRandomDraws({42});
  d->clickButton(cDialogUnitSplit::kOk);
  clearQueuedRandomDraws();
  EXPECT_EQ(cDialogStack::size(), 0);
  // The dialog is closed by now, so its result is read from the unit, where OK has stored the
  // strength and name chosen for the split.
  EXPECT_EQ(u->splitStrength, 28);
  EXPECT_EQ(u->splitName, L"42 Rifles");  // an empty name gets a fresh default
}

TEST(UnitDialogs, MissingUnitsCloseTheirDialogsInsteadOfEndingTheProcess) {
  UnitPanelWorld w;
  // These dialogs are never pushed, so the unique_ptrs delete them. The one pushed below is left
  // to the stack.
  std::unique_ptr<cUnitDialog> dialogs[] = {
      std::make_unique<cDialogUnitSplit>(nullptr), std::make_unique<cDialogUpgradu>(nullptr),
      std::make_unique<cDialogDowodcow>(nullptr), std::make_unique<cDialogUzupelnien>(nullptr)};
  for (auto& d : dialogs) EXPECT_FALSE(d->usable()) << d->id;
  // Pushed all the same, a click on its closing button only closes it.
  auto* d = new cDialogDowodcow(nullptr);
  cDialogStack::push(d, 0);
  d->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogDowodcow::kExit, nullptr);
  EXPECT_EQ(cDialogStack::size(), 0);
}

TEST(UnitDialogs, UpgradeNeedsASelectedRow) {
  UnitPanelWorld w;
  cJednostkaLadowa* u = w.land(1, 4, 4);
  auto* d = new cDialogUpgradu(u);
  cDialogStack::push(d, 0);
  // No row is selected when the dialog opens, and the hint on the disabled button says what is
  // needed.
  EXPECT_FALSE(d->dialog.getControlById(cDialogUpgradu::kOk)->enabled);
  EXPECT_EQ(d->dialog.getControlById(cDialogUpgradu::kOk)->getHint(), text("upgrade_select_path"));
  d->onKeyboard(13, true, false);  // Enter does nothing without a row
  EXPECT_EQ(cDialogStack::size(), 1);
  d->onKeyboard(27, true, false);
  EXPECT_EQ(cDialogStack::size(), 0);
}

TEST(UnitDialogs, CommandersDialogListsAssignsAndRecalls) {
  UnitPanelWorld w;
  // Adds a commander to the game, which owns it. The order of the calls matters below, where two
  // of them have the same skill.
  auto add = [&w](int id, int country, int kind, int skill, int state) {
    auto c = std::make_unique<cCommander>();
    c->id = id;
    c->countryId = country;
    c->kind = kind;
    c->skill = skill;
    c->state = state;
    c->name = L"General" + std::to_wstring(id);
    w.game.commanders.push_back(std::move(c));
    return w.game.commanders.back().get();
  };
  add(1, 1, UC_LAND, 3, CS_NOT_ASSIGNED);
  add(2, 1, UC_LAND, 5, CS_NOT_ASSIGNED);
  add(3, 1, UC_LAND, 5, CS_NOT_ASSIGNED);
  add(4, 1, UC_LAND, 4, CS_NOT_ASSIGNED);
  add(5, 1, UC_NAVAL, 9, CS_NOT_ASSIGNED);
  cJednostkaLadowa* u = w.land(1, 4, 4);
  auto* d = new cDialogDowodcow(u);
  cDialogStack::push(d, 0);
  auto* available = static_cast<CDXUTListBox*>(d->dialog.getControlById(cDialogDowodcow::kAvailable));
  auto* unavailable = static_cast<CDXUTListBox*>(d->dialog.getControlById(cDialogDowodcow::kUnavailable));
  std::vector<std::wstring> names;
  for (int i = 0; i < available->getSize(); ++i) names.push_back(available->getItem(i)->cell(0));
  // Sorted by falling skill: 5, 5, 4, 3. Generals 2 and 3 tie and keep the order in which they
  // were added. General5 has the highest skill, 9, but is naval and so is not offered to a land
  // unit.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"General2", L"General3", L"General4", L"General1"}));
  EXPECT_EQ(available->getSelectedIndex(), 0);
  EXPECT_TRUE(d->dialog.getControlById(cDialogDowodcow::kAssign)->enabled);
  EXPECT_FALSE(d->dialog.getControlById(cDialogDowodcow::kRecall)->enabled);
  // The first row was selected on opening, so this assigns General2 without a click in the list.
  // The dialog refills the same list boxes, which is why the pointers taken above can still be
  // used.
  d->clickButton(cDialogDowodcow::kAssign);
  ASSERT_NE(u->commander, nullptr);
  EXPECT_EQ(u->commander->id, 2);
  EXPECT_EQ(available->getSize(), 3);
  EXPECT_FALSE(d->dialog.getControlById(cDialogDowodcow::kAssign)->enabled);
  EXPECT_TRUE(d->dialog.getControlById(cDialogDowodcow::kRecall)->enabled);
  d->clickButton(cDialogDowodcow::kRecall);
  EXPECT_EQ(u->commander, nullptr);
  // A recalled commander does not return to the available list at once: he appears among the
  // unavailable ones, with his status in column 3.
  ASSERT_EQ(unavailable->getSize(), 1);
  EXPECT_EQ(unavailable->getItem(0)->cell(3), text("commander_status_heading_to_hq"));
  d->onKeyboard(27, true, false);
  EXPECT_EQ(cDialogStack::size(), 0);
}

TEST(UnitDialogs, ReplacementsMaximumThenEnterBuysIt) {
  UnitPanelWorld w;
  cCountry& c = *w.game.country(1);
  c.consts.setReal(kSlot_CostOfRepairingOneStrengthPointInLandUnit_UnitType0, 10.0f);
  c.consts.setInt(ST_LAND_REPLACEMENTS + 5, 30);
  c.productionPoints = 100.0;
  cJednostkaLadowa* u = w.land(1, 4, 4);
  u->level = 1;  // one point costs 10 x 10 / 100 = 1 PP
  u->strengthValue = 90;
  u->actionPoints = 3;
  auto* d = new cDialogUzupelnien(u);
  EXPECT_FLOAT_EQ(d->price, 1.0f);
  // The limit is the strength still missing, 100 - 90 = 10; the 100 production points would pay
  // for more at 1 each.
  EXPECT_EQ(d->limit, 10);
  cDialogStack::push(d, 0);
  d->onKeyboard('M', true, false);
  // Enter buys the ten points chosen with M: strength rises to 100, 10 x 1 is taken from 100 to
  // leave 90, and the unit's action points drop from 3 to 0.
  d->onKeyboard(13, true, false);
  EXPECT_EQ(cDialogStack::size(), 0);
  EXPECT_EQ(u->strengthValue, 100);
  EXPECT_EQ(u->actionPoints, 0);
  EXPECT_DOUBLE_EQ(c.productionPoints, 90.0);
  // At full strength the slider offers nothing and OK changes nothing.
  auto* full = new cDialogUzupelnien(u);
  EXPECT_EQ(full->limit, 0);
  cDialogStack::push(full, 0);
  full->onKeyboard(13, true, false);
  EXPECT_EQ(cDialogStack::size(), 0);
  EXPECT_DOUBLE_EQ(c.productionPoints, 90.0);
}

TEST(UnitDialogs, SplitCostHintFillsOnlyItsNumberedPlaceholder) {
  std::wstring out;
  // The number is written without trailing zeros, so 12.5 stays as it is and 3.0 becomes "3".
  EXPECT_TRUE(fillSplitCostHint(L"Split for %1% PP", 12.5f, &out));
  EXPECT_EQ(out, L"Split for 12.5 PP");
  EXPECT_TRUE(fillSplitCostHint(L"%1%", 3.0f, &out));
  EXPECT_EQ(out, L"3");
  // The text is refused if it holds a format other than %1%, even next to a valid one as in the
  // following line, or if it has no placeholder at all. The return value reports this; what out
  // holds then is not checked.
  EXPECT_FALSE(fillSplitCostHint(L"Split for %s PP", 1.0f, &out));
  EXPECT_FALSE(fillSplitCostHint(L"Split %1% for %n", 1.0f, &out));
  EXPECT_FALSE(fillSplitCostHint(L"Split", 1.0f, &out));
}

}  // namespace
