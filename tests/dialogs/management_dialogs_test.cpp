// The management dialogs: the purchase dialog's price table and templates, the research
// dialog's invest rules, the units dialog's filters, the fleets dialog's buttons, the convoys
// dialog's order and the hot keys; each acting through the model's own operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "countries/research.h"
#include "dialogs/convoys_dialog.h"
#include "dialogs/fleets_dialog.h"
#include "dialogs/hotkeys_dialog.h"
#include "dialogs/purchase_dialog.h"
#include "dialogs/research_dialog.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_dialogs.h"
#include "dialogs/units_dialog.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "gui/list_box.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"
#include "turn/convoys.h"
#include "units/commander.h"
#include "units/purchases.h"
#include "world/battle_fixture.h"
#include "world/city.h"
#include "world/fleet.h"

using namespace vh;
using vhtest::BattleGame;

namespace {

CDXUTControl* dialogControl(cDialog& d, int id) { return d.dialog.getControlById(id); }
// A control that is missing counts as disabled here, so a true result proves both that the id
// exists and that the control is enabled.
bool controlEnabled(cDialog& d, int id) { return dialogControl(d, id) && dialogControl(d, id)->enabled; }
std::wstring hint(cDialog& d, int id) {
  return dialogControl(d, id) ? dialogControl(d, id)->getHint() : L"?";
}
// Check boxes can be read with this too, because their class derives from the static text control.
// The "?" stands for an id that is missing or belongs to a control without text, so a comparison
// with real text fails instead of crashing.
std::wstring textOfControl(cDialog& d, int id) {
  auto* s = dynamic_cast<CDXUTStatic*>(dialogControl(d, id));
  return s ? s->getText() : L"?";
}
bool checked(cDialog& d, int id) {
  auto* b = dynamic_cast<CDXUTCheckBox*>(dialogControl(d, id));
  return b && b->getChecked();
}
// The static_cast does no check of its own. It relies on the lookup being asked for list boxes, so
// the id passed in has to belong to one.
CDXUTListBox* list(cDialog& d, int id) {
  return static_cast<CDXUTListBox*>(d.dialog.getControl(id, CONTROL_LISTBOX));
}

// A game whose country 1 is the current one, with the sample rule constants.
class DialogGame : public BattleGame {
 public:
  // The dialogs under test are mostly built without a country argument and read the current one
  // from the game, so it has to be set before any dialog is constructed. The convoy manager is
  // sized here as well, so that country 1 has a list to fetch with of(1).
  DialogGame() : BattleGame(8, 8, 3) {
    game().temp.currentCountry = &country(1);
    game().convoys->resize(3);
  }
  sGameConsts& k() { return country(1).consts; }
  // Puts a fleet of country 1 straight into the game's list. The game owns it, and the returned
  // raw pointer is good only as long as the fleet stays in that list.
  cFleet* fleet(int node, int formation = FF_REGULAR) {
    auto f = std::make_unique<cFleet>();
    f->id = ++game().fleetIdCounter;
    f->ownerId = 1;
    f->seaNodeId = node;
    f->formation = formation;
    f->name = L"Fleet" + std::to_wstring(f->id);
    cFleet* raw = f.get();
    game().fleets.push_back(std::move(f));
    return raw;
  }
  // Same ownership as fleet(): the game keeps the ship and the caller gets a raw pointer. Type,
  // owner and id are set before addShip, so the fleet receives a finished ship. A null fleet
  // leaves the ship without one. Ships start undamaged with 2 of 2 strength points, and a test
  // that needs damage changes both values itself.
  cJednostkaMorska* ship(int type, cFleet* f) {
    auto s = std::make_unique<cJednostkaMorska>();
    s->setType(type);
    s->ownerId = 1;
    s->id = ++game().nextShipId;
    s->name = L"Ship" + std::to_wstring(s->id);
    s->hp = s->maxHp = 2;
    cJednostkaMorska* raw = s.get();
    if (f) f->addShip(raw);
    game().ships.push_back(std::move(s));
    return raw;
  }
};

// The units dialog keeps its mode, selection and filters in static members, which outlive both the
// dialog and the test. Each units test calls this before it starts and again at its end, so that
// no filter or pointer to a unit of a destroyed game reaches the next test. A mask with all bits
// set lets every type through.
void resetUnitsDialogState() {
  cDialogJednostek::mode = 0;
  cDialogJednostek::selectedUnit = nullptr;
  cDialogJednostek::landTypeFilter = cDialogJednostek::airTypeFilter = cDialogJednostek::navalTypeFilter =
      0xFFFFFFFFu;
  cDialogJednostek::autoCenter = true;
}

}  // namespace

// ---- purchase

TEST(PurchaseDialog, PriceTableAndLevelColumnsFollowTheTechnology) {
  DialogGame g;
  const float strengths[5] = {10, 12, 14, 16, 18};
  // The five level values of one unit type lie a fixed stride apart in the constants, so level l +
  // 1 is found at the base slot plus l strides.
  for (int l = 0; l < 5; ++l)
    g.k().setReal(
        kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * l,
        strengths[l]);
  g.k().setReal(kSlot_CostOfNewStrengthPointForLandUnit_UnitType0, 2.0f);
  g.k().setInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_LandUnits, 10);
  g.k().setInt(kSlot_UnitsBuildTime_UnitType0, 8);
  // Level 2 is what limits the dialog below. The price table itself is still computed for all five
  // levels.
  g.country(1).setTechLevel(TB_ARTILLERY, 2);
  const sPurchasePrices p = computePurchasePrices(g.country(1));
  // Each price is strength x 2.0 x (1 + 10% for every level above the first). Level 1 gives 10 x 2
  // = 20, level 2 gives 12 x 2 x 1.1 = 26.4, and level 5 gives 18 x 2 x 1.4 = 50.4.
  const float expected[5] = {20.0f, 26.4f, 33.6f, 41.6f, 50.4f};
  for (int l = 1; l <= 5; ++l) EXPECT_NEAR(p.of(PI_FIRST_LAND, l), expected[l - 1], 1e-3) << "level " << l;

  cDialogZakupow d;
  ASSERT_EQ(d.rowCount(), 7);
  const std::wstring row = d.rowText(0);
  // The cells run build time 8, then one price per level. With technology level 2 only the first
  // two prices appear, and levels 3 to 5 show a dash although the table holds values for them.
  EXPECT_NE(row.find(L";8;20.00;26.40;-;-;-"), std::wstring::npos) << row;
  // Level buttons 3 to 5 are disabled; a chosen level 4 drops to 2.
  d.level = 4;
  d.setLevelButtons(2);
  EXPECT_EQ(d.level, 2);
  // Ids 747, 748 and 750 are the buttons of levels 2, 3 and 5, so the two sides of the limit and
  // the far end are checked.
  EXPECT_TRUE(controlEnabled(d, 747));
  EXPECT_FALSE(controlEnabled(d, 748));
  EXPECT_FALSE(controlEnabled(d, 750));
}

TEST(PurchaseDialog, BuyingAtExactlyThePriceAddsAReserveUnitAndChecksThePriceAgainAtPaying) {
  DialogGame g;
  g.country(1).setTechLevel(TB_ARTILLERY, 1);
  cDialogZakupow d;
  ASSERT_EQ(d.selectedItem, PI_FIRST_LAND);
  ASSERT_GT(d.price, 0.0f);
  g.country(1).productionPoints = d.price;
  // The points were changed directly in the country, which the dialog does not notice by itself.
  // The refresh makes it weigh the price against the new amount.
  d.refreshSelection();
  EXPECT_TRUE(controlEnabled(d, 756)) << "PP exactly equal to the price";
  // The counter is raised before it is used, so the next unit gets the current value plus one.
  const int nextId = g.game().nextLandUnitId + 1;
  ASSERT_TRUE(d.buy());
  ASSERT_EQ(g.game().reservePool.size(), 1u);
  const cJednostka& u = *g.game().reservePool.front();
  EXPECT_EQ(u.id, nextId);
  EXPECT_EQ(u.ownerId, 1);
  EXPECT_TRUE(u.inReserve);
  EXPECT_EQ(u.availableInTurns, g.k().getInt(kSlot_UnitsBuildTime_UnitType0));
  // The purchase took the whole price, which leaves nothing. The checks below depend on this: the
  // button goes off and a later price of 1.0 is already too high.
  EXPECT_NEAR(g.country(1).productionPoints, 0.0, 1e-3);
  EXPECT_FALSE(controlEnabled(d, 756)) << "nothing left to pay with";
  // Enter with the buy button disabled buys nothing.
  d.onKeyboard(plat::VK_RETURN, true, false);
  EXPECT_EQ(g.game().reservePool.size(), 1u);
  // The model's operation refuses a price above the PP even when a caller thought it paid.
  EXPECT_FALSE(buyReserveUnit(g.country(1), *d.unitTemplate, 1.0f));
  EXPECT_EQ(g.game().reservePool.size(), 1u);
}

TEST(PurchaseDialog, PointsBoughtTwiceCostThePriceOfTheOpening) {
  DialogGame g;
  g.k().setReal(kSlot_CostOfAdditionalOperationalPoint_STP, 5.0f);
  g.k().setReal(kSlot_CostOfOperationalMovementPoints_STP, 20.0f);
  // The stock enters the price, so buying changes what the next opening will ask for.
  g.country(1).seaTransportPoints = 20;
  g.country(1).productionPoints = 1000;
  cDialogZakupow d;
  d.selectTab(cDialogZakupow::TAB_OTHERS);
  d.selectRow(1);
  ASSERT_EQ(d.selectedItem, PI_SEA_TRANSPORT_POINTS);
  EXPECT_NEAR(d.price, 30.0f, 1e-4);  // 20 / 10 x 5 + 20
  ASSERT_TRUE(d.buy());
  // The second purchase is charged at the same 30 although the stock has already grown from 20 to
  // 30. Recomputing in between would give 30 / 10 x 5 + 20 = 35 and leave 935 instead of 940.
  ASSERT_TRUE(d.buy());
  EXPECT_EQ(g.country(1).seaTransportPoints, 40);
  EXPECT_NEAR(g.country(1).productionPoints, 940.0, 1e-3);
  // With the stock now at 40, a fresh computation gives 40 / 10 x 5 + 20 = 40.
  EXPECT_NEAR(computePurchasePrices(g.country(1)).seaTransportPoints, 40.0f, 1e-4)
      << "a new opening pays more";
}

TEST(PurchaseDialog, SpecialShipKindsTruncateTheirBuildTime) {
  DialogGame g;
  g.k().setReal(kSlot_SpecialNavalUnitTypes_CostMod_Fleet_carrier, 1.5f);
  g.k().setInt(kSlot_UnitsBuildTime_UnitType40, 5);
  g.k().setInt(kSlot_SpecialNavalUnitTypes_HP_Fleet_carrier, 12);
  // The carrier's build time is the base time of its unit type multiplied by the cost modifier of
  // its kind: 5 x 1.5 = 7.5, cut to 7. Rounding to the nearest would give 8.
  EXPECT_EQ(navalPurchaseBuildTime(g.country(1), NK_FLEET_CARRIER), 7);
  cDialogZakupow d;
  d.selectTab(cDialogZakupow::TAB_SEA);
  // On the sea tab the special kinds follow four other rows, so the row of a kind is 4 plus its
  // number.
  d.selectRow(4 + NK_FLEET_CARRIER);
  ASSERT_EQ(d.selectedItem, static_cast<int>(PI_FIRST_SPECIAL_SHIP) + static_cast<int>(NK_FLEET_CARRIER));
  EXPECT_NE(d.rowText(4 + NK_FLEET_CARRIER).find(L";7;"), std::wstring::npos);
  ASSERT_NE(d.shipTemplate, nullptr);
  // A special ship is an ordinary unit type with a naval kind on top. The template has to carry
  // both, along with the truncated build time and the strength that belongs to the kind.
  EXPECT_EQ(d.shipTemplate->type, UT_AIRCRAFT_CARRIER);
  EXPECT_EQ(d.shipTemplate->navalKind, NK_FLEET_CARRIER);
  EXPECT_EQ(d.shipTemplate->availableInTurns, 7);
  EXPECT_EQ(d.shipTemplate->maxHp, 12);
}

// ---- research

TEST(ResearchDialog, InvestRules) {
  DialogGame g;
  cCountry& c = g.country(1);
  g.k().setInt(kSlot_Technology_TanksMaxLevel, 5);
  g.k().setReal(kSlot_Technology_TanksCostOfInvestment, 150.0f);
  g.k().setInt(kSlot_Technology_TanksProgressNeeded, 100);
  struct Case {
    const char* what;
    int level, investment, progress;
    double pp;
    eInvestCheck expected;
  } cases[] = {
      {"allowed", 1, 0, 0, 1000, IC_ALLOWED},
      {"PP exactly the price", 1, 0, 50, 75, IC_ALLOWED},
      {"a cent short", 1, 0, 50, 74.99, IC_NOT_ENOUGH_PP},
      {"investment at 3", 1, 3, 0, 1000, IC_MAX_INVESTMENT},
      {"max level before max investment", 5, 1, 0, 1000, IC_MAX_LEVEL},
  };
  // Every case sets all four inputs, so none depends on the one before. The price is the
  // investment cost times the share of progress still missing: at progress 50 of 100 it is 150 x
  // 0.5 = 75, which is why 75 points are enough and 74.99 are not.
  for (const Case& k : cases) {
    c.techLevels[TB_TANKS] = k.level;
    c.techInvestments[TB_TANKS] = k.investment;
    c.researchProgress[TB_TANKS] = k.progress;
    c.productionPoints = k.pp;
    EXPECT_EQ(researchInvestmentCheck(c, TB_TANKS, researchInvestmentPrice(c, TB_TANKS)), k.expected)
        << k.what;
  }
  // A price of 0 could always be paid, so the refusal has to come from the field itself and not
  // from the points.
  EXPECT_EQ(researchInvestmentCheck(c, TB_LAND_DOCTRINE, 0.0f), IC_NOT_A_FIELD);
  // The price falls with the progress and is 0 at the end; a field without needed progress
  // costs the whole investment instead of dividing by nothing.
  c.researchProgress[TB_TANKS] = 100;
  EXPECT_FLOAT_EQ(researchInvestmentPrice(c, TB_TANKS), 0.0f);
  g.k().setInt(kSlot_Technology_TanksProgressNeeded, 0);
  EXPECT_FLOAT_EQ(researchInvestmentPrice(c, TB_TANKS), 150.0f);
}

TEST(ResearchDialog, RowsShowTheRulesAndAnInvestmentReachesTheNextMonthsResearch) {
  DialogGame g;
  cCountry& c = g.country(1);
  c.productionPoints = 500;
  c.techLevels = {1, 1, 0, 5, 1, 1, 1};
  g.k().setInt(kSlot_Technology_AircraftsMaxLevel, 5);
  // Index 2 is the unused field, marked with -1. It has no button, so from there on the button ids
  // run one behind the field indexes: 1051 belongs to index 1, with its investment at 3, and 1052
  // to index 3, whose level 5 equals the maximum set above.
  c.techInvestments = {0, 3, -1, 0, 0, 0, 0};
  cDialogResearchu d;
  EXPECT_TRUE(controlEnabled(d, 1050));
  EXPECT_EQ(hint(d, 1051), L"research_invest_hint_max_investment");
  EXPECT_EQ(hint(d, 1052), L"research_invest_hint_max_level_reached") << "aircraft: max level, investment 0";
  EXPECT_FLOAT_EQ(d.prices[2], -1.0f) << "the unused field has no price";
  // The points and the price are kept from before the purchase, because investing changes the
  // country and may refresh the dialog's prices.
  const double before = c.productionPoints;
  const float price = d.prices[0];
  ASSERT_TRUE(d.invest(0));
  EXPECT_EQ(c.techInvestments[0], 1);
  EXPECT_NEAR(c.productionPoints, before - price, 1e-3);
  EXPECT_EQ(c.techInvestments[2], -1) << "the dialog never touches field 2";
  std::wstring title, body;
  // Progress for field 0 starts at zero, so any value above it after this call comes from the
  // investment just bought.
  c.advanceResearch(title, body);
  EXPECT_GT(c.researchProgress[0], 0) << "the month's research rolls for the bought level";
}

// ---- units

TEST(UnitsDialog, TypeFilterBits) {
  DialogGame g;
  resetUnitsDialogState();
  // Only the mask of the unit's own branch should decide. The other two are left with all bits
  // set, so a wrong result points at the one mask under test. The bomber is tried with its bit
  // alone, 0x2, and with the bits on either side of it, 0x5.
  struct Case {
    int type;
    uint32_t land, air, naval;
    bool passes;
  } cases[] = {
      {UT_INFANTRY_DIVISION, 0xFFFFFFFEu, ~0u, ~0u, false},
      {UT_MULBERRY, 0xFFFFFFFEu, ~0u, ~0u, false},  // the harbour shares bit 0
      {UT_MULBERRY, 0x1u, ~0u, ~0u, true},
      {UT_ARMOURED_DIVISION, 0x10u, ~0u, ~0u, true},
      {UT_TACTICAL_BOMBER, ~0u, 0x2u, ~0u, true},
      {UT_TACTICAL_BOMBER, ~0u, 0x5u, ~0u, false},
      {UT_AMPHIBIOUS, ~0u, ~0u, 0x20u, true},
      {UT_CARGO, ~0u, ~0u, 0x20u, false},
  };
  for (const Case& k : cases) {
    cDialogJednostek::landTypeFilter = k.land;
    cDialogJednostek::airTypeFilter = k.air;
    cDialogJednostek::navalTypeFilter = k.naval;
    std::unique_ptr<cUnit> u;
    // The object's class has to agree with its type number, so the type's range picks ship,
    // aircraft or land unit. Whatever lies outside the two ranges, the harbour included, is built
    // as a land unit.
    if (k.type >= UT_FIRST_SHIP && k.type <= UT_LAST_SHIP)
      u = std::make_unique<cJednostkaMorska>();
    else if (k.type >= UT_FIGHTER && k.type <= UT_STRATEGIC_BOMBER)
      u = std::make_unique<cJednostkaLotnicza>();
    else
      u = std::make_unique<cJednostkaLadowa>();
    u->setType(k.type);
    EXPECT_EQ(cDialogJednostek::passesTypeFilter(*u), k.passes) << "type " << k.type;
  }
  resetUnitsDialogState();
}

TEST(UnitsDialog, FiltersRemoveRowsWhileCaptionsCountEverything) {
  DialogGame g;
  resetUnitsDialogState();
  g.land(1, 1, 1, UT_INFANTRY_DIVISION, 1, 100);
  g.land(1, 2, 1, UT_ARMOURED_DIVISION, 1, 100);
  g.land(2, 3, 1, UT_ARMOURED_DIVISION, 1, 100);  // another country's
  cDialogJednostek d(1, false);
  EXPECT_EQ(d.rows().size(), 2u);
  ASSERT_NE(dynamic_cast<CDXUTCheckBox*>(dialogControl(d, 488)), nullptr);
  // This call only changes the state of the box. The event on the next line is what makes the
  // dialog read it and refill the rows, so the order matters.
  dynamic_cast<CDXUTCheckBox*>(dialogControl(d, 488))->setCheckedInternal(false, false, false);
  d.onGuiEvent(EVENT_CHECKBOX_CHANGED, 488, dialogControl(d, 488));
  ASSERT_EQ(d.rows().size(), 1u);
  EXPECT_EQ(d.rows().front()->type, UT_INFANTRY_DIVISION);
  // Box 488 controls bit 0x10, the one for armoured divisions. Clearing the box has to clear the
  // bit in the static mask, since later openings filter by it.
  EXPECT_EQ(cDialogJednostek::landTypeFilter & 0x10u, 0u);
  // The caption still counts the one armoured division of country 1 although its row is gone. The
  // division of country 2 is not in the count.
  EXPECT_NE(textOfControl(d, 488).find(L"(1+[0])"), std::wstring::npos) << textOfControl(d, 488);
  EXPECT_EQ(cDialogJednostek::selectedUnit, d.rows().front()) << "a refill selects the first row";
  resetUnitsDialogState();
}

TEST(UnitsDialog, ToDeployListsTheReserveAndWaitsForTheBuild) {
  DialogGame g;
  resetUnitsDialogState();
  g.country(1).setTechLevel(TB_ARTILLERY, 1);
  std::unique_ptr<cJednostka> u = makeUnitTemplate(g.country(1), UT_INFANTRY_DIVISION, 1);
  // Two turns of building remain, and this is what keeps the deploy button 502 off below.
  u->availableInTurns = 2;
  u->id = 77;
  g.game().reservePool.push_back(std::move(u));
  {
    // The inner block destroys this dialog before the next one is opened, so the mode found later
    // can only come from the static member.
    cDialogJednostek d(1, true);
    EXPECT_EQ(cDialogJednostek::mode, 1);
    ASSERT_EQ(d.rows().size(), 1u);
    EXPECT_FALSE(controlEnabled(d, 502));
    EXPECT_EQ(hint(d, 502), L"units_mgr_deploy_hint_not_ready_to_deploy");
    EXPECT_FALSE(dialogControl(d, 503)->visible) << "built in to-deploy mode: no auto-centre box";
    EXPECT_EQ(cDialogJednostek::chosenReserveUnit(), g.game().reservePool.front().get());
  }
  // Passing false does not switch the mode back. Only true forces a mode, and otherwise the last
  // one stays.
  cDialogJednostek again(1, false);
  EXPECT_EQ(cDialogJednostek::mode, 1) << "the mode stays for later openings";
  // Clearing the pool destroys the unit while the dialog's static selection may still hold its
  // address. The lookup therefore has to compare against the pool before it returns anything.
  g.game().reservePool.clear();
  EXPECT_EQ(cDialogJednostek::chosenReserveUnit(), nullptr)
      << "a unit gone from the reserve is never handed out";
  resetUnitsDialogState();
}

// ---- fleets

TEST(FleetsDialog, SelectionRulesOfTheButtons) {
  DialogGame g;
  const int zone = g.seaNode(SNK_SEA_ZONE, 5, 3, L"Channel");
  cFleet* a = g.fleet(zone);
  cFleet* b = g.fleet(zone, FF_RAIDERS);
  g.ship(UT_BATTLESHIP, a);
  g.ship(UT_SUBMARINE, b);
  cDialogFlot d(zone);
  ASSERT_EQ(d.fleetRows.size(), 2u);
  ASSERT_EQ(d.selectedFleets.size(), 1u) << "row 0 is taken when nothing is selected";
  EXPECT_EQ(d.shipRows.size(), 1u);
  // With two fleets selected the ship list is emptied, so there is no ship to act on. That is why
  // all the ship buttons, 566 to 575, give the same reason.
  d.selectFleetRows({0, 1});
  EXPECT_TRUE(d.shipRows.empty());
  for (int id : {566, 567, 568, 569, 570, 571, 572, 573, 574, 575}) {
    EXPECT_FALSE(controlEnabled(d, id)) << id;
    EXPECT_EQ(hint(d, id), L"fleets_no_unit_selected") << id;
  }
  // Box 560 stands for the regular formation and 561 for raiders. The selection holds one fleet of
  // each.
  EXPECT_FALSE(checked(d, 560));
  EXPECT_FALSE(checked(d, 561)) << "a mixed selection checks neither formation";
  EXPECT_FALSE(controlEnabled(d, 556));
  EXPECT_EQ(hint(d, 556), L"fleets_rename_fleet_hint_multiple_selection");
  // Raiders are passive, and the active box is off while only raiders are selected.
  d.selectFleetRows({0});
  // Set by hand so that the check for a passive fleet further down can only succeed through the
  // change of formation.
  a->active = true;
  // The event is sent without ticking the button first, so its checked state afterwards shows that
  // the dialog took it from the fleet.
  d.onGuiEvent(EVENT_RADIOBUTTON_CHANGED, 561, dialogControl(d, 561));
  EXPECT_EQ(a->formation, FF_RAIDERS);
  EXPECT_FALSE(a->active);
  EXPECT_TRUE(checked(d, 561));
  EXPECT_FALSE(controlEnabled(d, 558));
}

TEST(FleetsDialog, NewFleetFromEveryShipReplacesTheOldFleet) {
  DialogGame g;
  const int zone = g.seaNode(SNK_SEA_ZONE, 5, 3, L"Channel");
  cFleet* a = g.fleet(zone);
  g.ship(UT_CRUISER, a);
  g.ship(UT_CRUISER, a);
  cDialogFlot d(zone);
  d.selectShipRows({0, 1});
  ASSERT_EQ(d.selectedShips.size(), 2u);
  // All ships of the fleet are selected, so moving them into a new one leaves the old fleet empty.
  // From here on the old pointer may be compared but not followed.
  d.onGuiEvent(EVENT_BUTTON_CLICKED, 566, dialogControl(d, 566));
  ASSERT_EQ(g.game().fleets.size(), 1u) << "the emptied fleet is destroyed";
  cFleet* fresh = g.game().fleets.front().get();
  EXPECT_NE(fresh, a);
  EXPECT_EQ(fresh->ships.size(), 2u);
  ASSERT_EQ(d.selectedFleets.size(), 1u);
  EXPECT_EQ(d.selectedFleets.front(), fresh);
  // Membership is stored on both sides, in the fleet's list and in each ship, and the two have to
  // agree after the move.
  for (cJednostkaMorska* s : fresh->ships) EXPECT_EQ(s->fleet, fresh);
}

TEST(FleetsDialog, RepairIsOnePointOnceAndARenameKeepsTheFleetsFileLimits) {
  DialogGame g;
  const int port = g.seaNode(SNK_PORT, 2, 2, L"Harbour", 3);
  // The port has size 3 and the constants below ask for at least 1. Together with the repair flag,
  // the missing strength and 25 points against a price of 10, this meets the conditions for the
  // repair button.
  cFleet* a = g.fleet(port);
  cJednostkaMorska* s = g.ship(UT_CRUISER, a);
  s->hp = 1;
  s->maxHp = 3;
  s->canBeRepaired = true;
  g.k().setReal(kSlot_CostOfRepairingOneStrengthPointInNavalUnit_UnitType42, 10.0f);
  g.k().setInt(kSlot_MinimumPortSizeToDeploy_UnitType42, 1);
  g.country(1).productionPoints = 25;
  cDialogFlot d(port);
  ASSERT_TRUE(controlEnabled(d, 570)) << hint(d, 570);
  d.onGuiEvent(EVENT_BUTTON_CLICKED, 570, dialogControl(d, 570));
  // One click restores one point, from 1 to 2 of 3, and costs 10 of the 25 points. The ship is
  // still damaged and the remaining 15 points would pay for another, so it is the cleared flag
  // that stops a second repair.
  EXPECT_EQ(s->hp, 2);
  EXPECT_FALSE(s->canBeRepaired);
  EXPECT_NEAR(g.country(1).productionPoints, 15.0, 1e-4);
  EXPECT_FALSE(controlEnabled(d, 570));
  EXPECT_EQ(hint(d, 570), L"fleets_repair_group_hint_already_repaired");

  // This stands in for a visit to the text entry dialog. That dialog leaves its result in a static
  // member, and the fleets dialog uses it on resuming, according to the action it noted before.
  d.pendingAction = cDialogFlot::FDA_RENAME_FLEET;
  cDialogPobraniaTekstu::enteredText = L"North;" + std::wstring(200, L'x');
  d.onResume();
  // The text entered has 206 characters. After the semicolon is taken out it is cut to exactly the
  // permitted length.
  EXPECT_EQ(a->name.size(), cFleet::kFleetNameMax);
  EXPECT_EQ(a->name.find(L';'), std::wstring::npos) << "a separator never reaches the fleets file";
}

TEST(FleetsDialog, ADestroyedFleetIsForgottenAndAnEmptyNodeClosesTheDialog) {
  DialogGame g;
  // The stack is shared by all tests, and the last checks here need it to start empty.
  cDialogStack::closeTop(-1);
  const int zone = g.seaNode(SNK_SEA_ZONE, 5, 3, L"Channel");
  cFleet* a = g.fleet(zone);
  g.ship(UT_CRUISER, a);
  // The dialog lives on the heap because it is handed to the stack, and the test does not delete
  // it. Once onResume has closed it, the pointer is not used again.
  auto* d = new cDialogFlot(zone);
  cDialogStack::push(d, 0);
  ASSERT_EQ(d->selectedFleets.size(), 1u);
  a->destroy();
  // No refresh is called between the destruction and these checks. Destroying a fleet has to reach
  // the open dialog by itself, or its rows would keep a dangling pointer.
  EXPECT_TRUE(d->selectedFleets.empty());
  EXPECT_TRUE(d->fleetRows.empty());
  d->onResume();
  EXPECT_EQ(cDialogStack::size(), 0);
  EXPECT_EQ(cDialogFlot::open, nullptr);
}

TEST(FleetsDialog, TheCommanderButtonOpensTheCommandersDialogAndItsClosingSpreadsTheBest) {
  DialogGame g;
  cDialogStack::closeTop(-1);
  const int zone = g.seaNode(SNK_SEA_ZONE, 5, 3, L"Channel");
  cFleet* a = g.fleet(zone);
  cJednostkaMorska* flagship = g.ship(UT_BATTLESHIP, a);
  cJednostkaMorska* escort = g.ship(UT_CRUISER, a);
  auto admiral = std::make_unique<cCommander>();
  admiral->id = 7;
  admiral->countryId = 1;
  admiral->kind = UC_NAVAL;
  admiral->skill = 4;
  // Country 1, the naval kind and the unassigned state make him eligible for the ship. The list of
  // available commanders is expected to hold exactly him.
  admiral->state = CS_NOT_ASSIGNED;
  admiral->name = L"Admiral";
  // Taken before the move, which leaves the unique_ptr empty. The commander itself stays at the
  // same address.
  cCommander* c = admiral.get();
  g.game().commanders.push_back(std::move(admiral));
  auto* d = new cDialogFlot(zone);
  cDialogStack::push(d, 0);
  d->selectShipRows({0});
  ASSERT_EQ(d->selectedShips.size(), 1u);
  ASSERT_EQ(d->selectedShips.front(), flagship);
  d->onGuiEvent(EVENT_BUTTON_CLICKED, 569, dialogControl(*d, 569));
  EXPECT_EQ(flagship->commander, nullptr) << "nothing is assigned before the player chooses";
  auto* commanders = dynamic_cast<cDialogDowodcow*>(cDialogStack::top());
  ASSERT_NE(commanders, nullptr);
  EXPECT_EQ(commanders->unit, flagship);
  EXPECT_FALSE(d->isVisible()) << "the fleets dialog waits hidden";
  ASSERT_EQ(list(*commanders, cDialogDowodcow::kAvailable)->getSize(), 1);
  commanders->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogDowodcow::kAssign,
                         dialogControl(*commanders, cDialogDowodcow::kAssign));
  EXPECT_EQ(flagship->commander, c);
  // Leaving the commanders dialog resumes the fleets dialog below it. That is the moment when the
  // pending action is finished and the node's best commander is passed on to the other ships.
  commanders->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogDowodcow::kExit,
                         dialogControl(*commanders, cDialogDowodcow::kExit));
  EXPECT_EQ(cDialogStack::top(), d);
  EXPECT_EQ(d->pendingAction, cDialogFlot::FDA_NONE);
  EXPECT_EQ(escort->fleetCommanderId, 7) << "the node's best commander leads the other ships";
  // Closes the fleets dialog while the game it refers to still exists, since g is destroyed at the
  // end of the test.
  cDialogStack::closeTop(-1);
}

// ---- convoys

TEST(ConvoysDialog, OrderKindAndValue) {
  DialogGame g;
  g.city(1, 1, CT_PORT, L"Aport");
  g.city(6, 6, CT_PORT, L"Bport");
  g.city(1, 6, CT_PORT, L"Cport");
  cConvoysManager& m = *g.game().convoys;
  ASSERT_GE(m.addConvoy(1, CK_SUPPLY, 10, 1, 1, 6, 6), 0);
  cDialogKonwojow one;
  // A single convoy is both first and last, so neither move button may work, and each gives its
  // own reason.
  one.selectIndex(0);
  EXPECT_FALSE(controlEnabled(one, 946));
  EXPECT_EQ(hint(one, 946), L"convoys_moveup_hint_is_topmost");
  EXPECT_FALSE(controlEnabled(one, 947));
  EXPECT_EQ(hint(one, 947), L"convoys_movedown_hint_is_bottommost");

  ASSERT_GE(m.addConvoy(1, CK_SUPPLY, 20, 6, 6, 1, 6), 0);
  ASSERT_GE(m.addConvoy(1, CK_SUPPLY, 30, 1, 6, 1, 1), 0);
  // A new dialog is opened because the two convoys were added directly to the manager. The
  // selected index is static and therefore shared with the first dialog.
  cDialogKonwojow d;
  // A reference to the manager's own vector, so the checks below see each change the dialog makes.
  // Inside this test the name hides the helper function list().
  std::vector<cKonwoj>& list = *m.of(1);
  d.selectIndex(2);
  // Moves the last convoy up by one: the values 10, 20, 30 become 10, 30, 20. The selection
  // follows the convoy to index 1, where both directions are open.
  d.onGuiEvent(EVENT_BUTTON_CLICKED, 946, dialogControl(d, 946));
  EXPECT_EQ(list[1].value, 30);
  EXPECT_EQ(list[2].value, 20);
  EXPECT_EQ(cDialogKonwojow::selectedIndex, 1);
  EXPECT_TRUE(controlEnabled(d, 946));
  EXPECT_TRUE(controlEnabled(d, 947));

  // The maximum for resources is the departure port's size times the capacity per size point, 3 x
  // 5 = 15. The convoy's earlier value of 30 is not carried over.
  list[1].departurePortSize = 3;
  g.k().setInt(kSlot_PortCapacity_ProductionPointsPerOnePortSize, 5);
  d.onGuiEvent(EVENT_RADIOBUTTON_CHANGED, 952, dialogControl(d, 952));
  EXPECT_EQ(list[1].kind, CK_RESOURCES);
  EXPECT_EQ(list[1].value, 15) << "a new kind starts at its maximum";

  // Deleting always at index 0 works because the rest move up. After the third time the list is
  // empty, the selection is -1 and the buttons have nothing to act on.
  for (int i = 0; i < 3; ++i) {
    d.selectIndex(0);
    d.onGuiEvent(EVENT_BUTTON_CLICKED, 950, dialogControl(d, 950));
  }
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(cDialogKonwojow::selectedIndex, -1);
  EXPECT_FALSE(controlEnabled(d, 950));
  EXPECT_EQ(hint(d, 950), L"convoys_delete_hint_no_selection");
  EXPECT_FALSE(controlEnabled(d, 955));
}

TEST(ConvoysDialog, AConvoyFromTwoPortsOnTheMap) {
  DialogGame g;
  g.city(1, 1, CT_PORT, L"Aport");
  g.city(6, 6, CT_PORT, L"Bport");
  const int a = g.seaNode(SNK_PORT, 1, 1, L"Aport", 2);
  const int b = g.seaNode(SNK_PORT, 6, 6, L"Bport", 2);
  cDialogKonwojow d;
  cDialogKonwojow::departureNodeId = a;
  // Node 0 means that no destination has been picked.
  cDialogKonwojow::destinationNodeId = 0;
  d.createConvoyFromMap();
  EXPECT_TRUE(g.game().convoys->of(1)->empty()) << "no destination: no convoy";
  // The departure is set again so that the second attempt does not depend on what the first one
  // left behind.
  cDialogKonwojow::departureNodeId = a;
  cDialogKonwojow::destinationNodeId = b;
  d.createConvoyFromMap();
  ASSERT_EQ(g.game().convoys->of(1)->size(), 1u);
  EXPECT_EQ(g.game().convoys->of(1)->front().departurePortSize, 2);
  EXPECT_EQ(cDialogKonwojow::selectedIndex, 0) << "the new convoy is selected";
}

// "New convoy" with no port to load in says so and leaves the map alone; with one port only, the
// pick of the departure ends in the dialog with the reason, not on a map with nothing marked.
TEST(ConvoysDialog, NewConvoyWithoutAPortToUseSaysWhyAndPicksNothing) {
  DialogGame g;
  g.game().setGameStateQuiet(GS_HUMAN_TURN);
  auto* d = new cDialogKonwojow;
  cDialogStack::push(d, 0);
  d->onGuiEvent(EVENT_BUTTON_CLICKED, 945, dialogControl(*d, 945));
  EXPECT_EQ(g.game().mapActionMode, 0);
  EXPECT_TRUE(d->isVisible());
  // The message lies on top of the convoys dialog, which stays open beneath it.
  ASSERT_EQ(cDialogStack::size(), 2);
  EXPECT_EQ(cDialogStack::top()->id, cDialogTekstowy::kId);
  // Closes only the message, so the same dialog can be tried again with a port in place.
  cDialogStack::closeTop(1);
  ASSERT_EQ(cDialogStack::top(), d);

  g.city(1, 1, CT_PORT, L"Aport");
  g.control(1, 1, 1);
  const int a = g.seaNode(SNK_PORT, 1, 1, L"Aport", 2);
  // The hex has to point to its sea node, besides having the port city and belonging to country 1,
  // before the map can offer it as a departure.
  g.hex(1, 1).seaNodeMarker = a;
  d->onGuiEvent(EVENT_BUTTON_CLICKED, 945, dialogControl(*d, 945));
  // Mode 14 is the picking of the departure port. The dialog hides meanwhile, and bit 0x8000 marks
  // the hexes that can be chosen.
  EXPECT_EQ(g.game().mapActionMode, 14);
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(g.hex(1, 1).highlight & 0x8000);
  // Clicking the only port picks the departure and leaves none for the destination. The mode, the
  // marks and the hidden dialog all have to be restored along with the message.
  g.game().clickHex(g.hex(1, 1), false);
  EXPECT_EQ(g.game().mapActionMode, 0) << "no destination to pick";
  EXPECT_FALSE(g.hex(1, 1).highlight & 0x8000);
  EXPECT_TRUE(d->isVisible());
  ASSERT_EQ(cDialogStack::size(), 2);
  EXPECT_EQ(cDialogStack::top()->id, cDialogTekstowy::kId);
  EXPECT_TRUE(g.game().convoys->of(1)->empty());
  cDialogStack::closeTop(-1);
}

// ---- hot keys

TEST(HotKeysDialog, TwentyTwoRowsInOrderAndAMissingTextShowsItsKey) {
  DialogGame g;
  cDialogSkrotowKlawiszowych d;
  CDXUTListBox* l = list(d, cDialogSkrotowKlawiszowych::kList);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->getSize(), 22);
  // No texts are loaded yet, so the first cell falls back to the text's key and the description
  // stays empty. The first and last rows are checked to pin the order.
  EXPECT_EQ(l->getItem(0)->cell(0), L"hotkey_preferences");
  EXPECT_EQ(l->getItem(0)->cell(1), L"");
  EXPECT_EQ(l->getItem(21)->cell(0), L"hotkey_all_units");
  g.loadTexts({"dialogs.tsv"});
  // Loading texts does not change a list that is already filled, so it is filled again.
  d.fillHotkeyList();
  EXPECT_EQ(l->getItem(0)->cell(0), L"F1");
  EXPECT_EQ(l->getItem(0)->cell(1), L"Preferences");
}

// Every key the game screen answers to (gra_keys.cpp) is named in the shipped texts of the 22 rows,
// with what it does, as the README's key table has them.
TEST(HotKeysDialog, TheShippedTextsNameEveryKeyOfTheGameScreen) {
  DialogGame g;
  // Loaded before the dialog is built, because its constructor fills the list.
  g.loadTexts({"dialogs.tsv"});
  cDialogSkrotowKlawiszowych d;
  CDXUTListBox* l = list(d, cDialogSkrotowKlawiszowych::kList);
  ASSERT_NE(l, nullptr);
  struct Key {
    const wchar_t* key;
    const wchar_t* saying;  // a part of the row's description
  };
  // There are more keys here than rows, since one row can cover several. The search below is
  // case-sensitive, so each saying has to match the capitals of the shipped text.
  const Key keys[] = {{L"F1", L"Preferences"},   {L"F2", L"grid"},          {L"F3", L"Weather"},
                      {L"F4", L"City names"},    {L"F5", L"Unit names"},    {L"F6", L"Borders"},
                      {L"F7", L"Ownership"},     {L"F8", L"action points"}, {L"F10", L"air superiority"},
                      {L"Esc", L"Pause menu"},   {L"Keypad +", L"Zoom in"}, {L"Keypad -", L"Zoom out"},
                      {L"Arrows", L"view"},      {L"P", L"Purchase"},       {L"C", L"Convoys"},
                      {L"Ctrl+C", L"e-mail"},    {L"T", L"Research"},       {L"R", L"Reports"},
                      {L"U", L"Units"},          {L"L", L"replacements"},   {L"Q", L"End the turn"},
                      {L"I", L"hot keys"},       {L"Ctrl+0..9", L"view"},   {L"Tab", L"Next unit"},
                      {L"Shift+click", L"Swap"}, {L"Space", L"Units"}};
  // Compares whole parts, not substrings, so that "C" is not found inside "Ctrl+C". A cell "A / B"
  // is tried as "A" and then as "B".
  auto named = [](const std::wstring& cell, const std::wstring& key) {
    // A cell names one key or several joined by " / "; the Ctrl+C of the convoys' row is in its
    // description.
    size_t from = 0;
    for (;;) {
      const size_t to = cell.find(L" / ", from);
      // The comparison comes before the test for the end, so the last part, or a cell with a
      // single key, is compared too.
      if (cell.substr(from, to == std::wstring::npos ? std::wstring::npos : to - from) == key) return true;
      if (to == std::wstring::npos) return false;
      // Skips the three characters of the separator.
      from = to + 3;
    }
  };
  for (const Key& k : keys) {
    bool found = false;
    for (int i = 0; i < l->getSize() && !found; ++i) {
      const std::wstring& cell = l->getItem(i)->cell(0);
      const std::wstring& text = l->getItem(i)->cell(1);
      // The key and its saying have to be found in the same row. Finding them in two different
      // rows would not show that the key is described correctly.
      found = (named(cell, k.key) || text.find(k.key) != std::wstring::npos) &&
              text.find(k.saying) != std::wstring::npos;
    }
    EXPECT_TRUE(found) << toUtf8(k.key);
  }
}
