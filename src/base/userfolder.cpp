/*
 * Finds the folder for the user's data from a process-wide switch, the environment and the
 * desktop's folder settings. getUserDataFolder asks personalDocumentsFolder while the switch is
 * on, and falls back to the working folder when that gives an empty path.
 */
#include "base/userfolder.h"

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/input_file.h"

namespace vh {

namespace {
// Atomic, so that one thread may change the setting while another looks up the folder.
std::atomic<bool> g_savesInPersonalDocuments{true};

// The user's folder settings, a few lines; nothing when it is no file to read (through the
// opener, not readWholeFile, whose refusals go to the log that lives in the folder asked for).
std::string readFolderSettings(const std::string& file) {
  const plat::InputFile f = plat::openInputFile(file, plat::InputRules{.linksAnywhere = true});
  if (!f || f.size() > 65536) return {};
  std::string text(static_cast<size_t>(f.size()), '\0');
  return f.readAt(0, text.data(), text.size()) ? text : std::string();
}

std::string expandHome(std::string value, const std::string& home) {
  // Only a leading $HOME is replaced: with home "/h", "$HOME/Docs" becomes "/h/Docs".
  if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
  return value;
}
}  // namespace

void setSavesInPersonalDocuments(bool on) { g_savesInPersonalDocuments = on; }
bool savesInPersonalDocuments() { return g_savesInPersonalDocuments; }

std::filesystem::path personalDocumentsFolder() {
  if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && *env) return env;
  const char* homeEnv = std::getenv("HOME");
  if (!homeEnv || !*homeEnv) return {};
  std::string home = homeEnv;
  std::string config;
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c)
    config = c;
  else
    config = home + "/.config";
  std::istringstream dirs(readFolderSettings(config + "/user-dirs.dirs"));
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    v = expandHome(v, home);
    // An entry that is empty or names the home folder itself is passed over, and without another
    // one ~/Documents is used.
    if (!v.empty() && v != home && v != home + "/") return v;
  }
  return std::filesystem::path(home) / "Documents";
}

std::filesystem::path getUserDataFolder() {
  if (g_savesInPersonalDocuments) {
    std::filesystem::path docs = personalDocumentsFolder();
    if (!docs.empty()) {
      // The error code only keeps the calls from throwing. The path is returned even if a folder
      // could not be created, so a caller learns of it when it opens a file there.
      std::error_code ec;
      std::filesystem::path games = docs / "My Games";
      std::filesystem::create_directories(games, ec);
      std::filesystem::path folder = games / "Varnhold";
      std::filesystem::create_directory(folder, ec);
      return folder;
    }
  }
  return std::filesystem::path(".");
}

}  // namespace vh
