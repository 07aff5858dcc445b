#include "base/safe_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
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
#include "base/threads.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

std::function<bool(eFolderStep, const fs::path&)>& stepHook() {
  static std::function<bool(eFolderStep, const fs::path&)> hook;
  return hook;
}

// True when a test makes this step fail.
bool stepFails(eFolderStep step, const fs::path& p) { return stepHook() && stepHook()(step, p); }

std::wstring errnoText(int e) { return widen(std::strerror(e)); }

constexpr unsigned kRenameExchange = 1U << 1;  // RENAME_EXCHANGE of <linux/fs.h>

sLoadResult failed(const fs::path& file, const wchar_t* what, int e) {
  sLoadResult r =
      sLoadResult::cannotWrite(wformat(L"ERROR: %s: %s (%s)", pathToWide(file), what, errnoText(e)));
  r.systemError = e;
  return r;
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

// Files written while a folder is filled wait for the replacement's syncs.
thread_local bool t_syncDeferred = false;

// A file's data (fdatasync) or a folder's names (fsync), counted.
int syncCounted(int fd, bool folder) {
  g_syncCalls.fetch_add(1, std::memory_order_relaxed);
  return folder ? ::fsync(fd) : ::fdatasync(fd);
}

// Syncs a folder's names: the files made in it, or the rename of a folder into it.
sLoadResult syncFolder(const fs::path& folder, eFolderStep step) {
  if (stepFails(step, folder)) return failed(folder, L"the folder cannot be flushed", EIO);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(folder, L"the folder cannot be opened", errno);
  // A file system that cannot sync a folder's names (EINVAL) has nothing more to make durable.
  if (syncCounted(fd, true) != 0 && errno != EINVAL) {
    int e = errno;
    ::close(fd);
    return failed(folder, L"the folder cannot be flushed", e);
  }
  ::close(fd);
  return sLoadResult::success();
}

// A lock on a saves folder, released by the kernel when its holder ends, however it ends. Every
// replacement holds it shared while its hidden folders exist; the recovery at start-up takes it
// alone, so a second copy of the game never takes a folder still being written for a leftover,
// while a crashed game's leftovers are recovered.
class cParentLock {
 public:
  cParentLock() = default;
  // Waits for a recovery in progress (shared), or fails at once where another holds it (alone).
  // A file system without such locks gives no lock and no failure.
  static cParentLock take(const fs::path& parent, bool alone) {
    cParentLock l;
    l.fd_ = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (l.fd_ < 0) return l;
    int r;
    do r = ::flock(l.fd_, alone ? LOCK_EX | LOCK_NB : LOCK_SH);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
      l.busy_ = errno == EWOULDBLOCK;
      l.release();
    }
    return l;
  }
  cParentLock(cParentLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)), busy_(o.busy_) {}
  cParentLock& operator=(cParentLock&& o) noexcept {
    if (this != &o) {
      release();
      fd_ = std::exchange(o.fd_, -1);
      busy_ = o.busy_;
    }
    return *this;
  }
  cParentLock(const cParentLock&) = delete;
  cParentLock& operator=(const cParentLock&) = delete;
  ~cParentLock() { release(); }
  // Another process holds the lock.
  bool busy() const { return busy_; }

 private:
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  bool busy_ = false;
};

// The files fill hands writeFileChecked while a replacement is prepared: kept here, with their
// bytes, and written by whichever thread finishes the replacement.
struct sKeptFile {
  fs::path file;
  std::shared_ptr<const std::string> bytes;
};
struct sReplacement {
  fs::path destination, parent, temp;
  std::vector<sKeptFile> files;
  cParentLock lock;  // held until the replacement has ended
};
thread_local sReplacement* t_filling = nullptr;

// How a file's data reaches the disk when it is closed: synced here (a file written alone), left
// to the replacement's syncs with its writing started (a file of a folder being put in place),
// or left to them alone (a file fill writes, while the folder is filled).
enum class eFileSync { kNow, kStarted, kLater };

// Created, written and closed, every step checked.
sLoadResult writeBytes(const fs::path& file, std::string_view bytes, eFileSync sync) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed(file, L"the file cannot be created", errno);
  auto fail = [&](const wchar_t* what, int e) {
    ::close(fd);
    return failed(file, what, e);
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(L"the file cannot be written", n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  // The disk starts on every file of a folder before the first is waited for, so the file
  // system commits them together rather than one journal commit a file.
  if (sync == eFileSync::kStarted) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (sync == eFileSync::kNow && !flushWrittenFile(fd)) return fail(L"the file cannot be flushed", errno);
  if (::close(fd) != 0) return failed(file, L"the file cannot be closed", errno);
  return sLoadResult::success();
}

// The same as a step of the replacement's, which tests watch.
sLoadResult writeWhole(const fs::path& file, std::string_view bytes, eFileSync sync) {
  if (stepFails(eFolderStep::kWriteFile, file)) return failed(file, L"the file cannot be written", ENOSPC);
  return writeBytes(file, bytes, sync);
}

// A file's data synced.
sLoadResult syncWrittenFile(const fs::path& file) {
  if (stepFails(eFolderStep::kSyncFile, file)) return failed(file, L"the file cannot be flushed", EIO);
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return failed(file, L"the file cannot be opened", errno);
  if (syncCounted(fd, false) != 0) {
    int e = errno;
    ::close(fd);
    return failed(file, L"the file cannot be flushed", e);
  }
  ::close(fd);
  return sLoadResult::success();
}

// Every file of the temporary folder on the disk with its data, then the folder's names: the
// kept files written, then each file's data synced, any that fill wrote by other means among them.
sLoadResult writeFolderDurably(const sReplacement& job) {
  for (const sKeptFile& f : job.files)
    if (sLoadResult r = writeWhole(f.file, *f.bytes, eFileSync::kStarted); !r) return r;
  std::error_code ec;
  for (fs::directory_iterator it(job.temp, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec))
      if (sLoadResult r = syncWrittenFile(it->path()); !r) return r;
  if (ec) return failed(job.temp, L"the folder cannot be listed", ec.value());
  return syncFolder(job.temp, eFolderStep::kSyncFolder);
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
  const cParentLock lock = cParentLock::take(parent, true);
  if (lock.busy()) {
    logLine(L"Interrupted save: another running game is writing a save in %s; its folders are left",
            pathToWide(parent));
    return 0;
  }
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

void setWriteFaultHook(std::function<bool(const fs::path&)> hook) {
  waitForFolderReplacements();  // the hook is read by the thread of a replacement in flight
  if (!hook) {
    stepHook() = nullptr;
    return;
  }
  stepHook() = [hook = std::move(hook)](eFolderStep step, const fs::path& p) {
    return step == eFolderStep::kWriteFile && hook(p);
  };
}

void setFolderStepHook(std::function<bool(eFolderStep, const fs::path&)> hook) {
  waitForFolderReplacements();
  stepHook() = std::move(hook);
}

sLoadResult writeFileChecked(const fs::path& file, std::string bytes) {
  return writeFileChecked(file, std::make_shared<const std::string>(std::move(bytes)));
}

sLoadResult writeFileChecked(const fs::path& file, std::shared_ptr<const std::string> bytes) {
  if (!bytes) bytes = std::make_shared<const std::string>();
  if (bytes->size() > kMaxReadBytes) {
    return sLoadResult::cannotWrite(wformat(
        L"ERROR: %s: %llu bytes, more than the %llu the game reads back of a file", pathToWide(file),
        static_cast<unsigned long long>(bytes->size()), static_cast<unsigned long long>(kMaxReadBytes)));
  }
  if (t_filling && file.parent_path() == t_filling->temp) {
    t_filling->files.push_back({file, std::move(bytes)});
    return sLoadResult::success();
  }
  return writeWhole(file, *bytes, t_syncDeferred ? eFileSync::kLater : eFileSync::kNow);
}

namespace {

// The checks, the temporary folder and fill, on the calling thread: fill's files are kept in
// the job, not yet written.
sLoadResult prepareReplacement(const fs::path& destination,
                               const std::function<sLoadResult(const fs::path&)>& fill, sReplacement& job) {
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
  job.lock = cParentLock::take(parent.empty() ? fs::path(".") : parent, false);
  const std::optional<fs::path> fresh = freshSibling(destination, ".new-");
  if (!fresh) return failed(destination, L"no free name for the temporary folder", EEXIST);
  // Told of the folder it goes into: the temporary folder's hidden name means nothing to a player.
  if (!fs::create_directory(*fresh, ec) || ec)
    return failed(parent.empty() ? fs::path(".") : parent, L"no new folder can be made in it", ec.value());
  job.destination = destination;
  job.parent = parent.empty() ? fs::path(".") : parent;
  job.temp = *fresh;
  struct sFilling {
    explicit sFilling(sReplacement& job) {
      t_filling = &job;
      t_syncDeferred = true;
    }
    ~sFilling() {
      t_filling = nullptr;
      t_syncDeferred = false;
    }
    sFilling(const sFilling&) = delete;
    sFilling& operator=(const sFilling&) = delete;
  } filling(job);
  sLoadResult r = fill(job.temp);
  if (!r) fs::remove_all(job.temp, ec);
  return r;
}

// The new folder is in place: a parent that cannot be synced leaves it there, not confirmed on
// the disk, and the previous one gone.
sLoadResult syncParentAfterSwap(const fs::path& parent) {
  sLoadResult r = syncFolder(parent, eFolderStep::kSyncParent);
  if (!r) r.failure = eLoadFailure::Unconfirmed;
  return r;
}

// Every file made durable, then the folder put in place and the parent synced; on any failure
// before the names change the temporary folder goes and the destination stays as it was.
sLoadResult finishReplacement(const sReplacement& job) {
  // Folders appear and are renamed here: the resolver's kept listings go, whatever the outcome.
  struct sForget {
    sForget() = default;
    ~sForget() { forgetFolderListings(); }
    sForget(const sForget&) = delete;
    sForget& operator=(const sForget&) = delete;
  } forget;
  auto drop = [](const fs::path& p) {
    std::error_code e;
    fs::remove_all(p, e);
  };
  if (sLoadResult r = writeFolderDurably(job); !r) {
    drop(job.temp);
    return r;
  }
  const fs::path& destination = job.destination;
  std::error_code ec;
  if (stepFails(eFolderStep::kPutInPlace, destination)) {
    drop(job.temp);
    return failed(destination, L"the new folder cannot be put in place", EIO);
  }
  fs::path old;
  if (fs::exists(destination, ec)) {
    // One step where the file system allows it: the two names exchanged, so that no moment
    // leaves the save's name without a folder.
    if (exchangeNames(job.temp, destination)) {
      sLoadResult r = syncParentAfterSwap(job.parent);
      drop(job.temp);  // now the previous folder
      return r;
    }
    old = freshSibling(destination, ".old-").value_or(fs::path());
    if (old.empty()) {
      drop(job.temp);
      return failed(destination, L"no free name to move the old folder aside", EEXIST);
    }
    fs::rename(destination, old, ec);
    if (ec) {
      drop(job.temp);
      return failed(destination, L"the old folder cannot be moved aside", ec.value());
    }
  }
  fs::rename(job.temp, destination, ec);
  if (ec) {
    int e = ec.value();
    if (!old.empty()) fs::rename(old, destination, ec);  // put the previous folder back
    drop(job.temp);
    return failed(destination, L"the new folder cannot be put in place", e);
  }
  sLoadResult r = syncParentAfterSwap(job.parent);
  if (!old.empty()) drop(old);
  return r;
}

// The one replacement that may be in flight, on its thread, and the outcome of the last one
// until it is taken. Its end is waited for by every later replacement and at the process's exit.
class cReplacementThread {
 public:
  cReplacementThread() = default;
  ~cReplacementThread() { waitIdle(); }
  cReplacementThread(const cReplacementThread&) = delete;
  cReplacementThread& operator=(const cReplacementThread&) = delete;

  void waitIdle() {
    std::unique_lock<std::mutex> l(lock_);
    done_.wait(l, [this] { return !running_; });
  }

  void start(sReplacement job) {
    waitIdle();
    {
      std::lock_guard<std::mutex> l(lock_);
      outcome_.reset();
      running_ = true;
    }
    auto kept = std::make_shared<const sReplacement>(std::move(job));
    // The job's bytes are let go before its end is told: the game may change what a save still
    // shares only once the save no longer holds it.
    std::function<void()> finish = [this, kept]() mutable {
      sLoadResult r = finishReplacement(*kept);
      kept.reset();
      finishWith(std::move(r));
    };
    if (!worker_.post(finish)) finishWith(finishReplacement(*kept));  // the disk is waited for here
  }

  std::optional<sLoadResult> take() {
    std::lock_guard<std::mutex> l(lock_);
    if (running_) return std::nullopt;
    return std::exchange(outcome_, std::nullopt);
  }

 private:
  void finishWith(sLoadResult r) {
    if (!r) logFailure(r);
    std::lock_guard<std::mutex> g(lock_);
    outcome_ = std::move(r);
    running_ = false;
    done_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable done_;
  bool running_ = false;
  std::optional<sLoadResult> outcome_;
  cBackgroundWorker worker_;  // ended first, with nothing left to run
};

cReplacementThread& replacementThread() {
  // What the thread uses exists before it, so it is destroyed after the exit's wait.
  static cReplacementThread* const thread = [] {
    stepHook();
    forgetFolderListings();
    static cReplacementThread t;
    return &t;
  }();
  return *thread;
}

}  // namespace

namespace {

// fill's kept files written into the temporary folder for check to read, unsynced, then check
// on them; any refusal removes the folder. The files stay kept: the replacement's own steps write
// them again and make them durable, wherever they run, so a save in the background still leaves
// the disk's waits to its thread.
sLoadResult writeAndCheck(sReplacement& job, const FolderStep& check) {
  sLoadResult r = sLoadResult::success();
  for (const sKeptFile& f : job.files)
    if (r = writeBytes(f.file, *f.bytes, eFileSync::kLater); !r) break;
  if (r) r = check(job.temp);
  if (!r) {
    std::error_code ec;
    fs::remove_all(job.temp, ec);
    forgetFolderListings();
  }
  return r;
}

// The checks, fill and check here; the rest here too, or on the replacements' thread.
sLoadResult replace(const fs::path& destination, const FolderStep& fill, const FolderStep& check,
                    bool inBackground) {
  waitForFolderReplacements();
  sReplacement job;
  if (sLoadResult r = prepareReplacement(destination, fill, job); !r) return r;
  if (check)
    if (sLoadResult r = writeAndCheck(job, check); !r) return r;
  if (!inBackground) return finishReplacement(job);
  replacementThread().start(std::move(job));
  return sLoadResult::success();
}

}  // namespace

sLoadResult replaceFolder(const fs::path& destination, const FolderStep& fill, const FolderStep& check) {
  return replace(destination, fill, check, false);
}

sLoadResult startFolderReplacement(const fs::path& destination, const FolderStep& fill,
                                   const FolderStep& check) {
  return replace(destination, fill, check, true);
}

void waitForFolderReplacements() { replacementThread().waitIdle(); }

std::optional<sLoadResult> takeFinishedReplacement() { return replacementThread().take(); }

std::optional<std::wstring> unusableFolder(const fs::path& folder, int* systemError) {
  auto because = [systemError](const wchar_t* what, int e) {
    if (systemError) *systemError = e;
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
  if (!fs::is_directory(folder, ec)) {
    if (systemError) *systemError = ENOTDIR;
    return std::wstring(L"is not a folder");
  }
  if (::access(folder.c_str(), R_OK | X_OK) != 0) return because(L"cannot be read", errno);
  if (::access(folder.c_str(), W_OK) != 0) return because(L"cannot be written", errno);
  return std::nullopt;
}

}  // namespace vh
