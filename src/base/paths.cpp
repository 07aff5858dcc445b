#include "base/paths.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <cwctype>
#include <mutex>
#include <random>
#include <system_error>
#include <unordered_map>

#include "base/format.h"
#include "base/log.h"
#include "base/safe_folder.h"
#include "base/text.h"
#include "platform/input_file.h"

namespace vh {

namespace {
// The program runs in the "C" locale, whose towlower knows only ASCII: every letter is lowered
// by the Unicode rules of C.UTF-8 instead.
wchar_t lowerLetter(wchar_t c) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const wint_t w = static_cast<wint_t>(c);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
  return static_cast<wchar_t>(unicode ? towlower_l(w, unicode) : std::towlower(w));
}
}  // namespace

bool equalsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerLetter(a[i]) != lowerLetter(b[i])) return false;
  return true;
}

namespace {

std::wstring lowered(std::wstring_view name) {
  std::wstring out(name);
  for (wchar_t& c : out) c = lowerLetter(c);
  return out;
}

// A name on disk: as compared, and as the file system spells it.
struct sDiskName {
  std::wstring name;
  fs::path onDisk;
};
// The names of one folder by their lower-cased spelling, each the first of its spellings in
// sorted order, as the scan picks it.
using tListing = std::unordered_map<std::wstring, sDiskName>;

tListing readListing(const fs::path& dir) {
  tListing names;
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    sDiskName n{fromUtf8(it->path().filename().string()), it->path().filename()};
    auto [at, added] = names.try_emplace(lowered(n.name), n);
    if (!added && n.name < at->second.name) at->second = std::move(n);
  }
  return names;
}

struct sListings {
  std::mutex lock;
  int scopes = 0;
  std::unordered_map<std::string, tListing> byFolder;
  // The folders found on the way to deeper names ("dir" NUL "component": the path on disk), and
  // the resolved form (links and "..") of the folders that safeChild keeps names inside: a load
  // resolves hundreds of names below the same few folders.
  std::unordered_map<std::string, fs::path> foldersOnTheWay;
  std::unordered_map<std::string, fs::path> canonicalFolders;
  unsigned generation = 0;  // counts the drops, so a look-up that raced one keeps nothing

  void drop() {
    byFolder.clear();
    foldersOnTheWay.clear();
    canonicalFolders.clear();
    ++generation;
  }
};

sListings& listings() {
  static sListings* l = new sListings;  // never destroyed: resolving may run in exit handlers
  return *l;
}

// The spelling on disk of comp in dir, ignoring case; empty when there is none.
fs::path spellingOnDisk(const fs::path& dir, std::wstring_view comp) {
  sListings& l = listings();
  {
    std::lock_guard<std::mutex> guard(l.lock);
    if (l.scopes > 0) {
      auto folder = l.byFolder.find(dir.native());
      if (folder == l.byFolder.end()) folder = l.byFolder.emplace(dir.native(), readListing(dir)).first;
      auto at = folder->second.find(lowered(comp));
      return at == folder->second.end() ? fs::path() : at->second.onDisk;
    }
  }
  fs::path found;
  std::wstring foundName;
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::wstring name = fromUtf8(it->path().filename().string());
    // The first name in sorted order, so two spellings on disk resolve the same way every time.
    if (equalsNoCase(name, comp) && (found.empty() || name < foundName)) {
      found = it->path().filename();
      foundName = std::move(name);
    }
  }
  return found;
}

// comp in dir as the disk spells it (exactly, else ignoring case); none when it is not there.
std::optional<fs::path> componentOnDisk(const fs::path& dir, std::wstring_view comp) {
  std::error_code ec;
  fs::path exact = dir / widePath(comp);
  if (fs::exists(exact, ec)) return exact;
  const fs::path found = spellingOnDisk(dir, comp);
  if (found.empty()) return std::nullopt;
  return dir / found;
}

fs::path matchComponent(const fs::path& dir, std::wstring_view comp) {
  return componentOnDisk(dir, comp).value_or(dir / widePath(comp));
}

// What find(key) gives, asked once while a scope lives: a value found is kept in the map until
// the scope ends or a writer drops the listings; nothing found is asked again each time.
template <class Find>
auto keptWhileScoped(std::unordered_map<std::string, fs::path> sListings::*map, const std::string& key,
                     Find find) -> decltype(find()) {
  sListings& l = listings();
  unsigned generation = 0;
  bool scoped = false;
  {
    std::lock_guard<std::mutex> guard(l.lock);
    scoped = l.scopes > 0;
    if (scoped) {
      auto at = (l.*map).find(key);
      if (at != (l.*map).end()) return at->second;
      generation = l.generation;
    }
  }
  auto found = find();  // unlocked: the look-up may read a folder's listing, under the same lock
  if (found && scoped) {
    std::lock_guard<std::mutex> guard(l.lock);
    if (l.scopes > 0 && l.generation == generation) (l.*map).emplace(key, *found);
  }
  return found;
}

// comp in dir where a deeper name follows it (a folder, or nothing the name can pass through).
std::optional<fs::path> componentOnTheWay(const fs::path& dir, std::wstring_view comp) {
  std::string key = dir.native();
  key += '\0';
  key += toUtf8(comp);
  return keptWhileScoped(&sListings::foldersOnTheWay, key, [&] { return componentOnDisk(dir, comp); });
}

// weakly_canonical(folder), or nothing on an error.
std::optional<fs::path> canonicalFolder(const fs::path& folder) {
  return keptWhileScoped(&sListings::canonicalFolders, folder.native(), [&]() -> std::optional<fs::path> {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(folder, ec);
    if (ec) return std::nullopt;
    return c;
  });
}

}  // namespace

cFolderListingScope::cFolderListingScope() {
  std::lock_guard<std::mutex> guard(listings().lock);
  ++listings().scopes;
}

cFolderListingScope::~cFolderListingScope() {
  std::lock_guard<std::mutex> guard(listings().lock);
  if (--listings().scopes == 0) listings().drop();
}

void forgetFolderListings() {
  std::lock_guard<std::mutex> guard(listings().lock);
  listings().drop();
}

fs::path widePath(std::wstring_view p) { return fs::path(toUtf8(p)); }
std::wstring pathToWide(const fs::path& p) { return fromUtf8(p.string()); }

fs::path resolveIn(const fs::path& base, std::wstring_view rel) {
  fs::path cur = base;
  size_t i = 0;
  if (!rel.empty() && (rel[0] == L'/' || rel[0] == L'\\')) {
    cur = fs::path("/");
    i = 1;
  }
  // Below a part that is not on disk nothing is: the rest is joined as written, once. Looking
  // each part up below all the ones before it would take time in the square of their number.
  bool onDisk = true;
  std::string rest;
  while (i <= rel.size()) {
    size_t j = i;
    while (j < rel.size() && rel[j] != L'/' && rel[j] != L'\\') ++j;
    std::wstring_view comp = rel.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == L".") continue;
    if (!onDisk) {
      rest += '/';
      rest += toUtf8(comp);
    } else if (comp == L"..") {
      cur = cur.empty() ? fs::path("..") : cur / "..";
    } else if (std::optional<fs::path> found =
                   i <= rel.size() ? componentOnTheWay(cur, comp) : componentOnDisk(cur, comp)) {
      cur = cur.empty() ? found->filename() : std::move(*found);
    } else {
      onDisk = false;
      rest = toUtf8(comp);
    }
  }
  if (onDisk) return cur;
  return cur.empty() ? fs::path(rest) : cur / rest;
}

fs::path resolvePath(std::wstring_view gamePath) { return resolveIn(fs::path(), gamePath); }

bool isSafeName(std::wstring_view name, std::wstring* reason) {
  auto refuse = [reason](const wchar_t* why) {
    if (reason) *reason = why;
    return false;
  };
  if (name.empty()) return refuse(L"the name is empty");
  if (name == L"." || name == L"..") return refuse(L"the name is a folder reference");
  if (utf16Length(name) > kMaxNameLength) return refuse(L"the name is too long");
  for (wchar_t c : name) {
    if (c == L'/' || c == L'\\') return refuse(L"the name holds a path separator");
    // Named by its code: the character itself would show nothing, or break the message.
    if (isInvisibleCharacter(c)) {
      if (reason)
        *reason =
            wformat(L"the name holds the %s U+%04X",
                    c < 0x20 || (c >= 0x7F && c <= 0x9F) ? L"control character" : L"invisible character",
                    static_cast<unsigned>(c));
      return false;
    }
    if (c == L':' || c == L'%') return refuse(L"the name holds ':' or '%'");
  }
  return true;
}

std::optional<fs::path> safeChild(const fs::path& base, std::wstring_view name) {
  if (!isSafeName(name)) return std::nullopt;
  fs::path child = matchComponent(base, name);
  std::optional<fs::path> canonicalBase = canonicalFolder(base);
  if (!canonicalBase) return std::nullopt;
  const fs::path& b = *canonicalBase;
  std::error_code ec;
  fs::path c = fs::weakly_canonical(child, ec);
  if (ec) return std::nullopt;
  auto rel = c.lexically_relative(b);
  if (rel.empty() || *rel.begin() == ".." || rel.is_absolute()) return std::nullopt;
  return child;
}

std::optional<std::wstring> saveFolderName(std::wstring_view name, std::wstring* reason) {
  std::wstring lower(name);
  for (wchar_t& c : lower) c = lowerLetter(c);
  if (!isSafeName(lower, reason)) return std::nullopt;
  // The lists of saves pass over hidden folders, and the saves folder's own hidden folders (a
  // save being written, or put aside) are removed or renamed at the next start.
  if (lower[0] == L'.') {
    if (reason) *reason = L"the name starts with '.': its folder would be hidden and never listed";
    return std::nullopt;
  }
  // A name of few characters may still be too many bytes for a folder (CJK, emoji).
  if (const size_t bytes = toUtf8(lower).size(); bytes > kMaxReplacedFolderNameBytes) {
    if (reason)
      *reason = wformat(L"the name is too long for a folder: %i bytes in UTF-8, at most %i",
                        static_cast<int>(bytes), static_cast<int>(kMaxReplacedFolderNameBytes));
    return std::nullopt;
  }
  return lower;
}

namespace {

// child lies strictly below base once both are resolved (links and "..").
bool staysInside(const fs::path& base, const fs::path& child) {
  std::error_code ec;
  fs::path b = fs::weakly_canonical(base, ec);
  if (ec) return false;
  fs::path c = fs::weakly_canonical(child, ec);
  if (ec) return false;
  auto rel = c.lexically_relative(b);
  return !rel.empty() && *rel.begin() != ".." && *rel.begin() != "." && !rel.is_absolute();
}

}  // namespace

std::optional<fs::path> scenarioFolder(const fs::path& scenariosRoot, std::wstring_view name,
                                       std::wstring* reason) {
  if (!isSafeName(name, reason)) return std::nullopt;
  std::optional<fs::path> p = safeChild(scenariosRoot, name);
  std::error_code ec;
  if (!p || !fs::is_directory(*p, ec)) {
    if (reason) *reason = L"no such scenario folder";
    return std::nullopt;
  }
  // A link that leads elsewhere is no folder of this scenario list.
  if (fs::is_symlink(*p, ec) || !staysInside(scenariosRoot, *p)) {
    if (reason) *reason = L"the scenario folder lies outside the scenario list";
    return std::nullopt;
  }
  return p;
}

namespace {
constexpr size_t kMaxListedNameLength = 4096;    // PATH_MAX
constexpr size_t kMaxNameComponentLength = 255;  // NAME_MAX
// No file of a scenario lies this deep: a deeper name is made up, and checking where it leads
// still costs a lookup per part.
constexpr size_t kMaxListedNameParts = 256;
}  // namespace

std::optional<fs::path> fileInsideFolder(const fs::path& folder, std::wstring_view listed,
                                         std::wstring* reason) {
  auto refuse = [reason](const wchar_t* why) -> std::optional<fs::path> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  if (listed.empty()) return refuse(L"the file name is empty");
  if (listed[0] == L'/' || listed[0] == L'\\' || (listed.size() > 1 && listed[1] == L':'))
    return refuse(L"the file name is absolute");
  // The system's own limits.
  if (listed.size() > kMaxListedNameLength) return refuse(L"the file name is too long");
  size_t i = 0, parts = 0;
  while (i <= listed.size()) {
    size_t j = i;
    while (j < listed.size() && listed[j] != L'/' && listed[j] != L'\\') ++j;
    std::wstring_view comp = listed.substr(i, j - i);
    if (comp == L"..") return refuse(L"the file name leaves its folder");
    if (!comp.empty() && ++parts > kMaxListedNameParts) return refuse(L"the file name has too many parts");
    if (comp.size() > kMaxNameComponentLength) return refuse(L"the file name is too long");
    for (wchar_t c : comp)
      if (c < 0x20 || c == 0x7F || c == L':' || c == L'%')
        return refuse(L"the file name holds a forbidden character");
    i = j + 1;
  }
  fs::path p = resolveIn(folder, listed);
  if (!staysInside(folder, p)) return refuse(L"the file name leaves its folder");
  return p;
}

bool writeFileReplacing(const fs::path& dest, std::string_view bytes, int* systemError) {
  static thread_local std::mt19937 gen{std::random_device{}()};
  auto failed = [systemError](int e) {
    if (systemError) *systemError = e;
    return false;
  };
  fs::path tmp = dest;
  tmp += ".tmp" + std::to_string(gen() % 1000000);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed(errno);
  // Held while it is written, so that removeLeftTemporaries leaves it to this write.
  ::flock(fd, LOCK_EX);
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!error && !flushWrittenFile(fd)) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  std::error_code ec;
  // A new name in the folder: a listing read before it would miss it.
  forgetFolderListings();
  if (!error) {
    fs::rename(tmp, dest, ec);
    if (!ec) return true;
    error = ec.value();
  }
  fs::remove(tmp, ec);
  return failed(error);
}

namespace {
// A name writeFileReplacing gives a temporary of dest: its name, ".tmp" and up to six digits.
bool isTemporaryOf(const std::string& name, const std::string& dest) {
  const std::string stem = dest + ".tmp";
  if (name.size() <= stem.size() || name.size() > stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

int removeLeftTemporaries(const fs::path& dest) {
  std::error_code ec;
  int removed = 0;
  const std::string destName = dest.filename().string();
  for (fs::directory_iterator it(dest.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!isTemporaryOf(it->path().filename().string(), destName) || !it->is_regular_file(ec)) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A write in progress (of another game running) holds its temporary: it is left alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(it->path().c_str()) == 0) {
      logLine(L"Removed %s, left by a write that did not finish", pathToWide(it->path()));
      ++removed;
    }
    ::close(fd);
  }
  if (removed) forgetFolderListings();
  return removed;
}

void logFileRefusal(const fs::path& p, std::wstring_view why) {
  logLine(L"ERROR: %s is not read: %s", pathToWide(p), std::wstring(why));
}

namespace {

std::optional<std::string> refuseRead(const fs::path& p, std::wstring_view why, std::wstring* out) {
  logFileRefusal(p, why);
  if (out) *out = why;
  return std::nullopt;
}

std::mutex outsideInputLock;
fs::path outsideInputFolder;  // empty: no saved game is being read

bool inOutsideInputFolder(const fs::path& p) {
  std::lock_guard<std::mutex> guard(outsideInputLock);
  return !outsideInputFolder.empty() && staysInside(outsideInputFolder, p);
}

}  // namespace

cOutsideInputFolderScope::cOutsideInputFolderScope(const fs::path& folder) {
  std::error_code ec;
  fs::path absolute = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  std::lock_guard<std::mutex> guard(outsideInputLock);
  previous_ = outsideInputFolder;
  outsideInputFolder = absolute;
}

cOutsideInputFolderScope::~cOutsideInputFolderScope() {
  std::lock_guard<std::mutex> guard(outsideInputLock);
  outsideInputFolder = previous_;
}

std::optional<std::string> readWholeFile(const fs::path& p, size_t limit) {
  return readWholeFile(p, nullptr, limit);
}

std::optional<std::string> readWholeFile(const fs::path& p, std::wstring* why, size_t limit) {
  auto refuse = [&](std::wstring_view reason) { return refuseRead(p, reason, why); };
  auto fail = [&](std::wstring_view reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::error_code ec;
  const plat::InputFile file = plat::openInputFile(p.string(), plat::InputRules{limit});
  if (!file) return file.refused() ? refuse(widen(file.why())) : fail(widen(file.why()));
  if (file.links() > 1 && inOutsideInputFolder(fs::absolute(p, ec)))
    return refuse(L"a hard link: the same file lies elsewhere too");
  std::string data;
  data.reserve(static_cast<size_t>(file.size()));
  char block[16384];
  for (;;) {
    const ssize_t n = ::read(file.fd(), block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      return refuse(L"a read error");
    }
    if (n == 0) break;
    // A file that grows while it is read still stops at the limit.
    if (data.size() + static_cast<size_t>(n) > limit)
      return refuse(wformat(L"larger than %llu bytes", static_cast<unsigned long long>(limit)));
    data.append(block, static_cast<size_t>(n));
  }
  return data;
}

std::wstring unreadableFileText(const fs::path& p) {
  std::wstring why;
  if (readWholeFile(p, &why)) why = L"it changed while it was read";
  return pathToWide(p) + L": " + why;
}

std::wstring cannotOpenText(std::wstring_view gamePath) {
  // The log keeps the game's own line; the player reads the file and the reason.
  logLine(L"Blad otwarcia pliku! (nie istnieje?)");
  return unreadableFileText(resolvePath(gamePath));
}

std::wstring fillPathPattern(std::wstring_view pattern, std::wstring_view fileName) {
  std::wstring out;
  bool filled = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == L'%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == L'%') {
        out += L'%';
        ++i;
        continue;
      }
      if (pattern[i + 1] == L's' && !filled) {
        out += fileName;
        filled = true;
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

namespace {
wchar_t separatorOf(std::wstring_view folder) {
  return folder.find(L'\\') == std::wstring_view::npos && folder.find(L'/') != std::wstring_view::npos
             ? L'/'
             : L'\\';
}
}  // namespace

std::wstring folderPattern(std::wstring_view folder) {
  std::wstring out;
  for (wchar_t c : folder) {
    out += c;
    if (c == L'%') out += L'%';
  }
  return out + separatorOf(folder) + L"%s";
}

std::wstring pathInFolder(std::wstring_view folder, std::wstring_view name) {
  std::wstring out(folder);
  if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out += separatorOf(folder);
  return out + std::wstring(name);
}

std::wstring folderOfFileFormat(std::wstring_view fileFormat) {
  std::wstring f = fillPathPattern(fileFormat, L"");
  while (!f.empty() && (f.back() == L'\\' || f.back() == L'/')) f.pop_back();
  return f;
}

}  // namespace vh
