#pragma once
// Rows of a scenario's ';' files as text, for the tools and tests that make scenarios at the
// game's bounds by copying rows. Only for files they wrote or copied from our samples: the game
// itself reads these files through the one CSV reader.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vhtool::rows {

// The rows that hold data, without their line ends.
inline std::vector<std::string> dataRows(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  return out;
}

inline std::vector<std::string> fieldsOf(const std::string& row) {
  std::vector<std::string> out(1);
  for (char c : row) {
    if (c == ';')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

inline std::string joined(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? ";" : "") + fields[i];
  return out;
}

// The text with rows appended, each after a line break.
inline std::string withRowsAppended(std::string text, int count, const std::function<std::string(int)>& row) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  for (int i = 0; i < count; ++i) text += "\r\n" + row(i);
  return text + "\r\n";
}

// A unit file's text made to `most` units from its first row: each a copy with the next ID, held
// in the reserve (field `reserve` set to 1, the hex fields to -1), of at most `width` fields.
inline std::string unitsToTheBound(const std::string& text, int most, size_t reserve,
                                   const std::vector<size_t>& hex, size_t width) {
  const std::vector<std::string> rows = dataRows(text);
  int last = 0;
  for (const std::string& r : rows) last = std::max(last, std::stoi(fieldsOf(r)[0]));
  std::vector<std::string> first = fieldsOf(rows[0]);
  first.resize(std::min(first.size(), width));
  return withRowsAppended(text, most - static_cast<int>(rows.size()), [&](int i) {
    std::vector<std::string> f = first;
    f[0] = std::to_string(last + 1 + i);
    f[reserve] = "1";
    for (size_t h : hex) f[h] = "-1";
    return joined(f) + ";";
  });
}

}  // namespace vhtool::rows
