/*
 * Keeps a game's reports, oldest first, within a count and a byte bound, along with the bytes of
 * reports.dat, so that a save encodes only what is new. Adding stamps the date and turn, appends,
 * and past a bound drops reports from the front. Saving encodes the reports from encodedCount_ on
 * and writes the shared bytes. Loading parses into a local list and puts it in place once the file
 * is accepted. The list, its byte total, the encoded bytes and their count belong together and
 * change under one lock.
 */
#include "game/reports.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "base/fatal.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/record_table.h"
#include "base/text.h"
#include "world/map.h"

namespace vh {

namespace {
// An array without a terminator, so sizeof is exactly the 5 bytes that stand in the file.
constexpr char kMagic[5] = {'M', 'e', 'Q', 'v', '1'};
// The 5 magic bytes and the 32-bit report count at offset 5.
constexpr size_t kHeaderBytes = 9;

// The fixed part of a record in file order; the text (length, then UTF-16LE units) follows.
const sByteField<sReport> kRecordFields[] = {
    byteField<&sReport::type>("type"),           byteField<&sReport::year>("year"),
    byteField<&sReport::month>("month"),         byteField<&sReport::day>("day"),
    byteField<&sReport::turn>("turn"),           byteField<&sReport::flag>("flag"),
    byteField<&sReport::countryId>("countryId"),
};
const size_t kFieldBytes = recordSize(kRecordFields);
const size_t kFixedRecordBytes = kFieldBytes + 4;  // the fields and the text length

void putReportInt32(std::string& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
int32_t getReportInt32(std::string_view in, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return static_cast<int32_t>(u);
}
// The size a report takes once encoded. Adding, dropping and loading must all use this one
// measure, or bytes_ would drift from the true total.
size_t recordBytes(const sReport& r) { return kFixedRecordBytes + 2 * utf16Length(r.text); }
}  // namespace

// Also writes the date, turn and cut text into the caller's report. The returned reference is used
// after the lock is released: it holds until that report is dropped or the list is cleared or
// loaded anew.
const sReport& cReportsManager::add(sReport& report, const sGameDate& date, int turn) {
  report.day = date.getDayOfMonth();
  report.month = date.month;
  report.year = date.year;
  report.turn = turn;
  if (report.text.size() > limits::kLongestReportText) report.text.resize(limits::kLongestReportText);
  std::lock_guard guard(lock_);
  reports_.push_back(report);
  bytes_ += recordBytes(reports_.back());
  dropOldestPastTheBounds();
  return reports_.back();
}

// The caller must hold lock_. Cutting to three quarters leaves room for many adds before the next
// cut, which costs a full new encoding: with a bound of 1000, the 1001st report would leave 750.
void cReportsManager::dropOldestPastTheBounds() {
  if (reports_.size() <= static_cast<size_t>(limits::kMostReports) && bytes_ <= limits::kMostReportsBytes)
    return;
  const size_t keptCount = static_cast<size_t>(limits::kMostReports) / 4 * 3;
  const size_t keptBytes = limits::kMostReportsBytes / 4 * 3;
  const size_t before = reports_.size();
  // At least one report stays, so add can return the newest one even if it alone exceeds the byte
  // bound.
  while (reports_.size() > 1 && (reports_.size() > keptCount || bytes_ > keptBytes)) {
    bytes_ -= recordBytes(reports_.front());
    reports_.pop_front();
  }
  logLine(L"Reports: the %llu oldest of %llu dropped to keep within the most a game keeps",
          static_cast<unsigned long long>(before - reports_.size()), static_cast<unsigned long long>(before));
  // The file's bytes begin with the reports dropped: they are made again at the next save.
  encoded_.reset();
  encodedCount_ = 0;
}

// Gives copies, so the caller can go through them without the lock while reports are added.
std::vector<sReport> cReportsManager::filter(int countryId, int type) const {
  std::vector<sReport> out;
  std::lock_guard guard(lock_);
  for (const sReport& r : reports_)
    if (r.countryId == countryId && r.type == type) out.push_back(r);
  return out;
}

std::vector<sReport> cReportsManager::all() const {
  std::lock_guard guard(lock_);
  return {reports_.begin(), reports_.end()};
}

size_t cReportsManager::size() const {
  std::lock_guard guard(lock_);
  return reports_.size();
}

void cReportsManager::clear() {
  std::lock_guard guard(lock_);
  reports_.clear();
  bytes_ = 0;
  encoded_.reset();
  encodedCount_ = 0;
}

// The caller must hold lock_. Between calls encoded_, when present, holds the first encodedCount_
// reports in order; only those after them are appended.
void cReportsManager::encodeNewReports() const {
  if (!encoded_ || encodedCount_ > reports_.size()) {
    encoded_ = std::make_shared<std::string>(kMagic, sizeof kMagic);
    // A placeholder for the count, which is filled in at the end.
    putReportInt32(*encoded_, 0);
    encodedCount_ = 0;
  } else if (encoded_.use_count() > 1) {
    // Appending to a shared string would change it under its holder. With a use count of 1 no copy
    // is needed, and none can be handed out meanwhile, as fileBytes takes the same lock.
    encoded_ = std::make_shared<std::string>(*encoded_);  // a save still holds the bytes
  }
  std::string& out = *encoded_;
  size_t grown = out.size();
  for (size_t i = encodedCount_; i < reports_.size(); ++i)
    grown += kFixedRecordBytes + 2 * utf16Length(reports_[i].text);
  // Room for as much again: a long game's bytes are moved to a larger block a few times a game,
  // not at every save (room not yet written takes no memory).
  if (grown > out.capacity()) out.reserve(2 * grown);
  for (size_t i = encodedCount_; i < reports_.size(); ++i) {
    const sReport& r = reports_[i];
    // Must be at least kFieldBytes long: extending kRecordFields past 64 bytes needs a larger
    // buffer.
    uint8_t fixed[64];
    writeRecord(kRecordFields, r, fixed);
    out.append(reinterpret_cast<const char*>(fixed), kFieldBytes);
    putReportInt32(out, static_cast<int32_t>(utf16Length(r.text)));
    appendUtf16le(out, r.text);
  }
  encodedCount_ = reports_.size();
  const auto count = static_cast<uint32_t>(encodedCount_);
  // Overwrites the count at offset 5 in place, low byte first: 300 reports give 2C 01 00 00.
  for (size_t i = 0; i < 4; ++i) out[sizeof kMagic + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
}

// The result is a snapshot: later encoding leaves it alone for as long as the caller holds it.
std::shared_ptr<const std::string> cReportsManager::fileBytes() const {
  std::lock_guard guard(lock_);
  encodeNewReports();
  return encoded_;
}

std::string cReportsManager::encode() const { return *fileBytes(); }

// Parses into local variables, so a malformed file leaves the present reports untouched. A file
// with another magic is different: it empties the list and counts as success.
sLoadResult cReportsManager::decode(std::string_view bytes, std::wstring_view fileName) {
  std::deque<sReport> read;
  size_t readBytes = 0;
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    // Another magic: the game goes on without reports, as the rules have it; the log says why.
    logLine(
        L"WARNING: %s is no reports file of this version (it does not begin with \"MeQv1\"); the game "
        L"goes on without reports",
        std::wstring(fileName));
    std::lock_guard guard(lock_);
    reports_.clear();
    bytes_ = 0;
    encoded_.reset();
    encodedCount_ = 0;
    return sLoadResult::success();
  }
  logLine(L"Reports file opened OK");
  if (bytes.size() < kHeaderBytes)
    return sLoadResult::malformed(wformat(L"%s: the report count is cut off", fileName));
  const int32_t count = getReportInt32(bytes, 5);
  // Every record holds at least its fixed part: a count the file cannot hold is refused
  // before anything is allocated for it.
  const size_t room = (bytes.size() - kHeaderBytes) / kFixedRecordBytes;
  if (count > 0 && static_cast<uint64_t>(count) > room)
    return sLoadResult::malformed(wformat(L"%s: the file holds %d reports, not the %d its count says",
                                          fileName, static_cast<int>(room), count));
  if (count > limits::kMostReports)
    return sLoadResult::malformed(
        wformat(L"%s: %d reports, more than the %d a game keeps", fileName, count, limits::kMostReports));
  size_t at = kHeaderBytes;
  for (int32_t i = 0; i < count; ++i) {
    // The count check covered fixed parts only; the texts read so far may have used up that room.
    if (bytes.size() - at < kFixedRecordBytes)
      return sLoadResult::malformed(wformat(L"%s: report %d is cut off", fileName, i + 1));
    sReport r;
    readRecord(kRecordFields, r, reinterpret_cast<const uint8_t*>(bytes.data() + at));
    at += kFieldBytes;
    const int32_t length = getReportInt32(bytes, at);
    at += 4;
    if (length > 0) {
      // Widened before doubling: a length of 1,073,741,824 times 2 would overflow 32 bits.
      if (static_cast<uint64_t>(length) * 2 > bytes.size() - at)
        return sLoadResult::malformed(wformat(L"%s: the text of report %d is cut off", fileName, i + 1));
      // The text ends at its first zero unit.
      size_t units = 0;
      while (units < static_cast<size_t>(length) &&
             (bytes[at + 2 * units] != 0 || bytes[at + 2 * units + 1] != 0))
        ++units;
      r.text = fromUtf16le(bytes.data() + at, units * 2);
      // Moves on by the stored length, not by the units used: with length 10 and a zero at unit 4,
      // 8 bytes become text but 20 are skipped.
      at += static_cast<size_t>(length) * 2;
    }
    readBytes += recordBytes(r);
    read.push_back(std::move(r));
  }
  std::lock_guard guard(lock_);
  reports_ = std::move(read);
  bytes_ = readBytes;
  // Encoded while the game loads, so that its first save has only the new reports to encode.
  encoded_.reset();
  // With encoded_ empty this starts from the first report and sets encodedCount_ afresh.
  encodeNewReports();
  return sLoadResult::success();
}

void cReportsManager::save(std::wstring_view folder) const {
  const fs::path file = resolveIn(resolvePath(folder), L"reports.dat");
  // The lock is free again while the file is written; reports added meanwhile go into the next
  // save.
  const std::shared_ptr<const std::string> bytes = fileBytes();
  if (!writeFileReplacing(file, *bytes)) fatalDataError(L"ERROR: Opening reports file for writing");
  logLine(L"Reports file opened OK");
}

sLoadResult cReportsManager::load(std::wstring_view folderFormat) {
  const std::wstring name = fillPathPattern(folderFormat, L"reports.dat");
  const fs::path file = resolvePath(name);
  std::wstring why;
  std::optional<std::string> bytes = readWholeFile(file, &why);
  // A file that cannot be read is a failure, unlike one with another magic, which decode accepts
  // as no reports.
  if (!bytes) return sLoadResult::cannotOpen(wformat(L"ERROR: reports file %s: %s", pathToWide(file), why));
  return decode(*bytes, name);
}

}  // namespace vh
