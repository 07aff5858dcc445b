#pragma once
// One description of a data file's columns drives both its reader and its writer, so they
// cannot drift. Each column names a member of the record, with its header text.
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/number_field.h"

namespace vh {

template <class T>
struct sColumn {
  const wchar_t* header = nullptr;
  int T::*intField = nullptr;
  float T::*floatField = nullptr;
  std::wstring T::*textField = nullptr;
  bool T::*boolField = nullptr;
  size_t maxLength = 0;  // text columns: longer texts are cut to this many characters (0: no limit)
};

template <class T>
sColumn<T> intColumn(const wchar_t* header, int T::*f) {
  return {header, f, nullptr, nullptr, nullptr, 0};
}
template <class T>
sColumn<T> floatColumn(const wchar_t* header, float T::*f) {
  return {header, nullptr, f, nullptr, nullptr, 0};
}
template <class T>
sColumn<T> textColumn(const wchar_t* header, std::wstring T::*f, size_t maxLength = 0) {
  return {header, nullptr, nullptr, f, nullptr, maxLength};
}
template <class T>
sColumn<T> boolColumn(const wchar_t* header, bool T::*f) {
  return {header, nullptr, nullptr, nullptr, f, 0};
}

// Fills the record from the fields in column order. False, with the failing column's header in
// *why, when a field is missing or is no number.
template <class T>
bool readColumns(const std::vector<sColumn<T>>& columns, const std::vector<std::wstring>& fields, T& out,
                 std::wstring* why) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const sColumn<T>& c = columns[i];
    if (i >= fields.size()) {
      if (why)
        *why = wformat(L"the row has %i fields, %i expected (\"%s\" is missing)",
                       static_cast<int>(fields.size()), static_cast<int>(columns.size()), c.header);
      return false;
    }
    const std::wstring& f = fields[i];
    bool ok = true;
    if (c.intField) {
      ok = parseIntField(f, out.*c.intField) == eNumberError::None;
    } else if (c.floatField) {
      ok = parseRealField(f, out.*c.floatField) == eNumberError::None;
    } else if (c.boolField) {
      int v = 0;
      ok = parseIntField(f, v) == eNumberError::None && (v == 0 || v == 1);
      out.*c.boolField = v != 0;
    } else if (c.textField) {
      out.*c.textField = c.maxLength ? f.substr(0, c.maxLength) : f;
    }
    if (!ok) {
      if (why) *why = wformat(L"\"%s\" is not a valid value of \"%s\"", f, c.header);
      return false;
    }
  }
  return true;
}

// "#Header 1;Header 2;..."
template <class T>
std::wstring headerLine(const std::vector<sColumn<T>>& columns) {
  std::wstring out = L"#";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) out += L';';
    out += columns[i].header;
  }
  return out;
}

// The record's fields, each followed by ';' when trailing is true, else joined by ';'.
template <class T>
std::wstring writeColumns(const std::vector<sColumn<T>>& columns, const T& r, bool trailing) {
  std::wstring out;
  for (size_t i = 0; i < columns.size(); ++i) {
    const sColumn<T>& c = columns[i];
    if (i && !trailing) out += L';';
    if (c.intField)
      out += std::to_wstring(r.*c.intField);
    else if (c.floatField)
      out += wformat(L"%f", static_cast<double>(r.*c.floatField));
    else if (c.boolField)
      out += (r.*c.boolField) ? L"1" : L"0";
    else if (c.textField)
      out += r.*c.textField;
    if (trailing) out += L';';
  }
  return out;
}

// The lines of a text file with their 1-based numbers; CR before LF is dropped and the last
// line counts even without a line break.
struct sDataLine {
  int number;
  std::string text;
};
inline std::vector<sDataLine> splitDataLines(std::string_view bytes) {
  std::vector<sDataLine> out;
  int number = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back({++number, std::string(line)});
    start = end + 1;
  }
  return out;
}

}  // namespace vh
