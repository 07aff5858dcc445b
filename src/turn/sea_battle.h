#pragma once
// The sea battles of the end of an impulse: the search that lets raiders strike first and then
// finds, zone by zone, the hostile fleets that meet (playSeaBattles), and one battle between
// the two sides it found (cSeaBattle): carrier and submarine stages from a distance, then the
// regular part of one to five turns, one shot at a time, and the report to every country that
// took part. Everything runs on the worker; the retreat takes the application lock because the
// sea-battle screen can start it from the main thread.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "turn/sea_battle_record.h"

namespace vh {

class cJednostkaMorska;

// The per-turn battle flags a ship keeps in cJednostkaMorska::battleFlags.
enum eSeaBattleFlag : int {
  SBF_READY_TO_FIRE = 1,  // may still fire this battle turn
  SBF_WITHDRAWN = 2,      // has moved on the screen or retreated this turn
  SBF_TARGETABLE = 3,     // may be chosen as a target
};

using tShipList = std::vector<cJednostkaMorska*>;

// One strike of the opening stages.
struct sSeaBattleStageLine {
  int kind = 0;  // 0 carrier, 1 submarine
  std::wstring attackerLabel;
  std::wstring targetLabel;
  float hitPointsTaken = 0.0f;
  float unused = 0.0f;
  bool destroyed = false;
};

// The lists and the text the search shares with the battles it starts; reused for every battle.
struct sSeaBattleShared {
  tShipList attackers;
  tShipList defenders;
  tShipList raiders;
  std::wstring battleText;
  // What the last search at the end of an impulse started (the tools print them).
  int battlesFought = 0;
  int surpriseAttacks = 0;
};
sSeaBattleShared& seaBattleShared();
// The record a play-by-e-mail battle fills; a copy of it joins the game's list at the end.
sSeaBattleRecord& currentSeaBattleRecord();

class cSeaBattle {
 public:
  // The two lists stay the caller's; the battle removes sunk and retreated ships from them.
  cSeaBattle(tShipList& attackers, tShipList& defenders);

  static int rollRounds();
  void requestAutoEnd();
  void requestNextTurn();
  bool selectAttackerShip(int unitId);
  bool selectDefenderShip(int unitId);

  // The search's driver: the log and the hit-point book, the opening stages with their
  // "Fleet detected" dialog, the regular part and the report.
  void run();
  // Enters every ship of both sides in the hit-point book with its present hit points.
  void bookHitPoints();
  void fightOpeningStages();
  void carrierStage(tShipList& side, tShipList& other);
  void submarineStage(tShipList& side, tShipList& other);
  bool nextShot();
  void regularShot();
  void tryRetreat(cJednostkaMorska* ship);
  bool pickRandomPair();
  bool endTurn();
  void cleanupTurn();
  int finish();

  // A ship's hit points when the battle began. Keyed by unit ID: two ships may share a name.
  struct sBookEntry {
    std::wstring name;
    int hitPoints = 0;
  };

  std::wstring stageText;
  std::wstring zoneName;
  std::wstring battleLog;
  bool regularPartCancelled = false;
  std::vector<sSeaBattleStageLine> stageLines;
  int turnsLeft = 0;
  bool attackersMoveFirst = false;
  bool attackersToMove = false;
  bool attackersHuman = false;
  bool defendersHuman = false;
  bool autoFinish = false;
  bool autoPlay = false;
  bool playTurnToEnd = false;
  cJednostkaMorska* selectedAttacker = nullptr;
  cJednostkaMorska* selectedDefender = nullptr;
  float screenTimer = 0.0f;
  float captionDelay = 0.0f;
  std::map<int, sBookEntry> hitPointBook;
  tShipList* attackers;
  tShipList* defenders;
  std::set<int> countries;  // IDs of every country with a ship in the battle
  bool over = false;

 private:
  // One carrier or submarine stage: the attempts of each ship of side, the hit chance per mille.
  void strikeStage(tShipList& side, tShipList& other, int kind);
  void updateHumanFlags();
  void addCaption(const char* style, const char* key, const cJednostkaMorska* ship);
};

// The battle's turn flags of a ship at the start of a battle turn.
void resetSeaBattleFlags(cJednostkaMorska& ship);
// The first ship of the range whose country has the highest navy level; null for none.
cJednostkaMorska* findShipOfBestNavy(const tShipList& ships);
cJednostkaMorska* findFirstNonSubmarine(const tShipList& ships);
cJednostkaMorska* findShipById(const tShipList& ships, int unitId);
void copyLivingShips(const tShipList& ships, tShipList& out);

// The end of an impulse's sea battles (game state 4 meanwhile, 3 at the end).
void playSeaBattles();
int generateSeaBattles(int unused);
// One BattlesAtSea report with the text for every country, IDs 1 to N; N.
int addSeaBattleReportForAll(const std::wstring& text);

}  // namespace vh
