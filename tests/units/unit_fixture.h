/*
 * Builds a small game world in memory for unit tests to fill and query. Constructing a UnitWorld
 * resets the log, makes its model the current one and writes the rule constants before the
 * countries copy them, then lays out the map. The helpers create objects with new, hand them to
 * the model's lists and return plain pointers, which are good for as long as a list keeps the
 * object. A test sets what a helper leaves at its default, such as action points, before it calls
 * a rule.
 */
#pragma once
// A small live model for the unit rules: countries with plain rule constants, a map of land
// held by country 1, and helpers that put units, ships, fleets and commanders into the lists.
#include <memory>
#include <string>

#include "countries/country.h"
#include "test_util.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model.h"

namespace vhtest {

// Rule constants with round numbers: full supply keeps 100 % effectiveness and every action
// point; a land unit's maximum strength is 10 x level; it moves 4 + doctrine level hexes.
inline void plainUnitConsts(vh::sGameConsts& k) {
  using namespace vh;
  // A rule slot not set below reads 0, so a test that needs a cost or a build time sets it itself.
  k.words.fill(0);
  for (int s = 0; s < kSupplyLevels; ++s) k.setInt(ST_EFFECTIVITY + s, 100);
  k.setInt(kSlot_TurnsWithoustSupplyModifier_NoSupply, 3);
  k.setInt(kSlot_UnitConstraints_MaxUnitEffectiveness, -1);
  k.setInt(kSlot_Commander_EffectivenessBonusForSkill, 3);
  k.setInt(kSlot_Commander_EffectivenessBonusForEachExpPoint, 1);
  k.setInt(kSlot_Commander_InfluenceRange, 3);
  k.setInt(kSlot_Commander_MaximumEffectivityForIndirect, 60);
  k.setInt(kSlot_SupplyLevels_MaximumSupply, 10);
  k.setReal(kSlot_Mulberry_MulberryStrength, 4.0f);
  // Slots run by unit type, then by level: type 2 at level 3 sits at base + 2 + stride x 2 and
  // holds 30. Levels count from 1, doctrine levels from 0.
  for (int t = 0; t < 7; ++t) {
    for (int l = 1; l <= 5; ++l)
      k.setReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + t +
                    kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (l - 1),
                10.0f * static_cast<float>(l));
    for (int d = 0; d < 6; ++d)
      k.setInt(kSlot_MovementPointsForLandUnitOnWarfareLevels_UnitType0 + t +
                   kStride_MovementPointsForLandUnitOnWarfareLevels_UnitType0 * d,
               4 + d);
  }
  for (int t = 0; t < 3; ++t) {
    k.setInt(kSlot_BasicActionPointsForAirUnit_UnitType20 + t, 5 + t);
    k.setInt(kSlot_MaximumStrengthOfAirUnits_UnitType20 + t, 10 + t);
  }
}

class UnitWorld {
 public:
  explicit UnitWorld(int countries = 3, int width = 12, int height = 12) {
    resetLog(dir_);
    vh::setModel(&model_);
    plainUnitConsts(model_.consts);
    for (int i = 1; i <= countries; ++i) {
      auto c = std::make_unique<vh::cCountry>();
      c->id = i;
      c->name = L"Country" + std::to_wstring(i);
      c->consts = model_.consts;
      model_.countries.push_back(std::move(c));
    }
    model_.relations.reset(countries);
    model_.map = std::make_unique<vh::cMap>(width, height);
    for (int c = 0; c < width; ++c)
      for (int r = 0; r < height; ++r) {
        vh::sHex& h = *model_.map->getHex(c, r);
        h.terrain = vh::HT_PLAIN;
        h.controllerId = h.ownerId = h.originalOwnerId = 1;
      }
  }
  // The body runs before the members are destroyed, so the model is no longer the current one when
  // its units and cities go away.
  ~UnitWorld() { vh::setModel(nullptr); }

  vh::cModel& model() { return model_; }
  vh::cCountry& country(int id) { return *model_.country(id); }
  vh::sHex& hex(int c, int r) { return *model_.map->getHex(c, r); }
  // Sets a rule constant for every country and the global record.
  void setInt(int slot, int v) {
    // Countries hold their own copies, so writing only the global record would leave them with the
    // old value.
    model_.consts.setInt(slot, v);
    for (auto& c : model_.countries) c->consts.setInt(slot, v);
  }
  void setSupplyRow(vh::eSupplyTable table, int level, int v) { setInt(table + level, v); }

  template <class U = vh::cJednostkaLadowa>
  U* land(int owner, int c, int r, int type = vh::UT_INFANTRY_DIVISION) {
    auto* u = new U();
    u->setType(type);
    u->ownerId = owner;
    u->col = c;
    u->row = r;
    u->supply = 5;
    u->turnsWithoutSupply = 0;
    u->name = L"Land" + std::to_wstring(u->id);
    model_.landUnits.emplace_back(u);
    // A negative column keeps the unit off the map, in the list only. Otherwise it becomes the
    // hex's occupant with no check for an earlier one, so tests pick free hexes.
    if (c >= 0) hex(c, r).unit = u;
    return u;
  }
  vh::cJednostkaLotnicza* air(int owner, int c, int r, int type = vh::UT_FIGHTER) {
    auto* u = new vh::cJednostkaLotnicza();
    u->setType(type);
    u->ownerId = owner;
    u->col = c;
    u->row = r;
    u->supply = 5;
    u->name = L"Air" + std::to_wstring(u->id);
    model_.airUnits.emplace_back(u);
    if (c >= 0) hex(c, r).unit = u;
    return u;
  }
  vh::cFleet* fleet(int owner, int id, int node) {
    auto* f = new vh::cFleet();
    f->ownerId = owner;
    f->id = id;
    f->seaNodeId = node;
    f->name = L"Fleet" + std::to_wstring(id);
    model_.fleets.emplace_back(f);
    return f;
  }
  vh::cJednostkaMorska* ship(int owner, int type, vh::cFleet* f, int hp = 5) {
    auto* s = new vh::cJednostkaMorska();
    s->setType(type);
    s->ownerId = owner;
    s->id = ++model_.nextShipId;
    s->hp = s->maxHp = hp;
    s->name = L"Ship" + std::to_wstring(s->id);
    s->fleet = f;
    // The fleet gets a plain pointer besides the entry in model_.ships; a null fleet gives a ship
    // that belongs to none.
    if (f) f->ships.push_back(s);
    model_.ships.emplace_back(s);
    return s;
  }
  // A land unit aboard the ship, in the list of its ship's kind.
  vh::cJednostkaLadowa* aboard(vh::cJednostkaMorska* s) {
    auto* u = new vh::cJednostkaLadowa();
    u->setType(vh::UT_INFANTRY_DIVISION);
    u->ownerId = s->ownerId;
    u->name = L"Cargo" + std::to_wstring(u->id);
    // Ship and cargo point at each other and no hex is touched. carriedUnit has room for one unit,
    // so call this once per ship.
    u->transporter = s;
    s->carriedUnit = u;
    (s->type == vh::UT_AMPHIBIOUS ? model_.amphibiousUnits : model_.seaTransportedUnits).emplace_back(u);
    return u;
  }
  vh::cCommander* commander(int id, int countryId, int kind, int skill, int experience = 0) {
    auto* c = new vh::cCommander();
    c->id = id;
    c->countryId = countryId;
    c->kind = kind;
    c->skill = skill;
    c->experience = experience;
    c->name = L"General" + std::to_wstring(id);
    model_.commanders.emplace_back(c);
    return c;
  }
  int seaNode(int kind) {
    auto n = std::make_unique<vh::sWezelGrafuMorz>();
    n->id = model_.seaGraph.nodeCount() + 1;
    n->kind = kind;
    // The id is read before the move, because n is null afterwards. With no nodes yet, the first
    // id is 1.
    int id = n->id;
    model_.seaGraph.nodes.push_back(std::move(n));
    return id;
  }
  vh::cCity* city(int c, int r, int vp, float pp = 0.0f, int type = vh::CT_NORMAL) {
    auto* city = new vh::cCity();
    city->col = c;
    city->row = r;
    city->type = type;
    city->victoryPoints = vp;
    city->productionPoints = pp;
    city->name = L"City" + std::to_wstring(model_.cities.size() + 1);
    model_.cities.emplace_back(city);
    hex(c, r).city = city;
    return city;
  }
  // Owner and original owner stay as they were, which is country 1 after construction.
  void control(int c, int r, int controller) { hex(c, r).controllerId = static_cast<uint8_t>(controller); }

 private:
  TempDir dir_;
  vh::cModel model_;
};

}  // namespace vhtest
