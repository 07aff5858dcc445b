#pragma once
// cCountryAI: the computer player of one country. It plays its country's whole turn on the
// worker thread as a fixed sequence of steps (the war turn or the peace turn). Each step reads
// and changes the model under the application lock through the model's own operations, and
// every land move goes to the main thread for its animation (game state 10) through the unit's
// computer moves, which wait without the lock and watch the worker's stop flag.
//
// The unit lists hold pointers into the model's lists; they are rebuilt after every step that
// changes the map and never owned.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_attack.h"
#include "ai/kept_plans.h"
#include "ai/range_cache.h"
#include "game/game_hooks.h"
#include "units/unit.h"
#include "world/map.h"

namespace vh {

class cCity;
class cCommander;
class cCountry;
class cFleet;
class cJednostkaMorska;
class cJednostka;
class cJednostkaLadowa;
class cJednostkaLotnicza;
class cUnit;
struct sCombatResult;
struct sHex;
struct sAiPurchaseChoice;

// eAIOrder: the standing order of a computer land unit (the unit's aiOrder).
enum eAIOrder : int {
  AIO_NONE = 0,
  AIO_GARRISON = 1,         // hold or reach a city that needs a garrison
  AIO_GARRISON_BACKUP = 2,  // hold a garrison city until the right unit arrives, or back it up
  AIO_IDLE = 3,             // free for sea transport or invasion
  AIO_ADVANCE = 4,          // advance on an enemy city or a target across the sea
  AIO_DEFENCE_LINE = 5,     // move onto the line of defence near a front city
  AIO_TO_FRONT = 6,         // march toward a front city
  AIO_CAPTURE = 7,          // capture the target city
  AIO_SAFE_FRONT = 8,       // stay on a safe front without an attack target
  AIO_CANCELLED = 9,        // held by the fortification of its hex
  AIO_TO_TRANSPORT_PORT = 10,
  AIO_AT_TRANSPORT_PORT = 11,
  AIO_BUILD_UP = 12,        // build-up toward a current target
  AIO_BUILD_UP_STUCK = 13,  // build-up unit whose last move left its action points unchanged
  AIO_TO_INVASION_PORT = 14,
  AIO_AT_INVASION_PORT = 15,
};

// The orders of a sea transport or invasion, which last over several turns: the city cases leave
// them in place when they give every other unit its order anew.
inline bool keepsOrderAcrossTurns(int order) {
  return order == AIO_TO_TRANSPORT_PORT || order == AIO_AT_TRANSPORT_PORT || order == AIO_TO_INVASION_PORT ||
         order == AIO_AT_INVASION_PORT;
}

// Where an own land unit can move this turn (filled by the attack planning).
struct sAIReachableHex {
  cJednostkaLadowa* unit = nullptr;
  int column = -1;
  int row = -1;
  int movement = 0;
  int cost = 0;
};

// The forces of one cities-diagram node as the computer counts them.
struct sAINodeForces {
  bool frontAssigned = false;
  float friendlyLandStrength = 0;
  float ownLandStrength = 0;
  float enemyLandStrength = 0;
  int friendlyAirCount = 0;
  int ownAirCount = 0;
  int enemyAirCount = 0;
  int ownUnitCount = 0;
  int friendlyAirStrength = 0;
  int ownAirStrength = 0;
  int enemyAirStrength = 0;
};

enum eFrontState : int {
  FS_SAFE = 0,
  FS_THREATENED = 1,
  FS_CRITICAL = 2,
  FS_NO_FRONT = 3,  // a city's mark when it lies on no front
};

struct sAIFront {
  std::wstring name;
  std::vector<int> nodes;  // diagram node indices in discovery order
  int state = FS_SAFE;
  float ratio = 0;
  float friendlyLandStrength = 0, ownLandStrength = 0, enemyLandStrength = 0;
  int friendlyAirCount = 0, ownAirCount = 0, enemyAirCount = 0;
  int friendlyAirStrength = 0, ownAirStrength = 0, enemyAirStrength = 0;
};

// A front as the self-play report shows it: the city that opened it (the front's own name is the
// log's text), how many cities it has and its state.
struct sAIFrontRecord {
  std::wstring city;
  int cities = 0;
  int state = FS_SAFE;
};

// What one turn of a country did, for the self-play report.
struct sAITurnRecord {
  int turn = 0;
  int impulse = 0, month = 0, year = 0;  // the game date of the turn
  int moves = 0;                         // land moves handed over for animation
  int strategicMoves = 0;                // instant strategic moves
  int deployments = 0;                   // units brought out of the reserve
  int attacks = 0;                       // land attacks carried out
  int airStrikes = 0;                    // tactical strikes on land units, in attacks or alone
  int airFights = 0;                     // fighters' fights and interceptions
  int bombardments = 0;                  // strategic bombardments of cities
  int paradrops = 0;
  int hexesHeld = 0;                   // land hexes the country controls at the end
  int lineHexes = 0;                   // hexes of the line of defence drawn
  int purchases = 0;                   // units, levels and points bought
  int research = 0;                    // research investments
  std::vector<int> declaredWarOn;      // the countries it declared war on, in order
  std::vector<int> attacked;           // the defender's country of each land attack, in order
  std::vector<int> attackColumns;      // the odds column of each land battle its attacks fought
  std::vector<int> destroyedOnGround;  // the country of each enemy air unit its attacks destroyed
  int convoys = 0;                     // supply convoys created
  int invasions = 0;                   // land units put ashore by sea invasions
  bool atWar = false;
  std::vector<sAIFrontRecord> fronts;
  int citiesHeld = 0;
  double productionPoints = 0;
  int landUnits = 0;
  std::array<int, 16> orders{};         // own land units on the map by AI order at the end of the turn
  std::vector<std::wstring> seaStages;  // what the naval steps did, in order (sea_stages of the report)
};

// The ratio of a front (friendly over enemy land strength) and its state.
float frontRatio(float friendly, float enemy);
int frontStateOf(float ratio);

bool compareByEffectiveStrength(const cUnit* a, const cUnit* b);
// std::stable_sort by compareByEffectiveStrength (its reverse, weakest first), each strength
// worked out once.
void sortByEffectiveStrength(std::vector<cJednostkaLadowa*>& units, bool weakestFirst = false);
bool compareByStrengthAndLevel(const cUnit* a, const cUnit* b);
bool compareByLevel(const cUnit* a, const cUnit* b);
bool compareFrontsByRatio(const sAIFront& a, const sAIFront& b);

// A city an airborne division may drop on, with what the order of the targets weighs.
struct sParadropTarget {
  cCity* city = nullptr;
  float assignedStrength = 0;  // given to the city by this turn's city cases
  int order = 0;               // the city's place in the game's list: the last tie-breaker
};
// More victory points first, then more production points, then less strength assigned.
bool compareParadropTargets(const sParadropTarget& a, const sParadropTarget& b);

class cCountryAI : public iCountryPlayer {
 public:
  explicit cCountryAI(int countryId) : countryId_(countryId) {}
  ~cCountryAI() override;
  cCountryAI(const cCountryAI&) = delete;
  cCountryAI& operator=(const cCountryAI&) = delete;

  void playTurn() override;

  int countryId() const { return countryId_; }
  // Prepared actions played at the start of the next turn, before its own steps: a move (the
  // unit walks to the hex in its range or next to it) or a message for the player (pushed, and
  // the turn waits until it is closed).
  void planMove(cUnit* unit, int column, int row) { planned_.push_back({unit, column, row, nullptr}); }
  void planMessage(std::unique_ptr<iModalDialog> dialog) {
    planned_.push_back({nullptr, 0, 0, std::move(dialog)});
  }

  // --- the turn's steps (country must be set).
  void buildUnitLists();
  void resetCityMarks();
  void rebaseAirUnits();
  void applyScenarioRebaseRule();
  void airFights();
  void multiDirectionAttacks();
  void oneDirectionAttacks();
  // The two attack phases, one after the other.
  void landAttacks();
  void airAttacks();
  void bombFleets();
  void planSeaInvasion();
  void transportUnitsToFronts();
  void strategicBombardments();
  void paratroopActions();
  void fleetActions();

  // Fronts and force estimates (ai_fronts.cpp).
  void computeNodeStrengths();
  void buildFronts();
  void updateFrontStates();
  void savePoorlyDefendedFronts();
  bool hasThreatenedFront() const;
  void printFront(const sAIFront& front) const;
  void logFrontSummary(const sAIFront& front) const;
  int getStrongestFrontNode(const sAIFront& front) const;  // node index, -1 for an empty front
  int getWeakestFrontNode(const sAIFront& front) const;
  bool isCityOnFrontInState(const cCity* city, int state) const;
  bool isCityOnAnyFront(const cCity* city) const;
  bool getCityFrontStrength(const cCity* city, int* out) const;
  cCity* findBestFrontCityForUnit(cUnit* unit) const;
  std::vector<cCity*> getFrontCitiesOf(const sAIFront& front, int countryId) const;
  bool frontHasSingleCityOf(const sAIFront& front, int countryId) const;

  // Moves and deployment (ai_moves.cpp).
  bool tryStrategicMove(cJednostkaLadowa* unit, int column, int row, int minHops);
  void executeOperationalMoves();
  bool findNewSeaTargets();
  void buildUpInvasionForces();
  void keepEnemyCities(std::vector<cCity*>& cities, int countryId) const;
  void deployReserveLandUnits();
  void deployOtherReserveUnits();
  void executeDeployments();
  std::vector<cCity*> collectDeploymentCities() const;
  std::vector<cCity*> collectOwnPorts() const;
  std::vector<cJednostka*> collectReserveLandUnits() const;
  std::vector<cJednostka*> collectReserveOtherUnits() const;
  cCity* chooseLandDeploymentCity(const std::vector<cCity*>& cities) const;
  cCity* chooseAirDeploymentCity(const std::vector<cCity*>& cities) const;

  // Land attacks (ai_attack.cpp, ai_execute.cpp).
  void computeReachableHexes(bool excludeAttacked);
  // From the hexes computeReachableHexes(false) listed, with nothing changed since, those
  // computeReachableHexes(true) would list: the units that attacked left out.
  void leaveOutUnitsThatAttacked();
  bool makeObviousMove();
  // The obvious move makeObviousMove makes: the unit (null for none) and where it goes.
  cJednostkaLadowa* findObviousMove(sMapPos& to);
  void clearCandidateAttackers();
  void collectCandidateAttackers();
  void planMultiDirectionAttacks();
  void planOneDirectionAttacks();
  void planAttackWithAdjacentUnits(cUnit* target);
  // A target no own unit can reach and none stands beside: the planners pass it over.
  bool isOutOfReach(const cJednostka& target) const;
  // Whether the planners keep each target's plans from one call to the next (each attack phase
  // keeps them while it lasts).
  void keepPlans(bool on);
  // Whether the passes keep the units' ranges, and the candidates their hexes give, from one
  // call to the next (the land attacks keep them while they last).
  void keepRanges(bool on);
  // The result of an action on a hex for the player to see (fleet actions).
  void showCombatResult(sCombatResult* result, sHex* hex, bool mayShow);
  // The record of the turn being played (the attack and air steps count into it).
  sAITurnRecord& turnRecord() { return record_; }

  // Air operations (ai_air.cpp).
  bool fightAirUnitsOfType(const std::vector<cJednostka*>& list, int enemyType);
  std::vector<sParadropTarget> paradropTargets() const;
  // Purchases (ai_purchase.cpp).
  void purchaseUnits();
  void chooseNextPurchase(sAiPurchaseChoice& choice);
  bool executeQueuedPurchase(const sAiPurchaseChoice& choice);
  cJednostkaLotnicza* findAirUnitToLevelUp() const;
  cJednostkaLadowa* findArmouredUnitToLevelUp() const;
  cJednostkaLadowa* findLandUnitToLevelUpByStructure() const;
  int chooseTechnologyToInvest() const;
  int drawNewUnitCategory() const;  // -1 when the preferences give none
  // Diplomacy and declarations of war (ai_diplomacy.cpp).
  void diplomacy();
  void declareWars();
  // Replacements, commanders and front reinforcement (ai_reinforce.cpp).
  void replaceAirLosses(float factor, float cap);
  void replaceLandLosses(float factor, float cap);
  void replaceNavalLosses();
  void assignCommanders();
  void collectFreeCommanders(std::vector<cCommander*>& out, int kind) const;
  void reinforceFronts();
  // Convoys (ai_convoys.cpp).
  void convoyActions();
  void collectConvoySourcePorts(std::vector<cCity*>& out) const;
  cCity* findPortNeedingConvoy(const std::vector<cCity*>& sources,
                               const std::vector<const cCity*>& passedOver = {}) const;
  // Sea zones and fleet forming (ai_sea.cpp), fleets and transport (ai_fleets.cpp), invasions
  // (ai_invasion.cpp), air rebasing (ai_rebase.cpp).
  void updateBorderingSeaZones();
  void cancelThreatenedPatrols();
  bool hasSeaZoneAdvantage(int nodeId);
  void addPatrolZone(int flag, cCountry* target, int zoneId);
  void collectOwnFleets(std::vector<cFleet*>* out) const;
  void collectOwnShips(std::vector<cJednostkaMorska*>* out) const;
  void collectReachableOwnPorts(int countryId, const cCity* start, std::vector<cCity*>* out) const;
  void formPatrolFleets();
  void chooseCoastalPatrolZones();
  void carrierStrikes();
  void filterZonesWithEnemyShips(const std::set<uint16_t>& zones, std::vector<int>& out) const;
  bool hasEnemyShipAt(int nodeId) const;
  void executeAmphibiousInvasion();
  cCity* chooseInvasionTarget();  // the target-choice step of the planning; null when none
  int distanceToNearestEnemyLandUnit(int column, int row) const;
  int countEnemyLandUnitsInRange(int column, int row, int range) const;
  sRebaseCandidate chooseWithdrawalHex(const std::vector<sRebaseCandidate>& candidates,
                                       int safeDistance) const;
  sRebaseCandidate chooseForwardHex(const std::vector<sRebaseCandidate>& candidates,
                                    int dangerDistance) const;
  // With no hex at the safe distance: the one farthest from the enemy, when farther than the
  // unit's own; column -1 when none is.
  sRebaseCandidate chooseFallbackHex(const std::vector<sRebaseCandidate>& candidates, int ownDistance) const;
  // Notes a naval stage for the turn's record and the log.
  void noteSeaStage(const std::wstring& text);

  // City defence cases (ai_cities.cpp).
  void assignCityCases();

  // Lines of defence (ai_line.cpp).
  void computeDefenceLine();
  void moveUnitsToDefenceLine();
  void findBestLinePath(std::vector<sMapPos>& out, int fromCol, int fromRow, int toCol, int toRow,
                        const bool sideFlags[6]) const;
  int scoreLinePath(const std::vector<sMapPos>& path, int limit, const bool sideFlags[6]) const;
  sMapPos nearestFreeLineHex(int column, int row) const;

  // The state the steps share.
  cCountry* country = nullptr;
  std::vector<sAIFront> fronts;
  std::vector<cJednostkaLadowa*> ownLandUnits, alliedLandUnits, enemyLandUnits, otherLandUnits;
  std::vector<cJednostka*> ownAirUnits, alliedAirUnits, enemyAirUnits, otherAirUnits;
  std::vector<cUnit*> ownNavalUnits;
  std::vector<sAIReachableHex> reachableHexes;
  std::vector<sAIAttackPlan> attackPlans;
  std::vector<sMapPos> defenceLine;
  std::set<int> borderingSeaZones;
  std::vector<sAINodeForces> nodeForces;  // by cities-diagram node index
  // The cities' per-turn marks of this player, by position in the game's city list.
  std::vector<int> cityFrontState;
  std::vector<float> cityAssignedStrength;
  std::vector<bool> cityCapturable;

  // What each turn did, oldest first (the self-play report reads it).
  const std::vector<sAITurnRecord>& history() const { return history_; }

 private:
  struct sPlannedMove {
    cUnit* unit;
    int column;
    int row;
    std::unique_ptr<iModalDialog> message;
  };
  bool playPlanned();
  // With a kept plan: given back while it holds, else planned and kept.
  void planAttackWithAdjacentUnits(cUnit* target, sKeptPlan* kept);
  void attackPhase(bool multi);  // the two attack phases' shared loop
  void warTurn();
  void peaceTurn();
  // Runs one step; a map error ends that step with a log line, never the turn.
  template <class F>
  void guarded(const wchar_t* step, F f);
  // Moves counted for the turn's record; false when nothing moved.
  bool moveTo(cJednostkaLadowa* unit, int column, int row);
  void strategicMove(cJednostkaLadowa* unit, cCity* city, int column, int row);
  int cityIndex(const cCity* city) const;
  int frontStateOfCity(const cCity* city) const;
  void deployFromReserve(bool land);
  void finishRecord();
  bool buyNewUnit(int code);

  int countryId_;
  // The ranges kept between the passes of the attack phases (none outside them).
  std::unique_ptr<cRangeCache> rangeCache_;
  // What the passes of an attack phase keep of each target's plans (none outside a phase).
  std::unique_ptr<cKeptPlans> keptPlans_;
  std::vector<sPlannedMove> planned_;
  std::vector<sAITurnRecord> history_;
  sAITurnRecord record_;
  friend void PrzeniesStrategicznieJednostke(cCountryAI* ai, cJednostkaLadowa* unit, cCity* city, int column,
                                             int row);
};

// The strategic move of one unit to (column, row) near the city, instant and shown only when
// the player may see it.
void PrzeniesStrategicznieJednostke(cCountryAI* ai, cJednostkaLadowa* unit, cCity* city, int column, int row);

}  // namespace vh
