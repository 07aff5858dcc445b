#pragma once
// cModel: everything the rules read and change: the map, the countries with their relations and
// rule constants, the cities, units and fleets, the sea graph and the current-player object.
// The game object is the one owner of the live model (it is the game object's model part);
// the rules reach it through gModel() and never see the game object itself. Tests may set up a
// model of their own.
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include "base/game_date.h"
#include "base/game_limits.h"
#include "countries/game_consts.h"
#include "countries/relations.h"
#include "world/cities_diagram.h"
#include "world/report.h"
#include "world/sea_graph.h"
#include "world/strategic_moves.h"
#include "world/temp.h"

namespace vh {

class cCity;
class cCommander;
class cCountry;
class iConvoysManager;
class cFleet;
class cJednostka;
class cJednostkaLadowa;
class cJednostkaLotnicza;
class cJednostkaMorska;
class cMap;
class cUnit;

// eGameState: the hand-over between the main thread and the worker.
enum eGameState : int {
  GS_CONSTRUCTED = 0,
  GS_LOADED = 1,
  GS_PAUSED = 2,
  GS_BETWEEN_TURNS = 3,
  GS_SEA_BATTLES = 4,
  GS_SEA_BATTLE_SCREEN = 5,
  GS_HUMAN_TURN = 7,
  GS_HUMAN_MOVING = 8,
  GS_COMPUTER_TURNS = 9,
  GS_COMPUTER_MOVING = 10,
  GS_CAMERA_FLYING = 12,
  GS_ENDING = 15,
};

// The objects of an owning list as plain pointers: for (cCity* c : pointers(model.cities)).
template <class T>
class cPointerRange {
  using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;

 public:
  class iterator {
   public:
    explicit iterator(Base at) : at_(at) {}
    T* operator*() const { return at_->get(); }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }
    bool operator!=(const iterator& other) const { return at_ != other.at_; }

   private:
    Base at_;
  };
  explicit cPointerRange(const std::vector<std::unique_ptr<T>>& list) : list_(list) {}
  iterator begin() const { return iterator(list_.begin()); }
  iterator end() const { return iterator(list_.end()); }

 private:
  const std::vector<std::unique_ptr<T>>& list_;
};
template <class T>
cPointerRange<T> pointers(const std::vector<std::unique_ptr<T>>& list) {
  return cPointerRange<T>(list);
}

// What the model asks of the game that holds it. The game object installs itself; without a
// host the state reads 0 and changes go nowhere.
class iModelHost {
 public:
  virtual ~iModelHost() = default;
  virtual int getGameState() const = 0;
  virtual void setGameState(int state) = 0;
  // The game's report list, flying captions and the computer's waits for them.
  virtual void hostAddReport(sReport&) {}
  virtual void hostAddCaption(std::wstring_view /*style*/, std::wstring_view /*text*/, const cUnit* /*unit*/,
                              int /*col*/, int /*row*/, float /*delayMs*/) {}
  virtual void hostWaitBeforeAiAction() {}
  virtual void hostWaitAfterAiAction() {}
  // An information text dialog (layout) for the player: pushed under the application lock; on
  // the worker, waited for without holding it. False when the worker was told to stop meanwhile.
  virtual bool hostShowInformation(std::wstring_view /*body*/, std::wstring_view /*title*/, int /*layout*/) {
    return true;
  }
  // The game's turn counter.
  virtual int hostTurn() const { return 0; }
};

// The kinds play makes that the table of limits (base/game_limits.h) counts.
enum class eMadeKind : int { LandUnit, AirUnit, Ship, Fleet, Commander, Count };

// The next ID of a counter that holds the last one handed out. The counter never passes the
// largest ID a save keeps (limits::kLargestReadId): past it the ID given is one more than that,
// which no take-in keeps, so a thing made and dropped (or made for a moment, as the computer's
// estimates make units) costs no save.
inline int handOutId(int& counter) {
  const int id = counter < limits::kLargestReadId ? counter + 1 : limits::kLargestReadId + 1;
  counter = std::min(id, limits::kLargestReadId);
  return id;
}

// The largest play-by-e-mail visibility range the scenario settings offer, in hexes.
constexpr int kMaxVisibilityRange = 20;

class cModel {
 public:
  cModel();
  virtual ~cModel();
  cModel(const cModel&) = delete;
  cModel& operator=(const cModel&) = delete;

  // In the game object's order. The map comes first: everything else refers to its hexes.
  std::unique_ptr<cMap> map;
  std::vector<std::unique_ptr<cCity>> cities;  // cities.csv order
  // Every unit is owned by exactly one of these lists; fleets only point at their ships.
  std::vector<std::unique_ptr<cJednostkaLadowa>> landUnits;            // on the map, harbours too
  std::vector<std::unique_ptr<cJednostkaLadowa>> seaTransportedUnits;  // aboard a transport ship
  std::vector<std::unique_ptr<cJednostkaLadowa>> amphibiousUnits;      // aboard an amphibious ship
  std::vector<std::unique_ptr<cJednostkaLotnicza>> airUnits;           // on the map
  std::vector<std::unique_ptr<cJednostkaMorska>> ships;                // outside the naval reserve
  std::vector<std::unique_ptr<cJednostka>> reservePool;                // land and air units in the reserve
  std::vector<std::unique_ptr<cJednostkaMorska>> navalReserve;
  std::vector<std::unique_ptr<cFleet>> fleets;
  std::vector<std::unique_ptr<cCommander>> commanders;
  int fleetIdCounter = 0;  // the last fleet ID handed out
  // The last IDs given; a new land or air unit takes the next one of its own counter.
  int nextShipId = 0;
  int nextLandUnitId = 0;
  int nextAirUnitId = 0;
  // The size numbers of divisions and corps that name the unit types (Info.ini): 0 to this, each
  // naming the key of its number plus one.
  static constexpr int kLargestUnitSizeNumber = 9;
  int smallUnitsSize = 0;
  int largeUnitsSize = 0;

  // The countries in the order of countries.csv; a country's ID is its position + 1.
  std::vector<std::unique_ptr<cCountry>> countries;
  sGameDate date;  // the game object sets 1 September 1939 before Info.ini is read
  cRelationsMatrix relations;
  cTemp temp;  // the current player
  cSeaGraph seaGraph;
  cCitiesDiagram citiesDiagram;
  cStrategicMovesManager strategicMoves;
  // The convoys of the turn rules as convoy planning sees them; null until the game installs them.
  iConvoysManager* convoyRules = nullptr;
  bool playByEmail = false;
  // A play-by-e-mail game's visibility range in hexes, 0 for no fog of war: chosen in the
  // scenario settings and kept in the save as Save/PBEMFOW.
  int pbemFogOfWar = 3;
  // 0xRRGGBB colours of the air-superiority levels 0..5, and Map/LimitAirSuperiorityLevel0..4.
  std::array<int, 6> airSuperiorityColours{};
  std::array<int, 5> airSuperiorityLimits{};
  sGameConsts consts;  // the global rule constants (consts.ini of the scenario)
  int mapActionMode = 0;
  // A map order that waits for a pick: the mode is set and the status line says what to pick
  // (Escape cancels it, see cGra::cancelPicking).
  void beginPicking(int mode);
  // The scenario's Misc switches of Info.ini.
  bool disabledPurchase = false, disabledLevel = false, disabledTechChange = false, disabledResearch = false;

  int countryCount() const { return static_cast<int>(countries.size()); }
  // The country of an ID, null for 0 or an ID beyond the list.
  cCountry* country(int id) const;
  // The country whose alliance code is the leader code of that bloc (alliance 1..6).
  cCountry* getAllianceLeader(int alliance) const;

  // The game's report list: stamps the date and turn on the caller's record and keeps a copy
  // (nothing without a host).
  void addReport(sReport& report) {
    if (host_) host_->hostAddReport(report);
  }
  // Flying captions over a unit (col, row -1) or a hex, and the computer's waits for them
  // around an action that shows some.
  void addCaption(std::wstring_view style, std::wstring_view text, const cUnit* unit, int col, int row,
                  float delayMs = 0.0f) {
    if (host_) host_->hostAddCaption(style, text, unit, col, row, delayMs);
  }
  void waitBeforeAiAction() {
    if (host_) host_->hostWaitBeforeAiAction();
  }
  void waitAfterAiAction() {
    if (host_) host_->hostWaitAfterAiAction();
  }
  // An information dialog for the player (nothing without a host); see iModelHost.
  bool showInformation(std::wstring_view body, std::wstring_view title, int layout) {
    return host_ ? host_->hostShowInformation(body, title, layout) : true;
  }

  // Room for more of the kind within the table of limits, and IDs for them up to the largest a
  // save keeps: every place that makes a unit asks here first and makes nothing on false, so
  // that a game that plays can always be saved. A new
  // ship's fleet is counted with it (no more fleets than ships). The first refusal of each kind
  // is logged, once a game.
  // newIds false: the things were given their IDs already (the take-in checks those).
  bool roomFor(eMadeKind kind, size_t more = 1, bool newIds = true);
  // The last ID of the kind handed out (a commander's: the largest held).
  int lastIdHandedOut(eMadeKind kind) const;
  // The one way a unit, ship, fleet or commander made in play enters the model's lists: within
  // the table of limits it is put at the end of the list and returned; past it, it is dropped
  // and null comes back, so no caller can pass the bound. A unit's kind is its category; a
  // reserve unit goes to reservePool. Callers that must tell the player why ask roomFor first,
  // and those that make several things at once ask for all of them before making any.
  cJednostkaLadowa* takeIn(std::vector<std::unique_ptr<cJednostkaLadowa>>& list,
                           std::unique_ptr<cJednostkaLadowa> made);
  cJednostkaLotnicza* takeIn(std::vector<std::unique_ptr<cJednostkaLotnicza>>& list,
                             std::unique_ptr<cJednostkaLotnicza> made);
  cJednostkaMorska* takeIn(std::vector<std::unique_ptr<cJednostkaMorska>>& list,
                           std::unique_ptr<cJednostkaMorska> made);
  cJednostka* takeIntoReserve(std::unique_ptr<cJednostka> made);
  cFleet* takeIn(std::unique_ptr<cFleet> made);
  cCommander* takeIn(std::unique_ptr<cCommander> made);

  // --- game-wide lookups
  // The commander with that ID; null for a negative ID, null with a log line when none has it.
  cCommander* findCommander(int id) const;
  cJednostkaMorska* findShip(int unitId) const;
  // From the end of the fleet list: a regular, inactive fleet of the country that has moved
  // and lies at the node.
  cFleet* findMovedFleet(int seaNodeId, int countryId) const;
  bool hasActiveHumanCountry() const;
  bool isPbemPlayerActive(int playerNumber) const;
  // A unit of either reserve of the country is ready to deploy.
  bool hasReadyReserveUnits(int countryId) const;
  bool isLandUnitIdUsed(int id) const;
  bool isAirUnitIdUsed(int id) const;

  // --- counts; a city on a hex without controller counts for nobody (logged)
  int countCountryVictoryPoints(int countryId) const;
  int countAllianceVictoryPoints(int allianceCode) const;  // -1 for a code outside 1..6
  int countryScore(int countryId) const;

  // The country's fleet at the node with the most battleships and cruisers free to bombard
  // (the lowest fleet ID on a tie); marks exactly those ships as chosen. Null when none.
  cFleet* fleetWithMostBattleships(int countryId, int seaNodeId);

  // --- bulk operations of a surrender, the kill-all operations and the event effects
  void detachCommandersOfCountry(int countryId);
  void revokeSupplySourceCities(int countryId);
  bool killFirstLandUnitOf(int countryId);
  bool killFirstAirUnitOf(int countryId);
  bool sinkFirstSeaTransportOf(int countryId);
  bool sinkFirstAmphibiousTransportOf(int countryId);
  bool sinkFirstShipOf(int countryId);
  void killReserveUnitsOf(int countryId);
  void killNavalReserveOf(int countryId);
  // Land units on the map of that alliance order (1 Axis, 2 Allies, 3 Comintern, 4 none)
  // standing on hexes first owned by the country, or inside the rectangle (bounds included),
  // get delta added to their events effect.
  void changeEffectivityOfAllUnits(int countryId, int allianceOrder, int delta);
  void changeEffectivityInArea(int col1, int row1, int col2, int row2, int allianceOrder, int delta);

  // The game's turn counter through the host (0 without one).
  int turnNumber() const { return host_ ? host_->hostTurn() : 0; }
  // The game state through the host (0 without one).
  int gameState() const { return host_ ? host_->getGameState() : 0; }
  void changeGameState(int state) {
    if (host_) host_->setGameState(state);
  }
  void setHost(iModelHost* host) { host_ = host; }

 protected:
  // Frees the lists in the teardown's order: fleets, units, cities, sea graph, map, countries.
  void releaseModel();

 private:
  iModelHost* host_ = nullptr;
  std::array<bool, static_cast<size_t>(eMadeKind::Count)> toldFull_{};
};

// The live model, null while no game exists.
cModel* gModel();
void setModel(cModel* model);

}  // namespace vh
