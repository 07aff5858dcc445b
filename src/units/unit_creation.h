#pragma once
// New units made outside a purchase (the event script): each is built whole and put into the
// one list of the live model that play keeps such a unit in, so that the turn, the panels and
// the saved game see it exactly as a unit that got there by play.
#include <string>

namespace vh {

class cFleet;
class cJednostkaLadowa;
class cJednostkaLotnicza;
class cJednostkaMorska;
class cMulberry;

// What a new land or air unit is made of. experience -1 keeps the constructed value.
struct sNewUnit {
  int ownerId = 0;
  int type = 0;
  int level = 1;
  int strength = 100;
  int experience = -1;
  std::wstring name;
  int spottedLevel = 6;  // eSpottedLevel while it is off the map
};

// A land unit of types 0..6 onto a free land hex of the map (seen level 0), or null when the
// hex is outside the map, water or holds a unit.
cJednostkaLadowa* addLandUnitToMap(const sNewUnit& unit, int column, int row);
// A land unit into the land and air reserve pool.
cJednostkaLadowa* addLandUnitToReserve(const sNewUnit& unit);
// An air unit onto a free land hex, else (occupied, water, outside) into the reserve pool.
cJednostkaLotnicza* addAirUnit(const sNewUnit& unit, int column, int row);
// A ship of types 40..45 in the naval reserve with the next ship ID; hp -1 (or above the
// type's maximum) gives the owner's maximum. kind is an eNavalKind.
cJednostkaMorska* addReserveShip(int ownerId, int type, int kind, int hp, const std::wstring& name);
// A land unit aboard a new transport (type 44 cargo or 45 amphibious) at the node: the ship in
// the ship list and in the fleet, the unit in the carried list of its ship's kind. fleet null
// makes a new fleet at the node ("new_transporter_fleet_#%i"); the created or given fleet is
// returned through outFleet.
cJednostkaLadowa* addLandUnitOnNewTransport(const sNewUnit& unit, int seaNodeId, int shipType, cFleet* fleet,
                                            cFleet** outFleet);
// An artificial harbour of the owner on a free coastal land hex; null otherwise.
cMulberry* addMulberry(int ownerId, int column, int row, const std::wstring& name);

}  // namespace vh
