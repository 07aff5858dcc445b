/*
 * Reads semicolon-separated records from one buffer, loaded from a file or from memory. Each read
 * advances a shared position and refills fields, so a caller uses them before reading on. A record
 * refused by the bounds check ends the data, and refusal() tells why afterwards.
 */
#include "base/csv_reader.h"

#include <limits>

#include "base/csv_rows.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"

namespace vh {

void cCsvReader::load(std::wstring_view path) {
  releaseBuffer();
  path_ = path;
  std::optional<std::string> bytes = readWholeFile(resolvePath(path));
  // ok stays false here, while refusal() still reports success.
  if (!bytes) return;
  data_ = std::move(*bytes);
  ok = true;
}

void cCsvReader::loadFromMemory(std::string bytes) {
  releaseBuffer();
  path_ = L"(memory)";
  data_ = std::move(bytes);
  ok = true;
}

void cCsvReader::releaseBuffer() {
  data_.clear();
  data_.shrink_to_fit();
  position_ = 0;
  records_ = 0;
  refused_.clear();
  ok = false;
}

sLoadResult cCsvReader::refusal() const {
  if (refused_.empty()) return sLoadResult::success();
  return sLoadResult::malformed(wformat(L"ERROR: %s line %i: %s", path_, records_, refused_));
}

// Zero also comes back for a comment or, without keepEmptyFields, a blank record.
uint16_t cCsvReader::readRecord(bool keepEmptyFields) {
  fields.clear();
  if (position_ >= data_.size()) return 0;
  ++records_;
  // A record past the bounds ends the data.
  const std::string_view rest = std::string_view(data_).substr(position_);
  refused_ = csvRecordRefusal(rest.substr(0, rest.find('\r')));
  if (!refused_.empty()) {
    // Later calls then return at the top, before refused_ can be overwritten.
    position_ = data_.size();
    return 0;
  }
  std::string& pending = pending_;  // kept between records: no allocation per field
  pending.clear();
  bool comment = false;
  for (;;) {
    char b = data_[position_++];
    bool separator = b == '\r' || b == ';';
    // Line feeds are dropped wherever they stand, so CRLF text puts none into the next record.
    if (b != '\n' && !separator && !comment) {
      if (b == '#' && pending.empty() && fields.empty()) comment = true;
      pending += b;
    }
    bool exhausted = position_ >= data_.size();
    // "a;;b" gives a and b, or a, an empty field and b with keepEmptyFields.
    if ((!pending.empty() || keepEmptyFields) && !comment && (separator || exhausted)) {
      fields.push_back(fromCp1252(pending));
      pending.clear();
    }
    if (b == '\r' || exhausted) break;
  }
  // A record of more fields than the count can say reports the largest count; the list holds all.
  return fields.size() > std::numeric_limits<uint16_t>::max() ? std::numeric_limits<uint16_t>::max()
                                                              : static_cast<uint16_t>(fields.size());
}

std::vector<std::string> splitNonEmptyFields(std::string_view line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(';', start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) out.emplace_back(line.substr(start, end - start));
    // Moves past line.size() after the last field, which ends the loop: "a;;b;" gives a and b.
    start = end + 1;
  }
  return out;
}

}  // namespace vh
