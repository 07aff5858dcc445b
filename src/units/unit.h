#pragma once
// The unit classes. Only the members the map's rules read exist so far; the class tree is
// the one the whole unit subsystem grows on.
#include <cstdint>
#include <string>
#include <vector>

namespace vh {

class cCountry;
class cFleet;

// A commander: what the fleets read of one (its ID and skill).
class cCommander {
 public:
  int id = -1;
  int skill = 0;
  std::wstring name;
};

enum eUnitCategory : int {
  UC_LAND = 0,
  UC_AIR = 1,
  UC_NAVAL = 2,
};

enum eUnitType : int {
  UT_INFANTRY = 0,
  UT_MOTORIZED = 1,
  UT_MECHANIZED = 2,
  UT_ARTILLERY = 3,
  UT_ARMOR = 4,
  UT_HEAVY_ARMOR = 5,
  UT_PARATROOPERS = 6,
  UT_FIGHTER = 20,
  UT_TACTICAL_BOMBER = 21,
  UT_STRATEGIC_BOMBER = 22,
  UT_AIRCRAFT_CARRIER = 40,
  UT_MULBERRY = 60,
  UT_FIRST_SHIP = 40,  // ships are types 40..45
  UT_LAST_SHIP = 45,
  UT_NONE = 99,
};

// A hex the unit can reach: the direction from it to the hex through which it is reached,
// and the action points needed to get there.
struct sRangeEntry {
  int column;
  int row;
  int direction;
  int cost;
};

class cUnit {
 public:
  virtual ~cUnit() = default;

  cCountry* getCountry() const;  // the owner's country
  bool isOnMap() const { return !inReserve && col >= 0 && row >= 0; }

  int category = UC_LAND;
  int type = UT_NONE;
  std::wstring name;
  int ownerId = -1;
  cCommander* commander = nullptr;
  int commanderInRangeId = -1;
  int id = -1;
  int col = -1;
  int row = -1;
  bool inReserve = false;
  int spottedLevel = 2;
  int experience = 0;
  std::vector<sRangeEntry> movementRange;  // filled by the unit's range operation before a move
};

// A land or air unit.
class cJednostka : public cUnit {
 public:
  // Leaves the map hex and joins the country's reserve pool.
  virtual int moveToReserve() = 0;
  virtual float getStrength() const = 0;
  virtual float getEffectiveStrength() const = 0;

  int level = 1;
  int effectiveness = 100;
  int actionPoints = 0;
  int startingActionPoints = 0;
  int strengthValue = 100;

  void addActionPoints(int delta) { actionPoints += delta; }
  void setActionPoints(int points) { actionPoints = points; }
  void setStartingActionPoints(int points) { startingActionPoints = points; }
  int supplySourceColumn = -1;  // the hex the unit draws supply from, -1 for none
  int supplySourceRow = -1;
  int freezeTime = 0;            // a land unit with 1 or more is frozen
  int orderCode = 0;             // 6 a player's map move, 5 a computer move
  uint8_t adjacentMove = 0;      // a land unit without action points moved one hex
  uint8_t defendedThisTurn = 0;  // set by the land battle
  uint8_t attackedThisTurn = 0;
};

class cJednostkaLadowa : public cJednostka {
 public:
  cJednostkaLadowa() { category = UC_LAND; }
  int moveToReserve() override;
  // The strength of the unit's level comes with the unit types; until they exist the raw
  // strength value stands for it.
  float getStrength() const override { return static_cast<float>(strengthValue); }
  float getEffectiveStrength() const override { return getStrength() * effectiveness / 100.0f; }
};

// The artificial harbour: a land unit of type 60 that never moves.
class cMulberry : public cJednostkaLadowa {
 public:
  cMulberry() { type = UT_MULBERRY; }
  int remainingMonths = 0;
};

class cJednostkaLotnicza : public cJednostka {
 public:
  cJednostkaLotnicza() { category = UC_AIR; }
  int moveToReserve() override;
  float getStrength() const override { return static_cast<float>(strengthValue); }
  float getEffectiveStrength() const override { return static_cast<float>(strengthValue); }
  // The attack range in hexes: the type's basic range times the owner's aircraft multiplier.
  int getAttackRange() const;
};

// A ship: it always belongs to a fleet, which lies at a sea node.
class cJednostkaMorska : public cUnit {
 public:
  cJednostkaMorska() { category = UC_NAVAL; }

  int strengthPoints = 0;
  int maxStrengthPoints = 0;
  bool marked = false;       // selected for a split or a merge
  int assignedSeaZone = -1;  // set by the computer opponent
  bool shoreBombardmentDone = false;
  int fleetCommanderId = -1;  // the fleet's best commander when the ship has none of its own
  cFleet* fleet = nullptr;
  int level = 1;

  void addHp(int delta) { strengthPoints += delta; }
};

}  // namespace vh
