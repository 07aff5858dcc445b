#pragma once
// Shared set-up of the fuzz targets: a quiet log, a scratch file in memory, and a small game
// (three countries, an 8 x 8 map of land with a water column, three cities) for the readers
// that look cities and countries up.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "base/log.h"
#include "countries/country.h"
#include "game/gra.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"

namespace vhfuzz {

inline void quietLog() {
  static bool done = [] {
    vh::setConsoleLogPath("/dev/null");
    vh::consoleLog().setEnabled(false);
    return true;
  }();
  (void)done;
}

inline constexpr const char* kScratchPrefix = "vhfuzz-";

// The scratch folders of fuzzing processes that are gone: one ended by a crash, a timeout or a
// memory limit leaves without its exit handler.
inline void removeOrphanedScratchFolders(const std::filesystem::path& parent) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + std::strlen(kScratchPrefix), nullptr, 10);
    std::error_code removed;
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      std::filesystem::remove_all(it->path(), removed);
  }
}

// A folder of this process for files the readers open by name, in memory; removed when the
// process exits.
inline std::filesystem::path scratchFolder() {
  static std::filesystem::path p = [] {
    const std::filesystem::path parent = "/dev/shm";
    removeOrphanedScratchFolders(parent);
    std::filesystem::path dir = parent / (kScratchPrefix + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A copy of the path outlives the static it is taken from.
    static const std::filesystem::path* remove = new std::filesystem::path(dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*remove, ec);
    });
    return dir;
  }();
  return p;
}

// The working folder for one input: libFuzzer opens its corpus files by relative path between
// inputs, so every input leaves the folder as it found it.
struct sWorkingFolder {
  std::filesystem::path before = std::filesystem::current_path();
  explicit sWorkingFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
  ~sWorkingFolder() { std::filesystem::current_path(before); }
  sWorkingFolder(const sWorkingFolder&) = delete;
  sWorkingFolder& operator=(const sWorkingFolder&) = delete;
};

inline std::filesystem::path writeScratch(const char* name, const uint8_t* data, size_t size) {
  std::filesystem::path p = scratchFolder() / name;
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return p;
}

inline vh::cGra& smallGame() {
  static std::unique_ptr<vh::cGra> game = [] {
    quietLog();
    auto g = std::make_unique<vh::cGra>(vh::LM_SAVED_GAME);
    vh::setGame(g.get());
    for (int i = 1; i <= 3; ++i) {
      auto c = std::make_unique<vh::cCountry>();
      c->id = i;
      c->name = L"Land" + std::to_wstring(i);
      g->countries.push_back(std::move(c));
    }
    g->map = std::make_unique<vh::cMap>(8, 8);
    for (size_t i = 0; i < g->map->hexCount(); ++i)
      g->map->hexData()[i].terrain = i % 8 == 7 ? vh::HT_WATER : vh::HT_PLAIN;
    const int at[3][3] = {{1, 1, vh::CT_SUPPLY}, {4, 2, vh::CT_PORT}, {6, 6, vh::CT_NORMAL}};
    for (const auto& a : at) {
      auto city = std::make_unique<vh::cCity>();
      city->col = a[0];
      city->row = a[1];
      city->type = a[2];
      city->name = L"City";
      g->cities.push_back(std::move(city));
    }
    vh::placeCitiesOnMap();
    return g;
  }();
  return *game;
}

}  // namespace vhfuzz
