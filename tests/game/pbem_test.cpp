// Play-by-e-mail data: players, chat, repo.dat and the text converters.
#include <gtest/gtest.h>

#include <string>

#include "base/ini_file.h"
#include "countries/world.h"
#include "game/pbem.h"
#include "test_util.h"

using namespace vh;
using vhtest::readLogText;

namespace {

// Appends the value as four bytes, lowest first. The cast to unsigned makes the shifts well
// defined for negative numbers too: -3 is written as FD FF FF FF.
void putInt(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// Builds one chat record of 264 bytes: 4 for the sender, 1 for the shown flag, 256 for the text
// and 3 of padding. A text of 256 characters or more fills its field and leaves no terminating
// zero.
std::string chatRecord(int sender, bool shown, const std::string& text) {
  std::string r;
  putInt(r, sender);
  r.push_back(shown ? 1 : 0);
  std::string field(256, '\0');
  // Exactly as many characters are replaced as are put in, so the field stays 256 bytes long
  // whatever the text's length.
  field.replace(0, std::min<size_t>(text.size(), 256), text.substr(0, 256));
  r += field;
  r += std::string(3, '\0');
  return r;
}

// The 12-byte header holds the count between two zero integers. The count is passed apart from the
// records so that a test can make the two disagree.
std::string chatFile(int32_t count, const std::string& records) {
  std::string f;
  putInt(f, 0);
  putInt(f, count);
  putInt(f, 0);
  return f + records;
}

}  // namespace

TEST(PbemTest, Defaults) {
  sPBEMGameData d;
  EXPECT_EQ(d.finalTurn, 1);
  EXPECT_FALSE(d.gameFinished);
  EXPECT_EQ(d.localPlayerNumber, 0);
  EXPECT_FLOAT_EQ(d.resultFirst, 0.0f);
}

TEST(PbemTest, PlayersFile) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  sPBEMGameData d;
  // The comment lines, the empty line and the CR before a line end are all passed over. The third
  // player is dropped with a warning, yet the load still succeeds.
  EXPECT_TRUE(d.loadPlayersFromText("# players\n;x\n\nAnna;1\r\nBert;2\nCora;3\n"));
  ASSERT_EQ(d.players.size(), 2u);
  EXPECT_NE(readLogText().find(L"PBEM WARNING: \"pbem_players.csv\" contains more than 2 players! Strange!"),
            std::wstring::npos);
  // Names are compared whole and with their letter case; -1 means that no player has the name.
  EXPECT_EQ(d.findPlayerId("Bert"), 2);
  EXPECT_EQ(d.findPlayerId("bert"), -1);
  EXPECT_EQ(d.findPlayerId("Ber"), -1);
  EXPECT_EQ(d.getPlayerName(1), "Anna");
  EXPECT_EQ(d.getPlayerName(7), "");

  // The second line is damaged in two ways, once without a number field and once with a word in
  // it. Reading stops there with a failure, but what was read before it is not taken back.
  for (const char* bad : {"Anna;1\nBert\n", "Anna;1\nBert;two\n"}) {
    sPBEMGameData e;
    EXPECT_FALSE(e.loadPlayersFromText(bad)) << bad;
    ASSERT_EQ(e.players.size(), 1u) << "the first player stays";
    EXPECT_NE(readLogText().find(L"PBEM ERROR: File \"pbem_players.csv\" corrupted"), std::wstring::npos);
  }

  vhtest::writeFile(dir / "pbem_players.csv", "Dora;2\n");
  sPBEMGameData f;
  // The loader takes a folder format, in which %s is replaced by the file's name.
  EXPECT_TRUE(f.loadPlayers((dir.path() / "%s").wstring()));
  EXPECT_EQ(f.findPlayerId("Dora"), 2);
  EXPECT_FALSE(f.loadPlayers((dir.path() / "missing" / "%s").wstring()));
  EXPECT_NE(readLogText().find(L"ERROR: Unable to open \"pbem_players.csv\""), std::wstring::npos);
}

TEST(PbemTest, ChatFile) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  // The second text is longer than its field, so 256 x's are stored with no zero after them.
  // Reading it back gives 255, since the last place is kept for the terminator.
  const std::string two = chatRecord(1, false, "hello") + chatRecord(2, true, std::string(300, 'x'));
  sPBEMGameData d;
  ASSERT_TRUE(d.loadChatFromBytes(chatFile(2, two)));
  ASSERT_EQ(d.chatMessages.size(), 2u);
  EXPECT_EQ(d.chatMessages[0].sender, 1);
  EXPECT_EQ(d.chatMessages[0].textView(), "hello");
  EXPECT_EQ(d.chatMessages[1].shown, 1);
  EXPECT_EQ(d.chatMessages[1].textView(), std::string(255, 'x')) << "a text without terminator is cut";

  struct Case {
    std::string bytes;
    bool ok;
    size_t messages;
  };
  const Case cases[] = {
      {chatFile(0, ""), true, 0},             // 12 bytes, count 0
      {chatFile(-3, ""), false, 0},           // a negative count is damage, not an empty chat
      {chatFile(-1, two), false, 0},          // also before whole records
      {"", false, 0},                         // empty
      {chatFile(3, two), false, 0},           // a count larger than the file
      {chatFile(0x7FFFFFFF, two), false, 0},  // an absurd count
      {std::string(7, '\0'), false, 0},       // a cut-off header
  };
  // Each case gets an object of its own because a load appends to the messages already held; with
  // a shared one the expected counts would add up.
  for (const Case& c : cases) {
    sPBEMGameData e;
    EXPECT_EQ(e.loadChatFromBytes(c.bytes), c.ok) << c.bytes.size();
    EXPECT_EQ(e.chatMessages.size(), c.messages);
  }
  EXPECT_NE(readLogText().find(L"ERROR: File is empty"), std::wstring::npos);

  vhtest::writeFile(dir / "pbem_chat.cbf", chatFile(1, chatRecord(2, false, "hi")));
  sPBEMGameData f;
  EXPECT_TRUE(f.loadChat((dir.path() / "%s").wstring()));
  EXPECT_EQ(f.chatMessages.size(), 1u);
}

TEST(PbemTest, ChatWrittenAsTheReaderReadsIt) {
  sPBEMGameData d;
  d.players = {{"Anna", 1}, {"Bert", 2}};
  d.localPlayerNumber = 1;
  ASSERT_TRUE(d.addLocalChatLine(L"Guten Tag, \u00e9t\u00e9"));
  // Loading adds to the list and does not replace it, so the local line stays first and the loaded
  // message follows it. The expected bytes below depend on this order.
  ASSERT_TRUE(d.loadChatFromBytes(chatFile(1, chatRecord(2, true, "seen"))));
  const std::string bytes = d.chatBytes();
  // The local line carries the local player's number as its sender and is not yet shown. Each
  // accented letter is written as the single byte E9, not as UTF-8.
  EXPECT_EQ(bytes, chatFile(2, chatRecord(1, false, "Guten Tag, \xe9t\xe9") + chatRecord(2, true, "seen")))
      << "the file is byte for byte what the reader expects";
  sPBEMGameData back;
  ASSERT_TRUE(back.loadChatFromBytes(bytes));
  ASSERT_EQ(back.chatMessages.size(), 2u);
  EXPECT_EQ(back.chatMessages[0].sender, 1);
  EXPECT_EQ(back.chatMessages[0].shown, 0);
  EXPECT_EQ(back.chatMessages[1].textView(), "seen");
  // An empty chat is the bare header, which reads back as no message.
  EXPECT_EQ(sPBEMGameData().chatBytes(), chatFile(0, ""));
}

TEST(PbemTest, UnreadChatOfOtherPlayers) {
  sPBEMGameData d;
  d.localPlayerNumber = 1;
  ASSERT_TRUE(
      d.loadChatFromBytes(chatFile(2, chatRecord(1, false, "mine") + chatRecord(1, false, "mine too"))));
  // The question is not a plain query: it marks other players' unread messages as shown. With
  // nothing but own messages it answers no and leaves their flags at 0.
  EXPECT_FALSE(d.needChatboxShow()) << "own messages are never marked";
  EXPECT_EQ(d.chatMessages[0].shown, 0);

  // These two are appended after the two own messages, so the unread one from player 2 is at index
  // 2. The first call finds and marks it, which is why the second call answers no.
  ASSERT_TRUE(d.loadChatFromBytes(chatFile(2, chatRecord(2, false, "yours") + chatRecord(2, true, "seen"))));
  EXPECT_TRUE(d.needChatboxShow());
  EXPECT_EQ(d.chatMessages[2].shown, 1);
  EXPECT_FALSE(d.needChatboxShow()) << "shown now";
}

TEST(PbemTest, RepoStoreAndLookup) {
  vhtest::TempDir dir;
  // The folder does not exist yet either, so the first store has to create it along with the file.
  const auto file = dir / "PBEM Saves" / "repo.dat";
  std::wstring error;
  EXPECT_FALSE(findPbemRepoValue(file, L"Game A").has_value()) << "no file yet";
  ASSERT_TRUE(storePbemRepoValueIn(file, 1, L"Game A", &error)) << error;
  ASSERT_TRUE(storePbemRepoValueIn(file, 2, L"Game \u0141\u00F3d\u017A", &error));
  EXPECT_EQ(std::filesystem::file_size(file), 2 * kRepoRecordBytes);
  EXPECT_EQ(findPbemRepoValue(file, L"Game A"), 1);
  EXPECT_EQ(findPbemRepoValue(file, L"Game \u0141\u00F3d\u017A"), 2);
  // A name that is only the beginning of a stored one does not match.
  EXPECT_FALSE(findPbemRepoValue(file, L"Game").has_value());

  ASSERT_TRUE(storePbemRepoValueIn(file, 2, L"Game A", &error));
  EXPECT_EQ(std::filesystem::file_size(file), 2 * kRepoRecordBytes) << "replaced in place";
  EXPECT_EQ(findPbemRepoValue(file, L"Game A"), 2);
  // The record's layout: the name in UTF-16LE, zero-filled, then the value.
  const std::string bytes = vhtest::readFile(file);
  EXPECT_EQ(bytes.substr(0, 4), std::string("G\0a\0", 4));
  // The value begins at byte 500 because the name field before it takes 250 units of two bytes.
  // The string needs its explicit length, or it would end at the first zero.
  EXPECT_EQ(bytes.substr(500, 4), std::string("\2\0\0\0", 4));
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

// A name with a character outside Info.ini's code page comes back from the save with '?' in
// its place; the sender loading that save must still find the record its hand-over stored.
TEST(PbemTest, ASavedGameFindsTheRecordItsHandOverStored) {
  const std::wstring typed = L"Partie \u00E9t\u00E9 \u00E4\u00F6 \U0001F680";
  cIniFile info;
  info.setWString("Save/PBEMGameName", typed);
  const std::wstring loaded = info.getWString("Save/PBEMGameName", L"unknown");
  // Makes sure the INI file really changed the name; if both were equal, the lookups below would
  // prove nothing.
  ASSERT_NE(loaded, typed);
  ASSERT_TRUE(storePbemRepoValue(7, typed));
  // The record was stored under the typed name, yet the name as the save gives it back must lead
  // to the same record.
  EXPECT_EQ(lookupPbemRepoValue(loaded), 7);
  EXPECT_EQ(lookupPbemRepoValue(typed), 7);
  std::error_code ec;
  // The repository's usual place is shared by the tests that do not name a file of their own, so
  // the record must not stay behind for them.
  std::filesystem::remove(pbemRepoFile(), ec);
}

TEST(PbemTest, LongGameNamesAreRefused) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  const auto file = dir / "repo.dat";
  std::wstring error;
  // The longest name that fits: 249 units and the zero that ends them fill the 250-unit field. One
  // unit more would leave no room for the zero.
  EXPECT_TRUE(storePbemRepoValueIn(file, 1, std::wstring(249, L'n'), &error));
  EXPECT_EQ(findPbemRepoValue(file, std::wstring(249, L'n')), 1);
  EXPECT_FALSE(storePbemRepoValueIn(file, 1, std::wstring(250, L'n'), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(storePbemRepoValue(1, std::wstring(300, L'n'))) << "refused with a message, never fatal";
  EXPECT_NE(readLogText().find(L"PBEM ERROR: The play-by-e-mail game name is too long"), std::wstring::npos);
  // A lookup normally stores a value for an unknown name; for one that cannot be stored it answers
  // -1.
  EXPECT_EQ(lookupPbemRepoValue(std::wstring(250, L'n')), -1);
  // A character outside the 16-bit plane takes two of the 250 units.
  EXPECT_FALSE(fitsRepoRecord(std::wstring(248, L'n') + L"\U0001F600"));
  // Only the 249-unit name has a record; the refused one of 250 added nothing to the file.
  EXPECT_EQ(std::filesystem::file_size(file), kRepoRecordBytes);
}

// A repository that cannot be written fails the store with its path named; the program goes on.
TEST(PbemTest, UnwritableRepositoryFailsTheStore) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  std::filesystem::remove(pbemRepoFile());
  // A folder of that name makes the write fail without touching any permissions, which would not
  // stop a test run as root.
  std::filesystem::create_directories(pbemRepoFile());  // a folder where the file should be
  EXPECT_FALSE(storePbemRepoValue(1, L"game"));
  EXPECT_NE(readLogText().find(L"PBEM ERROR: "), std::wstring::npos);
  EXPECT_NE(readLogText().find(L"repo.dat cannot be written"), std::wstring::npos);
  std::filesystem::remove_all(pbemRepoFile());
}

// A name the record could not give back (a zero ends it) is refused like any control character.
TEST(PbemTest, GameNamesWithControlCharactersAreRefused) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  const auto file = dir / "repo.dat";
  // The explicit length of 6 keeps the zero and the x after it in the name; without it the string
  // would end at "duel" and be accepted.
  for (const std::wstring& name :
       {std::wstring(L"duel\0x", 6), std::wstring(L"tab\there"), std::wstring(L"\x7F")}) {
    std::wstring error;
    EXPECT_FALSE(storePbemRepoValueIn(file, 1, name, &error)) << name.size();
    EXPECT_NE(error.find(L"control character"), std::wstring::npos);
    EXPECT_EQ(lookupPbemRepoValue(name), -1);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  std::wstring error;
  EXPECT_TRUE(storePbemRepoValueIn(file, 1, L"duel", &error));
}

TEST(PbemTest, LookupStoresTheNextHumansPlayerNumber) {
  vhtest::World w;
  w.add({{L"Alba", 1, 0, 0, 10, 0}, {L"Bria", 2, 0, 0, 10, 0}});
  w.c(1).humanControlled = true;
  w.c(1).pbemPlayerId = 1;
  w.c(2).humanControlled = true;
  w.c(2).pbemPlayerId = 2;
  w.game->temp.currentCountry = &w.c(2);
  // A record left from elsewhere would upset the count of three records checked at the end.
  std::filesystem::remove(pbemRepoFile());
  ASSERT_TRUE(storePbemRepoValue(2, L"first"));
  ASSERT_TRUE(storePbemRepoValue(1, L"second"));
  EXPECT_EQ(lookupPbemRepoValue(L"first"), 2);
  EXPECT_EQ(lookupPbemRepoValue(L"second"), 1);
  // The expected number is asked of the game, by the same rule of whose turn comes next, and not
  // written down here.
  const int next = w.game->temp.nextHumanCountry(w.game->countries)->pbemPlayerId;
  // No record has this name, so the lookup falls back to the next human country's player and
  // stores that number as the third record.
  EXPECT_EQ(lookupPbemRepoValue(L"third"), next);
  EXPECT_EQ(findPbemRepoValue(pbemRepoFile(), L"third"), next) << "stored now";
  EXPECT_EQ(std::filesystem::file_size(pbemRepoFile()), 3 * kRepoRecordBytes);
  std::filesystem::remove(pbemRepoFile());
}

// A hand-over that fails takes its record out again: the repository is as it was, never a file
// with no record where there was none.
TEST(PbemTest, TakingOutTheLastRecordLeavesNoRepository) {
  std::filesystem::remove(pbemRepoFile());
  ASSERT_TRUE(storePbemRepoValue(2, L"first"));
  // An empty value stands for "there was no record before", so restoring it removes the record. As
  // it was the only one, the file goes too.
  ASSERT_TRUE(restorePbemRepoValue(std::nullopt, L"first"));
  EXPECT_FALSE(std::filesystem::exists(pbemRepoFile())) << "the first hand-over failed";
  ASSERT_TRUE(storePbemRepoValue(2, L"first"));
  ASSERT_TRUE(storePbemRepoValue(1, L"second"));
  // With another record still there, only the second is cut out: the file shrinks to one record
  // and the first keeps its value.
  ASSERT_TRUE(restorePbemRepoValue(std::nullopt, L"second"));
  EXPECT_EQ(std::filesystem::file_size(pbemRepoFile()), kRepoRecordBytes);
  EXPECT_EQ(findPbemRepoValue(pbemRepoFile(), L"first"), 2);
  std::filesystem::remove(pbemRepoFile());
}

TEST(PbemTest, TextConverters) {
  EXPECT_EQ(toNarrowString(L"Abc"), "Abc");
  // Narrowing drops everything above the low byte, so U+0141 becomes 0x41, the letter A.
  EXPECT_EQ(toNarrowString(L"\u0141x"), std::string("\x41x", 2)) << "U+0141 keeps its low byte";
  EXPECT_EQ(toWideString("Abc"), L"Abc");
  // The byte must be widened as unsigned; with its sign extended, E9 would become a huge or
  // negative character.
  EXPECT_EQ(toWideString("\xE9"), L"\u00E9");
  // Holds each byte value from 1 to 255 once. Widening and narrowing must give them all back,
  // which covers the upper half where a signed char is negative.
  const std::string all = [] {
    std::string s;
    for (int b = 1; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
  }();
  EXPECT_EQ(toNarrowString(toWideString(all)), all);
}
