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

#include "game/game_hooks.h"
#include "world/model.h"

namespace vh {

class CDXUTControl;
class cCountry;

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

// The game's model part (map, countries, units, cities, fleets, rule constants) is its cModel
// base, the one live model while the game exists; the rules reach it through gModel().
class cGra : public cModel, private iModelHost {
 public:
  explicit cGra(eLoadMode mode = LM_NEW_SCENARIO);
  ~cGra();  // the teardown: "----- Ending game ----" ... "---- Destroying done"
  cGra(const cGra&) = delete;
  cGra& operator=(const cGra&) = delete;

  int getGameState() const override { return state_.load(); }
  // Stores the state and logs "---- Game state = %i".
  void setGameState(int state) override;
  // The unlogged drops at the end of a move animation (8 to 7, 10 to 9).
  void setGameStateQuiet(int state) { state_.store(state); }

  eLoadMode loadMode() const { return loadMode_; }

  // The computer players, one per country at position ID - 1.
  std::vector<std::unique_ptr<iCountryPlayer>> aiPlayers;
  iCountryPlayer* aiPlayerOf(int countryId) const;
  std::unique_ptr<iTutorialController> tutorial;  // null without a tutorial

  // The end of an impulse in its fixed phase order (with the end-of-turn phases when asked).
  // Runs on the worker in state 3 and takes the application lock per phase itself.
  void endImpulse(bool withEndOfTurn);
  // The end-of-turn event check ("CHECKING EVENTS...").
  void checkEvents();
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

  unsigned char gameOver = 0;
  int turn = 0;
  std::wstring scenarioName;
  std::wstring languageCode = L"ENG";
  int fleetIdCounter = 0;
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

// False in a tutorial, otherwise Gameplay/AutoSeaBattle.
bool isAutoSeaBattleEnabled();

// The one game object, null while no game exists. Setting it sets the live model too.
cGra* gGame();
void setGame(cGra* game);

}  // namespace vh
