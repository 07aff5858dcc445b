// City defence cases: the garrisons each city needs (an infantry corps or division), the infantry
// sent to them, and the front duty of every other own land unit.
#include <algorithm>
#include <climits>

#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

struct sAICityCase {
  cCity* city = nullptr;
  int wantsCorps = 0;
  bool rightUnitPresent = false;
  bool wrongUnitPresent = false;
};

struct sPick {
  cJednostkaLadowa* unit = nullptr;
  int hops = INT_MAX;
  int distance = INT_MAX;
};

bool friendlyTo(int controller, int me) {
  return controller != 0 && (controller == me || countryAlliedWith(me, controller));
}

// The nearer pick: fewer hops, then a distance not greater.
bool closerOrEqual(const sPick& a, const sPick& b) {
  return a.hops < b.hops || (a.hops == b.hops && a.distance <= b.distance);
}

}  // namespace

void cCountryAI::assignCityCases() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  cMap& map = *game->map;
  const int me = country->id;
  const auto& nodes = game->citiesDiagram.nodes;
  logLine(L"bu bu 1");
  std::vector<sAICityCase> cases;
  logLine(L"bu bu 2");
  logLine(L"bu bu 3");
  buildUnitLists();
  cWorkerStep step;
  cityAssignedStrength.assign(game->cities.size(), 0.0f);
  if (cityCapturable.size() != game->cities.size()) cityCapturable.assign(game->cities.size(), true);
  for (cJednostkaLadowa* u : ownLandUnits) {
    if (u->aiOrder == AIO_CAPTURE) {
      u->aiOrder = AIO_GARRISON_BACKUP;
    } else if (keepsOrderAcrossTurns(u->aiOrder)) {
      // A sea transport or invasion takes several turns: its units keep their march and wait.
    } else {
      u->aiOrder = AIO_NONE;
      u->aiTargetCol = u->aiTargetRow = -1;
      u->aiUltimateTargetCol = u->aiUltimateTargetRow = -1;
    }
  }
  for (cCity* c : pointers(game->cities)) {
    if (c->type == CT_RESOURCES || !map.isInside(c->col, c->row)) continue;
    const cUnit* there = map.getHex(c->col, c->row)->unit;
    if (there && there->ownerId != me) continue;
    const int ctl = c->getControllerId();
    const bool mine = ctl == me;
    int wants = -1;
    if (mine && c->getOriginalOwnerId() == me && (c->type == CT_SUPPLY || c->type == CT_SUPPLY_PORT))
      wants = 1;
    else if (mine && (isCityOnFrontInState(c, FS_THREATENED) || isCityOnFrontInState(c, FS_CRITICAL)))
      wants = 1;
    else if (mine && (c->type == CT_SUPPLY_PORT || c->type == CT_PORT))
      wants = 0;
    else if (mine && c->getOriginalOwnerId() != me && c->victoryPoints > 0)
      wants = 0;
    else if (mine && isCityOnFrontInState(c, FS_SAFE))
      wants = 0;
    else if (country->isCityInAiList(c))
      wants = 0;
    if (wants >= 0) cases.push_back({c, wants, false, false});
  }

  logLine(L"bu bu 4");
  for (sAICityCase& k : cases) {
    logLine(L"Sprawdzam miasto %s ", k.city->name);
    auto* u = dynamic_cast<cJednostkaLadowa*>(map.getHex(k.city->col, k.city->row)->unit);
    if (!u) continue;
    logLine(L" Miasto ma jednostke %s", u->name);
    if (u->ownerId != me || (u->type != UT_INFANTRY_DIVISION && u->type != UT_INFANTRY_CORPS)) continue;
    if (keepsOrderAcrossTurns(u->aiOrder)) continue;  // waiting for its ship, not a garrison
    if (u->isCorps() == (k.wantsCorps == 1)) {
      u->giveAiOrder(AIO_GARRISON, k.city->col, k.city->row, 0);
      k.rightUnitPresent = true;
    } else {
      u->giveAiOrder(AIO_GARRISON_BACKUP, k.city->col, k.city->row, 0);
      k.wrongUnitPresent = true;
    }
  }
  std::erase_if(cases, [](const sAICityCase& k) { return k.rightUnitPresent; });

  logLine(L"bu bu 5");
  for (sAICityCase& k : cases) {
    sPick division, corps;
    const cCity* city = k.city;
    for (cJednostkaLadowa* u : ownLandUnits) {
      if (u->aiOrder != AIO_NONE) continue;
      if (u->type != UT_INFANTRY_DIVISION && u->type != UT_INFANTRY_CORPS) continue;
      if (!game->strategicMoves.canMoveStrategically(u, city)) continue;
      const cCity* region = u->getRegionCity();
      if (!region) continue;
      int hops = city->landDistanceTo(*region);
      if (hops == -1) continue;
      sPick p{u, hops, hexDistance(u->col, u->row, city->col, city->row)};
      sPick& slot = u->type == UT_INFANTRY_DIVISION ? division : corps;
      if (!slot.unit || p.hops < slot.hops || (p.hops == slot.hops && p.distance < slot.distance)) slot = p;
    }
    sPick& wanted = k.wantsCorps ? corps : division;
    sPick& other = k.wantsCorps ? division : corps;
    if (!wanted.unit && !other.unit) continue;
    if (!wanted.unit || !other.unit) {
      sPick& only = wanted.unit ? wanted : other;
      only.unit->giveAiOrder(AIO_GARRISON, city->col, city->row, only.hops);
      continue;
    }
    wanted.unit->giveAiOrder(AIO_GARRISON, city->col, city->row, wanted.hops);
    if (closerOrEqual(wanted, other)) continue;
    wanted.unit->computeMovementRange(true);
    if (!wanted.unit->isInMoveRange(city->col, city->row) && !k.wrongUnitPresent)
      other.unit->giveAiOrder(AIO_GARRISON_BACKUP, city->col, city->row, other.hops);
  }

  logLine(L"bu bu 6");
  const int maxOnFront = country->aiData.MaxUnitCountOnFront;
  auto strengthOf = [&](const cCity* c) {
    int i = cityIndex(c);
    return i >= 0 && i < static_cast<int>(cityAssignedStrength.size())
               ? cityAssignedStrength[static_cast<size_t>(i)]
               : 0.0f;
  };
  auto capturable = [&](const cCity* c) {
    int i = cityIndex(c);
    return i >= 0 && i < static_cast<int>(cityCapturable.size()) && cityCapturable[static_cast<size_t>(i)];
  };
  auto nodeCity = [&](int n) -> cCity* {
    return n >= 0 && n < static_cast<int>(nodes.size()) ? nodes[static_cast<size_t>(n)].city : nullptr;
  };
  auto ownUnitsAt = [&](int n) {
    return n >= 0 && n < static_cast<int>(nodeForces.size()) ? nodeForces[static_cast<size_t>(n)].ownUnitCount
                                                             : 0;
  };
  for (cJednostkaLadowa* u : ownLandUnits) {
    if (u->aiOrder != AIO_NONE) continue;
    cCity* region = u->getRegionCity();
    const int n = region ? region->diagramNode : -1;
    const bool validNode = n >= 0 && n < static_cast<int>(nodes.size());
    if (region && validNode && isCityOnFrontInState(region, FS_SAFE)) {
      float best = 1000000000.0f;
      cCity* target = nullptr;
      auto consider = [&](int m) {
        cCity* t = nodeCity(m);
        if (!t || !capturable(t) || !countriesAtWar(t->getControllerId(), me)) return;
        if (!(strengthOf(t) < best) || ownUnitsAt(m) > maxOnFront) return;
        target = t;
        best = strengthOf(t);
      };
      for (const sCityLink& l : nodes[static_cast<size_t>(n)].links)
        if (l.kind == CL_LAND) consider(l.target);
      consider(n);
      if (!target)
        for (const sCityLink& l : nodes[static_cast<size_t>(n)].links) {
          if (l.target < 0 || l.target >= static_cast<int>(nodes.size())) continue;
          for (const sCityLink& l2 : nodes[static_cast<size_t>(l.target)].links)
            if (l2.kind == CL_LAND) consider(l2.target);
        }
      if (!target) {
        u->aiOrder = AIO_SAFE_FRONT;
        continue;
      }
      u->aiOrder = AIO_ADVANCE;
      u->aiTargetCol = target->col;
      u->aiTargetRow = target->row;
      if (int i = cityIndex(target); i >= 0 && i < static_cast<int>(cityAssignedStrength.size()))
        cityAssignedStrength[static_cast<size_t>(i)] += u->getEffectiveStrength();
      continue;
    }
    if (region && validNode &&
        (isCityOnFrontInState(region, FS_THREATENED) || isCityOnFrontInState(region, FS_CRITICAL))) {
      int best = INT_MAX;
      for (const sCityLink& l : nodes[static_cast<size_t>(n)].links) {
        cCity* t = l.kind == CL_LAND ? nodeCity(l.target) : nullptr;
        if (!t || !friendlyTo(t->getControllerId(), me)) continue;
        int d = hexDistance(u->col, u->row, t->col, t->row);
        if (d <= best && isCityOnAnyFront(t)) {
          u->aiOrder = AIO_DEFENCE_LINE;
          u->aiTargetCol = t->col;
          u->aiTargetRow = t->row;
          best = d;
        }
      }
      if (hexDistance(u->col, u->row, region->col, region->row) < best &&
          friendlyTo(region->getControllerId(), me)) {
        u->aiOrder = AIO_DEFENCE_LINE;
        u->aiTargetCol = region->col;
        u->aiTargetRow = region->row;
      }
      continue;
    }
    if (!region) {
      logLine(L"ERROR: Jednostka %s nieprzyporz\u0105dkowana do \u017cadnego przypadku!", u->name);
      continue;
    }
    if (cCity* f = findBestFrontCityForUnit(u))
      u->giveAiOrder(AIO_TO_FRONT, f->col, f->row, region->landDistanceTo(*f));
    else
      u->giveAiOrder(AIO_IDLE, -1, -1, -1);
  }
  logLine(L"bu bu 7");
}

}  // namespace vh
