#pragma once
// vhtool: the developer tool. Each subcommand lives in its own file and registers itself:
//   static const bool reg = vhtool::registerCommand("map", "map info|resave|convert ...", &run);
#include <filesystem>
#include <string>
#include <vector>

namespace vh {
class cGra;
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

}  // namespace vhtool

namespace vhtool {

// The loader's folder format of a folder: the folder with "\\%s" where a file name goes.
std::wstring folderFormatOf(const std::filesystem::path& folder);
// The game folder of a scenario folder (<game>/data/scenarios/<name>); else the working folder.
std::filesystem::path gameRootOf(const std::filesystem::path& folder);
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

// Command-line words: a whole-word int (no trailing text), and wide texts for printing.
bool parseInt(const std::string& text, int& out);
std::string u8(const std::wstring& s);
// Takes "--seed S" out of the words (1 when absent); false when S is missing or not a number.
bool takeSeedOption(std::vector<std::string>& words, unsigned& seed);
// Prints a combat result's title and both sides' report and loss texts.
void printCombatReports(const vh::sCombatResult& result);

}  // namespace vhtool
