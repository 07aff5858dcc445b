#pragma once
// cGra: the game object. Exactly one exists while a game runs, reached through gGame();
// it owns every object of the game and deletes them in its teardown.
//
// This is the game object's current extent: the state machine and the members the built
// subsystems use. The loading and saving of a whole game grow here.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "countries/game_consts.h"
#include "countries/relations.h"
#include "world/sea_graph.h"
#include "world/temp.h"

namespace vh {

class CDXUTControl;
class cCountry;
class cCountryAI;
class cMap;
class cTutorial;
class cCity;
class cFleet;
class cJednostka;
class cJednostkaLadowa;
class cJednostkaLotnicza;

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

// eLoadMode: what the loader was asked to load.
enum eLoadMode : int {
  LM_NEW_SCENARIO = 0,
  LM_TUTORIAL = 1,
  LM_QUICK_GAME_ALLIES = 2,
  LM_QUICK_GAME_AXIS = 3,
  LM_QUICK_GAME_COMINTERN = 4,
  LM_SAVED_GAME = 5,
  LM_SAVED_QUICK_GAME = 6,
};

class cGra {
 public:
  explicit cGra(eLoadMode mode = LM_NEW_SCENARIO);
  ~cGra();  // the teardown: "----- Ending game ----" ... "---- Destroying done"
  cGra(const cGra&) = delete;
  cGra& operator=(const cGra&) = delete;

  int getGameState() const { return state_.load(); }
  // Stores the state and logs "---- Game state = %i".
  void setGameState(int state);
  // The unlogged drops at the end of a move animation (8 to 7, 10 to 9).
  void setGameStateQuiet(int state) { state_.store(state); }

  eLoadMode loadMode() const { return loadMode_; }

  cMap* map = nullptr;
  cTemp temp;
  // The computer players, one per country at position ID - 1 (owned).
  std::vector<cCountryAI*> aiPlayers;
  cCountryAI* aiPlayerOf(int countryId) const;
  cTutorial* tutorial = nullptr;  // owned; null without a tutorial

  // The end of an impulse in its fixed phase order (with the end-of-turn phases when asked).
  // Runs on the worker in state 3 and takes the application lock per phase itself.
  void endImpulse(bool withEndOfTurn);
  // The end-of-turn event check ("CHECKING EVENTS...").
  void checkEvents();
  bool hasReadyReserveUnits(int countryId) const;
  void setUnitsButtonVisible(bool visible);
  bool unitsButtonVisible = false;

  // The game screen's input: hot keys, map clicks (the first value is the left press) and the
  // info and minimap panels' commands.
  void onKeyboard(unsigned key, bool keyDown, bool altDown);
  bool onMapClick(bool leftPress, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                  int y);
  void onGuiEvent(int event, int controlId, CDXUTControl* control);
  // What reached those handlers; they only count it until the game screen's actions exist.
  struct sScreenInput {
    int keys = 0, clicks = 0, commands = 0;
    unsigned lastKey = 0;
    bool lastLeftPress = false;
    int lastControlId = 0;
  } screenInput;

  // Draws the game screen; the frame render calls it in every state but 0, 1 and 5.
  void render(float elapsed);
  int renderedFrames() const { return renderedFrames_; }

  // The map comes first: everything else refers to its hexes. The game owns it and the
  // cities, units and fleets of these lists.
  std::vector<cCity*> cities;
  std::vector<cJednostkaLadowa*> landUnits;   // on the map
  std::vector<cJednostkaLotnicza*> airUnits;  // on the map
  std::vector<cJednostka*> reservePool;       // land and air units in the reserve
  std::vector<cFleet*> fleets;
  cSeaGraph seaGraph;

  unsigned char gameOver = 0;
  int turn = 0;
  bool playByEmail = false;
  std::wstring scenarioName;
  std::wstring languageCode = L"ENG";
  int fleetIdCounter = 0;
  int mapActionMode = 0;
  sGameConsts consts;  // the global rule constants (consts.ini of the scenario)

  // The countries in the order of countries.csv; a country's ID is its position + 1.
  std::vector<std::unique_ptr<cCountry>> countries;
  cRelationsMatrix relations;
  int countryCount() const { return static_cast<int>(countries.size()); }
  // The country of an ID, null for 0 or an ID beyond the list.
  cCountry* country(int id) const;
  // The country whose alliance code is the leader code of that bloc (alliance 1..6).
  cCountry* getAllianceLeader(int alliance) const;
  // countries.csv of the folder (folderFormat holds one %s for a file name) into the country
  // list, each country's constants completed from consts_<Name>.ini; fatal on a bad file.
  void loadCountries(std::wstring_view folderFormat, std::wstring_view scenario);
  // ai_data.csv of the folder into the countries' AI blocks; fatal on a bad file.
  void loadAiData(std::wstring_view folderFormat);

 private:
  std::atomic<int> state_{GS_CONSTRUCTED};
  eLoadMode loadMode_;
  int renderedFrames_ = 0;
};

// The one game object, null while no game exists.
cGra* gGame();
void setGame(cGra* game);

}  // namespace vh
