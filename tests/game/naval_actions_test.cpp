// The fleets dialog's orders on the map: shore bombardment, unloading in a port, and deploying
// a ship from the reserve.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/settings.h"
#include "game/game_hooks_fallbacks.h"
#include "game/screen_commands.h"
#include "game/screen_commands_fallbacks.h"
#include "units/unit_hooks_fallbacks.h"
#include "world/battle_fixture.h"

using namespace vh;
using vhtest::BattleGame;

namespace {

bool navalLogHas(const std::wstring& part) { return vhtest::readLogText().find(part) != std::wstring::npos; }

// The fleets dialog on top with one fleet and its first ship; the screen's answers recorded.
class FleetsDialogOnTop {
 public:
  // Overwrites the whole shared state, so reports and refresh counts from an earlier test cannot
  // leak in. Two of these objects alive at once would share the same record.
  FleetsDialogOnTop(cFleet* fleet, cJednostkaMorska* ship) { state() = {fleet, ship, {}, 0}; }
  FleetsDialogOnTop(const FleetsDialogOnTop&) = delete;
  FleetsDialogOnTop& operator=(const FleetsDialogOnTop&) = delete;

  struct State {
    cFleet* fleet;
    cJednostkaMorska* ship;
    std::vector<std::wstring> reports;
    int refreshes;
  };
  static State& state() {
    static State s;
    return s;
  }

 private:
  struct Dialog : iFleetsDialog {
    bool fleetsDialogLists(std::vector<cFleet*>* fleets, std::vector<cJednostkaMorska*>* ships) override {
      fleets->assign(1, state().fleet);
      ships->assign(1, state().ship);
      return true;
    }
    void refreshTopDialog(int) override { ++state().refreshes; }
  } dialog_;
  struct Messages : cLoggedGameMessages {
    void showReportDialog(std::wstring_view text, std::wstring_view title) override {
      // Title and text are joined with a bar, so one string comparison checks both.
      state().reports.push_back(std::wstring(title) + L"|" + std::wstring(text));
    }
  } messages_;
  cNoCombatResultView noResults_;
  tScopedService<iFleetsDialog> scopedDialog_{fleetsDialogSlot(), dialog_};
  tScopedService<iGameMessages> scopedMessages_{gameMessagesSlot(), messages_};
  tScopedService<iCombatResultView> scopedResults_{combatResultViewSlot(), noResults_};
};

class NavalGame : public BattleGame {
 public:
  NavalGame() : BattleGame(8, 8) {
    game().temp.currentCountry = &country(1);
    game().setGameStateQuiet(GS_HUMAN_TURN);
    settings().delays[DELAY_HUMAN_COMBAT_RESULT].store(0.0f);
  }
  // The game owns the fleet; the returned pointer is taken before the move, which leaves f empty.
  // The name follows the id, so the first fleet of a game is the Fleet1 expected in the log.
  cFleet* fleet(int owner, int node) {
    auto f = std::make_unique<cFleet>();
    f->id = ++game().fleetIdCounter;
    f->ownerId = owner;
    f->seaNodeId = node;
    f->name = L"Fleet" + std::to_wstring(f->id);
    cFleet* raw = f.get();
    game().fleets.push_back(std::move(f));
    return raw;
  }
  // The game's ship list owns the ship and the fleet gets only a plain pointer. A null f leaves
  // the ship outside any fleet.
  cJednostkaMorska* ship(int owner, int type, cFleet* f) {
    auto s = std::make_unique<cJednostkaMorska>();
    s->setType(type);
    s->ownerId = owner;
    s->id = ++game().nextShipId;
    s->name = L"Ship" + std::to_wstring(s->id);
    s->hp = s->maxHp = 2;
    cJednostkaMorska* raw = s.get();
    if (f) f->addShip(raw);
    game().ships.push_back(std::move(s));
    return raw;
  }
  // Sets the bit and also enters the hex in the map's list of marked hexes; other highlight bits
  // stay as they are.
  void mark(int c, int r, uint32_t bit) {
    hex(c, r).highlight |= bit;
    map().listMarkedHex(&hex(c, r));
  }
};

}  // namespace

TEST(NavalActions, ShoreBombardmentFiresOnceOnAnEnemyUnit) {
  NavalGame g;
  cGra& game = g.game();
  const int zone = g.seaNode(SNK_SEA_ZONE, 5, 3, L"Channel");
  // The whole of column 5 becomes sea of the fleet's zone, which puts the target at (4, 3) on the
  // shore beside it.
  for (int r = 0; r < 8; ++r) g.water(5, r, zone);
  cFleet* f = g.fleet(1, zone);
  cJednostkaMorska* battleship = g.ship(1, UT_BATTLESHIP, f);
  cJednostkaMorska* submarine = g.ship(1, UT_SUBMARINE, f);
  battleship->battleFlags[0] = true;  // chosen in the fleets dialog: only chosen ships fire
  auto* target = g.land(2, 4, 3, UT_INFANTRY_DIVISION, 1, 100);
  FleetsDialogOnTop dialog(f, battleship);

  game.mapActionMode = 17;
  g.mark(4, 3, HL_FLEET_TARGET);
  // A queued draw fixes the die at 6, so the hit does not depend on chance.
  vh::queueRandomDraws({vhtest::drawFor(1, 6, 6)});
  game.clickHex(g.hex(4, 3), false);
  EXPECT_TRUE(navalLogHas(L"Player action: Shore bombardment / Fleet1 on (4, 3)"));
  EXPECT_GT(target->shoreBombardmentEffect, 0.0f);
  // Bombardment leaves a penalty on the unit but takes no strength points.
  EXPECT_EQ(target->strengthValue, 100);
  EXPECT_TRUE(battleship->shoreBombardmentDone);
  // The submarine was not chosen, yet its bombardment is used up too: the order counts for the
  // whole fleet.
  EXPECT_TRUE(submarine->shoreBombardmentDone);
  EXPECT_EQ(g.hex(4, 3).highlight & HL_FLEET_TARGET, 0u);
  EXPECT_EQ(FleetsDialogOnTop::state().refreshes, 1)
      << "no combat result dialog: the fleets dialog is refreshed";
  EXPECT_TRUE(FleetsDialogOnTop::state().reports.empty());
  EXPECT_EQ(game.mapActionMode, 0);
  EXPECT_EQ(game.lastCombatResult.kind, CK_SHORE_BOMBARDMENT);

  // The unit already carries a penalty: the fleet does not fire again.
  const float penalty = target->shoreBombardmentEffect;
  // The first shot reset the mode and cleared the mark, so both are set again before the second
  // click.
  game.mapActionMode = 17;
  g.mark(4, 3, HL_FLEET_TARGET);
  game.clickHex(g.hex(4, 3), false);
  EXPECT_EQ(target->shoreBombardmentEffect, penalty);
  ASSERT_EQ(FleetsDialogOnTop::state().reports.size(), 1u);
  EXPECT_EQ(FleetsDialogOnTop::state().reports[0], L"Shore bombardment|No unit was hit.");
  EXPECT_EQ(game.mapActionMode, 0);
}

TEST(NavalActions, UnloadingInAPortPutsTheUnitAshoreAndRemovesTheShip) {
  NavalGame g;
  cGra& game = g.game();
  g.city(2, 2, CT_PORT, L"Harbour");
  const int port = g.seaNode(SNK_PORT, 2, 2, L"Harbour");
  cFleet* f = g.fleet(1, port);
  cJednostkaMorska* transport = g.ship(1, UT_CARGO, f);
  // A plain pointer until seaTransportedUnits takes ownership below. Cargo and ship must point at
  // each other, as both links are set by hand here.
  auto* cargo = new cJednostkaLadowa();
  cargo->setType(UT_INFANTRY_DIVISION);
  cargo->ownerId = 1;
  cargo->name = L"Rifles";
  cargo->transporter = transport;
  transport->carriedUnit = cargo;
  game.seaTransportedUnits.emplace_back(cargo);
  // Starting from 10, the 15 expected after the landing means this division gives back 5 points.
  g.country(1).seaTransportPoints = 10;
  FleetsDialogOnTop dialog(f, transport);

  game.mapActionMode = 16;
  g.mark(2, 3, HL_DEPLOY);
  game.clickHex(g.hex(2, 3), false);
  EXPECT_TRUE(navalLogHas(L"Player action: Unload / Rifles to (2, 3)"));
  EXPECT_EQ(g.hex(2, 3).unit, cargo);
  EXPECT_EQ(cargo->transporter, nullptr);
  EXPECT_EQ(cargo->spottedLevel, SL_FULL);
  EXPECT_EQ(g.country(1).seaTransportPoints, 15) << "the cargo's transport points come back";
  // The emptied ship is deleted, and its fleet with it, so transport and f must not be
  // dereferenced after the click.
  EXPECT_TRUE(game.ships.empty());
  EXPECT_TRUE(game.fleets.empty());
  EXPECT_TRUE(game.seaTransportedUnits.empty());
  // The same object has moved from the transported units to the land units, so cargo remains
  // valid.
  EXPECT_EQ(game.landUnits.back().get(), cargo);
  EXPECT_EQ(game.mapActionMode, 0);
}

TEST(NavalActions, DeployingAShipPutsItIntoAFleetAtThePort) {
  NavalGame g;
  cGra& game = g.game();
  const int port = g.seaNode(SNK_PORT, 2, 2, L"Harbour");
  // The clicked hex is not the port's own; this marker ties it to the port's node.
  g.hex(3, 2).seaNodeMarker = static_cast<uint16_t>(port);
  // Built by hand because the ship helper would put it among the ships in play instead of the
  // reserve.
  auto s = std::make_unique<cJednostkaMorska>();
  s->setType(UT_CRUISER);
  s->ownerId = 1;
  s->id = ++game.nextShipId;
  s->name = L"Reserve";
  s->inReserve = true;
  cJednostkaMorska* ship = s.get();
  game.navalReserve.push_back(std::move(s));
  // A local struct's method cannot use the function's automatic variables, hence the static. It is
  // assigned separately because a static initializer runs only once.
  static cUnit* chosen = nullptr;
  chosen = ship;
  struct Units : iUnitsDialog {
    cUnit* chosenReserveUnit() override { return chosen; }
  } units;
  cNoFleetsDialog noFleets;
  cNoGamePanels noPanels;
  {
    tScopedService<iUnitsDialog> scopedUnits(unitsDialogSlot(), units);
    tScopedService<iFleetsDialog> scopedFleets(fleetsDialogSlot(), noFleets);
    tScopedService<iGamePanels> scopedPanels(gamePanelsSlot(), noPanels);
    game.mapActionMode = 3;
    g.mark(3, 2, HL_DEPLOY);
    game.clickHex(g.hex(3, 2), false);
  }
  EXPECT_TRUE(navalLogHas(L"Player action: Deploy / Reserve on (3, 2)"));
  // The game had no fleets before the click, so the order itself must have created this one.
  ASSERT_NE(ship->fleet, nullptr);
  EXPECT_EQ(ship->fleet->seaNodeId, port);
  EXPECT_FALSE(ship->fleet->hasMoved);
  EXPECT_FALSE(ship->inReserve);
  EXPECT_TRUE(game.navalReserve.empty());
  EXPECT_EQ(game.mapActionMode, 0);
}

// Picking a convoy's departure port on the map marks the ports it can sail to, the departure
// itself left out, and waits for the destination.
TEST(NavalActions, ConvoyDepartureMarksTheDestinationPorts) {
  NavalGame g;
  cGra& game = g.game();
  struct Stack : cNoModalStack {
    bool hasTopDialog() override { return true; }
  } stack;
  struct Convoys : cNoConvoysDialog {
    int departure = 0;
    void setConvoyDeparture(int node) override { departure = node; }
  } convoysDialog;
  tScopedService<iModalStack> scopedStack(modalStackSlot(), stack);
  tScopedService<iConvoysDialog> scopedConvoys(convoysDialogSlot(), convoysDialog);
  const int& departure = convoysDialog.departure;
  const int from = g.seaNode(SNK_PORT, 0, 0, L"P1");
  const int to = g.seaNode(SNK_PORT, 0, 6, L"P2");
  for (auto [c, r] : {std::pair{0, 0}, std::pair{0, 6}}) {
    g.city(c, r, CT_PORT);
    g.hex(c, r).controllerId = 1;
  }
  // The departure node is expected to come from this marker on the clicked hex.
  g.hex(0, 0).seaNodeMarker = from;
  game.mapActionMode = 14;
  // The departure starts out marked, so the later check proves that the click removes its mark,
  // not merely that none was added.
  g.mark(0, 0, HL_ROUTE);
  game.clickHex(g.hex(0, 0), false);
  EXPECT_EQ(departure, from);
  EXPECT_NE(g.hex(0, 6).highlight & HL_ROUTE, 0u) << "the other port, node " << to;
  EXPECT_EQ(g.hex(0, 0).highlight & HL_ROUTE, 0u) << "not the departure";
  EXPECT_EQ(game.mapActionMode, 15);
}
