#pragma once
// Shared test helpers.
#include <filesystem>
#include <string>

#include "shell/log.h"
#include "shell/paths.h"
#include "shell/text.h"

namespace vhtest {

// A fresh empty folder for one test, removed at the end of its scope; the working folder
// is switched to it for the test's duration when chdir is true.
class TempDir {
 public:
  explicit TempDir(bool chdir = false);
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
  std::filesystem::path oldCwd_;
};

// The log's current text (UTF-16LE decoded, the byte-order mark dropped).
std::wstring readLogText();
// Re-creates the log for a test, empty, at a file of its own.
void resetLog(const TempDir& dir);

void writeFile(const std::filesystem::path& p, const std::string& bytes);
std::string readFile(const std::filesystem::path& p);

}  // namespace vhtest
