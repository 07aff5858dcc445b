#pragma once
// One rotation of the console log: the log of the turn that ends is kept beside the new one
// ("ConsoleOut.txt" becomes "ConsoleOut.1.txt"), so its last battles survive the next turn.
#include <filesystem>

namespace vh {

// "ConsoleOut.txt" -> "ConsoleOut.1.txt" in the same folder.
std::filesystem::path previousLogPath(const std::filesystem::path& log);
// Renames log to its previous-log name, replacing an older one. Renaming is safe while the
// file is open: whatever is still written to it lands in the kept file. False (nothing
// changed) when there is no log or the rename fails.
bool keepPreviousLog(const std::filesystem::path& log);
// The end of a turn: the log kept, then started anew in the user data folder.
void rotateConsoleLog();

}  // namespace vh
