#pragma once
// A small game for sea battles: two blocs at war, one sea zone and helpers that make fleets
// and ships in it.
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "countries/country.h"
#include "game/reports.h"
#include "turn/sea_battle.h"
#include "turn_fixture.h"
#include "units/unit.h"
#include "world/fleet.h"

namespace vhtest {

using namespace vh;

// Country 1 leads the Allies and 3 the Axis, at war; 2 is an Allied member, 4 a neutral. One
// sea zone Z; the fleets made here lie in it.
struct SeaGame : TurnGame {
  int zone;
  SeaGame() : TurnGame(8, 8, 4) {
    alliance(1, AL_ALLIES_LEADER);
    alliance(2, AL_ALLIES);
    alliance(3, AL_AXIS_LEADER);
    war(1, 3);
    war(2, 3);
    for (int r = 0; r < 8; ++r) water(7, r, 1);
    zone = seaNode(SNK_SEA_ZONE, 7, 3, L"Z");
    // The combat values without the long-cruise penalties.
    for (const char* k : {"NavalUnit_TimeOnSeaPenalties/DetectingAbilityPenalty",
                          "NavalUnit_TimeOnSeaPenalties/HitChanceInSeaBattlePenalty",
                          "NavalUnit_DistanceFromPortPenalties/DetectingAbilityPenaltyPerSeaZone",
                          "NavalUnit_DistanceFromPortPenalties/HitChanceInSeaBattlePenaltyPerSeaZone"})
      setConst(k, "0");
  }
  ~SeaGame() {
    seaBattleShared() = {};
    clearQueuedRandomDraws();
  }
  cFleet* fleet(int owner, int formation = FF_REGULAR, bool active = true) {
    auto f = std::make_unique<cFleet>();
    f->id = static_cast<int>(game().fleets.size()) + 1;
    f->ownerId = owner;
    f->seaNodeId = zone;
    f->formation = formation;
    f->active = active;
    f->name = L"Fleet" + std::to_wstring(f->id);
    game().fleets.push_back(std::move(f));
    return game().fleets.back().get();
  }
  cJednostkaMorska* ship(cFleet* f, int type, int hp, const wchar_t* name = nullptr) {
    auto s = std::make_unique<cJednostkaMorska>();
    s->setType(type);
    s->id = ++game().nextShipId;
    s->ownerId = f->ownerId;
    s->hp = s->maxHp = hp;
    s->name = name ? name : L"Ship" + std::to_wstring(s->id);
    s->fleet = f;
    f->ships.push_back(s.get());
    game().ships.push_back(std::move(s));
    return game().ships.back().get();
  }
  // NavalBattle/ChanceForTurns[1] .. [5]
  void turnWeights(const std::vector<int>& w) {
    for (size_t i = 0; i < w.size(); ++i)
      setConst(("NavalBattle/ChanceForTurns[" + std::to_string(i + 1) + "]").c_str(),
               std::to_string(w[i]).c_str());
  }
  std::vector<sReport> reports(int country, int type) { return game().reports->filter(country, type); }
};

}  // namespace vhtest
