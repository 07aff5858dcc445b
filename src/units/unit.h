#pragma once
// The unit classes: every piece on the map is one object of this tree. The game's model owns
// them in its lists; everything else refers to a unit by pointer while the game exists, or by
// its ID in the saved files.
//
//   cUnit                     root: type, owner, place, commander links
//   +- cJednostka             land or air unit: level, strength, effectiveness, action points
//   |  +- cJednostkaLadowa    land unit
//   |  |  +- cMulberry        artificial harbour (type 60), never moves
//   |  +- cJednostkaLotnicza  air unit
//   +- cJednostkaMorska       ship (deleted, killed and drawn through its own operations)
//
// The virtual operations keep the slot order of the class tree; each class overrides the slots
// that differ for it. Slots whose rules belong to the movement, upgrade, panel, drawing,
// splitting and air-strike rules answer neutrally until those rules exist (unit_pending.cpp).
#include <array>
#include <cstdint>
#include <memory>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "units/unit_composition.h"

namespace vh {

class cCity;
class cCommander;
class cCountry;
class cFleet;
class cJednostkaLadowa;
class cJednostkaMorska;

// Bounds a save's land units are read within and play keeps to, so that every save reads back.
// The effectiveness points a unit lost to shore bombardment and to air strikes in an impulse:
// shares of an effectiveness of some hundred points; a million either way is far beyond any and
// keeps the effectiveness worked out from them within an int.
inline constexpr int kMostStrikePenalty = 1000000;
// The effectiveness scripted events lend for the impulse, in percent: a million either way is far
// beyond any an event file gives; more saturates there.
inline constexpr int kMostEventsEffect = 1000000;
// A land unit's strength in percent of its full strength: play keeps it within 100; an event may
// make a unit of up to ten times that, and a save is read within it (0 or less is a dead unit).
inline constexpr int kMostLandStrength = 1000;

class cUnit;
struct sCombatResult;
struct sGameConsts;
struct sHex;
struct sMapPos;

enum eUnitCategory : int {
  UC_LAND = 0,
  UC_AIR = 1,
  UC_NAVAL = 2,
};

enum eUnitType : int {
  UT_INFANTRY_DIVISION = 0,
  UT_INFANTRY_CORPS = 1,
  UT_MECHANIZED_DIVISION = 2,
  UT_MECHANIZED_CORPS = 3,
  UT_ARMOURED_DIVISION = 4,
  UT_ARMOURED_CORPS = 5,
  UT_AIRBORNE_DIVISION = 6,
  UT_FIGHTER = 20,
  UT_TACTICAL_BOMBER = 21,
  UT_STRATEGIC_BOMBER = 22,
  UT_AIRCRAFT_CARRIER = 40,
  UT_BATTLESHIP = 41,
  UT_CRUISER = 42,
  UT_SUBMARINE = 43,
  UT_CARGO = 44,
  UT_AMPHIBIOUS = 45,
  UT_MULBERRY = 60,
  UT_FIRST_SHIP = 40,  // ships are types 40..45
  UT_LAST_SHIP = 45,
  UT_NONE = 99,
};

// The finer kind of a ship shown in texts; the naval-unit file stores it plus one (0 = none).
enum eNavalKind : int {
  NK_LIGHT_CARRIER = 0,
  NK_ESCORT_CARRIER = 1,
  NK_FLEET_CARRIER = 2,
  NK_SMALL_BATTLESHIP = 3,
  NK_BATTLECRUISER = 4,
  NK_SUPER_BATTLESHIP = 5,
  NK_HEAVY_CRUISER = 6,
  NK_LIGHT_CRUISER = 7,
  NK_AUXILIARY_CRUISER = 8,
  NK_COASTAL_SUBMARINE = 9,
  NK_LONG_RANGE_SUBMARINE = 10,
  NK_NONE = 11,
};
int navalKindFromFile(int stored);  // 0 -> 11, k -> k - 1
int navalKindToFile(int kind);      // 11 -> 0, k -> k + 1

// The category of a type code; -1 for a code that names no unit type.
int unitCategoryOfType(int type);

// A hex the unit can reach: the direction from it back toward the unit, and the action points
// needed to get there. The unit whose range it is comes last so that a record can be written
// as {column, row, direction, cost}.
struct sReachableHex {
  int column = 0;
  int row = 0;
  int direction = 0;
  int cost = 0;
  const cUnit* unit = nullptr;
};
// The direction of a range record whose path has not been asked for yet.
constexpr int kDirectionNotBuilt = -1;
struct sRangeSearch;

// A hex an air unit of the computer may rebase to, with what the computer weighs.
struct sRebaseCandidate {
  int column;
  int row;
  int distanceToEnemy;
  int enemiesInRange;
};

// What the computer opponent answers about a candidate rebase hex; the opponent implements it.
class iRebaseScorer {
 public:
  virtual ~iRebaseScorer() = default;
  virtual int distanceToNearestEnemyLandUnit(int column, int row) = 0;
  virtual int countEnemyLandUnitsInRange(int column, int row, int range) = 0;
};

// The answer of getTypeUpgrades: which target types may be chosen now.
struct sTypeUpgradeList {
  int32_t unitType = 0;
  int32_t availableCount = 0;
  int32_t unaffordableCount = 0;
  std::array<float, 99> missingPP{};
  std::array<bool, 100> allowed{};
};

// How well the other countries see a unit. The odd levels are short-lived (strikes, recon,
// naval detection) and the end of every impulse sets them to 0.
enum eSpottedLevel : int {
  SL_NOT_SEEN = 0,
  SL_FAR = 2,   // beyond two hexes, with advanced reconnaissance
  SL_NEAR = 4,  // two hexes, with advanced reconnaissance
  SL_SHORT_FULL = 5,
  SL_FULL = 6,
};

// The fog-of-war range in hexes (0: no fog of war): Gameplay/FogOfWar, or a play-by-e-mail
// game's own value.
int fogOfWarRange();
// The level a unit at hex distance d is seen at with advanced reconnaissance.
int spottedLevelAtDistance(int distance);
// Raises the levels of the listed units that the spotter sees within range; with record the
// sightings go into the spotter's country's record and a newly seen enemy is noted.
template <class T>
void spotUnitsInList(cUnit* spotter, const std::vector<std::unique_ptr<T>>& list, bool record, int range);

// The longest name a unit keeps, in characters.
inline constexpr size_t kUnitNameMax = 99;

// Units are copied whole (a split copies its unit) and never assigned or moved.
// The land units that carry a commander, in the land units' order.
std::vector<const cJednostkaLadowa*> commandedLandUnits();

class cUnit {  // NOLINT(cppcoreguidelines-special-member-functions)
 public:
  cUnit() = default;
  cUnit(const cUnit&) = default;
  cUnit& operator=(const cUnit&) = delete;
  // Units are deleted through their root by the lists that own them.
  virtual ~cUnit() = default;

  // --- slots 0 to 8
  virtual void updateCommanderInRange();  // 0
  // The same against a list of commandedLandUnits() made once for a pass over many units.
  void updateCommanderInRange(const std::vector<const cJednostkaLadowa*>& commanded);
  virtual bool tryIntercept(cUnit* interceptor, sCombatResult* result);        // 1
  virtual void updateEffectiveness() {}                                        // 2
  virtual int markDeploymentHexes(bool mark) = 0;                              // 3
  virtual int computeMovementRange(bool silent) = 0;                           // 4
  virtual void sufferAirStrike(sCombatResult*, cUnit* /*attacker*/, sHex*) {}  // 5
  // Removes the unit from the game; the object no longer exists afterwards.
  virtual void kill() {}                                      // 6
  virtual void getTypeUpgrades(sTypeUpgradeList& out) const;  // 7
  virtual bool canTypeUpgrade(std::wstring* hint) const;      // 8

  // --- plain operations
  void setName(std::wstring_view text);  // keeps at most kUnitNameMax characters
  // Stores the type and its category; an unknown code keeps the category and warns.
  void setType(int typeCode);
  cCountry* getCountry() const;  // the owner, null for an ID no country has
  bool isCorps() const {
    return type == UT_INFANTRY_CORPS || type == UT_MECHANIZED_CORPS || type == UT_ARMOURED_CORPS;
  }
  bool isOnMap() const { return !inReserve && col >= 0 && row >= 0; }
  int addExperience(int delta);  // clamped to 0..100; the new value
  // One-way attachment (event scripts); the two-way link is cCommander::assignUnit.
  void attachCommander(cCommander* c);
  cCommander* getCommanderInRange() const;
  void setCommanderInRangeId(const cCommander* c);
  float getCommanderInRangeBonus() const;
  int getDistanceToCommander() const;
  float getCommanderInfluenceFactor() const;
  // The ship's naval kind name, else the type's text.
  std::wstring getNavalKindName() const;
  // Commander rolls of air and naval combat (air_combat.cpp): the attached commander, else the
  // one in range; without either false and 0, and no draw.
  bool rollAvoidAirDamage() const;
  bool rollDoubleDamage() const;
  int getShipHitBonus() const;

  // --- spotting (unit_spotting.cpp)
  bool isFullySpotted() const { return spottedLevel == SL_SHORT_FULL || spottedLevel == SL_FULL; }
  // Raises this unit's level as the viewer (null: nobody) sees it from its own and allied units.
  void refreshSpottedLevel(const cCountry* viewer);
  // Discovers the hexes in range and spots the land and air units on the map; a move (moved)
  // records its sightings and notes a newly seen enemy.
  void spotAround(bool moved);

  // --- moves (unit_moves.cpp, unit_reserve.cpp)
  // An event's placement: onto a free hex of the map at once; nothing else changes.
  void placeAt(int column, int row);
  // An own or allied port on the unit's hex or next to it; (-1, -1) and false when none.
  bool findEmbarkPort(int* column, int* row) const;
  // A free neighbour the owner, an ally or an enemy of it controls (a retreat hex exists).
  bool hasFreeControlledNeighbour() const;
  // A water hex of the zone lies within RangesBasicValue/ShipsAirAttack of the unit.
  bool isSeaZoneInRange(int seaZoneId) const;
  // The city region the unit's hex belongs to; null off the map or outside every region.
  cCity* getRegionCity() const;
  // Brings the reserve unit onto a deployment hex. False, with a log line and nothing
  // changed, when no city next to the hex can supply it: the caller decides what follows.
  bool deployNear(int column, int row);
  // Type upgrades (unit_upgrades.cpp).
  float getTypeUpgradeCost(int targetType) const;
  int getTypeUpgradeBuildTime(int targetType) const;
  void upgradeType(int targetType);

  int category = UC_LAND;  // eUnitCategory, set by setType
  int type = UT_NONE;      // eUnitType
  std::wstring name;
  int ownerId = -1;
  cCommander* commander = nullptr;
  int commanderInRangeId = -1;
  int id = -1;
  int lineInFile = 0;  // the line of the file it was read from, for a load's messages; 0 when made in play
  int col = -1;
  int row = -1;
  bool inReserve = false;
  int spottedLevel = 2;  // eSpottedLevel
  int turnsWithoutSupply = 0;
  int availableInTurns = 0;
  int experience = 0;  // 0..100
};

// A land or air unit.
// Units are copied whole (a split copies its unit) and never assigned or moved.
class cJednostka : public cUnit {  // NOLINT(cppcoreguidelines-special-member-functions)
 public:
  cJednostka() = default;
  cJednostka(const cJednostka&) = default;
  ~cJednostka() override = default;  // slot 10

  void updateEffectiveness() override;  // 2: computeEffectiveness, then the cap

  virtual void typeUpgrade(int targetType) = 0;  // 9
  // 11 to 15: the supply rules store the source hex and level; the harbour ignores them.
  virtual void setSupplySourceX(int column) { supplySourceCol = column; }
  virtual void setSupplySourceY(int row) { supplySourceRow = row; }
  // Kept within the rows of the supply tables whatever the rules compute from a city's supply,
  // as the units' files read it back.
  virtual void setSupply(int level);
  virtual void addActionPoints(int delta) { actionPoints += delta; }
  virtual void setStartingActionPoints(int points) { startingActionPoints = points; }
  virtual void setActionPoints(int points) = 0;                           // 16
  virtual void resetActionPoints() = 0;                                   // 17
  virtual void getEffectivenessHint(std::wstring* out) const = 0;         // 18
  virtual float getStrength() const = 0;                                  // 19
  virtual int getStrengthValue() const = 0;                               // 20
  virtual int addStrengthValue(int delta) = 0;                            // 21
  virtual float getMaxStrength() const = 0;                               // 22
  virtual bool isInMoveRange(int column, int row) const = 0;              // 23
  virtual float getEffectiveStrength() const = 0;                         // 24
  virtual bool aiMoveToBestHex() = 0;                                     // 25
  virtual void Rysuj(float x, float y, float depth, int blinkPhase) = 0;  // 26
  virtual void drawPortrait(int x, int y, int width, int height) = 0;     // 27
  virtual bool getCorpsUpgradeHint(std::wstring* hint) const = 0;         // 28
  virtual float getCorpsUpgradeCost() const = 0;                          // 29
  virtual void upgradeToCorps() = 0;                                      // 30
  virtual bool getLevelUpHint(std::wstring* hint) const = 0;              // 31
  virtual float getLevelUpCost() const = 0;                               // 32
  virtual void levelUp() = 0;                                             // 33
  virtual bool getReinforceHint(std::wstring* hint) const = 0;            // 34
  virtual bool getStrategicMoveHint(std::wstring* hint) const = 0;        // 35
  virtual bool getAirborneAssaultHint(std::wstring* hint) const = 0;      // 36
  virtual bool getSeaTransportHint(std::wstring* hint) const = 0;         // 37
  virtual bool getAmphibiousTransportHint(std::wstring* hint) const = 0;  // 38
  virtual bool getAirFightHint(std::wstring* hint) const = 0;             // 39
  virtual bool getBombardmentHint(std::wstring* hint) const = 0;          // 40
  virtual bool getNuclearHint(std::wstring* hint) const = 0;              // 41
  virtual bool getReconHint(std::wstring* hint) const = 0;                // 42
  virtual bool getRebaseHint(std::wstring* hint) const = 0;               // 43
  virtual bool getSplitHint(std::wstring* hint) const = 0;                // 44
  virtual float getSplitCost() const = 0;                                 // 45
  virtual std::vector<sHex*> getFreeFriendlyNeighbours() const;           // 46
  virtual void split(sHex* target) = 0;                                   // 47
  // Leaves the map hex and joins the reserve pool; -1.
  virtual int moveToReserve() = 0;                               // 48
  virtual bool getMergeHint(std::wstring* hint) const = 0;       // 49
  virtual bool canMergeWith(const cJednostka* other) const = 0;  // 50
  virtual void mergeInto(cUnit* target) = 0;                     // 51
  virtual void computeEffectiveness() = 0;                       // 52

  // The level changes only when it stays above 0; effectiveness follows at once.
  void changeLevel(int delta);
  // The men and equipment per ten strength points and of the current strength.
  void getCompositionPer10(int32_t out[5]) const;
  void getComposition(sUnitComposition& out) const;
  // The owner's rule constants, the game's global ones for an owner no country has.
  const sGameConsts* ownerConsts() const;

  // --- moves (unit_moves.cpp); the map actions call these after their own tests
  void executeStrategicMove(int column, int row);
  // Exchanges the hexes of two land units; the caller has asked canSwapWith.
  void swapWith(cJednostka* other);
  // The cheapest reachable hex not next to (column, row), not among the six chosen, without a
  // unit; stored in chosen[slot] and out. The range is searched first.
  bool aiFindWithdrawalHex(int column, int row, sMapPos* chosen, sReachableHex* out, int slot);
  // The same choice on the range the unit holds, for a caller that keeps it current.
  bool aiChooseWithdrawalHex(int column, int row, sMapPos* chosen, sReachableHex* out, int slot) const;
  // Bomber targets in range; with mark they are highlighted.
  int markBombardmentTargets(bool mark);

  int supplySourceCol = -1;  // the hex the unit draws supply from, -1 for none
  int supplySourceRow = -1;
  int freezeTime = 0;       // a land unit with 1 or more is frozen
  int level = 1;            // 1..5
  int effectiveness = 100;  // percent, at least 1 after each computation
  int actionPoints = 0;
  int startingActionPoints = 0;
  int supply = 0;  // 0 none .. SupplyLevels/MaximumSupply
  bool attacked = false;
  bool wasAttacked = false;
  // Filled by the movement range before a move. The range's own records carry
  // kDirectionNotBuilt until a path asks for them through rangeWithDirections.
  std::vector<sReachableHex> reachableHexes;
  void clearReachableHexes() {
    reachableHexes.clear();
    rangeSearch.reset();
  }
  // reachableHexes with the direction of every record built: the depth-first replay of the
  // kept cost search runs on the first ask after a range, so a range that only costs and hexes
  // are taken from (the computer weighing its moves) never pays for it.
  const std::vector<sReachableHex>& rangeWithDirections();
  // The cost search of the last range, kept until its directions are built.
  std::shared_ptr<const sRangeSearch> rangeSearch;
  std::vector<sReachableHex> aiAttackHexes;  // the computer opponent's candidate attack hexes
  // The effectiveness points lost to shore bombardment and to air strikes in this impulse, each
  // within kMostStrikePenalty either way.
  float shoreBombardmentEffect = 0.0f;
  bool spottedNewEnemy = false;
  float airStrikeEffect = 0.0f;
  int splitStrength = 0;
  std::wstring splitName;
  int strengthValue = 100;  // land: percent of the maximum; air: strength points
};

// Units are copied whole (a split copies its unit) and never assigned or moved.
class cJednostkaLadowa : public cJednostka {  // NOLINT(cppcoreguidelines-special-member-functions)
 public:
  // Takes the next land-unit ID of the live model.
  cJednostkaLadowa();
  cJednostkaLadowa(const cJednostkaLadowa&) = default;

  void kill() override;  // 6
  void getTypeUpgrades(sTypeUpgradeList& out) const override;
  bool canTypeUpgrade(std::wstring* hint) const override;
  int markDeploymentHexes(bool mark) override;
  int computeMovementRange(bool silent) override;
  void sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex* hex) override;
  void typeUpgrade(int targetType) override;
  void setActionPoints(int points) override { actionPoints = points; }
  void resetActionPoints() override;
  void getEffectivenessHint(std::wstring* out) const override;
  float getStrength() const override;
  int getStrengthValue() const override { return strengthValue; }
  int addStrengthValue(int delta) override {
    strengthValue += delta;
    return delta;
  }
  float getMaxStrength() const override;
  bool isInMoveRange(int column, int row) const override;
  bool isInMoveRange(int column, int row, bool log) const;  // log: the found / not found line
  float getEffectiveStrength() const override {
    return getStrength() * static_cast<float>(effectiveness) / 100.0f;
  }
  bool aiMoveToBestHex() override;
  void Rysuj(float x, float y, float depth, int blinkPhase) override;
  void drawPortrait(int x, int y, int width, int height) override;
  bool getCorpsUpgradeHint(std::wstring* hint) const override;
  float getCorpsUpgradeCost() const override;
  void upgradeToCorps() override;
  bool getLevelUpHint(std::wstring* hint) const override;
  float getLevelUpCost() const override;
  void levelUp() override;
  bool getReinforceHint(std::wstring* hint) const override;
  bool getStrategicMoveHint(std::wstring* hint) const override;
  bool getAirborneAssaultHint(std::wstring* hint) const override;
  bool getSeaTransportHint(std::wstring* hint) const override;
  bool getAmphibiousTransportHint(std::wstring* hint) const override;
  bool getAirFightHint(std::wstring* hint) const override;
  bool getBombardmentHint(std::wstring* hint) const override;
  bool getNuclearHint(std::wstring* hint) const override;
  bool getReconHint(std::wstring* hint) const override;
  bool getRebaseHint(std::wstring* hint) const override;
  bool getSplitHint(std::wstring* hint) const override;
  float getSplitCost() const override;
  void split(sHex* target) override;
  int moveToReserve() override;
  bool getMergeHint(std::wstring* hint) const override;
  bool canMergeWith(const cJednostka* other) const override;
  void mergeInto(cUnit* target) override;
  void computeEffectiveness() override;
  virtual void setStrengthValue(int value) { strengthValue = value; }  // 53
  virtual bool canSwapWith(const cJednostkaLadowa* other) const;       // 54

  // The kill of a unit whose caller walks the on-map list and erases the entry itself.
  void killNotOnMap();
  // Drops the unit on (col, row) (airborne.cpp): report receives the text for the caller to
  // show, landed whether the unit is on the hex afterwards. A unit that did not land stays where
  // it was for the caller to remove.
  void airborneAssault(int col, int row, std::wstring* report, bool* landed);
  // Onto the hex: controller change on an enemy hex, one action point, spotting around.
  void landOnHex(int col, int row);

  // --- computer moves (unit_moves.cpp). They run on the worker without the application lock:
  // each takes it for its own step and waits for the main thread's animation without it.
  // Hands the move to the main thread: off the hex, the path built from the reachable list,
  // game state 10, then waits until the animation has lowered it. False when no path could be
  // built (the unit stays) or the worker was told to stop.
  bool handOverMove(int column, int row, bool centreAfterState = false);
  bool aiMoveTo(int column, int row);
  void aiApproach(int column, int row);
  bool aiMoveTowardTarget();
  bool aiStrategicMoveTo(cCity* city, int* column, int* row);
  void giveAiOrder(int order, int column, int row, int routed);
  // Whether giveAiOrder with these arguments finds its route (always with routed 1 or less).
  bool hasAiRoute(int column, int row, int routed);
  int getHopsToCity(int column, int row);
  // The computer's level-up with its two pauses; false when the worker was told to stop
  // during them (the level-up is complete all the same).
  bool aiLevelUp();
  // Neighbour hexes holding a unit this one may give its strength to.
  std::vector<sHex*> listMergeCandidates() const;
  // freezeTime = 0, then the new turn's action points.
  void unfreeze();

  // The fleet's guns (its marked battleships and cruisers, or all with allShips) set the unit's
  // shore-bombardment penalty, replacing the old one; reports and captions follow.
  void sufferShoreBombardment(cFleet* fleet, sCombatResult* result, bool allShips);

  // --- sea transport (sea_transport.cpp)
  // The computer's embarking on a new ship of type 44 or 45 in a new fleet at the node; the
  // owner pays the type's transport or invasion points. Null for another ship type.
  cFleet* embark(int shipType, int seaNodeId, int aiOrder);
  // The human player's loading onto a new ship of type 44 or 45 at the port on or next to the
  // unit, in a moved fleet of the node or a new one. The port and its node are checked before
  // the owner pays; false (nothing paid, the unit where it was) when either is missing.
  bool loadOntoNewShip(int shipType);
  // After a load: aboard the ship of transporterIdFromFile, in the list of the ship's kind. A
  // ship that is neither cargo nor amphibious ends the process; false when no ship has the ID.
  bool attachToTransport();
  // The human player's landing from its ship onto a hex the ship marked.
  void amphibiousAssault(int column, int row);
  // The computer's landing on the worker; true when the unit is ashore afterwards.
  bool aiAmphibiousLanding(int column, int row);

  cJednostkaMorska* transporter = nullptr;
  int eventsEffect = 0;  // percent, set by scripted events, within kMostEventsEffect either way
  int aiOrder = 0;       // eAIOrder of the computer opponent; 0 none
  int aiTargetCol = -1;
  int aiTargetRow = -1;
  int aiUltimateTargetCol = -1;
  int aiUltimateTargetRow = -1;
  int turnsSinceParadrop = 0;
  bool specialMoveUsed = false;  // the one-hex move of a unit with 0 starting action points
  int trenchBonusMultiplier = 0;
  int lastCol = -1;
  int lastRow = -1;
  int transporterIdFromFile = -1;

 private:
  // What every removal does first (sightings, commander and selection forgotten), then the
  // carried case: a unit aboard a ship leaves its ship's list; true when the unit is gone.
  bool detachForKill();
};

// The artificial harbour: a land unit of type 60 that never moves and always has full supply.
// Units are copied whole (a split copies its unit) and never assigned or moved.
class cMulberry : public cJednostkaLadowa {  // NOLINT(cppcoreguidelines-special-member-functions)
 public:
  cMulberry() { setType(UT_MULBERRY); }
  cMulberry(const cMulberry&) = default;

  void getTypeUpgrades(sTypeUpgradeList& out) const override;
  void setSupplySourceX(int) override { supplySourceCol = -1; }
  void setSupplySourceY(int) override { supplySourceRow = -1; }
  void setSupply(int level) override;
  void addActionPoints(int) override { actionPoints = 0; }
  void setStartingActionPoints(int) override { startingActionPoints = 0; }
  void setActionPoints(int) override { actionPoints = 0; }
  void resetActionPoints() override { actionPoints = 0; }
  float getStrength() const override;
  float getMaxStrength() const override;
  bool canSwapWith(const cJednostkaLadowa*) const override { return false; }

  int remainingMonths = 0;
};

// A new artificial harbour of the owner on the free hex (column, row): level 1, full strength
// and supply, its running months from the owner's rules, appended to the model's land units and
// put on the hex. It is paid for by whoever builds it. Null when the hex is off the map or taken.
cMulberry* installMulberry(int ownerId, int column, int row, std::wstring_view name);

// Units are copied whole (a split copies its unit) and never assigned or moved.
class cJednostkaLotnicza : public cJednostka {  // NOLINT(cppcoreguidelines-special-member-functions)
 public:
  // Takes the next air-unit ID of the live model.
  cJednostkaLotnicza();
  cJednostkaLotnicza(const cJednostkaLotnicza&) = default;

  bool tryIntercept(cUnit* interceptor, sCombatResult* result) override;
  int markDeploymentHexes(bool mark) override;
  int computeMovementRange(bool silent) override;
  void sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex* hex) override;
  void kill() override;
  void typeUpgrade(int) override {}
  void setActionPoints(int points) override { actionPoints = points; }
  void resetActionPoints() override;
  void getEffectivenessHint(std::wstring* out) const override;
  float getStrength() const override { return static_cast<float>(strengthValue); }
  int getStrengthValue() const override { return strengthValue; }
  int addStrengthValue(int delta) override {
    strengthValue += delta;
    return delta;
  }
  float getMaxStrength() const override;
  bool isInMoveRange(int, int) const override { return false; }
  // Effectiveness does not scale an air unit: its strength points.
  float getEffectiveStrength() const override { return static_cast<float>(strengthValue); }
  bool aiMoveToBestHex() override { return false; }
  void Rysuj(float x, float y, float depth, int blinkPhase) override;
  void drawPortrait(int x, int y, int width, int height) override;
  bool getCorpsUpgradeHint(std::wstring* hint) const override;
  float getCorpsUpgradeCost() const override;
  void upgradeToCorps() override;
  bool getLevelUpHint(std::wstring* hint) const override;
  float getLevelUpCost() const override;
  void levelUp() override;
  bool getReinforceHint(std::wstring* hint) const override;
  bool getStrategicMoveHint(std::wstring* hint) const override;
  bool getAirborneAssaultHint(std::wstring* hint) const override;
  bool getSeaTransportHint(std::wstring* hint) const override;
  bool getAmphibiousTransportHint(std::wstring* hint) const override;
  bool getAirFightHint(std::wstring* hint) const override;
  bool getBombardmentHint(std::wstring* hint) const override;
  bool getNuclearHint(std::wstring* hint) const override;
  bool getReconHint(std::wstring* hint) const override;
  bool getRebaseHint(std::wstring* hint) const override;
  bool getSplitHint(std::wstring* hint) const override;
  float getSplitCost() const override;
  void split(sHex* target) override;
  int moveToReserve() override;
  bool getMergeHint(std::wstring* hint) const override;
  bool canMergeWith(const cJednostka*) const override { return false; }
  void mergeInto(cUnit*) override {}
  void computeEffectiveness() override { effectiveness = 100; }

  // The attack range in hexes: the type's basic range times the owner's aircraft multiplier.
  int getAttackRange() const;
  // The rebase range in hexes, with the same multiplier.
  int getRebaseRange() const;
  // Range and targets (unit_range.cpp): with mark the hexes are highlighted; the count of
  // hexes found (0 none).
  int markRebaseRange(bool mark);
  int markReconRange(bool mark);
  int markAirFightTargets(bool mark);
  int markNuclearTargets(bool mark);
  void markStrategicAttackRange();
  void listSeaZonesInRange(std::set<uint16_t>& out) const;
  // Moves (unit_moves.cpp).
  sHex* rebaseTo(int column, int row);
  bool aiRebaseTo(int column, int row);  // false when the worker was told to stop meanwhile
  void aiListRebaseHexes(std::vector<sRebaseCandidate>& out, iRebaseScorer* scorer) const;
  bool aiLevelUp();  // as the land unit's

  // Air combat (air_combat.cpp). This unit defends against an air unit or a carrier; the
  // target hex of the air-strike path is not used.
  void airFight(sCombatResult* result, cUnit* attacker, sHex* target = nullptr);
  // The weakest enemy air unit of the type within the attack range; null when none.
  cJednostka* aiFindWeakestTarget(int unitType) const;
  // Missions (air_missions.cpp). Reconnaissance of the area around a hex and of a sea zone
  // (its 1-based node ID); each spends an action point and may be intercepted.
  void recon(int col, int row, sCombatResult* result);
  void reconSeaNode(int seaNodeId, sCombatResult* result);
  // Destroys every unit in range but this one, hits the cities and raises social unrest. It
  // spends no action points; its caller does.
  void nuclearStrike(sHex* target, sCombatResult* result);

  bool interceptionLocked = false;  // the player keeps the unit out of interceptions
  bool airReconDone = false;
};

// A ship. Its ID is set by whoever creates it.
// Units are copied whole (a split copies its unit) and never assigned or moved.
class cJednostkaMorska : public cUnit {  // NOLINT(cppcoreguidelines-special-member-functions)
 public:
  cJednostkaMorska() { category = UC_NAVAL; }
  cJednostkaMorska(const cJednostkaMorska&) = default;

  void updateCommanderInRange() override { commanderInRangeId = -1; }
  bool tryIntercept(cUnit* interceptor, sCombatResult* result) override;
  int markDeploymentHexes(bool mark) override;
  int computeMovementRange(bool) override { return 0; }
  void sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex* hex) override;

  // The ship's counter scaled into a panel rectangle (without its hit-point bar).
  void drawPortrait(int x, int y, int width, int height) const;

  using cUnit::kill;  // slot 6 does nothing for a ship
  // Removes the ship; the land unit aboard dies with it (killCarried) or is only released.
  // The ship object no longer exists afterwards.
  void kill(bool killCarried);

  // hp = truncate(hp + delta), kept within 0..maxHp.
  void addHp(float delta);
  // The ship's attack value: the mean of its type's damage range times its technology factor.
  float getAttackValue() const;

  // --- naval combat values (ship_values.cpp); constants from the owner's copy
  // The owner's submarine level for a submarine, its navy level for every other ship.
  int getTechLevel() const;
  // The sea-transport points this ship sinks of a convoy (its type's convoy range).
  int rollDamage() const;
  // hp raised to CarrierAirStrike/MinimumHealthPercentage of maxHp when below it.
  void ensureMinimumHealth();
  // A new battle turn: may fire again, not kept; carriers too weak to launch and transports never fire.
  void resetStrikeFlags();
  int getTurnsAtSea() const;  // the game's turn minus lastTurnInPort
  // At sea longer than the fleet's formation allows without penalty; never outside a fleet.
  bool isOnLongCruise() const;
  // Sea zones beyond the formation's free distance to the nearest friendly port; 0 outside a fleet.
  int getExcessPortDistance() const;
  int getHitChance() const;  // percent
  bool rollTechCheck() const;
  int getDetectingAbility() const;
  // The ship looks into the node (an existing ID): every ship there is seen; recon is done.
  void reconSeaNode(int seaNodeId, int unused = 0);
  // A carrier's or a raiding submarine's attack on a random enemy ship at its node before the
  // sea battles. True when it found a target; *outText gets the outcome (or "wait...").
  bool trySurpriseAttack(std::wstring* outText);

  // --- fleets (ship_fleets.cpp)
  // An event's placement of a reserve ship: into the owner's last fleet at the node (moved or
  // not), else a new fleet there. A node ID the graph lacks logs a warning and changes nothing.
  void assignToSeaNode(int seaNodeId);
  // Deployment: into the owner's last fleet at the node that has not moved, else a new unmoved
  // fleet; then the owner's view of every node is recomputed.
  void joinFleetAt(int seaNodeId);
  // The fleet's reconnaissance: the hexes within the owner's aircraft level of the target are
  // seen, and unseen units on them are spotted.
  void reconHex(sHex* target);

  // --- sea transport (sea_transport.cpp)
  // Puts the unit aboard ashore on (column, row), supplied from the port city on (portColumn,
  // portRow); a cargo ship gives its owner the transport points back. False, with the unit still
  // aboard, without cargo or for a ship that is no transport: the caller decides what follows.
  // The caller removes the emptied ship.
  bool unloadTo(int column, int row, int portColumn, int portRow);
  // The computer's unloading at the fleet's port: the port hex or its first free friendly
  // neighbour. With testOnly only whether such a hex exists.
  bool aiUnloadTo(bool testOnly);
  // Hexes the unit aboard may go ashore on (an enemy coast of the sea zone for an amphibious
  // ship; the free friendly port hex and its neighbours in a port); with mark they get HL_DEPLOY.
  int markLandingHexes(bool mark);

  int fleetIdFromFile = -1;
  cFleet* fleet = nullptr;
  int hp = 0;
  int maxHp = 0;
  cJednostkaLadowa* carriedUnit = nullptr;
  // Per-turn flags of the sea battle: [0] chosen (transfer or bombardment mark), [1] may still
  // fire this battle turn, [2] kept by the sea battle, [3] spare.
  std::array<bool, 4> battleFlags{};
  bool shoreBombardmentDone = false;
  bool airstrikeDone = false;
  bool reconDone = false;
  bool canBeRepaired = false;
  int assignedSeaZoneId = -1;
  int fleetCommanderId = -1;  // the fleet's best commander when the ship has none of its own
  int lastTurnInPort = 0;
  int navalKind = NK_NONE;  // eNavalKind
};

// The strategic attack range of an air unit, or the drop range of an airborne division, marked
// on the map (range 1 with two action points or more, else range 3).
void markStrategicAttackRangeOf(const cJednostka& unit);

// One question of the unit panel: its slot, what it asks about, and the check itself.
struct sPanelCheck {
  int slot;
  const char* action;
  bool (*ask)(const cJednostka& unit, std::wstring* hint);
};
// The fifteen checks of the unit panel in slot order.
const std::vector<sPanelCheck>& panelChecks();

}  // namespace vh
