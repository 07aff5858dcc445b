#pragma once
// The one path resolver and the one name sanitiser.
//
// Paths in the code are written as the game names them ("data\\gfx\\GUI.png"): resolvePath
// normalises the separators and matches each component case-insensitively against the disk
// (an exact match first), so an original data folder with any spelling of its names works.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input_file.h"

namespace vh {

namespace fs = std::filesystem;

// Resolves a game path, relative to the working folder (the game folder) unless absolute.
// Components that do not exist yet are kept as written, so the result can be created.
fs::path resolvePath(std::wstring_view gamePath);
// Resolves rel below base (rel may hold several components and backslashes).
fs::path resolveIn(const fs::path& base, std::wstring_view rel);

// While one lives (on any thread), the resolver reads a folder's listing once and matches a name
// that is not on disk as written against it, instead of reading the folder again for every such
// name: a load resolves hundreds of names, many of them missing, in a few folders. The folders
// found on the way to a name, and the resolved form of the folders safeChild keeps names inside,
// are asked of the disk once as well. What resolves does not change: a path's last name is still
// asked of the disk first, and every writer of files and folders through this module
// (writeFileReplacing, forgetFolderListings after a save's folder swap) drops what is kept. It is
// dropped when the last scope ends.
class cFolderListingScope {
 public:
  cFolderListingScope();
  ~cFolderListingScope();
  cFolderListingScope(const cFolderListingScope&) = delete;
  cFolderListingScope& operator=(const cFolderListingScope&) = delete;
};
// Drops the kept folder listings; call after adding, removing or renaming files or folders.
void forgetFolderListings();

// Names compared as the resolver matches path components: letter case ignored.
bool equalsNoCase(std::wstring_view a, std::wstring_view b);

// A name that becomes one path component (save, scenario, country or unit name): not empty,
// not "." or "..", no separators, control or other invisible characters (isInvisibleCharacter),
// ':' or '%', at most kMaxNameLength UTF-16 units. reason gets a short English explanation when
// the name is refused.
constexpr size_t kMaxNameLength = 100;
bool isSafeName(std::wstring_view name, std::wstring* reason = nullptr);
// base / name, when the name is safe and the result stays inside base; nothing otherwise.
std::optional<fs::path> safeChild(const fs::path& base, std::wstring_view name);

// The folder name of a save or play-by-e-mail game: the name lower-cased character by
// character (so "Foo" and "foo" share one folder), refused as isSafeName refuses, and refused
// when it starts with '.' (a hidden folder, the form of the saves folder's temporary ones).
std::optional<std::wstring> saveFolderName(std::wstring_view name, std::wstring* reason = nullptr);
// The folder of a scenario named by a save or a menu: a safe name that resolves to an existing
// folder directly under scenariosRoot (data\scenarios). Nothing, with a reason, otherwise.
std::optional<fs::path> scenarioFolder(const fs::path& scenariosRoot, std::wstring_view name,
                                       std::wstring* reason = nullptr);
// A file that a scenario's own list names (event files and the like), resolved inside folder:
// relative, no ".." component, and the resolved path stays below folder.
std::optional<fs::path> fileInsideFolder(const fs::path& folder, std::wstring_view listed,
                                         std::wstring* reason = nullptr);

// The folder of a file-path format whose one %s is the file name ("Scenarios\\X\\%s"):
// the format with an empty name, trailing separators dropped.
std::wstring folderOfFileFormat(std::wstring_view fileFormat);
// A folder pattern's first "%s" replaced by the file name as plain text ("%%" is one '%'); the
// pattern is never handed to a formatter, so a folder with '%' in its name is harmless.
std::wstring fillPathPattern(std::wstring_view pattern, std::wstring_view fileName);
// The pattern of a folder's files: "<folder>\%s" with the folder's own '%' doubled, so that a '%'
// in a user's home path comes back from fillPathPattern as it was. Every folder pattern is made here.
std::wstring folderPattern(std::wstring_view folder);
// A file of a folder: joined with the separator the folder already uses ('/' for a real path the
// system gave, '\\' for a game path), so that a path a message shows has one kind of separator.
std::wstring pathInFolder(std::wstring_view folder, std::wstring_view name);

std::wstring pathToWide(const fs::path& p);
fs::path widePath(std::wstring_view p);

// Writes a whole file through a temporary file beside it and a rename, so a failure never
// leaves a truncated destination. Returns false (destination untouched) on any error, whose
// system error number goes to systemError when given.
bool writeFileReplacing(const fs::path& dest, std::string_view bytes, int* systemError = nullptr);
// Removes the temporary files of dest that a writeFileReplacing left when its process ended
// between writing one and renaming it (those no running write holds), each logged; how many.
int removeLeftTemporaries(const fs::path& dest);
// The most a single read takes in: the opener's bound of a file of the game.
constexpr size_t kMaxReadBytes = plat::kLargestInputFile;
// Reads a whole file; nothing when it cannot be opened or read. Every data file of the game and
// of a save is read here, through the one opener and its rules (plat::openInputFile): only a
// regular file is read, a symbolic link only when it leads to a file of its own folder, and no
// more than limit bytes. A refusal is logged with the file named.
std::optional<std::string> readWholeFile(const fs::path& p, size_t limit = kMaxReadBytes);
// The same read; on a refusal *why tells the reason ("no such file" when it is missing).
std::optional<std::string> readWholeFile(const fs::path& p, std::wstring* why, size_t limit = kMaxReadBytes);
// The log's line for a file that is there but not read: "ERROR: <file> is not read: <reason>".
void logFileRefusal(const fs::path& p, std::wstring_view why);
// "<file>: <reason>" for a file readWholeFile does not read, for the message the player sees.
std::wstring unreadableFileText(const fs::path& p);
// The loaders' message for a game file they cannot open: the file (resolved) and the reason in
// the player's words; the log gets the game's own line.
std::wstring cannotOpenText(std::wstring_view gamePath);
// While one lives, readWholeFile also refuses a file of the folder (or below it) that has more
// than one hard link: a saved game is outside input, and a hard link could bring any file of the
// disk into it (and on into the next save).
class cOutsideInputFolderScope {
 public:
  explicit cOutsideInputFolderScope(const fs::path& folder);
  ~cOutsideInputFolderScope();
  cOutsideInputFolderScope(const cOutsideInputFolderScope&) = delete;
  cOutsideInputFolderScope& operator=(const cOutsideInputFolderScope&) = delete;

 private:
  fs::path previous_;
};

}  // namespace vh
