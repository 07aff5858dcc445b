// A fleet's shore bombardment: the penalty it sets (replacing the old one), its share per ship
// and its reports, with exact dice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "countries/world.h"
#include "ship_fixture.h"
#include "world/combat_result.h"

using namespace vh;
using vhtest::drawFor;
using vhtest::ShipWorld;

namespace {

// Battleships destroy d strength points on a die of d, cruisers half that; full hit points 4;
// the share shrinks with the square root of the ship count; 10 % per navy level.
class BombardWorld : public ShipWorld {
 public:
  BombardWorld() {
    using namespace vh;
    // Slot offset d holds the loss for a die of d + 1. A die of 3 therefore reads offset 2: 3.0
    // points for a battleship and 1.5 for a cruiser.
    for (int d = 0; d < 6; ++d) {
      setReal(kSlot_ShoreBombardment_StrengthLossesByUnitType41ForDiceRolls + d, static_cast<float>(d + 1));
      setReal(kSlot_ShoreBombardment_StrengthLossesByUnitType42ForDiceRolls + d,
              static_cast<float>(d + 1) / 2);
    }
    setReal(kSlot_ShoreBombardment_EffectivenessReduction, 2.0f);
    // Offset l belongs to navy level l + 1, so level 1 multiplies by 10 and level 5 by 50, the two
    // ends that the table below uses.
    for (int l = 0; l < 5; ++l)
      setReal(kSlot_ShoreBombardment_EffectivityModifierOnLevels + l, 10.0f * static_cast<float>(l + 1));
    setInt(kSlot_MaximumStrengthOfNavalUnits_UnitType41, 4);
    setInt(kSlot_MaximumStrengthOfNavalUnits_UnitType42, 4);
    // Without this war bombardShore would refuse the target. Country 3 is left out of it, which
    // the last test relies on.
    war(1, 2);
    fleet_ = fleet(1, 1, zoneChain(1));
    fleet_->name = L"Home Fleet";
    target_ = land(2, 4, 4);
    target_->level = 2;  // strength 20
    target_->name = L"Coast";
    // Bombardment leaves this value alone and stores its penalty apart, in shoreBombardmentEffect.
    target_->effectiveness = 100;
  }
  cFleet* fleet_;
  cJednostkaLadowa* target_;
};

}  // namespace

TEST(ShoreBombardmentTest, PenaltyFromTheShipsShares) {
  struct Case {
    const char* what;
    std::vector<int> battleshipHp, cruiserHp;  // full hit points 4
    int die;
    int navy;
    int level;  // of the unit: strength 10 x level
    float oldPenalty;
    float penalty;  // modifier x 0.01 x loss / strength x 100
  };
  const Case cases[] = {
      {"one battleship", {4}, {}, 3, 1, 2, 0.0f, 1.5f},                        // 3 x 1 x 1 = 3; 10 x 3 / 20
      {"four battleships count half", {4, 4, 4, 4}, {}, 3, 1, 2, 0.0f, 3.0f},  // 4 x 3 x 0.5 = 6
      {"a damaged ship", {2}, {}, 6, 1, 2, 0.0f, 1.5f},                        // 6 x 1 x 0.5 = 3
      {"cruisers", {}, {4, 4, 4, 4}, 4, 2, 2, 0.0f, 4.0f},                     // 4 x 2 x 0.5 = 4; 20 x 4 / 20
      {"replaced, not added", {4}, {}, 3, 1, 2, 25.0f, 1.5f},
      {"capped at the strength", {4, 4, 4, 4}, {}, 6, 5, 1, 0.0f, 50.0f},  // 12 > 10; 50 x 10 / 10
      {"only carriers", {}, {}, 6, 1, 2, 7.0f, 0.0f},
  };
  // Each row gets a new world, because a penalty or a shoreBombardmentDone flag left from the row
  // before would change the result.
  for (const Case& c : cases) {
    BombardWorld w;
    w.country(1).setTechLevel(TB_NAVY, c.navy);
    w.target_->level = c.level;
    // The carrier sails in each row but adds no loss. It doesn't count as a ship in the share
    // either: with one battleship the factor stays 1, not 1 / sqrt(2).
    w.ship(1, UT_AIRCRAFT_CARRIER, w.fleet_, 4);
    // The ship is created with 4 points and damaged afterwards, so its share is hp over the full
    // 4. Two points give 2 / 4 = 0.5, and a die of 6 destroys 3.
    for (int hp : c.battleshipHp) w.ship(1, UT_BATTLESHIP, w.fleet_, 4)->hp = hp;
    for (int hp : c.cruiserHp) w.ship(1, UT_CRUISER, w.fleet_, 4)->hp = hp;
    w.target_->shoreBombardmentEffect = c.oldPenalty;
    // The second draw is a marker. If the fleet rolled once per ship, the marker would be used up
    // and the rawRandom check below would fail. The die is rolled even when there are only
    // carriers.
    vh::queueRandomDraws({drawFor(1, 6, c.die), 4242});
    sCombatResult result;
    w.target_->sufferShoreBombardment(w.fleet_, &result, true);
    EXPECT_EQ(vh::rawRandom(), 4242) << c.what << ": one die for the whole fleet";
    EXPECT_NEAR(w.target_->shoreBombardmentEffect, c.penalty, 1e-4) << c.what;
    EXPECT_EQ(w.target_->strengthValue, 100) << c.what << ": no strength is lost";
    EXPECT_EQ(result.kind, CK_SHORE_BOMBARDMENT);
    EXPECT_EQ(result.attackerCountryId, 1);
    EXPECT_EQ(result.defenderCountryId, 2);
    EXPECT_FALSE(result.defenderDestroyed);
    // Called directly, sufferShoreBombardment sets the flag just on the ships whose guns count, so
    // the carrier stays unmarked here. bombardShore goes further and marks the whole fleet.
    for (cJednostkaMorska* s : w.fleet_->ships)
      EXPECT_EQ(s->shoreBombardmentDone, s->type == UT_BATTLESHIP || s->type == UT_CRUISER) << c.what;
    // The attacker's report comes first and the defender's second; the indexes below depend on
    // that order. The row with only carriers sends both too, with a penalty of 0.
    ASSERT_EQ(w.host.reports.size(), 2u) << c.what << ": reports even without a loss";
    EXPECT_EQ(w.host.reports[0].type, RT_SHORE_BOMBARDMENT);
    EXPECT_EQ(w.host.reports[0].countryId, 1);
    EXPECT_EQ(w.host.reports[1].type, RT_SHORE_BOMBARDMENT_DEFENCE);
    EXPECT_EQ(w.host.reports[1].countryId, 2);
    EXPECT_EQ(w.host.reports[0].col, 4);
    EXPECT_EQ(w.host.reports[1].row, 4);
  }
}

TEST(ShoreBombardmentTest, OnlyMarkedShipsThatHaveNotFiredTakePartUnlessAllAreAsked) {
  BombardWorld w;
  cJednostkaMorska* marked = w.ship(1, UT_BATTLESHIP, w.fleet_, 4);
  cJednostkaMorska* unmarked = w.ship(1, UT_BATTLESHIP, w.fleet_, 4);
  cJednostkaMorska* fired = w.ship(1, UT_CRUISER, w.fleet_, 4);
  // With the last argument false, battleFlags[0] chooses the ships that take part. The cruiser is
  // marked as well but is left out because it has already fired.
  marked->battleFlags[0] = true;
  fired->battleFlags[0] = true;
  fired->shoreBombardmentDone = true;
  vh::queueRandomDraws({drawFor(1, 6, 3)});
  sCombatResult result;
  w.target_->sufferShoreBombardment(w.fleet_, &result, false);
  // One battleship with a die of 3 destroys 3 points: 10 x 3 / 20 = 1.5, the same as the first row
  // of the table above.
  EXPECT_NEAR(w.target_->shoreBombardmentEffect, 1.5f, 1e-4);
  EXPECT_TRUE(marked->shoreBombardmentDone);
  EXPECT_FALSE(unmarked->shoreBombardmentDone);
  // The list names just the ship that fired: the unmarked battleship and the cruiser that had
  // fired don't appear.
  EXPECT_EQ(result.attackerInfoText,
            L"Shore bombardment\n----------\n Fleet: Home Fleet\n Battleships:\n  Ship1\n  \n");
  EXPECT_EQ(w.host.reports[0].text,
            L"Shore bombardment: hex (4, 4)\n\nAttacked unit Coast (Country2) from sea with "
            L"Home Fleet\n\n");
  EXPECT_EQ(w.host.reports[1].text.rfind(
                L"Shore bombardment: hex (4, 4)\n\nUnit Coast was attacked from sea by Home "
                L"Fleet (Country1)\n\n",
                0),
            0u);
  // The defender's report is a heading followed by the result's defender text, so its tail must
  // equal that text exactly.
  EXPECT_EQ(w.host.reports[1].text.substr(w.host.reports[1].text.size() - result.defenderInfoText.size()),
            result.defenderInfoText);
  ASSERT_GE(w.host.captions.size(), 2u);
  EXPECT_EQ(w.host.captions[0].style, L"shore bombardment");
  // The penalty of 1.5 is displayed as a whole number with its fraction dropped.
  EXPECT_EQ(w.host.captions[1].text, L"-1%");
  EXPECT_EQ(w.host.captions[1].delay, 600.0f);
  EXPECT_EQ(w.host.waitsBefore, 1);
  EXPECT_EQ(w.host.waitsAfter, 1);
}

TEST(ShoreBombardmentTest, FleetFiresOnlyOnAnEnemyNotYetBombarded) {
  struct Case {
    const char* what;
    int owner;
    float penalty;
    bool fires;
  };
  const Case cases[] = {
      {"enemy", 2, 0.0f, true},
      {"already bombarded", 2, 3.0f, false},
      {"not at war", 3, 0.0f, false},
  };
  for (const Case& c : cases) {
    BombardWorld w;
    cJednostkaMorska* s = w.ship(1, UT_BATTLESHIP, w.fleet_, 4);
    cJednostkaMorska* sub = w.ship(1, UT_SUBMARINE, w.fleet_, 4);
    // The constructor gave the unit to country 2. Changing the owner here is enough to make it a
    // target that country 1 isn't at war with.
    w.target_->ownerId = c.owner;
    // A penalty above 0 is what marks a unit as already bombarded, so a second fleet can't replace
    // it through bombardShore, although sufferShoreBombardment itself would.
    w.target_->shoreBombardmentEffect = c.penalty;
    vh::queueRandomDraws({drawFor(1, 6, 1)});
    sCombatResult result;
    EXPECT_EQ(w.fleet_->bombardShore(&w.hex(4, 4), &result, true), c.fires) << c.what;
    EXPECT_EQ(s->shoreBombardmentDone, c.fires) << c.what;
    // The submarine adds nothing to the loss, yet it is marked once the fleet has fired. When the
    // fleet doesn't fire, no flag changes.
    EXPECT_EQ(sub->shoreBombardmentDone, c.fires) << c.what << ": every ship of the fleet has bombarded";
  }
  BombardWorld w;
  sCombatResult result;
  EXPECT_FALSE(w.fleet_->bombardShore(&w.hex(6, 6), &result, true)) << "an empty hex";
}
