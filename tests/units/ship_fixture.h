#pragma once
// A live model for the ships' rules: the unit fixture with round naval constants, a host that
// keeps the reports, captions and waits the rules hand to the game, and a chain of sea zones
// ending in a port.
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "unit_fixture.h"
#include "world/report.h"

namespace vhtest {

// The game's report list, captions, waits and turn counter for a model of the unit tests.
struct ReportHost : vh::iModelHost {
  int getGameState() const override { return 0; }
  void setGameState(int) override {}
  void hostAddReport(vh::sReport& r) override { reports.push_back(r); }
  void hostAddCaption(std::wstring_view style, std::wstring_view text, const vh::cUnit* unit, int col,
                      int row, float delayMs) override {
    captions.push_back({std::wstring(style), std::wstring(text), unit, col, row, delayMs});
  }
  void hostWaitBeforeAiAction() override { ++waitsBefore; }
  void hostWaitAfterAiAction() override { ++waitsAfter; }
  int hostTurn() const override { return turn; }

  struct Caption {
    std::wstring style, text;
    const vh::cUnit* unit;
    int col, row;
    float delay;
  };
  std::vector<vh::sReport> reports;
  std::vector<Caption> captions;
  int waitsBefore = 0, waitsAfter = 0;
  int turn = 0;
};

// Round constants for the ships: damage 1..2, convoy losses 0..3, detection 200, surprise
// chances 100 and 75 per mille, long cruise after 10 (regular) or 20 (raiders) turns, free
// port distance 1 (regular) or 2 (raiders), penalties 0.5 and 0.1.
class ShipWorld : public UnitWorld {
 public:
  ShipWorld() {
    using namespace vh;
    for (int t = 0; t < 6; ++t) {
      setInt(kSlot_MinimalDamageDealtByNavalUnits_UnitType40 + t, 1);
      setInt(kSlot_MaximalDamageDealtByNavalUnits_UnitType40 + t, 2);
      setInt(kSlot_ConvoysInterception_MinimalDestroyedSTPUnitType40 + 2 * t, 0);
      setInt(kSlot_ConvoysInterception_MaximalDestroyedSTPUnitType40 + 2 * t, 3);
      setInt(kSlot_DetectingAbilityOfNavalUnits_UnitType40 + t, 200);
    }
    setInt(kSlot_ChanceOfSurpriseAttack_UnitType40, 100);
    setInt(kSlot_ChanceOfSurpriseAttack_UnitType43, 75);
    setInt(kSlot_NavalUnit_TimeOnSeaPenalties_TurnsWithoutPenalty_InRegularFleet, 10);
    setInt(kSlot_NavalUnit_TimeOnSeaPenalties_TurnsWithoutPenalty_InRaiderFleet, 20);
    setInt(kSlot_NavalUnit_DistanceFromPortPenalties_DistanceWithoutPenalty_InRegularFleet, 1);
    setInt(kSlot_NavalUnit_DistanceFromPortPenalties_DistanceWithoutPenalty_InRaiderFleet, 2);
    setReal(kSlot_NavalUnit_TimeOnSeaPenalties_HitChanceInSeaBattlePenalty, 0.5f);
    setReal(kSlot_NavalUnit_TimeOnSeaPenalties_DetectingAbilityPenalty, 0.5f);
    setReal(kSlot_NavalUnit_DistanceFromPortPenalties_HitChanceInSeaBattlePenaltyPerSeaZone, 0.1f);
    setReal(kSlot_NavalUnit_DistanceFromPortPenalties_DetectingAbilityPenaltyPerSeaZone, 0.1f);
    setReal(kSlot_CarrierAirStrike_MinimumHealthPercentage, 30.0f);
    setInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack, 3);
    for (auto& c : model().countries) {
      c->setTechLevel(TB_NAVY, 1);
      c->setTechLevel(TB_SUBMARINES, 1);
      c->setTechLevel(TB_AIRCRAFT, 1);
    }
    model().setHost(&host);
    vh::clearQueuedRandomDraws();
  }
  ~ShipWorld() {
    vh::clearQueuedRandomDraws();
    model().setHost(nullptr);
  }
  void setReal(int slot, float v) {
    model().consts.setReal(slot, v);
    for (auto& c : model().countries) c->consts.setReal(slot, v);
  }
  void war(int a, int b) {
    model().relations.setWar(a, b, true);
    model().relations.setWar(b, a, true);
  }
  // Sea zones first..first+n-1 in a chain, the last linked to a port on hex (0, 0), which
  // country 1 holds. Nodes are named "Node<ID>". Returns the first zone.
  int zoneChain(int n) {
    int first = seaNode(vh::SNK_SEA_ZONE);
    for (int i = 1; i < n; ++i) seaNode(vh::SNK_SEA_ZONE);
    int port = seaNode(vh::SNK_PORT);
    for (int id = first; id < port; ++id) {
      model().seaGraph.getNode(id)->links.push_back({id + 1, -1, -1});
      model().seaGraph.getNode(id + 1)->links.push_back({id, -1, -1});
    }
    for (int id = first; id <= port; ++id) model().seaGraph.getNode(id)->name = L"Node" + std::to_wstring(id);
    return first;
  }

  ReportHost host;
};

}  // namespace vhtest
