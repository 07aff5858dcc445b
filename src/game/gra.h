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
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"
#include "game/flying_text.h"
#include "game/game_hooks.h"
#include "game/load_game.h"
#include "game/reports.h"
#include "game/save_writer.h"
#include "turn/convoys.h"
#include "turn/sea_battle_record.h"
#include "turn/supply.h"
#include "world/combat_result.h"
#include "world/model.h"

namespace vh {

class CDXUTControl;
class cCountry;
class cJednostkaMorska;
struct sAssaultPlan;
struct sHex;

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
  // The loaded save's Save/QuickGame: the single-player list loads every save as a plain saved
  // game, and a quick game loaded there stays one.
  bool savedAsQuickGame = false;
  // The Misc switches of Info.ini (disabledLevel, ...) are in the cModel base: the unit rules read them.
  int turn = 0;
  int turnsLeft = 0;
  unsigned char gameOver = 0;
  // Every country is computer-played on purpose (self-play): no human country is missed.
  bool computerOnly = false;
  std::unique_ptr<iEventsManager> events;
  std::vector<int> eventFlags = std::vector<int>(kEventFlagCount, 0);  // flags.txt, by flag number
  // The game-wide weather values the event script reads and sets.
  float winterBattle = 0.0f, winterMove = 0.0f, mudBattle = 0.0f, mudMove = 0.0f;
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
  // The counters a save kept in its Info.ini (-1 where an older save has none): a reload hands
  // out the IDs the game would have handed out.
  struct sKeptIdCounters {
    int fleet = -1, ship = -1, land = -1, air = -1, convoy = -1;
  } keptIdCounters;
  // Where a save's next check of the events begins (Info.ini), restored once the events are read.
  sEventCheckPlace keptEventCheck;
  std::unique_ptr<cConvoysManager> convoys;
  std::unique_ptr<cSaveGameWriter> saveWriter;
  int mulberryMonth = -666;                       // the month the harbours' life counters were last lowered
  std::unique_ptr<cSupplyManager> supplyManager;  // the current player's (temp.supplyManager)
  std::wstring gameOverText;                      // built by the game-over phase
  // The computer's declarations of war since the last events check, which shows each once; a
  // save keeps those not shown yet (Info.ini).
  std::vector<std::wstring> warDeclarationTexts;
  std::wstring languageCode = L"ENG";

  // --- state and screen
  int getGameState() const override { return state_.load(); }
  // Sets a state without the log line (tests setting up a scene).
  void setGameStateQuiet(int state) { state_.store(state); }
  // Stores the state and logs "---- Game state = %i"; no check of the value.
  void setGameState(int state) override;
  // The end of a move animation lowers the state by one (8 to 7, 10 to 9) without a log line.
  void endMoveAnimationState();
  // The pause menu opens: state 2, the menus' mouse and keyboard, no game frame move. The
  // state it interrupts (a human turn, a move on its way, the camera's flight) is kept.
  void pause();
  // The settings' choice of a map or units skin, loaded for this game as its load did.
  void reloadSkin(bool mapSkin, std::wstring_view name);
  // Play continues: the game screen's callbacks, then the state the pause interrupted (a move
  // finishes from where it stood). A game whose play is finished is not resumed.
  void resume();
  // The states a pause may interrupt and resume return to.
  static bool canBePaused(int state);
  // The play at this computer is over: the game ended, or the turn was handed over by e-mail.
  bool playFinished() const { return pbemTurnHandedOver || (gameOver && !playByEmail); }
  // The text the pause menu shows when play is finished (what the player does next).
  std::wstring finishedPlayText() const;
  // The folder the play-by-e-mail saves of this game replace: the one a saved game was loaded
  // from, whatever game name its Info.ini holds, so that a received folder never chooses another
  // of the player's games; a new game's own in "PBEM Saves". Empty when there is none.
  std::filesystem::path pbemSaveFolder() const;
  std::wstring pbemSaveFolderText() const;
  // The name "repo.dat" keeps this game's record under: the game's name, unless its folder in
  // "PBEM Saves" is named otherwise (a received folder naming another game); then that folder's
  // own name after a '/', which no game name holds, so that it never reads or writes the record
  // of another of the player's games.
  std::wstring pbemRepoName() const;
  // The play-by-e-mail player of a country (player n is element n - 1 of the list); null when
  // it has none.
  const sPbemPlayer* pbemPlayerOf(const cCountry& country) const;
  bool pbemTurnHandedOver = false;  // set by the play-by-e-mail hand-over, never cleared
  // Draws the game screen: captions aged, map (with units and captions), the cleared
  // rectangles, the panels. The frame render calls it in every state but 0, 1 and 5.
  void render(float elapsed);
  int renderedFrames() const { return renderedFrames_; }
  // Frames whose map layer was drawn (there was a map).
  int mapLayerFrames() const { return mapLayerFrames_; }
  cMap* getFirstMember() const { return map.get(); }
  // The six game-screen panels, owned here, in their process-wide pointers.
  void createGamePanels();
  void releaseGamePanels();
  size_t gamePanelCount() const { return gamePanels_.size(); }
  void setUnitsButtonVisible(bool visible);
  bool unitsButtonVisible = false;
  // The music of the first human-controlled country that has a playlist, else the default.
  void startCountryMusic();
  // The check of the hexes' countries at the load, column by column and within a column row by
  // row: every controller, owner and original owner of a land hex that is no country is logged,
  // and the load is refused at the first bad hex, a sea hex naming a country past the count among
  // them (nobody, 0, is a sea hex's usual value). Play would end the process on any of them.
  sLoadResult validateHexOwners() const;

  // --- the computer players and the turn
  iCountryPlayer* aiPlayerOf(int countryId) const;
  // The end of an impulse in its fixed phase order (with the end-of-turn phases when asked).
  // Runs on the worker in state 3 and takes the application lock per phase itself.
  void endImpulse(bool withEndOfTurn);
  // The end-of-turn event check ("CHECKING EVENTS...").
  void checkEvents();
  // The end-of-turn phases of the full end of an impulse, in their order.
  void checkSurrenders();
  void checkSieges();
  void calculateProduction();
  void calculateUpkeep();
  void calculateResearch();
  void checkGameOverPbem();
  void checkGameOver();
  void showConvoyResults();
  // The active member of the bloc of the code (leader codes count as their bloc) with the
  // greatest political strength, the later one on a tie; null when none. Codes are not changed.
  cCountry* findNewAllianceLeader(int allianceCode);
  // Pushes a worker dialog under the application lock (traced at gra_endturn's lines) and waits
  // outside it until it closes; false when the worker must stop. A null dialog only logs.
  bool showWorkerDialog(std::unique_ptr<iModalDialog> dialog, int enterLine, int leaveLine, int waitLine);
  // The text dialog of the end-of-turn phases.
  bool showTextDialog(std::wstring_view body, std::wstring_view title, int kind, int enterLine, int leaveLine,
                      int waitLine);
  // The same, its lock traced under the name of the source that shows it (the sea battles',
  // the computer players').
  bool showTextDialog(const char* traceSource, std::wstring_view body, std::wstring_view title, int kind,
                      int enterLine, int leaveLine);

  // The game screen's input: hot keys, map clicks (the first value is the left press) and the
  // info and minimap panels' commands.
  void onKeyboard(unsigned key, bool keyDown, bool altDown);
  // A hot key that gives an order for the country whose turn it is (its dialogs, its units, its
  // end of turn), as opposed to one that only changes what the screen shows.
  static bool actsForCountry(unsigned key);
  // Those orders wait for a human's own turn: the worker plays the computer's countries.
  bool humanMayGiveOrders() const;
  // Escape during a map order that waits for a pick: the order is dropped, its marks cleared,
  // and a dialog that sent the player to the map comes back. False when no pick was waiting.
  bool cancelPicking();
  bool onMapClick(bool leftPress, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                  int y);
  // The hex under the resting pointer again, once the map has moved under it: a marker whose
  // hint it showed may have gone. Over a dialog or a panel no hex is hovered.
  void refreshHoveredHex();
  void onGuiEvent(int event, int controlId, CDXUTControl* control);
  // One left click on a hex in the human player's turn (the map handler's step after the
  // pointer was turned into a hex; tests and tools call it directly).
  void clickHex(sHex& hex, bool shift);
  // The naval strengths of an amphibious landing at a sea node: the ships that join, their
  // summed attack value, and (friendly side) how many of them are transports.
  float friendlyNavySupport(int countryId, int seaNodeId, std::vector<cJednostkaMorska*>* joined,
                            int* transportsOut);
  float enemyNavyReaction(int countryId, int seaNodeId, std::vector<cJednostkaMorska*>* joined);
  // The next (or previous) own unit with action points, centred, selected and its range marked.
  void selectNextUnit(bool backwards);
  // The same; with stopWhenMissing (Tab) a selected own unit missing from the lists only logs.
  void selectNextUnit(bool backwards, bool stopWhenMissing);
  // The end-turn command: the human player's turn ends.
  void endTurnFromScreen();
  // Key L: replacements for the selected unit, paid in production points and experience.
  void orderReplacements();
  int currentCountryId() const;
  // The record of the last battle fought from the map (the combat result dialog's copy).
  sCombatResult lastCombatResult;
  bool ctrlDown = false;
  int arrowKeys = 0;  // bit 1 left, 2 up, 4 right, 8 down; read by the frame move's scrolling
  // What reached the handlers (the input routing's tests count it).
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

  // --- loading and starting (gra_load.cpp): the constructor's reading order, the finishing
  // steps, the load mode's steps; a failure names the file and leaves the game unstarted.
  sLoadResult readFolder(const sLoadRequest& request);
  sLoadResult finishLoading(const sLoadRequest& request);
  // A saved game's refusal by a file of the scenario it names, told as its Info.ini's key.
  sLoadResult namedScenarioRefused(sLoadResult refusal) const;
  sLoadResult runModeSteps();
  void collectNavalReserve();
  void embarkCarriedLandUnits();
  void collectReserveUnits();
  void recordAutoEventChoices();
  void startGame();        // from the scenario settings menu
  void startLoadedGame();  // straight from the loader
  // The chat of a play-by-e-mail game as it starts here: players, local player, the save's
  // messages; the chat box opens when the other player's messages are unread.
  void beginPbemChat();
  float tutorialKeptCombatResultDelay = 0.0f;
  bool tutorialDelayKept = false;
  // Delay/HumanCombatResult back to the value the tutorial kept (the teardown, before saving).
  void restoreTutorialDelay();
  // Headless games (tools, tests) write Settings.ini at their end only when asked.
  bool saveSettingsOnEnd = false;

  // --- the game screen and the turn hand-over (gra_screen.cpp)
  void enterHumanTurnState();
  void enterAiTurnState();
  void autosave();
  void endHumanTurn();
  // Logs (and shows) every hex whose unit stands elsewhere or on water; the number found.
  int checkHexOccupancy();
  void requestEndOfTurn();
  // One pacing check of the move animation at this timer value; true when a step was made.
  bool paceUnitMovement(uint32_t nowMs);
  // One step of the moving unit, at once; at the path's end the move is closed (the unit's
  // hex selected, the state back to 7 or 9). False once the move has ended.
  bool advanceUnitMovement();
  // A human move still on its way is walked to its end at once.
  void finishHumanMove();
  // The hand-over's save, the disk waited for; its failure is the caller's to tell (an unconfirmed
  // one is in place).
  sLoadResult savePbemGame();
  // Whether leaving now loses nothing: from a save (the player's, or the play-by-e-mail
  // hand-over's) until the next input that may change the game (a command, a click on the map,
  // a key), and for good once a single-player game is over (nothing of it is played or saved) or
  // a play-by-e-mail turn is handed over (its save holds it, and nothing is played after it).
  bool nothingToLose() const { return savedAndUntouched_ || playFinished(); }
  void noteSaved() { savedAndUntouched_ = true; }
  void noteChange() { savedAndUntouched_ = false; }
  std::wstring lastAutosaveName;     // the name the last autosave was written under
  std::wstring pbemHandOverMessage;  // the text of the last play-by-e-mail hand-over
  // The game object's own files of the folder being loaded (save_files.cpp): Info.ini (a missing
  // file gives the defaults), flags.txt (fatal when missing), PlayerDefinedPlaces.txt (optional),
  // topography.csv and the cities' supply and convoy info (saved games; fatal when missing or
  // malformed), fow.dat (false when missing or refused; the fog is then unchanged).
  sLoadResult loadInfoIni(std::wstring_view folderFormat);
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
  template <class T>
  void killUnitsWithNegativeStrength(std::vector<std::unique_ptr<T>>& list);
  void setHumanBlocOfMode();
  void loadDecorationsAndMinimap();
  void startSteps(bool fromSettingsMenu);
  // The visibility of units as the country sees them when the game starts.
  void recalculateViewOf(cCountry& country);
  friend sLoadResult loadGameHeadless(const sLoadRequest& request, std::unique_ptr<cGra>& out);

  // The steps of one left click (gra_actions.cpp): the orders on a marked hex, an open assault
  // plan, a new one, the selection, then the orders picked from a dialog or the unit panel.
  struct sClick;
  sClick selectClickedHex(sHex& hex, bool shift);
  bool carryOutMarkedOrder(sClick& c);
  void reconMarkedHex(const sClick& c, bool fleetActive, cJednostkaMorska* firstShip);
  void dropAirborneAssault(const sClick& c);
  void strikeOrFightInAir(const sClick& c, bool fleetActive, cJednostkaMorska* firstShip);
  void keepStrikingOrFighting(cJednostka* again, int mode);
  void dropNuclearBomb(const sClick& c, bool fleetActive);
  void rebaseAirUnit(const sClick& c);
  void splitUnitOnto(const sClick& c);
  void mergeUnitInto(const sClick& c);
  void moveUnitTo(const sClick& c);
  void continueAssaultPlan(const sClick& c);
  void executeAssault(const sAssaultPlan& plan);
  void addOrRemoveAssaultUnit(sAssaultPlan& plan, cJednostka* unit, int d, int current);
  void refuseAssaultUnit(const cJednostka& unit, int d, int current);
  bool startAssaultPlan(const sClick& c);
  bool selectClickedUnit(const sClick& c);
  void markSelectedUnitOrders(cUnit& clicked, sHex& hex);
  void carryOutPickedOrder(const sClick& c);
  void strategicMoveTo(const sClick& c);
  void deployReserveUnit(const sClick& c, cUnit& chosen);
  void moveFleetsTo(const sClick& c, const std::vector<cFleet*>& fleetsToMove);
  void pickConvoyDeparture(const sClick& c);
  void pickConvoyDestination(const sClick& c);
  void unloadFleetOnto(const sClick& c, cJednostkaMorska* firstShip);
  void bombardShoreFrom(const sClick& c, cFleet* firstFleet);
  // Mode 16 on a marked hex: unloading onto a friendly shore or a contested landing.
  void unloadOrLand(cJednostkaMorska* ship, sHex& target);
  std::wstring failedLanding_;  // the report text of a landing that failed in this click
  void hostAddReport(sReport& report) override { addReport(report); }
  void hostAddCaption(std::wstring_view style, std::wstring_view text, const cUnit* unit, int col, int row,
                      float delayMs) override;
  void hostWaitBeforeAiAction() override;
  void hostWaitAfterAiAction() override;
  bool hostShowInformation(std::wstring_view body, std::wstring_view title, int layout) override;
  int hostTurn() const override { return turn; }
  // The map with its units and captions (the map's own render draws them through its hooks).
  void renderMapLayer(float elapsed);
  // The hex the pointer stands over (none over a control), and the hover set to it: a port's
  // badge reaches over the next hex, so pointing at it hovers its own hex.
  sHex* hexUnderPointer(bool overControl) const;
  void hover(sHex* underPointer, bool overControl);

  std::vector<std::unique_ptr<iModalDialog>> gamePanels_;
  std::atomic<int> state_{GS_CONSTRUCTED};
  int pausedState_ = GS_HUMAN_TURN;
  bool savedAndUntouched_ = false;
  int renderedFrames_ = 0;
  int mapLayerFrames_ = 0;
};

// Gameplay/AutoShowingPanels: on hides the unit and hex panels, off shows them; the attack and
// diplomacy panels are hidden either way.
void applyAutoShowingPanels(bool autoShow);

// The chance in percent that a contested landing fails, by the ratio of the friendly naval
// support to the enemy's reaction (ChanceForFailedDisembark bands); 0 when neither side has ships.
int failedDisembarkChance(const sGameConsts& k, float friendly, float enemy);

// False in a tutorial, otherwise Gameplay/AutoSeaBattle.
bool isAutoSeaBattleEnabled();

// The one game object, null while no game exists. Setting it sets the live model too.
cGra* gGame();
void setGame(cGra* game);

// The game screen's frame move (it scrolls by cGra::arrowKeys) and the time of the last unit step.
void GameFrameMoveCallback(double time, float elapsed);
extern std::atomic<uint32_t> gLastUnitStepTime;
enum eArrowKey : int { ARROW_LEFT = 1, ARROW_UP = 2, ARROW_RIGHT = 4, ARROW_DOWN = 8 };

// One frame's scrolling: k = the frame's scroll amount; the edge rectangle as left, top,
// right, bottom. Windowed: one scroll (dx1, dy1); full screen: the keys', then the edges'.
struct sScrollInput {
  float k = 0.0f;
  int x = 0, y = 0, screenWidth = 0, screenHeight = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int arrows = 0;
  bool windowed = true, rightDragging = false, controlUnderMouse = false;
};
struct sScrollStep {
  float dx1 = 0.0f, dy1 = 0.0f, dx2 = 0.0f, dy2 = 0.0f;
};
sScrollStep computeScrollStep(const sScrollInput& in);

// loadGame without a screen: the game built, finished and in state 1 (not started, no worker),
// or the failure with nothing left behind. vhtool and the tests load through it.
sLoadResult loadGameHeadless(const sLoadRequest& request, std::unique_ptr<cGra>& out);

}  // namespace vh
