// The CSV reader: records end at CR, LF is ignored, ';' separates, '#' starts a comment record.
#include <gtest/gtest.h>

#include "base/csv_reader.h"
#include "test_util.h"

using namespace vh;

namespace {

using Records = std::vector<std::vector<std::wstring>>;

// Every read until the end, including the reads that yield no field.
Records readAll(cCsvReader& csv, bool keep) {
  Records out;
  while (!csv.isAtEnd()) {
    // The returned count has to match the size of fields on each read, including the empty
    // records, where both are 0.
    uint16_t n = csv.readRecord(keep);
    EXPECT_EQ(n, csv.fields.size());
    out.push_back(csv.fields);
  }
  return out;
}

}  // namespace

TEST(CsvReader, RecordsAndFields) {
  struct Case {
    const char* name;
    std::string bytes;
    bool keep;
    Records want;
  };
  // A read ends just past a CR, so an LF after the last CR is still unread and yields one more
  // record: "PL;1;2\r\n" gives the data and then {}, while "c;\r" ends with {L"c"}. With empty
  // fields kept, that leftover record holds one empty field, {L""}.
  const std::vector<Case> cases = {
      {"empty file", "", false, {}},
      {"comment, data, trailing CR LF", "# head;er\r\nPL;1;2\r\n", false, {{}, {L"PL", L"1", L"2"}, {}}},
      {"empty fields vanish", "a;;b\r\n\r\nc;\r", false, {{L"a", L"b"}, {}, {L"c"}}},
      {"empty fields kept", "a;;b\r\n\r\nc;\r\n", true, {{L"a", L"", L"b"}, {L""}, {L"c", L""}, {L""}}},
      {"no line end at the end", "x;y", false, {{L"x", L"y"}}},
      {"'#' inside a record is plain", "a;#b;c#\r", false, {{L"a", L"#b", L"c#"}}},
      {"leading ';' kept: '#' after it is plain", ";#x;\r", true, {{L"", L"#x", L""}}},
      {"leading ';' dropped: '#' starts the record", ";#x;y\r", false, {{}}},
      {"LF only: one record, lines joined", "a;b\nc;d\n", false, {{L"a", L"bc", L"d"}}},
      {"LF before '#' still a comment", "\n#c;d\ra\r", false, {{}, {L"a"}}},
      {"Windows-1252", "caf\xE9;\x80\r", false, {{L"caf\xE9", L"\x20AC"}}},
  };
  for (const auto& c : cases) {
    cCsvReader csv;
    csv.loadFromMemory(c.bytes);
    EXPECT_TRUE(csv.ok);
    EXPECT_EQ(readAll(csv, c.keep), c.want) << c.name;
    // With empty fields kept, an empty record counts 1, so a 0 here shows that no record was read
    // at all.
    EXPECT_EQ(csv.readRecord(c.keep), 0) << c.name;  // past the end
  }
}

TEST(CsvReader, LongFieldsAndFiles) {
  vhtest::TempDir dir(true);
  std::string longField(5000, 'z');
  std::filesystem::create_directory("Data");
  vhtest::writeFile("Data/Units.CSV", "id;" + longField + "\r\n");
  cCsvReader csv(L"data\\units.csv");
  ASSERT_TRUE(csv.ok);
  // This is an assertion because the next line indexes fields[1].
  ASSERT_EQ(csv.readRecord(false), 2);
  EXPECT_EQ(csv.fields[1].size(), 5000u);

  cCsvReader missing(L"nothere.csv");
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.isAtEnd());
  EXPECT_EQ(missing.readRecord(true), 0);

  // A second load starts over with another file.
  csv.load(L"nothere.csv");
  EXPECT_FALSE(csv.ok);
  // A failed load also drops the unread rest of the earlier file, here the LF after its only
  // record.
  EXPECT_TRUE(csv.isAtEnd());
}
