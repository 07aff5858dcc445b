#pragma once
// sPBEMGameData: the local side of a play-by-e-mail game (the local player, the players of
// pbem_players.csv, the chat queue, the visibility setting, the result of a finished game).
// Start-up creates the one instance; its constructor creates the network lock, which exists
// from then on to the end of the process. repo.dat in "PBEM Saves" remembers, per game name,
// which player last ended a turn of that game on this computer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct sPbemPlayerNumber {
  std::string name;
  int number = 0;
};

// One chat message as pbem_chat.cbf holds it (264 bytes: sender, shown flag, the text).
struct sPbemChatMessage {
  static constexpr size_t kTextBytes = 256;  // zero-terminated, at most 255 characters
  static constexpr size_t kFileBytes = 264;
  int32_t sender = 0;
  uint8_t shown = 0;  // 1 once shown to the local player
  std::array<char, kTextBytes> text{};

  std::string_view textView() const;
  // Stores at most 255 characters and the terminator.
  void setText(std::string_view value);
};

// A chat line as its record keeps it: the text in the 8-bit code page, when it fits the record
// (at most kTextBytes - 1 bytes, no zero inside); nothing otherwise.
std::optional<std::string> encodeChatLine(std::wstring_view line);

struct sPBEMGameData {
  sPBEMGameData();
  ~sPBEMGameData() = default;
  sPBEMGameData(const sPBEMGameData&) = delete;
  sPBEMGameData& operator=(const sPBEMGameData&) = delete;

  // The defaults of the result members.
  void setDefaults();
  // Appends the players of "pbem_players.csv" of the folder format (one %s for the file name).
  bool loadPlayers(std::wstring_view folderFormat);
  bool loadPlayersFromText(std::string_view text);
  // Appends the messages of "pbem_chat.cbf" of the folder format. A file that cannot be read
  // gives false, why it could not (when why is given) and unreadChat.
  bool loadChat(std::wstring_view folderFormat, std::wstring* why = nullptr);
  bool loadChatFromBytes(std::string_view bytes, std::wstring* why = nullptr);
  // The first player of that exact name, -1 when none.
  int findPlayerId(std::string_view name) const;
  // The name of the first player with that number, empty when none.
  std::string getPlayerName(int number) const;
  // The chat as "pbem_chat.cbf" holds it: the 12-byte header (the count at offset 4) and the
  // 264-byte records; what loadChatFromBytes reads back.
  std::string chatBytes() const;
  // Marks the unread messages of the other players as shown; true when there were any.
  bool needChatboxShow();
  // A line of the local player appended to the chat; false (nothing added) when the local
  // player is not one of the game's players, the line does not fit its record, or the chat
  // could not be read.
  bool addLocalChatLine(std::wstring_view line);

  // 0 until a load of a play-by-e-mail save sets it: no player, so every message of the
  // queue counts as someone else's.
  int localPlayerNumber = 0;
  std::string localPlayerName;
  std::vector<sPbemPlayerNumber> players;
  std::vector<sPbemChatMessage> chatMessages;
  // A loaded save's chat that could not be read: why, and its bytes when they could be read at
  // all. Until a load replaces it the saves write those bytes back unchanged (without them a save
  // is refused) and no line is added, so the other player's messages are never overwritten.
  struct sUnreadChat {
    std::wstring reason;
    std::optional<std::string> bytes;
  };
  std::optional<sUnreadChat> unreadChat;
  int finalTurn = 1;
  std::string resultName;
  bool gameFinished = false;
  float resultFirst = 0.0f, resultSecond = 0.0f;
};

// The process-wide instance, null until start-up creates it.
sPBEMGameData* gPBEMData();
void setPBEMData(sPBEMGameData* data);

// repo.dat: records of a game name (UTF-16LE, zero-terminated, 250 units with the terminator)
// and the player number stored under it. A name of 250 units or more has no room and is
// refused with a message.
constexpr size_t kRepoNameUnits = 250;
constexpr size_t kRepoRecordBytes = 504;
bool fitsRepoRecord(std::wstring_view gameName);
// Why a game name cannot be a repository record (too long, or a control character such as U+0000).
std::optional<std::wstring> repoNameRefusal(std::wstring_view gameName);
std::filesystem::path pbemRepoFile();  // "PBEM Saves\repo.dat" in the user data folder
// The file's value for the name, nothing when it has none (or the file is missing).
std::optional<int> findPbemRepoValue(const std::filesystem::path& file, std::wstring_view gameName);
// Stores the value under the name (replacing that name's record, else appending one),
// writing a temporary file and renaming it. False with *error on failure, and the system's error
// number in *systemError when given (0 for a refused name).
bool storePbemRepoValueIn(const std::filesystem::path& file, int value, std::wstring_view gameName,
                          std::wstring* error, int* systemError = nullptr);
// The game's operations on the user's repository, keyed by the name as a save's Info.ini keeps
// it (a character outside its code page comes back as '?'), so a game started here and the same
// game loaded from its save find one record. Storing refuses a name that does not fit and
// a file that cannot be written: false, logged, with the system's error number in *systemError
// when given.
bool storePbemRepoValue(int value, std::wstring_view gameName, int* systemError = nullptr);
// The user's repository's value for the game, nothing when it has none.
std::optional<int> pbemRepoValue(std::wstring_view gameName);
// Puts the game's record back as pbemRepoValue read it before a change whose save then failed:
// the value it had, or no record. False, logged, when the file cannot be written.
bool restorePbemRepoValue(std::optional<int> before, std::wstring_view gameName);
// The stored value, or the play-by-e-mail player number of the next human-controlled country
// in turn order, stored now; -1 when there is none (nothing is stored then).
int lookupPbemRepoValue(std::wstring_view gameName);
std::wstring pbemRepoKey(std::wstring_view gameName);

// Each UTF-16 unit becomes one byte holding its low 8 bits; each byte one character of the
// same value (bytes above 127 as Latin-1, so the two are inverse on 8-bit text).
std::string toNarrowString(std::wstring_view text);
std::wstring toWideString(std::string_view text);

}  // namespace vh
