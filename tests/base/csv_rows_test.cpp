// The rows of a ';' file: line ends, comments, empty fields, Windows-1252, line numbers, and a
// row read into the storage of a longer or shorter one before it.
#include <gtest/gtest.h>

#include "base/csv_rows.h"

using namespace vh;

namespace {

struct sRow {
  int line;
  std::vector<std::wstring> fields;
  bool operator==(const sRow&) const = default;
};
using Rows = std::vector<sRow>;

Rows readAll(std::string_view bytes, bool keep) {
  Rows out;
  for (const sCsvRow& row : csvRows(bytes, keep)) out.push_back({row.line, row.fields});
  return out;
}

void PrintTo(const sRow& r, std::ostream* os) {
  *os << "line " << r.line << ":";
  for (const auto& f : r.fields) *os << " [" << std::string(f.begin(), f.end()) << "]";
}

}  // namespace

TEST(CsvRows, LinesFieldsAndNumbers) {
  struct Case {
    const char* name;
    std::string bytes;
    bool keep;
    Rows want;
  };
  const std::vector<Case> cases = {
      {"empty", "", false, {}},
      {"comment, then CR LF lines", "#a;b\r\nx;1\r\ny;2\r\n", false, {{2, {L"x", L"1"}}, {3, {L"y", L"2"}}}},
      {"LF, CR and CR LF each end one line",
       "a\nb\rc\r\nd",
       false,
       {{1, {L"a"}}, {2, {L"b"}}, {3, {L"c"}}, {4, {L"d"}}}},
      {"LF CR is two line ends", "a\n\rb", false, {{1, {L"a"}}, {3, {L"b"}}}},
      {"CR lines before and after an LF",
       "a\rb\rc\nd\re\r\r\nf",
       false,
       {{1, {L"a"}}, {2, {L"b"}}, {3, {L"c"}}, {4, {L"d"}}, {5, {L"e"}}, {7, {L"f"}}}},
      {"empty lines count", "\r\n\r\nz\r\n", false, {{3, {L"z"}}}},
      {"runs of ';' join", ";a;;b;", false, {{1, {L"a", L"b"}}}},
      {"every ';' kept", ";a;;b;", true, {{1, {L"", L"a", L"", L"b", L""}}}},
      {"a line of ';' only is left out", ";;;\r\nq", false, {{2, {L"q"}}}},
      {"a line of ';' only kept as empty fields", ";;\r\n", true, {{1, {L"", L"", L""}}}},
      {"'#' after the start is plain", "a;#b", false, {{1, {L"a", L"#b"}}}},
      {"Windows-1252 and a NUL",
       std::string("caf\xE9;\x80;\x81;a\0b", 12),
       false,
       {{1, {L"caf\xE9", L"\x20AC", L"\x81", std::wstring(L"a\0b", 3)}}}},
      {"long, short, long rows",
       "0123456789abcdef;x;y;z\nq\n;\nfedcba9876543210;w;v",
       false,
       {{1, {L"0123456789abcdef", L"x", L"y", L"z"}}, {2, {L"q"}}, {4, {L"fedcba9876543210", L"w", L"v"}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readAll(c.bytes, c.keep), c.want) << c.name;
    Rows all;
    for (const sCsvRow& row : splitCsvRows(c.bytes, c.keep)) all.push_back({row.line, row.fields});
    EXPECT_EQ(all, c.want) << c.name << " (every row at once)";
  }
}

TEST(CsvRows, AReaderStopsAtTheEndAndStaysThere) {
  cCsvRowReader reader("a;b\n#c\n", false);
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.row().fields, (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_FALSE(reader.next());
  EXPECT_FALSE(reader.next());
}
