#include "base/log_rotation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/log.h"
#include "base/threads.h"
#include "base/userfolder.h"

namespace vh {

namespace fs = std::filesystem;

fs::path previousLogPath(const fs::path& log) {
  fs::path kept = log;
  kept.replace_filename(log.stem().string() + ".1" + log.extension().string());
  return kept;
}

void removeKeptLog(const fs::path& kept) {
  const int fd = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::unlink(kept.c_str()) == 0) {
    // The last close frees the file's pages: a long log's take milliseconds of processor, which
    // neither an end of turn nor the save behind it should wait for.
    static cBackgroundWorker closer(eBackground::WhenIdle);
    std::function<void()> close = [fd] { ::close(fd); };
    if (!closer.post(close)) ::close(fd);
    return;
  }
  if (fd >= 0) ::close(fd);
  std::error_code ec;
  fs::remove(kept, ec);
}

bool keepPreviousLog(const fs::path& log) {
  std::error_code ec;
  if (log.empty() || !fs::is_regular_file(log, ec)) return false;
  const fs::path kept = previousLogPath(log);
  removeKeptLog(kept);
  fs::rename(log, kept, ec);
  return !ec;
}

void rotateConsoleLog() {
  const fs::path log = getUserDataFolder() / "ConsoleOut.txt";
  const bool kept = keepPreviousLog(log);
  consoleLog().reopen();
  if (!kept) logLine(L"The log of the last turn could not be kept");
}

}  // namespace vh
