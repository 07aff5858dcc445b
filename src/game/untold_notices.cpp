#include "game/untold_notices.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "base/userfolder.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

// Notices are kept one after another with an empty line between them, as earlier versions did.
constexpr std::string_view kBetween = "\n\n";

// Where a text of UTF-8 may be cut at or before at, so that no character is split.
size_t characterStart(std::string_view bytes, size_t at) {
  while (at > 0 && at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) --at;
  return at;
}

struct sKept {
  std::vector<std::string> notices;
  bool cut = false;  // the file was larger than the bound: only its start is here
};

// The notices of the file, at most the bound's worth of its start; nothing when it cannot be
// read as a file (logged).
std::optional<sKept> readKept(const fs::path& file) {
  sKept kept;
  std::error_code ec;
  if (!fs::exists(file, ec)) return kept;
  if (!fs::is_regular_file(file, ec)) {
    logLine(L"ERROR: %s is not a file: it is left as it is", pathToWide(file));
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    logLine(L"ERROR: %s cannot be read: it is left as it is", pathToWide(file));
    return std::nullopt;
  }
  std::string bytes(kMostUntoldNoticeBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > kMostUntoldNoticeBytes) {
    kept.cut = true;
    // The last notice that ends inside the bound, else as much of the first as fits.
    const size_t end = bytes.rfind(kBetween, kMostUntoldNoticeBytes);
    bytes.resize(end != std::string::npos && end > 0 ? end : characterStart(bytes, kMostUntoldNoticeBytes));
  }
  for (size_t from = 0; from < bytes.size();) {
    size_t end = bytes.find(kBetween, from);
    if (end == std::string::npos) end = bytes.size();
    if (end > from) kept.notices.push_back(bytes.substr(from, end - from));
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
  bool dropped = kept && kept->cut;
  for (const std::wstring& t : texts) {
    std::string bytes = toUtf8(t);
    // One notice alone never takes more than half the room.
    if (bytes.size() > kMostUntoldNoticeBytes / 2)
      bytes.resize(characterStart(bytes, kMostUntoldNoticeBytes / 2));
    notices.push_back(std::move(bytes));
  }
  // Room for the line that tells of the notices dropped.
  const size_t room = kMostUntoldNoticeBytes - 256;
  while (notices.size() > texts.size() && joinedSize(notices) > room) {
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

std::optional<std::wstring> takeUntoldNotices() {
  const fs::path file = untoldNoticesFile();
  std::optional<sKept> kept = readKept(file);
  if (!kept) return std::nullopt;  // refused and logged
  std::error_code ec;
  if (fs::exists(file, ec) && (!fs::remove(file, ec) || ec))
    logLine(L"ERROR: %s cannot be removed (%s): it is shown again at the next start", pathToWide(file),
            widen(ec.message()));
  if (kept->cut) kept->notices.push_back(toUtf8(stringBase().getText("untold_messages_cut")));
  if (kept->notices.empty()) return std::nullopt;
  return fromUtf8(joined(kept->notices));
}

}  // namespace vh
