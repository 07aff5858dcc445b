#include "base/csv_rows.h"

#include "base/text.h"

namespace vh {

std::vector<sCsvRow> splitCsvRows(std::string_view bytes, bool keepEmptyFields) {
  std::vector<sCsvRow> rows;
  int line = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(at, end - at);
    at = end;
    if (at < bytes.size() && bytes[at] == '\r') ++at;
    if (at < bytes.size() && bytes[at] == '\n' && (at == end || bytes[at - 1] == '\r')) ++at;
    ++line;
    if (text.empty() || text[0] == '#') continue;
    sCsvRow row{line, {}};
    size_t start = 0;
    while (start <= text.size()) {
      size_t semi = text.find(';', start);
      if (semi == std::string_view::npos) semi = text.size();
      std::string_view field = text.substr(start, semi - start);
      if (!field.empty() || keepEmptyFields) row.fields.push_back(fromCp1252(field));
      start = semi + 1;
    }
    if (!row.fields.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vh
