#pragma once
// cCsvReader: the program's ';'-separated data files. The whole file is read at construction;
// readRecord hands out one record at a time as wide fields, converted from Windows-1252.
// A record ends at CR or at the end of the data; LF is ignored wherever it stands; a record
// whose first character is '#' is a comment. No quoting, no escaping, no header handling.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"

namespace vh {

// The fields of one line: a run of ';' counts as one separator, so empty fields vanish.
std::vector<std::string> splitNonEmptyFields(std::string_view line);

class cCsvReader {
 public:
  cCsvReader() = default;
  explicit cCsvReader(std::wstring_view path) { load(path); }

  // Reads a game path (backslashes and any case work). ok is true only when the whole file was
  // read; a missing file leaves it false and the reader at its end. Nothing is logged.
  void load(std::wstring_view path);
  // Takes the bytes from memory instead of a file (tools and tests).
  void loadFromMemory(std::string bytes);

  bool isAtEnd() const { return position_ >= data_.size(); }
  // Reads the next record into fields and returns their number (0 for a comment, an empty
  // line with keepEmptyFields off, or at the end of the data). A record past the bounds of
  // csv_rows.h ends the data there: 0, and refusal() names it.
  uint16_t readRecord(bool keepEmptyFields);
  // Success, or the record past the bounds that ended the data (the file and its record).
  sLoadResult refusal() const;

  void releaseBuffer();
  void clearFields() { fields.clear(); }

  uint64_t fileSize() const { return data_.size(); }
  uint64_t position() const { return position_; }

  bool ok = false;
  std::vector<std::wstring> fields;  // the current record's fields, read directly by callers

 private:
  std::string data_;
  uint64_t position_ = 0;
  std::string pending_;
  std::wstring path_;
  int records_ = 0;       // read so far, the one refused included
  std::wstring refused_;  // why the data ended early
};

}  // namespace vh
