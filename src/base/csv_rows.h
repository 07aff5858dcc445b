#pragma once
// The rows of a ';'-separated game file held in memory, as the game's own files are read: a
// line ends at LF, at CR, or at CR LF (counted once); a line whose first character is '#' is a
// comment; fields are Windows-1252 and come back wide. Each row comes with its line number
// (from 1) so that a message can name it.
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct sCsvRow {
  int line = 0;
  std::vector<std::wstring> fields;
};

// keepEmptyFields off: a run of ';' is one separator and a line without fields is left out.
// On: every ';' separates, so a trailing ';' ends with an empty field; an empty line is still
// left out.
std::vector<sCsvRow> splitCsvRows(std::string_view bytes, bool keepEmptyFields);

}  // namespace vh
