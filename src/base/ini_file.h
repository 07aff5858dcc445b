#pragma once
// cIniFile: the one INI store. A whole file is read into a map keyed "Section/Key"; the typed
// getters insert their default when a key is missing (while auto-create is on), so the next
// save writes a complete file. Values are kept as text and converted on every call.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/load_result.h"

namespace vh {

class cIniFile {
 public:
  struct sEntry {
    std::string comment;               // comment lines above the entry, each ending CR LF
    std::optional<std::string> value;  // none for a section entry
  };
  using Entries = std::map<std::string, sEntry, std::less<>>;

  cIniFile() = default;
  explicit cIniFile(std::wstring_view path);

  // What one file may hold. The game's largest (consts.ini) has under a thousand entries of a few
  // dozen characters; a file past these is refused whole, before its entries cost more than a
  // few megabytes (each key is stored with its section's name).
  static constexpr size_t kMostNameBytes = 256;    // a section's or a key's name
  static constexpr size_t kMostValueBytes = 4096;  // a value
  static constexpr size_t kMostEntries = 16384;    // sections and keys together

  // Reads the file (a game path: backslashes and any case work). False when it cannot be
  // opened, or is refused (logged with its line); the map is then empty but the file name is
  // kept.
  bool load(std::wstring_view path);
  // The same from text already read; name is the file named in log lines.
  bool loadText(std::string_view text, std::wstring_view name);
  // Why the last load or loadText refused the file; success when it did not.
  const sLoadResult& refusal() const { return refusal_; }
  // Writes the whole store while it is loaded, through a temporary file and a rename, so a
  // failed save leaves the previous file intact. False when nothing was written.
  bool save();

  void ensureSection(std::string_view key);
  // Drops the section's keys (the section itself and the comments above it stay).
  void removeKeysOf(std::string_view section);
  bool hasKey(std::string_view key) const;
  void setAutoCreate(bool on) { autoCreate_ = on; }
  bool autoCreate() const { return autoCreate_; }

  std::wstring getWString(std::string_view key, std::wstring_view def);
  std::string getString(std::string_view key, std::string_view def);
  int getInt(std::string_view key, int def);
  float getFloat(std::string_view key, float def);
  bool getBool(std::string_view key, bool def);

  void setWString(std::string_view key, std::wstring_view value);
  void setString(std::string_view key, std::string_view value);
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setBool(std::string_view key, bool value);

  const Entries& entries() const { return entries_; }
  // The file text save() writes (LF line ends, before the CR LF expansion).
  std::string buildText() const;
  // The file's bytes as save() writes them: every LF goes out as CR LF, as a text-mode stream
  // writes it.
  std::string fileBytes() const;

  // Open to callers that write a file they have not read (they set both, then save).
  std::wstring fileName;
  bool loaded = false;

  // Text forms and conversions of the typed operations (shared with other readers of values).
  static int parseInt(std::string_view text);
  static float parseFloat(std::string_view text);
  static bool parseBool(std::string_view text) { return text == "true" || text == "yes"; }
  static std::string floatText(float value);  // "%.4f" in the C locale

 private:
  // The stored text of a key, inserting def first while auto-create is on; nothing when the
  // key is missing and auto-create is off.
  sLoadResult parseText(std::string_view text);
  // A text no INI file holds, refused naming the line: a byte-order mark, a NUL byte, lines
  // ended by a carriage return alone.
  sLoadResult refuseForeignText(std::string_view text) const;
  bool take(sLoadResult parsed);
  const std::string* lookup(std::string_view key, const std::string& def);
  void set(std::string_view key, std::string text);

  Entries entries_;
  bool autoCreate_ = true;
  sLoadResult refusal_;
};

}  // namespace vh
