#pragma once
// cReportsManager: every country's reports in the order they were added, saved with the game
// as reports.dat. Reports are never removed during a game.
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/game_date.h"
#include "base/load_result.h"
#include "world/report.h"

namespace vh {

class cReportsManager {
 public:
  // Stamps the day, month and year of the date and the turn on the caller's record, then
  // keeps a copy. The returned entry stays valid as the list grows.
  const sReport& add(sReport& report, const sGameDate& date, int turn);
  // Copies of the reports of that country and type, in list order.
  std::vector<sReport> filter(int countryId, int type) const;
  std::vector<sReport> all() const;
  size_t size() const;
  void clear();

  // Writes "%s\reports.dat" into the folder (temporary file and rename); fatal on failure.
  void save(std::wstring_view folder) const;
  // Reads reports.dat of the folder format (one %s for the file name); a missing or damaged file
  // is the load's failure, the list unchanged. Another magic reads as no reports (logged).
  sLoadResult load(std::wstring_view folderFormat);

  // The file's bytes and their reader (tests and tools). A refused file leaves the list as it was.
  std::string encode() const;
  sLoadResult decode(std::string_view bytes, std::wstring_view fileName);

 private:
  // Reports are added on the worker while the reports dialog reads them on the main thread.
  mutable std::mutex lock_;
  std::deque<sReport> reports_;
};

}  // namespace vh
