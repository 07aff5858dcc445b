#pragma once
// cReportsManager: every country's reports in the order they were added, saved with the game
// as reports.dat. They are kept within the table of limits (base/game_limits.h): past its count
// or bytes the oldest go first, as a log rotates, so reports.dat is always one the game reads.
#include <deque>
#include <filesystem>
#include <memory>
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
  // keeps a copy, its text cut at the longest a report keeps. The returned entry stays valid
  // until the list next drops its oldest.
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

  // The file's bytes. They are kept as the list grows, since reports are only ever added: a save
  // encodes the reports added since the one before and takes the bytes without a copy. A save
  // still writing bytes handed out earlier keeps them as they were.
  std::shared_ptr<const std::string> fileBytes() const;
  // A copy of them, and their reader (tests and tools). A refused file leaves the list as it was.
  std::string encode() const;
  sLoadResult decode(std::string_view bytes, std::wstring_view fileName);

 private:
  // Brings encoded_ up to the list; lock_ held.
  void encodeNewReports() const;
  // Drops the oldest reports down to three quarters of the table's bounds once the list is past
  // either; lock_ held.
  void dropOldestPastTheBounds();

  // Reports are added on the worker while the reports dialog reads them on the main thread.
  mutable std::mutex lock_;
  std::deque<sReport> reports_;
  size_t bytes_ = 0;  // what the reports take in the file, its header left out
  // The file's bytes of the first encodedCount_ reports; whatever changes the list other than by
  // adding drops them.
  mutable std::shared_ptr<std::string> encoded_;
  mutable size_t encodedCount_ = 0;
};

}  // namespace vh
