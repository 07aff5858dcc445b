#pragma once
// What a closing game had to tell the player and could no longer show: a save that failed while
// the window closed or the process was ended. Kept in "UntoldMessages.txt" of the user data
// folder (written whole through a rename, so a kill never leaves half a text) and shown once at
// the next start, then removed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

// "UntoldMessages.txt" in the user data folder.
std::filesystem::path untoldNoticesFile();

// Adds the text after those already kept (a second game closed before the first was shown).
// False, logged with the reason, when the file cannot be written (the user data folder's disk is
// full too): the log is then all that holds it.
bool keepNoticeForNextStart(std::wstring_view text);

// The texts kept by earlier runs, and the file removed; nothing when there are none. A file that
// cannot be read (too large, not a file) is logged and left as it is.
std::optional<std::wstring> takeUntoldNotices();

}  // namespace vh
