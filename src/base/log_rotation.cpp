#include "base/log_rotation.h"

#include <system_error>

#include "base/log.h"
#include "base/userfolder.h"

namespace vh {

namespace fs = std::filesystem;

fs::path previousLogPath(const fs::path& log) {
  fs::path kept = log;
  kept.replace_filename(log.stem().string() + ".1" + log.extension().string());
  return kept;
}

bool keepPreviousLog(const fs::path& log) {
  std::error_code ec;
  if (log.empty() || !fs::is_regular_file(log, ec)) return false;
  fs::rename(log, previousLogPath(log), ec);
  return !ec;
}

void rotateConsoleLog() {
  const fs::path log = getUserDataFolder() / "ConsoleOut.txt";
  const bool kept = keepPreviousLog(log);
  consoleLog().reopen();
  if (!kept) logLine(L"The log of the last turn could not be kept");
}

}  // namespace vh
