#pragma once
// The three lists that lead to a game: single player (new scenarios, saved games, play-by-e-mail
// saves), quick games (a scenario started as one bloc, saved quick games) and tutorials. They
// share one screen, one way of listing folders and one details pane read from each folder's
// "Info.ini". Choosing an entry hands a load request to the loader behind the loading screen.
#include <memory>
#include <string>
#include <vector>

#include "menus/menu.h"

namespace vh {

class cIniFile;
class CDXUTListBox;

enum eScenarioListKind : int {
  LIST_NEW_SCENARIOS = 0,
  LIST_TUTORIALS = 1,
  LIST_QUICK_SCENARIOS = 2,
  LIST_SAVED_GAMES = 6,
  LIST_PBEM_SAVES = 8,
};

enum eScenarioListMenu : int { SCENARIO_LIST_SINGLE, SCENARIO_LIST_QUICK, SCENARIO_LIST_TUTORIAL };

// The display name of the row last selected in each menu; they outlive the menus.
std::wstring& selectedScenarioName();
std::wstring& selectedQuickGameName();
std::wstring& selectedTutorialName();

struct cScenarioListMenu : cMenu {
  enum : int {
    kTitle = 181,
    kPictureFrameTop = 182,
    kPictureFrameBottom = 183,
    kTabs = 184,
    kList = 185,
    kAuthor = 188,
    kVersionField = 190,
    kDuration = 192,
    kSaveDate = 194,
    kSaveTurn = 196,
    kDescription = 198,
    kGoals = 200,
    kMapSize = 204,
    kPicture = 205,
    kStart = 206,
    kBack = 207,
    kCominternStart = 1060,
    kAxisStart = 1061,
    kAlliesStart = 1062,
    kDisabledFeatures = 1166,
    kVersion = 7001,
  };

  explicit cScenarioListMenu(eScenarioListMenu which);
  ~cScenarioListMenu() override;
  cScenarioListMenu(const cScenarioListMenu&) = delete;
  cScenarioListMenu& operator=(const cScenarioListMenu&) = delete;

  // Lists the folders of the current kind and selects the remembered entry (or row 0).
  void fillList();
  // One entry of a folder: the display name (scenario kinds) or the folder name (saved kinds),
  // empty when the folder has no readable "Info.ini" (then no row is added). The saved kinds'
  // rows show the save's name as typed.
  std::wstring addScenarioRow(const std::wstring& folderName);
  // The details pane of the selected row.
  void showDetails();
  void clearDetails();

  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  void onFrameMove(double time, float elapsed) override;
  void onRender(float elapsed) override;
  // The selected row's picture, once it has loaded beside the playing thread (every frame).
  void showPictureOnceLoaded();

  // The folder template of a row ("...\\%s" for a file name), or null.
  const std::wstring* rowTemplate(int row) const;
  int selectedRow() const;
  CDXUTListBox* list();
  std::wstring& rememberedName();

  eScenarioListMenu which;
  int listKind;

 private:
  void startSelectedRow(bool fromButton);
  void startQuickGameAs(int mode);
  bool isNewGameKind() const;
  // The row data: owned here, each row points at its template.
  std::vector<std::unique_ptr<std::wstring>> templates_;
  std::wstring pictureFallback_;  // the picture to load when the row's own does not
};

struct cScenarioMenu : cScenarioListMenu {
  cScenarioMenu() : cScenarioListMenu(SCENARIO_LIST_SINGLE) {}
};
struct cQuickGameMenu : cScenarioListMenu {
  cQuickGameMenu() : cScenarioListMenu(SCENARIO_LIST_QUICK) {}
};
struct cTutorialMenu : cScenarioListMenu {
  cTutorialMenu() : cScenarioListMenu(SCENARIO_LIST_TUTORIAL) {}
};

// Makes a new list menu of that kind current and fills it.
void openScenarioList(eScenarioListMenu which);
// Releases the list wallpaper and makes a new main menu current.
void returnToMainMenu();

// The folder template of a folder for a list kind: "data\scenarios\<name>\%s" for the scenario
// kinds, "<user data>\Saves\<name>\%s" (or PBEM Saves) for the saved kinds.
std::wstring folderTemplateFor(int listKind, const std::wstring& folderName);
// The folder that a list kind lists; the saved kinds' folders are created when missing.
std::wstring listedFolder(int listKind);

// The description or the objectives of an Info.ini: the string-base text named by the
// LoadFromDb key, else the numbered lines 1..99 up to the first missing one.
std::wstring infoIniLines(cIniFile& ini, const std::string& linesKeyFormat, const std::string& fromDbKey);

// Starts a quick game as the side of the mode (3 Comintern, 4 Axis, 5 Allies) when the
// scenario has an active country of that bloc; otherwise a text dialog says so. True when it
// started loading.
bool startQuickGame(const std::wstring& folderTemplate, int mode);
// The alliance codes of a quick-game side's bloc, or {0, 0} for another mode.
std::pair<int, int> quickGameAllianceCodes(int mode);

}  // namespace vh
