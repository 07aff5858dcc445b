// The rows of a ';' file: line ends, comments, empty fields, Windows-1252, line numbers, and a
// row read into the storage of a longer or shorter one before it.
#include <gtest/gtest.h>

#include "base/csv_reader.h"
#include "base/csv_rows.h"
#include "base/text.h"

using namespace vh;

namespace {

struct sRow {
  int line;
  std::vector<std::wstring> fields;
  bool operator==(const sRow&) const = default;
};
using Rows = std::vector<sRow>;

Rows readAllRows(std::string_view bytes, bool keep) {
  Rows out;
  for (const sCsvRow& row : csvRows(bytes, keep)) out.push_back({row.line, row.fields});
  return out;
}

// Every row at once, as a reader that looks ahead keeps them; refused as the reader refuses.
sLoadResult keepAllRows(std::string_view bytes, bool keep, std::vector<sCsvRow>& rows) {
  cCsvRowReader reader(bytes, keep);
  while (reader.next()) rows.push_back(reader.row());
  return reader.refusal(L"t.csv");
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
    EXPECT_EQ(readAllRows(c.bytes, c.keep), c.want) << c.name;
    Rows all;
    std::vector<sCsvRow> rows;
    EXPECT_TRUE(keepAllRows(c.bytes, c.keep, rows)) << c.name;
    for (const sCsvRow& row : rows) all.push_back({row.line, row.fields});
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

// A record past the bounds ends the rows there, refused with the file and the line, before its
// fields are made: a line of 16 MB would take hundreds of megabytes as wide fields.
TEST(CsvRows, ARecordPastTheBoundsIsRefusedWithTheFileAndTheLine) {
  const std::string longest(kMostCsvRecordBytes, 'x');
  const std::string mostFields(kMostCsvFields - 1, ';');
  const struct {
    const char* what;
    std::string bytes;
    const wchar_t* why;  // null: read
  } cases[] = {
      {"a 16 MB line", "a;b\n" + std::string(16u << 20, ';') + "\nc\n",
       L"ERROR: t.csv line 2: a record of 16777216 bytes, more than the 1048576 a record may hold"},
      {"a long field", "a\r\n" + longest + "y\r\n",
       L"ERROR: t.csv line 2: a record of 1048577 bytes, more than the 1048576 a record may hold"},
      {"too many fields", "a\n\n" + mostFields + ";\n",
       L"ERROR: t.csv line 3: a record of 65536 fields, more than the 65535 a record may hold"},
      {"at the bounds", longest + "\n" + mostFields + "\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool keep : {false, true}) {
      std::vector<sCsvRow> rows;
      const sLoadResult result = keepAllRows(c.bytes, keep, rows);
      if (!c.why) {
        EXPECT_TRUE(result) << toUtf8(result.message);
        EXPECT_EQ(rows.size(), keep ? 2u : 1u);
        continue;
      }
      EXPECT_EQ(result.failure, eLoadFailure::Malformed);
      EXPECT_EQ(result.message, c.why);
      EXPECT_EQ(rows.size(), 1u);  // the rows before it
    }
    cCsvReader reader;
    std::string bytes = c.bytes;
    for (size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; at += 2)
      bytes.replace(at, 1, "\r\n");
    reader.loadFromMemory(bytes);
    while (!reader.isAtEnd()) reader.readRecord(true);
    EXPECT_EQ(reader.refusal().ok(), c.why == nullptr) << toUtf8(reader.refusal().message);
  }
}

// A file holds at most so many rows of its kind: the row past the limit is refused with the file,
// its line and the kind, before it is handed out. Comments and lines without fields do not count.
TEST(CsvRows, ARowPastTheLimitOfItsKindIsRefused) {
  const struct {
    const char* what;
    std::string bytes;
    bool keep;
    size_t most;
    size_t read;
    const wchar_t* why;  // null: read whole
  } cases[] = {
      {"at the limit", "a\n#b\n\nc;\n;;\nd\n", false, 3, 3, nullptr},
      {"one past it", "a\n#b\n\nc;\n;;\nd\ne\n", false, 3, 3,
       L"ERROR: t.csv line 7: more than the 3 cities a game may hold"},
      {"rows of empty fields count where they are kept", "a\n;;\nd\n", true, 2, 2,
       L"ERROR: t.csv line 3: more than the 2 cities a game may hold"},
      {"no limit", "a\nb\nc\n", false, SIZE_MAX, 3, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cCsvRowReader reader(c.bytes, c.keep, {c.most, L"cities"});
    size_t read = 0;
    while (reader.next()) ++read;
    EXPECT_EQ(read, c.read);
    const sLoadResult result = reader.refusal(L"t.csv");
    if (!c.why) {
      EXPECT_TRUE(result) << toUtf8(result.message);
      continue;
    }
    EXPECT_EQ(result.failure, eLoadFailure::Malformed);
    EXPECT_EQ(result.message, c.why);
  }
}

// A row carries its record as it stands; a file whose '#' lines mean something gets them as
// rows; a file stored in UTF-16 is read as UTF-8.
TEST(CsvRows, RecordTextCommentRowsAndUtf8Fields) {
  cCsvRows plain("x;1\r\n#AP;2;\r\n\xC3\xA9;3", true);
  Rows rows;
  std::vector<std::string> texts;
  for (const sCsvRow& row : plain) {
    rows.push_back({row.line, row.fields});
    texts.emplace_back(row.text);
  }
  EXPECT_EQ(rows, (Rows{{1, {L"x", L"1"}}, {3, {L"\xC3\xA9", L"3"}}}));
  EXPECT_EQ(texts, (std::vector<std::string>{"x;1", "\xC3\xA9;3"}));

  cCsvRows withComments("x;1\r\n#AP;2;\r\n\xC3\xA9;3", true);
  withComments.keepCommentRows();
  withComments.readUtf8();
  rows.clear();
  for (const sCsvRow& row : withComments) rows.push_back({row.line, row.fields});
  EXPECT_EQ(rows, (Rows{{1, {L"x", L"1"}}, {2, {L"#AP", L"2", L""}}, {3, {L"\xE9", L"3"}}}));
}
