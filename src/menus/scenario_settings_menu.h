#pragma once
// cScenarioSettingsMenu: after a new scenario or a saved game has loaded, the player sets who
// plays each country and at which difficulty, looks at the countries' figures, and for a
// play-by-e-mail game names it and its players. OK checks the settings and starts the game;
// back or Escape throws the loaded game away.
#include <optional>
#include <string>

#include "menus/menu.h"

namespace vh {

class cCountry;
class cGra;
struct sPbemPlayer;

struct cScenarioSettingsMenu : cMenu {
  enum : int {
    kTitle = 208,
    kFrame = 210,
    kTabs = 211,
    kCountries = 219,
    kCountryName = 221,
    kFlag = 222,
    kStatsTabs = 223,
    kStats = 224,
    kControlledBy = 225,
    kAi = 227,
    kHuman = 228,
    kPbemPlayerCombo = 229,
    kDifficultyLabel = 230,
    kVeryHard = 232,
    kVeryEasy = 236,
    kPbemGame = 237,
    kPbemGameName = 239,
    kPbemPlayersLabel = 240,
    kPbemPlayers = 241,
    kPbemPlayerName = 243,
    kPbemPlayerEmail = 245,
    kPbemPlayerSave = 246,
    kPbemPlayerRemove = 247,
    kPbemEventsByAi = 248,
    kOk = 249,
    kBack = 250,
    kPbemDifficultyValue = 266,
    kPbemDifficulty = 267,
    kVisibilityValue = 285,
    kVisibility = 286,
    kShowCountries = 425,
    kVersion = 7010,
  };
  static constexpr size_t kMaxPlayerText = 99;

  explicit cScenarioSettingsMenu(int origin);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  void onRender(float elapsed) override;

  void refreshCountryList();
  void showCountryStats();
  void refreshControllerControls();
  void applyController();
  void applyPbemDifficulty();
  // The countries list's row of a country: its name, who plays it and its difficulty.
  static std::wstring countryRow(const cGra& game, const cCountry& c);
  void rewriteSelectedRow();
  void showPbemDifficulty();
  void showVisibilityRange();
  void resetControllers();
  void refreshPbemPlayers();
  void selectPbemPlayer();
  void savePbemPlayer();
  void removePbemPlayer();
  // The list's "new player" row chosen, and the boxes emptied to its placeholders.
  void chooseNewPlayerRow();
  // The checks of OK in order; the first failure shows its text dialog and returns false.
  bool checkSettings();
  bool bothPbemPlayersHaveCountries() const;
  // What keeps a play-by-e-mail game from starting, named for the player (which country, which
  // player); empty when each of the two players has a country.
  std::wstring pbemPlayersProblem() const;
  // A saved play-by-e-mail game whose turn the local player has already played: refused when
  // the menu opens, before the players are asked for, and again at OK.
  bool pbemTurnAlreadyPlayed() const;
  // Why the game's folder could not be made: its name, the folder it goes into ("PBEM Saves"),
  // the system's words and its error number (0 when the name was refused).
  struct sPbemFolderProblem {
    std::wstring folder, place, reason;
    int systemError = 0;
    std::wstring fileInTheWay;  // a file that stands where a folder of the path should be
    // What the player does about it, from the string base.
    std::wstring advice() const;
  };
  bool createPbemGameFolder(sPbemFolderProblem* problem = nullptr);
  // The game played by e-mail on this computer a new game of that name would replace, by its name.
  static std::optional<std::wstring> existingPbemGame(std::wstring_view name);
  // The default game name, numbered past the games that exist ("New pbem 2", ...).
  static std::wstring freePbemGameName();
  // The question before a new game of name replaces the game existing (as that is named); its
  // Overwrite agrees.
  void askToReplacePbemGame(const std::wstring& name, const std::wstring& existing);
  void agreeToReplacePbemGame(const std::wstring& name);
  // The refusal the game-name or player-name field's text gets from the checks OK and the
  // player's save apply; empty when the name is accepted.
  std::wstring typedNameRefusal(int controlId) const;
  void showTypedNameCheck(int controlId);
  void cancel();
  void startGame();
  // OK's start once the checks pass: a new game played by e-mail first asks whether the player of
  // the country that moves first is at this computer; every other game starts at once.
  void startOrAskWhoPlaysFirst();
  // The answer "not here": no turn is played at this computer. The game is saved for that player,
  // this computer is marked as the other player's, and the lists come back with the message
  // naming whom to send it to. A failure is told with what to do, and the menu stays.
  void handOverBeforeTheFirstTurn();
  // The country that moves first among those the players play, with its player; null when none.
  cCountry* firstPbemCountry() const;
  void onFrameMove(double time, float elapsed) override;

  cCountry* selectedCountry = nullptr;
  sPbemPlayer* selectedPlayer = nullptr;
  int origin;
  // The question's answer, carried out at the next frame: the question is closed by then, and
  // neither start may run inside its callback, which closes the top dialog after it.
  // kCheckAgain: OK's checks again, the replacement of an existing game agreed to.
  enum class ePendingStart { kNone, kCheckAgain, kHere, kHandOver };
  ePendingStart pendingStart = ePendingStart::kNone;
  bool controlsShownByTheTabs = false;
  // The game name whose existing game the player agreed to replace.
  std::wstring replaceConfirmedFor;
};

// The loader's end of a new scenario or a saved game: a settings menu of that origin, current.
void openScenarioSettingsMenu(int origin);

// The text of a difficulty 0 (very hard) .. 4 (very easy).
std::wstring difficultyText(int difficulty);

}  // namespace vh
