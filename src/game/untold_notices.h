#pragma once
// What a closing game had to tell the player and could no longer show: a save that failed while
// the window closed or the process was ended, or whose message the player never closed. Kept in
// "UntoldMessages.txt" of the user data folder (written whole through a rename, so a kill never
// leaves half a text), one notice after another, and shown once at the next start, then removed.
// The file holds at most kMostUntoldNoticeBytes: a new notice that does not fit makes room by
// the oldest ones, and says so. A larger file (from elsewhere) is read by nothing: the next start
// says it was removed, and the next notice kept replaces it.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// Far above a few save failures, far below anything worth showing in one dialog.
constexpr size_t kMostUntoldNoticeBytes = 64 * 1024;

// "UntoldMessages.txt" in the user data folder.
std::filesystem::path untoldNoticesFile();

// Adds the texts after those already kept (a second game closed before the first was shown).
// False, logged with the reason, when the file cannot be written (the user data folder's disk is
// full too): the log is then all that holds them.
bool keepNoticesForNextStart(const std::vector<std::wstring>& texts);

// The notices kept by earlier runs, oldest first, and the file removed; none when there are none.
// A file over the bound gives only a line saying it was removed. One the opener refuses for
// anything else (not a file, a link out of its folder) is logged and left as it is.
std::vector<std::wstring> takeUntoldNotices();

}  // namespace vh
