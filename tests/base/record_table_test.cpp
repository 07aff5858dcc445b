// The one number parser of the data files, the load result, and the record tables that drive
// both the reader and the writer of a format.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/load_result.h"
#include "base/number_field.h"
#include "base/record_table.h"
#include "base/text.h"
#include "test_util.h"

using namespace vh;

// Checks the reading of data fields from single numbers up to whole records. The first tests parse
// narrow and wide text into ints, reals and hex values; the next ones turn a parse error into a
// load result whose message names the place. The later tests describe a record by an array of
// columns and hand that same array to the read and the write call, so both directions are held to
// one layout. The log is the only state shared beyond a test's own objects, and it is pointed at a
// temporary folder before use.
TEST(NumberField, WhatCountsAsANumber) {
  struct Case {
    const char* text;
    eNumberError intError;
    int intValue;
    eNumberError realError;
    double realValue;
  };
  const eNumberError ok = eNumberError::None, nan = eNumberError::NotANumber, big = eNumberError::OutOfRange;
  // The value beside an error is filler that no check reads. "2147483648" is one past the largest
  // 32-bit int, so the int parse reports OutOfRange while a double holds the same text exactly.
  const Case cases[] = {
      {"42", ok, 42, ok, 42.0},
      {"-7", ok, -7, ok, -7.0},
      {"+3", ok, 3, ok, 3.0},
      {" \t12 ", ok, 12, ok, 12.0},  // spaces and tabs around the number
      {"2147483647", ok, 2147483647, ok, 2147483647.0},
      {"2147483648", big, 0, ok, 2147483648.0},
      {"-2147483649", big, 0, ok, -2147483649.0},
      {"2.5", nan, 0, ok, 2.5},
      {"-0.000001", nan, 0, ok, -0.000001},
      {"1e3", nan, 0, ok, 1000.0},
      {"1e999", nan, 0, big, 0.0},
      {"", nan, 0, nan, 0.0},
      {"   ", nan, 0, nan, 0.0},
      {"x", nan, 0, nan, 0.0},
      {"12abc", nan, 0, nan, 0.0},
      {"1 2", nan, 0, nan, 0.0},
      {"1,5", nan, 0, nan, 0.0},  // no locale's decimal comma
      {"0x1F", nan, 0, nan, 0.0},
      {"--1", nan, 0, nan, 0.0},
      {"+-1", nan, 0, nan, 0.0},
      {"inf", nan, 0, big, 0.0},
      {"nan", nan, 0, nan, 0.0},
      // Up to nine digits a wide int field is read straight; longer ones the general way.
      {"-", nan, 0, nan, 0.0},
      {"-0", ok, 0, ok, 0.0},
      {"007", ok, 7, ok, 7.0},
      {"999999999", ok, 999999999, ok, 999999999.0},
      {"-999999999", ok, -999999999, ok, -999999999.0},
      {"1000000000", ok, 1000000000, ok, 1000000000.0},
      {"12-", nan, 0, nan, 0.0},
      // A wide field is narrowed on the stack up to 32 characters, through a string beyond.
      {"00000000000000000000000000000042", ok, 42, ok, 42.0},
      {"000000000000000000000000000000042", ok, 42, ok, 42.0},
      {"                    -7.25000000000", nan, 0, ok, -7.25},
  };
  for (const Case& c : cases) {
    // No row expects -99, so a parser that reports success without storing a value is caught.
    int i = -99;
    double d = -99.0;
    EXPECT_EQ(parseIntField(std::string_view(c.text), i), c.intError) << c.text;
    if (c.intError == ok) {
      EXPECT_EQ(i, c.intValue) << c.text;
    }
    EXPECT_EQ(parseRealField(std::string_view(c.text), d), c.realError) << c.text;
    if (c.realError == ok) {
      EXPECT_DOUBLE_EQ(d, c.realValue) << c.text;
    }
    // Wide fields read the same.
    int wi = -99;
    double wd = -99.0;
    // The view is made and used within one statement, so a temporary string behind it still exists
    // during the parse.
    EXPECT_EQ(parseIntField(std::wstring_view(fromUtf8(c.text)), wi), c.intError) << c.text;
    // Stricter than the narrow check: on an error the output must keep its old value, hence -99.
    EXPECT_EQ(wi, c.intError == ok ? c.intValue : -99) << c.text;
    EXPECT_EQ(parseRealField(std::wstring_view(fromUtf8(c.text)), wd), c.realError) << c.text;
    // Exact equality, where the narrow check allows a few units in the last place. "-0" still
    // passes, as -0.0 equals 0.0.
    EXPECT_EQ(wd, c.realError == ok ? c.realValue : -99.0) << c.text;
  }
}

// Hex fields are bare digits of either case that fit 32 bits: FFFFFFFF is the largest, and
// 100000000 would need a 33rd bit. A sign or a 0x prefix makes the text no number at all.
TEST(NumberField, HexAndFloatLimits) {
  struct Case {
    const char* text;
    eNumberError error;
    uint32_t value;
  } cases[] = {
      {"C8102E", eNumberError::None, 0xC8102E},     {"ff", eNumberError::None, 0xFF},
      {"FFFFFFFF", eNumberError::None, 0xFFFFFFFF}, {"100000000", eNumberError::OutOfRange, 0},
      {"-1", eNumberError::NotANumber, 0},          {"0x10", eNumberError::NotANumber, 0},
      {"G1", eNumberError::NotANumber, 0},
  };
  for (const Case& c : cases) {
    uint32_t v = 0;
    EXPECT_EQ(parseHexField(std::string_view(c.text), v), c.error) << c.text;
    if (c.error == eNumberError::None) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  float f = 0.0f;
  // 1e39 fits a double but not a float, whose limit is about 3.4e38, so the range check has to
  // follow the type of the output argument.
  EXPECT_EQ(parseRealField(std::string_view("1e39"), f), eNumberError::OutOfRange);
  int i = 0;
  // If narrowing dropped the character, this would read as 1. In the longer case below, forty ones
  // alone would be out of range, so NotANumber shows that the bad character decides the error.
  EXPECT_EQ(parseIntField(std::wstring_view(L"1\x00B2"), i), eNumberError::NotANumber);  // a superscript two
  // The same character at the end of a field longer than the stack's 32 characters.
  EXPECT_EQ(parseIntField(std::wstring(40, L'1') + L"\x00B2", i), eNumberError::NotANumber);
}

TEST(NumberField, ErrorsNameFileLineColumnAndHeader) {
  int v = 0;
  sLoadResult r =
      readNumberField(std::wstring_view(L"12abc"), v, sFieldPlace{L"x\\countries.csv", 4, 9, L"Alliance"});
  EXPECT_EQ(r.failure, eLoadFailure::Malformed);
  EXPECT_EQ(r.message, L"ERROR: x\\countries.csv line 4, column 9 (Alliance): \"12abc\" is not a number");
  // Without a header in the place, the message has no bracketed part.
  r = readNumberField(std::string_view("99999999999"), v, sFieldPlace{L"losses.csv", 2, 3});
  EXPECT_EQ(r.message, L"ERROR: losses.csv line 2, column 3: \"99999999999\" is out of range");
  // A long field is cut in the message.
  r = readNumberField(std::string_view(std::string(100, 'z')), v, sFieldPlace{L"f", 1, 1});
  // The whole message, place and reason included, is shorter than the 100-character field it
  // quotes.
  EXPECT_LT(r.message.size(), 100u);
  EXPECT_TRUE(readNumberField(std::string_view("5"), v, sFieldPlace{L"f", 1, 1}));
  EXPECT_EQ(v, 5);
}

TEST(LoadResult, KindsAndMultiLineMessagesInTheLog) {
  EXPECT_TRUE(sLoadResult::success());
  EXPECT_TRUE(sLoadResult::success().message.empty());
  EXPECT_EQ(sLoadResult::cannotOpen(L"a").failure, eLoadFailure::CannotOpen);
  EXPECT_EQ(sLoadResult::malformed(L"a").failure, eLoadFailure::Malformed);
  EXPECT_FALSE(sLoadResult::cannotWrite(L"a"));

  vhtest::TempDir d;
  vhtest::resetLog(d);
  logFailure(sLoadResult::malformed(L"first line\nsecond line"));
  std::wstring log = vhtest::readLogText();
  // Each line of the message becomes a log line with its own prefix and CR LF. Written in one
  // piece, with the bare newline inside, both searches would fail.
  EXPECT_NE(log.find(L"   first line\r\n"), std::wstring::npos) << toUtf8(log);
  EXPECT_NE(log.find(L"   second line\r\n"), std::wstring::npos) << toUtf8(log);
}

namespace {

struct sSample {
  uint8_t kind = 0;
  uint16_t id = 0;
  int32_t wide = 0;  // kept in one byte
  uint8_t chances[3] = {};
  bool flag = false;
};

// Fields follow each other without padding, so a field's offset is the sum of the sizes before it:
// kind 0, id 1, gap 3, wide 5, chances 6, flag 9. The flag is one bit of its byte, so it needs its
// own pair of functions.
constexpr sByteField<sSample> kSampleRecord[] = {
    byteField<&sSample::kind>("kind"),
    byteField<&sSample::id>("id"),
    reservedBytes<sSample>("gap", 2),
    byteField<&sSample::wide, 1>("wide"),
    byteField<&sSample::chances>("chances"),
    {"flag", 1, [](sSample& s, const uint8_t* p) { s.flag = (p[0] & 4) != 0; },
     [](const sSample& s, uint8_t* p) { p[0] = s.flag ? 4 : 0; }},
};
// 1 + 2 + 2 + 1 + 3 + 1. The test's buffers are sized by hand, so a changed table stops the build
// here instead of running past them.
static_assert(recordSize(kSampleRecord) == 10);

struct sTableRow {
  int id = 0;
  bool on = false;
  // Only element 1 has a column, which shows that a column can bind a single element of an array.
  std::array<uint32_t, 2> colors{};
  double amount = 0.0;
  float share = 0.0f;
  std::wstring name;
  std::wstring extra = L"unset";
};

// Reaches the write side only: it lets a custom column's output depend on something the record
// doesn't hold.
struct sRowContext {
  bool upper = false;
};

using RowCol = sCsvColumn<sTableRow, sRowContext>;

std::span<const RowCol> rowColumns() {
  // Static because the returned span only points at the array; a plain local would be gone when
  // the caller reads it. The order here is the order of the fields in a line.
  static const RowCol kColumns[] = {
      RowCol::member<&sTableRow::id>(L"ID"),
      RowCol::member<&sTableRow::on>(L"On?"),
      RowCol::element<&sTableRow::colors, 1>(L"Colour", eCsvType::Hex),
      RowCol::member<&sTableRow::amount>(L"Amount").printedAs(L"%.2f"),
      RowCol::member<&sTableRow::share>(L"Share").clamped(0.0, 1.0),
      RowCol::custom(
          L"Name", eCsvType::Text, [](sTableRow& r, const sCsvValue& v) { r.name = v.text; },
          [](const sTableRow& r, const sRowContext& c) {
            sCsvValue v;
            v.text = c.upper ? L"UPPER" : r.name;
            return v;
          }),
      RowCol::member<&sTableRow::extra>(L"Extra").leftOutAllowed(),
  };
  return kColumns;
}

}  // namespace

TEST(RecordTable, ByteRecordReadsAndWritesTheSameLayout) {
  // The id is little-endian: 0x34, 0x12 gives 0x1234. The two 0xEE bytes fall in the gap and reach
  // no member, and 0xFF has the flag's bit set.
  const uint8_t bytes[10] = {7, 0x34, 0x12, 0xEE, 0xEE, 200, 1, 2, 3, 0xFF};
  sSample s;
  readRecord(kSampleRecord, s, bytes);
  EXPECT_EQ(s.kind, 7);
  EXPECT_EQ(s.id, 0x1234);
  EXPECT_EQ(s.wide, 200);
  EXPECT_EQ(s.chances[2], 3);
  EXPECT_TRUE(s.flag);
  uint8_t out[10];
  // Filled with 0xAA so that zeros in the gap can only come from writeRecord.
  std::memset(out, 0xAA, sizeof out);
  writeRecord(kSampleRecord, s, out);
  const uint8_t want[10] = {7, 0x34, 0x12, 0, 0, 200, 1, 2, 3, 4};  // reserved and unused bits are zeros
  EXPECT_EQ(std::memcmp(out, want, sizeof want), 0);
}

TEST(RecordTable, CsvRowReadAndWrittenFromOneTable) {
  std::span<const RowCol> cols = rowColumns();
  EXPECT_EQ(requiredColumns(cols), 6u);
  // The header starts with # and has no closing semicolon, while the data lines below end with
  // one.
  EXPECT_EQ(csvHeaderLine(cols), L"#ID;On?;Colour;Amount;Share;Name;Extra");

  sTableRow r;
  ASSERT_TRUE(readCsvRow(cols, {L"3", L"2", L"ff00", L"1.5", L"7", L"Alpha"}, r, L"t.csv", 2));
  EXPECT_EQ(r.id, 3);
  EXPECT_TRUE(r.on);
  EXPECT_EQ(r.colors[1], 0xFF00u);
  EXPECT_FLOAT_EQ(r.share, 1.0f);  // clamped
  EXPECT_EQ(r.extra, L"unset");    // left out: untouched
  // The output is normalised, not a copy of the input: 2 comes back as 1, ff00 as FF00, and 1.5 as
  // 1.50 through the column's format. Extra is written although the line read had no such field.
  EXPECT_EQ(writeCsvRow(cols, r, sRowContext{}), L"3;1;FF00;1.50;1.000000;Alpha;unset;");
  EXPECT_EQ(writeCsvRow(cols, r, sRowContext{true}), L"3;1;FF00;1.50;1.000000;UPPER;unset;");

  // The eighth field lies past the last column and is no error.
  ASSERT_TRUE(readCsvRow(cols, {L"3", L"0", L"0", L"0", L"-2", L"A", L"more", L"ignored"}, r, L"t.csv", 2));
  EXPECT_EQ(r.extra, L"more");
  EXPECT_FLOAT_EQ(r.share, 0.0f);

  // Columns count from 1 in the messages, so "yes" at index 1 is column 2. A line with too few
  // fields fails as a whole and names no column.
  struct Bad {
    std::vector<std::wstring> fields;
    const wchar_t* error;
  } bad[] = {
      {{L"3", L"yes", L"0", L"0", L"0", L"A"},
       L"ERROR: t.csv line 5, column 2 (On?): \"yes\" is not a number"},
      {{L"3", L"1", L"#12", L"0", L"0", L"A"},
       L"ERROR: t.csv line 5, column 3 (Colour): \"#12\" is not a number"},
      {{L"3", L"1", L"0", L"1,5", L"0", L"A"},
       L"ERROR: t.csv line 5, column 4 (Amount): \"1,5\" is not a number"},
      {{L"3", L"1", L"0", L"0", L"0"}, L"ERROR: t.csv line 5: 5 fields where 6 are needed"},
  };
  for (const Bad& b : bad) {
    sTableRow row;
    sLoadResult res = readCsvRow(cols, b.fields, row, L"t.csv", 5);
    EXPECT_EQ(res.failure, eLoadFailure::Malformed) << toUtf8(b.error);
    EXPECT_EQ(res.message, b.error);
  }
}

namespace {
// The kept member has no column; it only decides whether value is written. The default of 100
// differs from the 78 in the test, so an untouched value can be recognised.
struct sKept {
  int id = 0;
  bool kept = false;
  int value = 100;
};
using KeptCol = sCsvColumn<sKept>;
}  // namespace

// A column only some records fill: the others write an empty field, which reads as left out.
TEST(RecordTable, AColumnLeftEmptyReadsAsLeftOut) {
  static const KeptCol kCols[] = {
      KeptCol::member<&sKept::id>(L"ID"),
      KeptCol::member<&sKept::value>(L"Value").leftEmptyUnless(
          [](const sKept& r, const sNoWriteContext&) { return r.kept; }),
  };
  std::span<const KeptCol> cols = kCols;
  // Leaving a column empty also makes it optional, so only ID is required.
  EXPECT_EQ(requiredColumns(cols), 1u);
  EXPECT_EQ(writeCsvRow(cols, sKept{1, true, 78}), L"1;78;");
  // The value is dropped but its semicolon stays, which keeps any later field in its position.
  EXPECT_EQ(writeCsvRow(cols, sKept{2, false, 78}), L"2;;");
  sKept r;
  ASSERT_TRUE(readCsvRow(cols, {L"2", L""}, r, L"t.csv", 2));
  EXPECT_EQ(r.value, 100);
  ASSERT_TRUE(readCsvRow(cols, {L"1", L"78"}, r, L"t.csv", 3));
  EXPECT_EQ(r.value, 78);
}

namespace {
struct sReals {
  float single = 0.0f;
  double twice = 0.0;
};
using RealCol = sCsvColumn<sReals>;
}  // namespace

// A float member holds only what a float can: a larger real is out of range, never an
// infinity that the writer would write as "-inf" and the reader refuse.
TEST(RecordTable, ARealBeyondItsMemberIsOutOfRange) {
  static const RealCol kCols[] = {RealCol::member<&sReals::single>(L"Single"),
                                  RealCol::member<&sReals::twice>(L"Twice")};
  std::span<const RealCol> cols = kCols;
  sReals r;
  // Each column is checked against its own member: -3.4e38 is just inside a float's range, while
  // 1e300 needs the double.
  ASSERT_TRUE(readCsvRow(cols, {L"-3.4e38", L"1e300"}, r, L"t.csv", 2));
  EXPECT_FLOAT_EQ(r.single, -3.4e38f);
  EXPECT_DOUBLE_EQ(r.twice, 1e300);
  // Round trip of the float: the written line up to its first semicolon is the Single field, and
  // it must be accepted again.
  ASSERT_TRUE(readCsvRow(cols, {writeCsvRow(cols, r).substr(0, writeCsvRow(cols, r).find(L';')), L"0"}, r,
                         L"t.csv", 2));
  sLoadResult res = readCsvRow(cols, {L"-1e39", L"0"}, r, L"t.csv", 4);
  EXPECT_EQ(res.failure, eLoadFailure::Malformed);
  EXPECT_EQ(res.message, L"ERROR: t.csv line 4, column 1 (Single): \"-1e39\" is out of range");
}
