#pragma once
// vhtool: the developer tool. Each subcommand lives in its own file and registers itself:
//   static const bool reg = vhtool::registerCommand("map", "map info|resave|convert ...", &run);
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vh {
class cCountry;
class cGra;
struct sAITurnRecord;
struct sCombatResult;
}  // namespace vh

namespace vhtool {

using Args = std::vector<std::string>;  // the words after the subcommand's name
using CommandFn = int (*)(const Args& args);

bool registerCommand(const char* name, const char* usage, CommandFn fn);

}  // namespace vhtool

namespace vhtool {

// Makes DIR (or $VH_GAME_DIR when DIR is empty) the working folder, as the game's data paths are
// relative to it. False, with a message naming the command, when it does not exist.
bool enterGameFolder(const char* command, std::string dir);

// Opens a hidden window and the render device on SDL's dummy drivers for an off-screen picture.
bool startHeadless(const char* command, int width, int height);
// Before a shot is drawn: the pictures asked for are decoded and uploaded (60 s at most), those
// refused logged with their files.
void awaitPictures();

}  // namespace vhtool

namespace vhtool {

// The loader's folder format of a folder: the folder with "\\%s" where a file name goes.
std::wstring folderFormatOf(const std::filesystem::path& folder);
// Makes the game folder a scenario or save folder is played from the working folder: <game> of
// <game>/data/scenarios/<name>; for a folder elsewhere, the first of the working folder,
// $VH_GAME_DIR and the game folder beside the program that holds data/scenarios/<name> of the
// scenario its Info.ini names. False, with a message naming the command and the folders looked
// in, when none does.
bool enterGameFolderOf(const char* command, const std::filesystem::path& folder);
// The sample scenario's folder whose rule constants a generated game takes: the first of
// data/scenarios/Sample1939 in the working folder, in $VH_GAME_DIR and in the game folder beside
// the program (build/game beside build/vhtool) that holds consts.ini. Empty when none does, with
// the folders looked in, joined by ", ", in *tried.
std::filesystem::path sampleConstsFolder(std::string* tried);
// A scenario that ships no human country is played by the computer alone, as self-play does:
// the scenario settings would ask for a human, and without one the game would end at once.
void computerPlaysWithoutAHuman(vh::cGra& game);

}  // namespace vhtool

namespace vhtool {

// The computer playing every country headless through the game's worker thread, as selfplay
// plays it; this thread finishes each handed-over move at once and closes any dialog.
// Before the load: the application lock the worker shares, and no delays between its moves or
// after its battles.
void prepareComputerPlay();
// Loads a scenario (or, saved, a save folder) with every country computer-played, and starts it.
std::unique_ptr<vh::cGra> loadComputerPlayed(const std::filesystem::path& folder, bool saved,
                                             std::string& error);
// Starts the worker with its random seed; it hands the game back after every impulse.
void startComputerPlay(unsigned seed);
// Sends a handed-back game on and waits for the end of its next impulse (or of the game); false
// when the worker did not finish in time.
bool playComputerImpulse(vh::cGra& game);
void stopComputerPlay();

// What each country's computer player did in a turn (the game's turn number), in the countries'
// order.
struct sComputerTurn {
  const vh::cCountry* country;
  const vh::sAITurnRecord* record;
};
std::vector<sComputerTurn> computerTurnsOf(const vh::cGra& game, int turn);

}  // namespace vhtool

namespace vhtool {

// Command-line words: a whole-word int (no trailing text), and wide texts for printing.
bool parseInt(const std::string& text, int& out);
std::string u8(const std::wstring& s);
// Takes "--seed S" out of the words (1 when absent); false when S is missing or not a number.
bool takeSeedOption(std::vector<std::string>& words, unsigned& seed);
// Prints a combat result's title and both sides' report and loss texts.
void printCombatReports(const vh::sCombatResult& result);

}  // namespace vhtool
