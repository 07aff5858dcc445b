// Reports: the list, its filter and reports.dat.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/game_limits.h"
#include "base/text.h"
#include "game/reports.h"
#include "test_util.h"

using namespace vh;

namespace {

// Leaves date, turn and hex at their defaults; the manager fills in date and turn when the report
// is added.
sReport report(int type, int country, std::wstring text) {
  sReport r;
  r.type = type;
  r.countryId = country;
  r.text = std::move(text);
  return r;
}

// A game date has an impulse and no day; the day of the month is worked out from it.
sGameDate dateOf(int impulse, int month, int year) {
  sGameDate d;
  d.impulse = impulse;
  d.month = month;
  d.year = year;
  return d;
}

void putReportInt(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// A file of the given count, then the records as raw bytes.
std::string fileWith(int32_t count, const std::string& records) {
  // The five letters and the four-byte count make a header of 9 bytes. The count need not fit the
  // records, so damaged files can be built with it.
  std::string out = "MeQv1";
  putReportInt(out, count);
  return out + records;
}

// Seven integers and the text length come to 32 bytes before the text. The length counts UTF-16
// units, not bytes, and is given apart from the units so that it can be wrong on purpose.
std::string record(int type, int32_t length, const std::string& units) {
  std::string out;
  for (int v : {type, 1940, 3, 15, 17, 1, 2}) putReportInt(out, v);
  putReportInt(out, length);
  return out + units;
}

}  // namespace

TEST(ReportsTest, AddStampsDateAndTurnAndKeepsACopy) {
  cReportsManager m;
  sReport r = report(RT_SIEGES, 3, L"siege");
  // A wrong day on purpose: adding must overwrite it with the one worked out from the date.
  r.day = 99;
  r.col = 4;
  r.row = 5;
  // Adding writes date and turn into the caller's report as well as into the stored copy, so both
  // are equal here. The hex is left as the caller set it.
  const sReport& kept = m.add(r, dateOf(3, 3, 1940), 17);
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.year, 1940);
  EXPECT_EQ(r.turn, 17);
  EXPECT_EQ(r.day, dateOf(3, 3, 1940).getDayOfMonth());
  EXPECT_EQ(kept, r);
  r.text = L"changed later";
  EXPECT_EQ(m.all()[0].text, L"siege") << "the list keeps its own copy";
}

TEST(ReportsTest, FilterByCountryAndType) {
  cReportsManager m;
  const sGameDate d = dateOf(1, 9, 1939);
  // The loop copies each report because adding writes into its argument, which therefore cannot be
  // const or a temporary.
  for (sReport r : {report(RT_PRODUCTION, 1, L"a"), report(RT_RESEARCH, 1, L"b"),
                    report(RT_PRODUCTION, 2, L"c"), report(RT_PRODUCTION, 1, L"d")})
    m.add(r, d, 1);
  struct Case {
    int country, type;
    std::vector<std::wstring> texts;
  };
  // Both country and type must match, and the result keeps the order of adding. A known country
  // without such a report and an unknown country both give an empty list.
  for (const Case& c : {Case{1, RT_PRODUCTION, {L"a", L"d"}}, Case{1, RT_RESEARCH, {L"b"}},
                        Case{2, RT_PRODUCTION, {L"c"}}, Case{2, RT_RESEARCH, {}}, Case{7, RT_CHEATING, {}}}) {
    std::vector<std::wstring> got;
    for (const sReport& r : m.filter(c.country, c.type)) got.push_back(r.text);
    EXPECT_EQ(got, c.texts) << c.country << "/" << c.type;
  }
}

TEST(ReportsTest, FileRoundTripsByteForByte) {
  cReportsManager m;
  const sGameDate d = dateOf(2, 11, 1941);
  // Both special characters fit in one 16-bit unit, while the emoji in the last report needs two,
  // so the stored length differs from the number of characters there.
  sReport withHex = report(RT_SHORE_BOMBARDMENT_DEFENCE, 4, L"Bombardment of Brest \u00E9\u20AC");
  withHex.col = 3;
  withHex.row = 8;
  for (sReport r : {report(RT_LAND_COMBAT_ATTACK, 1, L"Attack"), report(RT_CONVOYS, 2, L""), withHex,
                    report(RT_EVENT_RESULTS, 3, L"Wide \U0001F600 text")})
    m.add(r, d, 9);
  const std::string bytes = m.encode();
  EXPECT_EQ(bytes.substr(0, 5), "MeQv1");

  cReportsManager back;
  ASSERT_TRUE(back.decode(bytes, L"reports.dat").ok());
  EXPECT_EQ(back.encode(), bytes);
  std::vector<sReport> before = m.all(), after = back.all();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].text, before[i].text);
    EXPECT_EQ(after[i].day, before[i].day);
    // This holds for the third report too, which had the hex 3, 8 when it was saved.
    EXPECT_EQ(after[i].col, -1) << "the hex is not saved";
    EXPECT_EQ(after[i].row, -1);
  }
  EXPECT_EQ(after[1].text, L"") << "an empty text is stored with length 0";

  // And through the save folder.
  vhtest::TempDir dir;
  // Saving takes the plain folder, while loading takes a folder format whose %s is replaced by the
  // file's name.
  m.save(dir.path().wstring());
  EXPECT_EQ(vhtest::readFile(dir / "reports.dat"), bytes);
  cReportsManager loaded;
  EXPECT_TRUE(loaded.load((dir.path() / "%s").wstring()).ok());
  EXPECT_EQ(loaded.encode(), bytes);
}

// A value beyond U+10FFFF is stored as one U+FFFD, counted as what is written: the next report
// reads whole.
TEST(ReportsTest, AValueBeyondUnicodeIsStoredAsOneReplacementUnit) {
  cReportsManager m;
  const sGameDate d = dateOf(1, 9, 1939);
  // The value is one past the last Unicode character, so no escape can write it and a cast is
  // needed. The text is stored as 3 units; a length of 4 would make the reader start the next
  // report two bytes late.
  for (sReport r : {report(RT_SIEGES, 1, std::wstring(L"a") + static_cast<wchar_t>(0x110000) + L"b"),
                    report(RT_CONVOYS, 2, L"next")})
    m.add(r, d, 1);
  cReportsManager back;
  ASSERT_TRUE(back.decode(m.encode(), L"reports.dat").ok());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.all()[0].text, L"a\uFFFDb");
  EXPECT_EQ(back.all()[1].text, L"next");
  EXPECT_EQ(back.all()[1].type, RT_CONVOYS);
}

// The file's bytes are kept as reports are added, and always equal those of the same list
// encoded afresh; bytes a save still holds stay as they were handed out, and a cleared or
// reloaded list starts its bytes anew.
TEST(ReportsTest, KeptBytesFollowTheListAndHeldBytesStay) {
  const sGameDate d = dateOf(2, 5, 1940);
  // Builds the same list in a new manager, so its bytes owe nothing to what the first one has
  // kept. It stamps one fixed date, so it only fits lists whose reports all have that date.
  auto fresh = [](const cReportsManager& m) {
    cReportsManager copy;
    for (sReport r : m.all()) copy.add(r, dateOf(2, 5, 1940), r.turn);
    return copy.encode();
  };
  cReportsManager m;
  // Asking before anything is added makes the manager keep the bytes of an empty list, which the
  // next reports must then extend correctly.
  EXPECT_EQ(*m.fileBytes(), fresh(m)) << "no reports";
  for (int i = 0; i < 3; ++i) {
    sReport r = report(RT_LAND_COMBAT_ATTACK, i + 1, L"attack " + std::to_wstring(i) + L" \U0001F600");
    m.add(r, d, 4);
  }
  // The pointer stays held while the list grows, as by a save still being written. The separate
  // copy is what its bytes are compared with later.
  const std::shared_ptr<const std::string> held = m.fileBytes();
  const std::string heldCopy = *held;
  EXPECT_EQ(heldCopy, fresh(m));
  // Texts of 0 to 199 characters make the bytes grow well past their first size, so that writing
  // into the held string or moving it would show.
  for (int i = 0; i < 200; ++i) {
    sReport r = report(RT_PRODUCTION, 1 + i % 5, std::wstring(static_cast<size_t>(i), L'x'));
    m.add(r, d, 5);
  }
  EXPECT_EQ(*held, heldCopy) << "a save's bytes stay as they were";
  EXPECT_EQ(*m.fileBytes(), fresh(m));
  // The line before has already brought the bytes up to date; a second request must not append the
  // same reports again.
  EXPECT_EQ(m.encode(), fresh(m)) << "asked again with nothing added";

  const std::string three = heldCopy;
  m.clear();
  EXPECT_EQ(m.encode(), fresh(m)) << "cleared";
  sReport one = report(RT_SIEGES, 2, L"after the clear");
  m.add(one, d, 6);
  EXPECT_EQ(m.encode(), fresh(m)) << "added after a clear";
  // The three early reports replace the list, so the one added after the clear must be gone from
  // the bytes as well.
  ASSERT_TRUE(m.decode(three, L"reports.dat").ok());
  EXPECT_EQ(m.encode(), three) << "reloaded";
  m.add(one, d, 6);
  EXPECT_EQ(m.encode(), fresh(m)) << "added after a reload";
  // A file without the right beginning is no failure but empties the list, so the bytes must start
  // again from the single report added next.
  ASSERT_TRUE(m.decode("not a reports file", L"reports.dat").ok());
  m.add(one, d, 6);
  EXPECT_EQ(m.encode(), fresh(m)) << "added after a file of another kind";
}

// Past the count or the bytes a game keeps, the oldest quarter goes as a log rotates: the file
// stays one the game reads back, in the order the reports were added, and a save's bytes follow.
TEST(ReportsTest, PastTheBoundsTheOldestGoFirst) {
  const sGameDate d = dateOf(2, 5, 1940);
  struct Case {
    const char* what;
    int count;
    size_t textLength;
  };
  const Case cases[] = {
      {"past the count", limits::kMostReports + 1, 4},
      {"past the bytes", 3000, limits::kLongestReportText},
  };
  for (const Case& c : cases) {
    cReportsManager m;
    for (int i = 0; i < c.count; ++i) {
      // The number stands in front because a text over the limit loses its end; in the second case
      // the x's alone reach that limit.
      sReport r = report(RT_PRODUCTION, 1, std::to_wstring(i) + std::wstring(c.textLength, L'x'));
      // The index serves as the turn, so the checks below can tell which reports were kept.
      m.add(r, d, i);
      // With bytes already kept for the first half, dropping the oldest reports later has to take
      // them out of those bytes too.
      if (i == c.count / 2) (void)m.fileBytes();  // a save half-way
    }
    const std::vector<sReport> kept = m.all();
    ASSERT_FALSE(kept.empty()) << c.what;
    EXPECT_LT(kept.size(), static_cast<size_t>(c.count)) << c.what;
    EXPECT_EQ(kept.back().turn, c.count - 1) << c.what;
    // Turns that rise by one without a gap, up to the newest, show that reports were dropped only
    // from the front.
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i].turn, kept[i - 1].turn + 1) << c.what;
    const std::string bytes = m.encode();
    // The 9 is the header, five letters and a four-byte count, which the bound on the bytes does
    // not include.
    EXPECT_LE(bytes.size(), limits::kMostReportsBytes + 9) << c.what;
    cReportsManager reread;
    ASSERT_TRUE(reread.decode(bytes, L"reports.dat").ok()) << c.what;
    EXPECT_EQ(reread.all(), kept) << c.what;
  }
}

// One report's text is cut at the longest a report keeps.
TEST(ReportsTest, ALongTextIsCut) {
  cReportsManager m;
  sReport r = report(RT_EVENT_RESULTS, 1, std::wstring(limits::kLongestReportText + 100, L'T'));
  m.add(r, dateOf(1, 9, 1939), 1);
  EXPECT_EQ(m.all().front().text.size(), limits::kLongestReportText);
}

TEST(ReportsTest, TextEndsAtItsFirstZeroUnit) {
  // Four units: A, B, a zero and C. The text ends at the zero although the stored length is 4, so
  // C is not kept.
  const std::string units = std::string("A\0B\0\0\0C\0", 8);
  cReportsManager m;
  ASSERT_TRUE(m.decode(fileWith(1, record(RT_SIEGES, 4, units)), L"reports.dat").ok());
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.all()[0].text, L"AB");
}

TEST(ReportsTest, RefusedFilesLeaveTheListAsItWas) {
  // A whole record of 36 bytes, 32 before the text and 4 of text, which the cases cut short or
  // count wrongly.
  const std::string good = record(RT_SIEGES, 2, std::string("H\0i\0", 4));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a count larger than the file", fileWith(3, good)},
      {"an absurd count", fileWith(0x7FFFFFFF, good)},
      {"a cut-off record", fileWith(1, good.substr(0, 20))},
      {"a cut-off text", fileWith(1, record(RT_SIEGES, 50, std::string("H\0i\0", 4)))},
      {"an absurd text length", fileWith(1, record(RT_SIEGES, 0x7FFFFFFF, ""))},
      {"a cut-off count", std::string("MeQv1\x01", 6)},
  };
  // Each file starts with the right letters, so it is taken for a reports file and its damage is a
  // failure. The report added beforehand shows that nothing is replaced until the whole file has
  // been read.
  for (const Case& c : cases) {
    cReportsManager m;
    sReport kept = report(RT_PRODUCTION, 1, L"kept");
    m.add(kept, dateOf(1, 9, 1939), 1);
    sLoadResult r = m.decode(c.bytes, L"Saves\\A\\reports.dat");
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.failure, eLoadFailure::Malformed);
    EXPECT_NE(r.message.find(L"Saves\\A\\reports.dat"), std::wstring::npos) << c.what;
    ASSERT_EQ(m.size(), 1u) << c.what;
    EXPECT_EQ(m.all()[0].text, L"kept");
  }
}

TEST(ReportsTest, OtherMagicOrNoCountReadsAsNoReports) {
  // These are accepted and empty the list, unlike the damaged files above: other letters, a file
  // too short to hold them, a count of zero and a negative count.
  for (const std::string& bytes :
       {std::string("XXXXX\1\0\0\0", 9), std::string("MeQ"), fileWith(0, ""), fileWith(-5, "")}) {
    cReportsManager m;
    sReport r = report(RT_PRODUCTION, 1, L"old");
    m.add(r, dateOf(1, 9, 1939), 1);
    EXPECT_TRUE(m.decode(bytes, L"reports.dat").ok());
    EXPECT_EQ(m.size(), 0u);
  }
}

// Another version's file is not read, and the log says so, naming the file.
TEST(ReportsTest, AnotherVersionIsLogged) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  cReportsManager m;
  sReport old = report(RT_PRODUCTION, 1, L"old");
  m.add(old, dateOf(1, 9, 1939), 1);
  // Only the last of the five letters differs. The load succeeds with an empty list, so the
  // warning in the log is the only sign that reports were passed over.
  EXPECT_TRUE(m.decode(std::string("MeQv2\0\0\0\0", 9), L"Saves\\B\\reports.dat").ok());
  EXPECT_EQ(m.size(), 0u);
  EXPECT_NE(
      vhtest::readLogText().find(L"WARNING: Saves\\B\\reports.dat is no reports file of this version (it "
                                 L"does not begin with \"MeQv1\"); the game goes on without reports"),
      std::wstring::npos)
      << vh::toUtf8(vhtest::readLogText());
}
