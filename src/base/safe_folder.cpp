#include "base/safe_folder.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "base/compiler_quirks.h"
#include "base/format.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

std::function<bool(const fs::path&)>& faultHook() {
  static std::function<bool(const fs::path&)> hook;
  return hook;
}

std::wstring errnoText(int e) { return widen(std::strerror(e)); }

constexpr unsigned kRenameExchange = 1U << 1;  // RENAME_EXCHANGE of <linux/fs.h>

sLoadResult failed(const fs::path& file, const wchar_t* what, int e) {
  return sLoadResult::cannotWrite(wformat(L"ERROR: %s: %s (%s)", pathToWide(file), what, errnoText(e)));
}

// A name beside dest that did not exist: dest's name, the tag and a random number of eight
// digits at most. Nothing when dest's name leaves no room for them, or when no free name turned
// up (a folder full of such names).
std::optional<fs::path> freshSibling(const fs::path& dest, const char* tag) {
  static thread_local std::mt19937 gen{std::random_device{}()};
  fs::path parent = dest.parent_path();
  VH_GCC12_FALSE_RESTRICT_BEGIN;
  std::string base = "." + dest.filename().string() + tag;
  VH_GCC12_FALSE_RESTRICT_END;
  if (base.size() + 8 > 255) return std::nullopt;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path p = parent / (base + std::to_string(gen() % 100000000));
    std::error_code ec;
    if (!fs::exists(p, ec) && !ec) return p;
  }
  return std::nullopt;
}

// renameat2 with RENAME_EXCHANGE: false where the file system (or the kernel) has no exchange,
// and the caller falls back on two renames.
bool exchangeNames(const fs::path& a, const fs::path& b) {
  if (exchangeRefused()) return false;
  return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), kRenameExchange) == 0;
}

// ".<name>.old-<digits>" or ".<name>.new-<digits>": the folder name and the tag, else nothing.
std::optional<std::pair<std::string, std::string>> interruptedFolder(const std::string& file) {
  if (file.size() < 2 || file[0] != '.') return std::nullopt;
  for (const char* tag : {".old-", ".new-"}) {
    const size_t at = file.rfind(tag);
    if (at == std::string::npos || at < 2) continue;
    const std::string digits = file.substr(at + 5);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    return std::pair{file.substr(1, at - 1), std::string(tag)};
  }
  return std::nullopt;
}

std::atomic<uint64_t> g_syncCalls{0};

// Files written while a folder is filled wait for the folder's one sync.
thread_local bool t_syncDeferred = false;

// fsync or syncfs on fd, counted.
int syncCounted(int fd, bool wholeFileSystem) {
  g_syncCalls.fetch_add(1, std::memory_order_relaxed);
  return wholeFileSystem ? ::syncfs(fd) : ::fsync(fd);
}

// Syncs the folder itself (its names) or, with wholeFileSystem, everything written to its file
// system: one call for all the files of a save instead of one each.
sLoadResult syncFolder(const fs::path& folder, bool wholeFileSystem) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(folder, L"the folder cannot be opened", errno);
  // A file system that cannot sync a folder's names (EINVAL) has nothing more to make durable.
  if (syncCounted(fd, wholeFileSystem) != 0 && errno != EINVAL) {
    int e = errno;
    ::close(fd);
    return failed(folder, L"the folder cannot be flushed", e);
  }
  ::close(fd);
  return sLoadResult::success();
}

}  // namespace

bool flushWrittenFile(int fd) { return t_syncDeferred || syncCounted(fd, false) == 0; }

uint64_t syncCallCount() { return g_syncCalls.load(std::memory_order_relaxed); }

bool& exchangeRefused() {
  static bool refused = false;
  return refused;
}

int recoverInterruptedFolders(const fs::path& parent) {
  std::error_code ec;
  if (!fs::is_directory(parent, ec)) return 0;
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(parent, ec))
    if (e.is_directory(ec) && !e.is_symlink(ec)) found.push_back(e.path());
  int changed = 0;
  // The old folders first: one put back takes its name before a second of the same name comes.
  std::sort(found.begin(), found.end());
  for (const char* wanted : {".old-", ".new-"})
    for (const fs::path& p : found) {
      const auto folder = interruptedFolder(p.filename().string());
      if (!folder || folder->second != wanted) continue;
      const fs::path own = parent / folder->first;
      std::error_code e;
      if (folder->second == ".old-" && !fs::exists(own, e)) {
        // The swap stopped between its renames: the previous save goes back under its name.
        fs::rename(p, own, e);
        if (!e) {
          logLine(L"Interrupted save: %s is back", pathToWide(own));
          ++changed;
          continue;
        }
      }
      // A folder half written, or the previous one of a save that was put in place.
      fs::remove_all(p, e);
      logLine(L"Interrupted save: %s removed", pathToWide(p));
      ++changed;
    }
  return changed;
}

void setWriteFaultHook(std::function<bool(const fs::path&)> hook) { faultHook() = std::move(hook); }

sLoadResult writeFileChecked(const fs::path& file, std::string_view bytes) {
  if (faultHook() && faultHook()(file)) return failed(file, L"the file cannot be written", ENOSPC);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed(file, L"the file cannot be created", errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return failed(file, L"the file cannot be written", e);
    }
    done += static_cast<size_t>(n);
  }
  if (!flushWrittenFile(fd)) {
    int e = errno;
    ::close(fd);
    return failed(file, L"the file cannot be flushed", e);
  }
  if (::close(fd) != 0) return failed(file, L"the file cannot be closed", errno);
  return sLoadResult::success();
}

sLoadResult replaceFolder(const fs::path& destination,
                          const std::function<sLoadResult(const fs::path&)>& fill) {
  // Folders appear and are renamed here: the resolver's kept listings go, whatever the outcome.
  struct sForget {
    ~sForget() { forgetFolderListings(); }
  } forget;
  std::error_code ec;
  fs::path parent = destination.parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) return failed(parent, L"the folder cannot be created", ec.value());
  }
  if (destination.filename().string().size() > kMaxReplacedFolderNameBytes)
    return failed(destination, L"the name is too long for a folder", ENAMETOOLONG);
  // The files of a read-only save could not be removed after the swap: it stays as it is. The
  // mode is asked too, as a privileged user may write anywhere.
  if (fs::exists(destination, ec)) {
    const int e = ::access(destination.c_str(), W_OK) != 0 ? errno
                  : (fs::status(destination, ec).permissions() & fs::perms::owner_write) == fs::perms::none
                      ? EACCES
                      : 0;
    if (e == EROFS)
      return failed(destination, L"the folder lies on a read-only file system and is not replaced", e);
    if (e != 0) return failed(destination, L"the folder is read-only and is not replaced", e);
  }
  const std::optional<fs::path> fresh = freshSibling(destination, ".new-");
  if (!fresh) return failed(destination, L"no free name for the temporary folder", EEXIST);
  const fs::path temp = *fresh;
  // Told of the folder it goes into: the temporary folder's hidden name means nothing to a player.
  if (!fs::create_directory(temp, ec) || ec)
    return failed(parent.empty() ? fs::path(".") : parent, L"no new folder can be made in it", ec.value());
  auto drop = [](const fs::path& p) {
    std::error_code e;
    fs::remove_all(p, e);
  };
  // Every file is written and closed unsynced; then one sync of the file system makes all of
  // them durable before any name changes, and one of the parent makes the renames durable: a
  // sync per file froze the screen for tens of milliseconds at every autosave.
  sLoadResult r;
  {
    struct sDeferSyncs {
      sDeferSyncs() { t_syncDeferred = true; }
      ~sDeferSyncs() { t_syncDeferred = false; }
    } deferred;
    r = fill(temp);
  }
  if (r) r = syncFolder(temp, true);
  if (!r) {
    drop(temp);
    return r;
  }
  const fs::path parentFolder = parent.empty() ? fs::path(".") : parent;
  fs::path old;
  if (fs::exists(destination, ec)) {
    // One step where the file system allows it: the two names exchanged, so that no moment
    // leaves the save's name without a folder.
    if (exchangeNames(temp, destination)) {
      r = syncFolder(parentFolder, false);
      drop(temp);  // now the previous folder
      return r;
    }
    old = freshSibling(destination, ".old-").value_or(fs::path());
    if (old.empty()) {
      drop(temp);
      return failed(destination, L"no free name to move the old folder aside", EEXIST);
    }
    fs::rename(destination, old, ec);
    if (ec) {
      drop(temp);
      return failed(destination, L"the old folder cannot be moved aside", ec.value());
    }
  }
  fs::rename(temp, destination, ec);
  if (ec) {
    int e = ec.value();
    if (!old.empty()) fs::rename(old, destination, ec);  // put the previous folder back
    drop(temp);
    return failed(destination, L"the new folder cannot be put in place", e);
  }
  r = syncFolder(parentFolder, false);
  if (!old.empty()) drop(old);
  return r;
}

std::optional<std::wstring> unusableFolder(const fs::path& folder) {
  auto because = [](const wchar_t* what, int e) {
    if (e == EROFS) return wformat(L"%s: its file system is read-only", what);
    return wformat(L"%s (%s)", what, errnoText(e));
  };
  std::error_code ec;
  const bool exists = fs::exists(folder, ec);
  if (ec) return because(L"cannot be read", ec.value());
  if (!exists) {
    fs::create_directories(folder, ec);
    if (ec) return because(L"cannot be created", ec.value());
    forgetFolderListings();
  }
  if (!fs::is_directory(folder, ec)) return std::wstring(L"is not a folder");
  if (::access(folder.c_str(), R_OK | X_OK) != 0) return because(L"cannot be read", errno);
  if (::access(folder.c_str(), W_OK) != 0) return because(L"cannot be written", errno);
  return std::nullopt;
}

}  // namespace vh
