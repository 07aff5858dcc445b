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

namespace vh {

namespace fs = std::filesystem;

// Resolves a game path, relative to the working folder (the game folder) unless absolute.
// Components that do not exist yet are kept as written, so the result can be created.
fs::path resolvePath(std::wstring_view gamePath);
// Resolves rel below base (rel may hold several components and backslashes).
fs::path resolveIn(const fs::path& base, std::wstring_view rel);

// A name that becomes one path component (save, scenario, country or unit name): not empty,
// not "." or "..", no separators, control characters, ':' or '%', at most kMaxNameLength
// UTF-16 units. reason gets a short English explanation when the name is refused.
constexpr size_t kMaxNameLength = 100;
bool isSafeName(std::wstring_view name, std::wstring* reason = nullptr);
// base / name, when the name is safe and the result stays inside base; nothing otherwise.
std::optional<fs::path> safeChild(const fs::path& base, std::wstring_view name);

// The folder of a file-path format whose one %s is the file name ("Scenarios\\X\\%s"):
// the format with an empty name, trailing separators dropped.
std::wstring folderOfFileFormat(std::wstring_view fileFormat);

std::wstring pathToWide(const fs::path& p);
fs::path widePath(std::wstring_view p);

// Writes a whole file through a temporary file beside it and a rename, so a failure never
// leaves a truncated destination. Returns false (destination untouched) on any error.
bool writeFileReplacing(const fs::path& dest, std::string_view bytes);
// Reads a whole file; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const fs::path& p);

}  // namespace vh
