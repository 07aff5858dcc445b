#include "game/untold_notices.h"

#include <algorithm>
#include <system_error>

#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "base/userfolder.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

// Notices are kept one after another with an empty line between them: the file reads as plain
// text, and splits back into the notices it was made of.
constexpr std::string_view kBetween = "\n\n";

// Where a text of UTF-8 may be cut at or before at, so that no character is split.
size_t characterStart(std::string_view bytes, size_t at) {
  while (at > 0 && at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) --at;
  return at;
}

struct sKept {
  std::vector<std::string> notices;  // oldest first
  bool tooLarge = false;             // a file past the bound (from elsewhere): nothing of it is read
};

// The notices of the file; nothing when the opener refuses it for anything but its size (it
// logs why): such a file is left as it is.
std::optional<sKept> readKept(const fs::path& file) {
  sKept kept;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  if (ec || !fs::exists(status)) return kept;
  std::optional<std::string> bytes = readWholeFile(file, kMostUntoldNoticeBytes);
  if (!bytes) {
    kept.tooLarge = fs::is_regular_file(status) && fs::file_size(file, ec) > kMostUntoldNoticeBytes && !ec;
    if (kept.tooLarge) return kept;
    logLine(L"ERROR: %s is left as it is", pathToWide(file));
    return std::nullopt;
  }
  for (size_t from = 0; from < bytes->size();) {
    size_t end = bytes->find(kBetween, from);
    if (end == std::string::npos) end = bytes->size();
    if (end > from) kept.notices.push_back(bytes->substr(from, end - from));
    from = end + kBetween.size();
  }
  return kept;
}

size_t joinedSize(const std::vector<std::string>& notices) {
  size_t n = 0;
  for (const std::string& s : notices) n += s.size() + kBetween.size();
  return n;
}

std::string joined(const std::vector<std::string>& notices) {
  std::string out;
  for (const std::string& s : notices) {
    if (!out.empty()) out += kBetween;
    out += s;
  }
  return out;
}

}  // namespace

fs::path untoldNoticesFile() { return getUserDataFolder() / "UntoldMessages.txt"; }

bool keepNoticesForNextStart(const std::vector<std::wstring>& texts) {
  if (texts.empty()) return true;
  const fs::path file = untoldNoticesFile();
  std::optional<sKept> kept = readKept(file);
  std::vector<std::string> notices = kept ? std::move(kept->notices) : std::vector<std::string>();
  bool dropped = kept && kept->tooLarge;
  for (const std::wstring& t : texts) {
    std::string bytes = toUtf8(t);
    // An empty line inside a notice would split it in two when the file is read back.
    for (size_t at = bytes.find(kBetween); at != std::string::npos; at = bytes.find(kBetween, at))
      bytes.erase(at, 1);
    // One notice alone never takes more than half the room.
    if (bytes.size() > kMostUntoldNoticeBytes / 2)
      bytes.resize(characterStart(bytes, kMostUntoldNoticeBytes / 2));
    notices.push_back(std::move(bytes));
  }
  // Room for the line that tells of the notices dropped. The oldest go first, new ones too when
  // several come at once; the newest always stays (it takes at most half the room).
  const size_t room = kMostUntoldNoticeBytes - 256;
  while (notices.size() > 1 && joinedSize(notices) > room) {
    notices.erase(notices.begin());
    dropped = true;
  }
  if (dropped)
    notices.insert(notices.begin(), toUtf8(std::wstring(stringBase().getText("untold_messages_dropped"))));
  const std::string bytes = joined(notices);
  bool written = kept && writeFileReplacing(file, bytes);
  for (const std::wstring& t : texts) {
    if (written)
      logLine(L"Kept for the next start in %s: %s", pathToWide(file), t);
    else
      logLine(L"ERROR: %s cannot be written: the player is not told at the next start: %s", pathToWide(file),
              t);
  }
  return written;
}

std::vector<std::wstring> takeUntoldNotices() {
  const fs::path file = untoldNoticesFile();
  std::optional<sKept> kept = readKept(file);
  if (!kept) return {};  // refused and logged
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec)) && (!fs::remove(file, ec) || ec))
    logLine(L"ERROR: %s cannot be removed (%s): it is shown again at the next start", pathToWide(file),
            widen(ec.message()));
  std::vector<std::wstring> out;
  for (const std::string& n : kept->notices) out.push_back(fromUtf8(n));
  if (kept->tooLarge) out.push_back(stringBase().getText("untold_messages_cut"));
  return out;
}

}  // namespace vh
