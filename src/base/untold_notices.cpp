/*
 * Carries messages from one run to the next through a single UTF-8 file. Keeping a notice reads
 * the old text, adds a blank line and the new text, and replaces the file; taking the notices
 * reads the file whole and then deletes it.
 */
#include "base/untold_notices.h"

#include <system_error>

#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/userfolder.h"

namespace vh {

namespace fs = std::filesystem;

namespace {
// Far above a few save failures, far below anything worth showing in one dialog.
constexpr size_t kMostNoticeBytes = 64 * 1024;
}  // namespace

fs::path untoldNoticesFile() { return getUserDataFolder() / "UntoldMessages.txt"; }

bool keepNoticeForNextStart(std::wstring_view text) {
  const fs::path file = untoldNoticesFile();
  std::string bytes;
  std::error_code ec;
  // When the read yields nothing, the old text counts as empty and the new notice alone replaces
  // the file.
  if (fs::exists(file, ec)) bytes = readWholeFile(file, kMostNoticeBytes).value_or(std::string());
  if (!bytes.empty()) bytes += "\n\n";
  bytes += toUtf8(text);
  if (writeFileReplacing(file, bytes)) {
    logLine(L"Kept for the next start in %s: %s", pathToWide(file), std::wstring(text));
    return true;
  }
  logLine(L"ERROR: %s cannot be written: the player is not told at the next start: %s", pathToWide(file),
          std::wstring(text));
  return false;
}

std::optional<std::wstring> takeUntoldNotices() {
  const fs::path file = untoldNoticesFile();
  std::wstring why;
  std::optional<std::string> bytes = readWholeFile(file, &why, kMostNoticeBytes);
  if (!bytes) return std::nullopt;  // none kept, or refused and logged
  std::error_code ec;
  // The text is returned even if the removal fails, since showing it twice is better than losing
  // it.
  if (!fs::remove(file, ec) || ec)
    logLine(L"ERROR: %s cannot be removed (%s): it is shown again at the next start", pathToWide(file),
            widen(ec.message()));
  if (bytes->empty()) return std::nullopt;
  return fromUtf8(*bytes);
}

}  // namespace vh
