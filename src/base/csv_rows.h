#pragma once
// The rows of a ';'-separated game file held in memory, as the game's own files are read: a
// line ends at LF, at CR, or at CR LF (counted once); a line whose first character is '#' is a
// comment; fields are Windows-1252 and come back wide. Each row comes with its line number
// (from 1) so that a message can name it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"

namespace vh {

// What one record (a line) of a ';'-separated file may hold. The game's longest is under a
// kilobyte of 70 fields; saves' lists make longer ones. A record's fields come out as wide
// strings, several times its bytes: a file past either bound is refused at that record.
constexpr size_t kMostCsvRecordBytes = size_t{1} << 20;
constexpr size_t kMostCsvFields = 65535;  // what a record's field count can say

// The refusal of a record (its text, without its line end) past the bounds; empty when it fits.
// Measured before a field is made. LF is no part of a record.
std::wstring csvRecordRefusal(std::string_view record);

struct sCsvRow {
  int line = 0;
  std::vector<std::wstring> fields;
  std::string_view text;  // the record as it stands in the bytes, without its line end
};

// The most rows a file may hold, from the table of what a game may hold (base/game_limits.h),
// with the kind they are records of, for the refusal ("cities"). Counted as the rows are read,
// before the row past it is handed out.
struct sCsvRowLimit {
  size_t most = SIZE_MAX;
  const wchar_t* kind = L"rows";
};

// The rows one at a time, each read into the storage of the one before: a reader that is done
// with a row before it asks for the next makes no list of every row and no new string for
// every field (a unit file has tens of thousands of them).
// keepEmptyFields off: a run of ';' is one separator and a line without fields is left out.
// On: every ';' separates, so a trailing ';' ends with an empty field; an empty line is still
// left out.
class cCsvRowReader {
 public:
  cCsvRowReader(std::string_view bytes, bool keepEmptyFields, sCsvRowLimit limit = {})
      : bytes_(bytes), keepEmptyFields_(keepEmptyFields), limit_(limit) {}
  // The next row that has fields; false at the end of the bytes, or at a record past the
  // bounds or a row past the limit, which refusal() then names.
  bool next();
  const sCsvRow& row() const { return row_; }
  // Hands out the rows that start with '#' too, for a file whose '#' lines mean something.
  void keepCommentRows() { commentRows_ = true; }
  // Takes the fields as UTF-8 (a file stored in UTF-16 and converted) instead of Windows-1252.
  void readUtf8() { utf8_ = true; }
  // Success, or the record past the bounds that ended the rows, with the file's name.
  sLoadResult refusal(std::wstring_view file) const;

 private:
  std::string_view nextLine();
  void splitFields(std::string_view text);

  std::string_view bytes_;
  bool keepEmptyFields_;
  sCsvRowLimit limit_;
  bool commentRows_ = false;
  bool utf8_ = false;
  size_t rows_ = 0;  // handed out so far
  size_t at_ = 0;
  size_t nextLf_ = std::string_view::npos;  // where the next LF is, or the end when none is left
  sCsvRow row_;
  std::wstring refused_;  // why the rows ended early
};

// The rows of cCsvRowReader for a range-for: each row lives until the loop moves on.
class cCsvRows {
 public:
  cCsvRows(std::string_view bytes, bool keepEmptyFields, sCsvRowLimit limit = {})
      : reader_(bytes, keepEmptyFields, limit) {}
  struct sEnd {};
  class cIterator {
   public:
    explicit cIterator(cCsvRowReader* reader) : reader_(reader) {}
    const sCsvRow& operator*() const { return reader_->row(); }
    cIterator& operator++() {
      if (!reader_->next()) reader_ = nullptr;
      return *this;
    }
    bool operator!=(sEnd) const { return reader_ != nullptr; }

   private:
    cCsvRowReader* reader_;
  };
  cIterator begin() { return cIterator(reader_.next() ? &reader_ : nullptr); }
  sEnd end() const { return {}; }
  sLoadResult refusal(std::wstring_view file) const { return reader_.refusal(file); }
  void keepCommentRows() { reader_.keepCommentRows(); }
  void readUtf8() { reader_.readUtf8(); }

 private:
  cCsvRowReader reader_;
};

inline cCsvRows csvRows(std::string_view bytes, bool keepEmptyFields) { return {bytes, keepEmptyFields}; }

}  // namespace vh
