#pragma once
// cGra: the game object. Exactly one exists while a game runs, reached through gGame(); it
// owns every object of the game and frees them in its teardown.
//
// Its model part (map, units, cities, fleets, countries, date, relations, current player, sea
// graph, rule constants) is its cModel base, the one live model while the game exists: the
// rules reach it through gModel() and never see the game object. What only the game and the
// layers above it use is declared here, in the game object's order.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/flying_text.h"
#include "game/game_hooks.h"
#include "game/reports.h"
#include "game/save_writer.h"
#include "turn/convoys.h"
#include "turn/sea_battle_record.h"
#include "world/model.h"

namespace vh {

class CDXUTControl;
class cCountry;

// eLoadMode: what the loader was asked to load. 2, 8, 9 and 10 are never passed by a menu.
enum eLoadMode : int {
  LM_NEW_SCENARIO = 0,
  LM_TUTORIAL = 1,
  LM_SCENARIO_ONLY = 2,  // constructor and finishing only
  LM_QUICK_GAME_COMINTERN = 3,
  LM_QUICK_GAME_AXIS = 4,
  LM_QUICK_GAME_ALLIES = 5,
  LM_SAVED_GAME = 6,
  LM_SAVED_QUICK_GAME = 7,
  LM_PBEM_SCENARIO = 8,  // as 2 with the play-by-e-mail byte preset
  LM_PBEM_SAVE = 9,      // a saved game with the play-by-e-mail players and chat of its folder
  LM_SAVED_GAME_SETTINGS = 10,
};

// One player of a play-by-e-mail game (Info.ini); player number n is element n - 1.
struct sPbemPlayer {
  int number = 0;
  std::wstring name;   // at most 100 characters
  std::wstring email;  // at most 100 characters
};

constexpr int kEventFlagCount = 60000;

class cGra : public cModel, private iModelHost {
 public:
  explicit cGra(eLoadMode mode = LM_NEW_SCENARIO);
  ~cGra();  // the teardown: "----- Ending game ----" ... "---- Destroying done"
  cGra(const cGra&) = delete;
  cGra& operator=(const cGra&) = delete;

  // --- members, in the game object's order (the model's are in the cModel base)
  std::vector<std::unique_ptr<iCountryPlayer>> countryAIs;  // one per country, at ID - 1
  std::vector<sSeaBattleRecord> pbemSeaBattleRecords;       // appended by play-by-e-mail sea battles
  std::unique_ptr<iTutorialController> tutorial;            // only in load mode 1
  std::string unitNamesData;                                // unit_names.csv as read, written back unchanged
  std::wstring loadFolderFormat;                            // the loaded folder with one %s for a file name
  std::wstring scenarioPathFormat;                          // "data\scenarios\<scenario>\%s"
  eLoadMode loadMode;
  bool disabledPurchase = false, disabledLevel = false, disabledTechChange = false, disabledResearch = false;
  int turn = 0;
  int turnsLeft = 0;
  unsigned char gameOver = 0;
  std::unique_ptr<iEventsManager> events;
  std::vector<int> eventFlags = std::vector<int>(kEventFlagCount, 0);  // flags.txt, by flag number
  std::wstring scenarioName;
  int smallUnitsSize = 0, largeUnitsSize = 0;
  bool pbemEventsByAI = true;
  std::vector<sPbemPlayer> pbemPlayers;
  std::wstring pbemGameName;
  float gameVersion = 0.0f;
  int calendarDay = 0, calendarMonth = 0, calendarYear = 0;  // the first turn's calendar date
  std::unique_ptr<cFlyingTextManager> flyingTexts;
  std::unique_ptr<cReportsManager> reports;
  std::unique_ptr<iAutoEventChoices> autoEvents;
  // The next free convoy ID; those of fleets, ships and units are the model's counters
  // (cModel, set by initNextIds).
  int nextConvoyId = 0;
  std::unique_ptr<cConvoysManager> convoys;
  std::unique_ptr<cSaveGameWriter> saveWriter;
  int mulberryMonth = -666;  // the month the harbours' life counters were last lowered
  std::wstring languageCode = L"ENG";

  // --- state and screen
  int getGameState() const override { return state_.load(); }
  // Sets a state without the log line (tests setting up a scene).
  void setGameStateQuiet(int state) { state_.store(state); }
  // Stores the state and logs "---- Game state = %i"; no check of the value.
  void setGameState(int state) override;
  // The end of a move animation lowers the state by one (8 to 7, 10 to 9) without a log line.
  void endMoveAnimationState();
  // The pause menu opens: state 2, the menus' mouse and keyboard, no game frame move.
  void pause();
  // Play continues: the game screen's callbacks, then state 7.
  void resume();
  // Draws the game screen: captions aged, map (with units and captions), the cleared
  // rectangles, the panels. The frame render calls it in every state but 0, 1 and 5.
  void render(float elapsed);
  int renderedFrames() const { return renderedFrames_; }
  cMap* getFirstMember() const { return map.get(); }
  // The six game-screen panels, owned here, in their process-wide pointers.
  void createGamePanels();
  void releaseGamePanels();
  size_t gamePanelCount() const { return gamePanels_.size(); }
  void setUnitsButtonVisible(bool visible);
  bool unitsButtonVisible = false;
  // The music of the first human-controlled country that has a playlist, else the default.
  void startCountryMusic();
  // Logs every land hex whose controller, owner or original owner is no country; one message
  // box after the scan when any was. Returns the number of bad values.
  int validateHexOwners();

  // --- the computer players and the turn
  iCountryPlayer* aiPlayerOf(int countryId) const;
  // The end of an impulse in its fixed phase order (with the end-of-turn phases when asked).
  // Runs on the worker in state 3 and takes the application lock per phase itself.
  void endImpulse(bool withEndOfTurn);
  // The end-of-turn event check ("CHECKING EVENTS...").
  void checkEvents();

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

  // countries.csv of the folder (folderFormat holds one %s for a file name) into the country
  // list, each country's constants completed from consts_<Name>.ini; fatal on a bad file.
  void loadCountries(std::wstring_view folderFormat, std::wstring_view scenario);
  // ai_data.csv of the folder into the countries' AI blocks; fatal on a bad file.
  void loadAiData(std::wstring_view folderFormat);

  // The game object's own files of the folder being loaded (save_files.cpp): Info.ini (a missing
  // file gives the defaults), flags.txt (fatal when missing), PlayerDefinedPlaces.txt (optional),
  // topography.csv and the cities' supply and convoy info (saved games; fatal when missing or
  // malformed), fow.dat (false when missing or refused; the fog is then unchanged).
  void loadInfoIni(std::wstring_view folderFormat);
  void loadFlags(std::wstring_view folderFormat);
  void loadPlayerDefinedPlaces(std::wstring_view folderFormat);
  void loadTopography(std::wstring_view folderFormat);
  bool ZaladujFOW(std::wstring_view folderFormat);
  void loadCitiesSupplyAndConvoyInfo(std::wstring_view folderFormat);

  // The unit files (units/unit_files.h) on the game's lists, in the loader's order; each ends
  // the process through the fatal path when its file is missing or refused. The two placing
  // steps, the carried units and the fleet step end it on a data-integrity error.
  void loadCommanders(std::wstring_view folderFormat);
  void loadLandUnits(std::wstring_view folderFormat);  // and places them
  void loadAirUnits(std::wstring_view folderFormat);   // and places them
  void loadFleets(std::wstring_view folderFormat);
  void loadNavalUnits(std::wstring_view folderFormat);  // and links the carried land units
  void loadUnitNames(std::wstring_view folderFormat);
  void loadAirshipAttacks(std::wstring_view folderFormat);
  void loadTemporaryVisible(std::wstring_view folderFormat);
  void checkFleetMembership();
  void initNextIds();

  // Into the report list with the game's date and turn stamped on; the new entry.
  const sReport& addReport(sReport& report);

 private:
  void hostAddReport(sReport& report) override { addReport(report); }
  void hostAddCaption(std::wstring_view style, std::wstring_view text, const cUnit* unit, int col, int row,
                      float delayMs) override;
  void hostWaitBeforeAiAction() override;
  void hostWaitAfterAiAction() override;
  // The map with its units and captions (the map's own render draws them through its hooks).
  void renderMapLayer(float elapsed);

  std::vector<std::unique_ptr<iModalDialog>> gamePanels_;
  std::atomic<int> state_{GS_CONSTRUCTED};
  int renderedFrames_ = 0;
};

// Gameplay/AutoShowingPanels: on hides the unit and hex panels, off shows them; the attack and
// diplomacy panels are hidden either way.
void applyAutoShowingPanels(bool autoShow);

// False in a tutorial, otherwise Gameplay/AutoSeaBattle.
bool isAutoSeaBattleEnabled();

// The one game object, null while no game exists. Setting it sets the live model too.
cGra* gGame();
void setGame(cGra* game);

}  // namespace vh
