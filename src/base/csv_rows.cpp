/*
 * Walks a block of bytes line by line and turns each line that counts into a row of wide fields.
 * next() takes a line, measures it against the bounds, and only then splits it into row_, whose
 * storage is used again for the following row. The first refusal is final: its text stays in
 * refused_, next() gives false from then on, and refusal() reports it.
 */
#include "base/csv_rows.h"

#include <algorithm>
#include <cstring>

#include "base/format.h"
#include "base/text.h"

namespace vh {

std::string_view cCsvRowReader::nextLine() {
  // The line ends at the first CR or LF: the next LF is found first, then a CR before it. The
  // LF found is kept until the lines pass it, so a file of CR line ends alone is searched for an
  // LF once, not to its end again for every line.
  const char* start = bytes_.data() + at_;
  if (nextLf_ == std::string_view::npos || nextLf_ < at_) {
    const void* lf = std::memchr(start, '\n', bytes_.size() - at_);
    // With no LF left this is the size of the bytes, which at_ never passes, so the search is not
    // repeated.
    nextLf_ = lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes_.data()) : bytes_.size();
  }
  size_t length = nextLf_ - at_;
  if (const void* cr = std::memchr(start, '\r', length))
    length = static_cast<size_t>(static_cast<const char*>(cr) - start);
  const std::string_view text(start, length);
  const size_t end = at_ + length;
  at_ = end;
  if (at_ < bytes_.size() && bytes_[at_] == '\r') ++at_;
  // CR LF is passed as one line end, but of two LFs only the first, so a blank line still counts
  // as a line.
  if (at_ < bytes_.size() && bytes_[at_] == '\n' && (at_ == end || bytes_[at_ - 1] == '\r')) ++at_;
  return text;
}

void cCsvRowReader::splitFields(std::string_view text) {
  std::vector<std::wstring>& fields = row_.fields;
  size_t count = 0;
  size_t start = 0;
  // Start may equal the size: "a;" gives "a" and then, with empty fields kept, an empty one.
  while (start <= text.size()) {
    size_t semi = text.find(';', start);
    if (semi == std::string_view::npos) semi = text.size();
    const std::string_view field = text.substr(start, semi - start);
    if (!field.empty() || keepEmptyFields_) {
      if (count == fields.size()) fields.emplace_back();
      if (utf8_)
        fields[count++] = fromUtf8(field);
      else
        assignFromCp1252(fields[count++], field);
    }
    start = semi + 1;
  }
  // Drops what a longer row before left behind.
  fields.resize(count);
}

std::wstring csvRecordRefusal(std::string_view record) {
  const auto count = [record](char c) {
    return static_cast<size_t>(std::count(record.begin(), record.end(), c));
  };
  const size_t bytes = record.size() - count('\n');
  if (bytes > kMostCsvRecordBytes)
    return wformat(L"a record of %llu bytes, more than the %llu a record may hold", bytes,
                   kMostCsvRecordBytes);
  // An upper bound: "a;;b" counts as 3 even where splitting gives 2.
  const size_t fields = count(';') + 1;
  if (fields > kMostCsvFields)
    return wformat(L"a record of %llu fields, more than the %llu a record may hold", fields, kMostCsvFields);
  return {};
}

bool cCsvRowReader::next() {
  while (at_ < bytes_.size() && refused_.empty()) {
    const std::string_view text = nextLine();
    // Counted before anything is skipped, so numbers match the file.
    ++row_.line;
    if (text.empty() || (text[0] == '#' && !commentRows_)) continue;
    refused_ = csvRecordRefusal(text);
    if (!refused_.empty()) {
      row_.fields.clear();
      return false;
    }
    splitFields(text);
    if (row_.fields.empty()) continue;
    row_.text = text;
    if (++rows_ > limit_.most) {
      refused_ = wformat(L"more than the %llu %s a game may hold",
                         static_cast<unsigned long long>(limit_.most), limit_.kind);
      row_.fields.clear();
      return false;
    }
    return true;
  }
  return false;
}

sLoadResult cCsvRowReader::refusal(std::wstring_view file) const {
  if (refused_.empty()) return sLoadResult::success();
  return sLoadResult::malformed(wformat(L"ERROR: %s line %i: %s", std::wstring(file), row_.line, refused_));
}

}  // namespace vh
