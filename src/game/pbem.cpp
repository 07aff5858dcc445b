/*
 * Keeps the local side of a play-by-e-mail game in one shared object, and the last player per game
 * name in a small record file. The loaders append to the player and chat lists; chat goes to and
 * from fixed 264-byte records, and a chat that cannot be decoded is set aside, which blocks new
 * lines until it is replaced. The repo functions check the name, key it by its code page form and
 * scan 504-byte records from the front. A change reads the whole file, alters one record and
 * replaces the file.
 */
#include "game/pbem.h"

#include <atomic>
#include <charconv>
#include <cstring>

#include "base/csv_rows.h"
#include "base/format.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/userfolder.h"
#include "countries/country.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {
// Only the pointer is atomic: loading it gives no protection to the lists and fields behind it. It
// does not own the object either.
std::atomic<sPBEMGameData*> g_pbemData{nullptr};

// Three 32-bit values: zero, the message count at offset 4, zero. The reader looks at the count
// alone.
constexpr size_t kChatHeaderBytes = 12;
constexpr int kChatScanLimit = 65536;

// Little-endian, whatever the machine: the bytes 2C 01 00 00 give 300. The caller must make sure
// that at + 4 lies within the view. The step through uint8_t keeps a byte above 127 from being
// sign-extended over the higher bits.
int32_t getInt32(std::string_view in, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return static_cast<int32_t>(u);
}
void putInt32(std::string& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Goes through the UTF-16LE bytes so that the units are the same whatever the width of wchar_t: a
// character beyond U+FFFF becomes two units. Names are compared in this form, the one the record
// holds.
std::u16string utf16Units(std::wstring_view text) {
  std::string bytes;
  appendUtf16le(bytes, text);
  std::u16string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(
        static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  return out;
}

// The fields of a chat record, at their offsets in the 264 bytes: the one description of the format.
struct sChatField {
  size_t offset;
  void (*read)(sPbemChatMessage& m, std::string_view record);
};
// The fields do not overlap, so their order here does not matter. The text ends at byte 5 + 256 =
// 261; the last three bytes of a record are not read.
constexpr sChatField kChatFields[] = {
    {0, [](sPbemChatMessage& m, std::string_view r) { m.sender = getInt32(r, 0); }},
    {4, [](sPbemChatMessage& m, std::string_view r) { m.shown = static_cast<uint8_t>(r[4]); }},
    // A text without terminator is cut to 255 characters rather than read past its field.
    {5,
     [](sPbemChatMessage& m, std::string_view r) { m.setText(r.substr(5, sPbemChatMessage::kTextBytes)); }},
};

// The repo.dat record: the name field, then the value.
struct sRepoRecord {
  std::u16string name;  // up to its terminator
  int32_t value = 0;
};
// 250 units of two bytes make 500; with the 4-byte value behind them a record is the 504 bytes of
// kRepoRecordBytes.
constexpr size_t kRepoNameBytes = kRepoNameUnits * 2;

// The view must hold a whole record. Units after the first zero are ignored, so leftovers behind a
// short name do not affect the comparison of names.
sRepoRecord decodeRepoRecord(std::string_view r) {
  sRepoRecord rec;
  for (size_t i = 0; i < kRepoNameUnits; ++i) {
    auto unit =
        static_cast<char16_t>(static_cast<uint8_t>(r[2 * i]) | (static_cast<uint8_t>(r[2 * i + 1]) << 8));
    if (unit == 0) break;
    rec.name.push_back(unit);
  }
  rec.value = getInt32(r, kRepoNameBytes);
  return rec;
}
// The name field starts as all zeros, which gives both the padding and the terminator.
std::string encodeRepoRecord(const sRepoRecord& rec) {
  std::string out(kRepoNameBytes, '\0');
  // Stops at 249 units so that the last one stays zero. The storing functions refuse longer names
  // beforehand, as a name cut here would no longer match its key.
  for (size_t i = 0; i < rec.name.size() && i + 1 < kRepoNameUnits; ++i) {
    out[2 * i] = static_cast<char>(rec.name[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(rec.name[i] >> 8);
  }
  putInt32(out, rec.value);
  return out;
}
}  // namespace

std::string_view sPbemChatMessage::textView() const {
  return std::string_view(text.data(), strnlen(text.data(), text.size()));
}

// The value must not be a view of this message's own text, which is cleared before the value is
// read. Clearing first also keeps the rest of an older, longer text out of the saved record.
void sPbemChatMessage::setText(std::string_view value) {
  text.fill('\0');
  // Leaves room for the terminator: 300 bytes are cut to 255.
  value = value.substr(0, std::min(value.size(), kTextBytes - 1));
  value = value.substr(0, strnlen(value.data(), value.size()));
  std::memcpy(text.data(), value.data(), value.size());
}

sPBEMGameData::sPBEMGameData() {
  setDefaults();
  createNetworkLock();
}

// Touches the result members only; players, chat and the local player's number stay as they are.
void sPBEMGameData::setDefaults() {
  finalTurn = 1;
  resultName.clear();
  gameFinished = false;
  resultFirst = resultSecond = 0.0f;
}

bool sPBEMGameData::loadPlayers(std::wstring_view folderFormat) {
  std::optional<std::string> text =
      readWholeFile(resolvePath(fillPathPattern(folderFormat, L"pbem_players.csv")));
  if (!text) {
    logLine(L"ERROR: Unable to open \"pbem_players.csv\"");
    return false;
  }
  return loadPlayersFromText(*text);
}

// Appends without clearing, so entries already in the list count towards the two. Rows accepted
// before a bad one stay in the list when this returns false.
bool sPBEMGameData::loadPlayersFromText(std::string_view text) {
  cCsvRows rows(text, true);
  for (const sCsvRow& row : rows) {
    if (row.text.front() == ';') continue;  // a comment, as a line starting with '#'
    const int lineNumber = row.line;
    auto corrupted = [lineNumber](const wchar_t* why) {
      logLine(L"PBEM ERROR: File \"pbem_players.csv\" corrupted");
      logLine(L"pbem_players.csv, line %d: %s", lineNumber, why);
      return false;
    };
    if (row.fields.size() < 2) return corrupted(L"a name and a player number are expected");
    // A third player row ends the reading with success: the first two are kept and the rows after
    // them are not looked at.
    if (players.size() == 2) {
      logLine(L"PBEM WARNING: \"pbem_players.csv\" contains more than 2 players! Strange!");
      return true;
    }
    const std::string number = toCp1252(row.fields[1]);
    int value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole field must be a number that fits an int: "12x" stops before the end, an overlong
    // number sets ec, and an empty field is refused.
    if (ec != std::errc() || ptr != number.data() + number.size() || number.empty())
      return corrupted(L"the player number is not a number");
    players.push_back({toCp1252(row.fields[0]), value});
  }
  // The row reader's own refusal is asked for after the loop, since a file it cannot go on with
  // simply ends the rows.
  if (sLoadResult r = rows.refusal(L"pbem_players.csv"); !r) {
    logLine(L"PBEM ERROR: File \"pbem_players.csv\" corrupted");
    logFailure(r);
    return false;
  }
  return true;
}

bool sPBEMGameData::loadChat(std::wstring_view folderFormat, std::wstring* why) {
  logLine(L"Info: Loading \"pbem_chat.cbf\"...");
  std::optional<std::string> bytes =
      readWholeFile(resolvePath(fillPathPattern(folderFormat, L"pbem_chat.cbf")));
  if (!bytes) {
    logLine(L"ERROR: Loading \"pbem_chat.cbf\" failed");
    // There are no bytes to keep here, unlike a file that was read but refused below.
    unreadChat = sUnreadChat{L"the file cannot be read", std::nullopt};
    if (why) *why = unreadChat->reason;
    return false;
  }
  std::wstring reason;
  if (loadChatFromBytes(*bytes, &reason)) return true;
  // Copied out before the next line moves the reason away.
  if (why) *why = reason;
  unreadChat = sUnreadChat{std::move(reason), std::move(*bytes)};
  return false;
}

// All checks come before the first append, so a refused file adds no message. On success the
// messages go behind those already in the list.
bool sPBEMGameData::loadChatFromBytes(std::string_view bytes, std::wstring* why) {
  auto refuse = [why](std::wstring reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (bytes.empty()) {
    logLine(L"ERROR: File is empty");
    return refuse(L"the file is empty");
  }
  if (bytes.size() < kChatHeaderBytes) {
    logLine(L"ERROR: pbem_chat.cbf: the header is cut off");
    return refuse(L"the header is cut off");
  }
  const int32_t count = getInt32(bytes, 4);
  // A negative count is damage, not an empty chat: read as none, the next save would write none.
  if (count < 0) {
    logLine(L"ERROR: pbem_chat.cbf: the message count %d is negative", count);
    return refuse(wformat(L"the message count %d is negative", count));
  }
  // The header check above keeps this subtraction from wrapping. Division rounds down: 600 bytes
  // leave 588 after the header, room for 2 records, so a count of 3 is refused, while a count of 2
  // is read and the remaining 60 bytes are ignored.
  const size_t room = (bytes.size() - kChatHeaderBytes) / sPbemChatMessage::kFileBytes;
  if (static_cast<uint64_t>(count) > room) {
    logLine(L"ERROR: pbem_chat.cbf: the file holds %d messages, not the %d its count says",
            static_cast<int>(room), count);
    return refuse(
        wformat(L"the file holds %d messages, not the %d its count says", static_cast<int>(room), count));
  }
  for (int32_t i = 0; i < count; ++i) {
    std::string_view record =
        bytes.substr(kChatHeaderBytes + sPbemChatMessage::kFileBytes * static_cast<size_t>(i),
                     sPbemChatMessage::kFileBytes);
    sPbemChatMessage m;
    for (const sChatField& f : kChatFields) f.read(m, record);
    chatMessages.push_back(m);
  }
  return true;
}

std::string sPBEMGameData::chatBytes() const {
  std::string out;
  out.reserve(kChatHeaderBytes + chatMessages.size() * sPbemChatMessage::kFileBytes);
  putInt32(out, 0);
  putInt32(out, static_cast<int32_t>(chatMessages.size()));
  putInt32(out, 0);
  for (const sPbemChatMessage& m : chatMessages) {
    putInt32(out, m.sender);
    out.push_back(static_cast<char>(m.shown));
    out.append(m.text.data(), m.text.size());
    // Pads each record to its fixed size: 264 - 5 - 256 = 3 zero bytes. Without them every record
    // after the first would be read at the wrong offset.
    out.append(sPbemChatMessage::kFileBytes - 5 - m.text.size(), '\0');
  }
  return out;
}

int sPBEMGameData::findPlayerId(std::string_view name) const {
  for (const sPbemPlayerNumber& p : players)
    if (p.name == name) return p.number;
  return -1;
}

std::string sPBEMGameData::getPlayerName(int number) const {
  for (const sPbemPlayerNumber& p : players)
    if (p.number == number) return p.name;
  return {};
}

std::optional<std::string> encodeChatLine(std::wstring_view line) {
  // Refuses instead of cutting: 255 characters pass, 256 do not. The length is tested again after
  // the conversion because the record counts bytes.
  if (line.empty() || line.size() >= sPbemChatMessage::kTextBytes) return std::nullopt;
  std::string bytes = toCp1252(line);
  // A zero inside would end the text early when setText stores it.
  if (bytes.size() >= sPbemChatMessage::kTextBytes || bytes.find('\0') != std::string::npos)
    return std::nullopt;
  return bytes;
}

bool sPBEMGameData::addLocalChatLine(std::wstring_view line) {
  // A message goes out under the local player's number only when that number is a player of
  // this game: the other side shows its sender by that number.
  if (localPlayerNumber == 0 || getPlayerName(localPlayerNumber).empty()) return false;
  // A line beside a chat that could not be read would have no file to go to.
  if (unreadChat) return false;
  std::optional<std::string> bytes = encodeChatLine(line);
  if (!bytes) return false;
  sPbemChatMessage m;
  m.sender = localPlayerNumber;
  // Left unshown for the other side, whose needChatboxShow then reports it. On this side the
  // sender equals localPlayerNumber, so the line is not announced to its own writer.
  m.shown = 0;
  m.setText(*bytes);
  chatMessages.push_back(m);
  return true;
}

// Goes on after the first hit so that one call marks all new messages it reaches, and a second
// call right after it gives false for them.
bool sPBEMGameData::needChatboxShow() {
  bool result = false;
  for (size_t i = 0; i < chatMessages.size(); ++i) {
    sPbemChatMessage& m = chatMessages[i];
    if (m.shown == 0 && m.sender != localPlayerNumber) {
      m.shown = 1;
      result = true;
    }
    // Tested after the message was handled, so indexes 0 to 65536 are covered and later ones keep
    // their flag.
    if (i == kChatScanLimit) {
      logLine(L"!!!!!!!!!sPBEMGameData::needChatboxShow: very large message queue!!!!!!!!!");
      break;
    }
  }
  return result;
}

sPBEMGameData* gPBEMData() { return g_pbemData.load(); }
// Stores the pointer without deleting the previous object; its lifetime is the caller's affair.
void setPBEMData(sPBEMGameData* data) { g_pbemData.store(data); }

// Counts UTF-16 units, not characters: a character beyond U+FFFF takes two of the 249 available.
bool fitsRepoRecord(std::wstring_view gameName) { return utf16Length(gameName) < kRepoNameUnits; }

std::optional<std::wstring> repoNameRefusal(std::wstring_view gameName) {
  if (!fitsRepoRecord(gameName)) return L"The play-by-e-mail game name is too long (at most 249 characters)";
  // The record ends the name at its first zero: a name holding one would be stored and never
  // found again. Control characters are refused as the name sanitiser refuses them.
  for (wchar_t c : gameName)
    if (c < 0x20 || c == 0x7F) return L"The play-by-e-mail game name holds a control character";
  return std::nullopt;
}

std::filesystem::path pbemRepoFile() { return getUserDataFolder() / "PBEM Saves" / "repo.dat"; }

// The name must already be in key form (pbemRepoKey). The first matching record wins, and a
// cut-off record at the end is not looked at.
std::optional<int> findPbemRepoValue(const std::filesystem::path& file, std::wstring_view gameName) {
  std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) return std::nullopt;
  const std::u16string name = utf16Units(gameName);
  for (size_t at = 0; at + kRepoRecordBytes <= bytes->size(); at += kRepoRecordBytes) {
    sRepoRecord rec = decodeRepoRecord(std::string_view(*bytes).substr(at, kRepoRecordBytes));
    if (rec.name == name) return rec.value;
  }
  return std::nullopt;
}

namespace {
// repo.dat with the name's record set to value (replaced, else appended), or taken out when value
// is none; written to a temporary file and renamed.
bool rewriteRepoRecord(const std::filesystem::path& file, std::wstring_view gameName,
                       std::optional<int> value, std::wstring* error, int* systemError) {
  // A missing file reads as no records, so the first store creates it.
  std::string bytes = readWholeFile(file).value_or(std::string());
  // With 1100 bytes, 1100 % 504 = 92 are cut and two records remain. A new record must start at a
  // multiple of 504, or no reader would find it.
  if (size_t tail = bytes.size() % kRepoRecordBytes) {
    // A cut-off last record cannot be read; the records before it are kept.
    logLine(L"PBEM WARNING: repo.dat ends in a cut-off record of %d bytes; it is dropped",
            static_cast<int>(tail));
    bytes.resize(bytes.size() - tail);
  }
  const sRepoRecord record{utf16Units(gameName), value.value_or(0)};
  bool found = false;
  for (size_t at = 0; at < bytes.size(); at += kRepoRecordBytes) {
    if (decodeRepoRecord(std::string_view(bytes).substr(at, kRepoRecordBytes)).name == record.name) {
      if (value)
        bytes.replace(at, kRepoRecordBytes, encodeRepoRecord(record));
      else
        bytes.erase(at, kRepoRecordBytes);
      found = true;
      // Only the first match is changed, the one findPbemRepoValue reads. Leaving the loop also
      // keeps the offset from being used after an erase has shifted the records.
      break;
    }
  }
  // Taking out a record that is not there succeeds without writing the file.
  if (!found && !value) return true;
  if (!found) bytes += encodeRepoRecord(record);
  std::error_code ec;
  if (bytes.empty()) {
    // The last record taken out: no file, as before the first was stored, never an empty one.
    forgetFolderListings();
    // remove gives false without an error when the file was already gone, which counts as success
    // too.
    if (std::filesystem::remove(file, ec) || !ec) return true;
    if (error) *error = wformat(L"%s cannot be removed", pathToWide(file));
    if (systemError) *systemError = ec.value();
    return false;
  }
  // The error code is not looked at: a folder that cannot be made shows up as a failed write just
  // below.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (!writeFileReplacing(file, bytes, systemError)) {
    if (error) *error = wformat(L"%s cannot be written", pathToWide(file));
    return false;
  }
  return true;
}
}  // namespace

// Uses the name as given; turning it into the key is left to the caller, as storePbemRepoValue
// does.
bool storePbemRepoValueIn(const std::filesystem::path& file, int value, std::wstring_view gameName,
                          std::wstring* error, int* systemError) {
  if (std::optional<std::wstring> refusal = repoNameRefusal(gameName)) {
    if (error) *error = *refusal;
    return false;
  }
  return rewriteRepoRecord(file, gameName, value, error, systemError);
}

// The round trip through the code page changes only characters it cannot hold, so applying it
// twice gives the same key as once.
std::wstring pbemRepoKey(std::wstring_view gameName) { return fromCp1252(toCp1252(gameName)); }

bool storePbemRepoValue(int value, std::wstring_view gameName, int* systemError) {
  std::wstring error;
  if (storePbemRepoValueIn(pbemRepoFile(), value, pbemRepoKey(gameName), &error, systemError)) return true;
  // The caller fails its hand-over with the message; the game goes on.
  logLine(L"PBEM ERROR: %s", error);
  return false;
}

std::optional<int> pbemRepoValue(std::wstring_view gameName) {
  if (repoNameRefusal(gameName)) return std::nullopt;
  return findPbemRepoValue(pbemRepoFile(), pbemRepoKey(gameName));
}

// An empty before takes the record out, so the value must have been read with pbemRepoValue before
// the store that is being undone.
bool restorePbemRepoValue(std::optional<int> before, std::wstring_view gameName) {
  if (repoNameRefusal(gameName)) return true;  // nothing was stored under such a name
  std::wstring error;
  if (rewriteRepoRecord(pbemRepoFile(), pbemRepoKey(gameName), before, &error, nullptr)) return true;
  logLine(L"PBEM ERROR: %s", error);
  return false;
}

int lookupPbemRepoValue(std::wstring_view gameName) {
  if (std::optional<std::wstring> refusal = repoNameRefusal(gameName)) {
    logLine(L"PBEM ERROR: %s", *refusal);
    return -1;
  }
  // A stored value wins over the turn order; the next human country is asked only when the name
  // has no record yet.
  if (std::optional<int> stored = findPbemRepoValue(pbemRepoFile(), pbemRepoKey(gameName))) return *stored;
  cModel* model = gModel();
  cCountry* next = model ? model->temp.nextHumanCountry(model->countries) : nullptr;
  if (!next) {
    logLine(L"PBEM WARNING: no human-controlled country follows; nothing stored in repo.dat");
    return -1;
  }
  // The result is not checked: a failed store is logged there, and the number is still good for
  // this call.
  storePbemRepoValue(next->pbemPlayerId, gameName);
  return next->pbemPlayerId;
}

std::string toNarrowString(std::wstring_view text) {
  std::string out;
  // Keeps the low byte only, so U+20AC becomes AC. This is not the code page conversion of
  // toCp1252.
  for (char16_t unit : utf16Units(text)) out.push_back(static_cast<char>(unit & 0xFF));
  return out;
}

std::wstring toWideString(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  // Without the step through uint8_t a byte such as E9 would be sign-extended where char is
  // signed, instead of giving U+00E9.
  for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace vh
