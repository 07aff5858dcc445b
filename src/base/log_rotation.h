#pragma once
// One rotation of the console log: the log of the turn that ends is kept beside the new one
// ("ConsoleOut.txt" becomes "ConsoleOut.1.txt"), so its last battles survive the next turn.
#include <filesystem>

namespace vh {

// "ConsoleOut.txt" -> "ConsoleOut.1.txt" in the same folder.
std::filesystem::path previousLogPath(const std::filesystem::path& log);
// Removes the log kept before. A rename over an existing file makes the file system write the
// renamed file's data out at once and free the replaced one's pages, up to 64 MiB each on the
// renaming thread (the playing one); a rename to a free name leaves the writing to the kernel's
// own writeback. So the kept log's name goes at once, and its pages when its last descriptor
// closes: held open while it is unlinked, they are freed by a thread of their own. Anything but
// a plain file (a link, a folder) is removed as it is.
void removeKeptLog(const std::filesystem::path& kept);
// Renames log to its previous-log name, the older one removed first. Renaming is safe while the
// file is open: whatever is still written to it lands in the kept file. False (nothing
// changed) when there is no log or the rename fails.
bool keepPreviousLog(const std::filesystem::path& log);
// The end of a turn: the log kept, then started anew in the user data folder.
void rotateConsoleLog();

}  // namespace vh
