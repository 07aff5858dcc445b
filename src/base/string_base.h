#pragma once
// cStringBase: every fixed text of the interface and the reports, looked up by key. A key
// without a text yields the key itself (inserted, so the same pointer comes back next time).
// The texts come from "lang_LANGID.db" in the working folder, LANGID being the language code.
//
// Lookups are safe from any thread: a present key is found under a shared lock and never
// allocates; a missing key is inserted under the exclusive lock. A text pointer stays valid
// until exit, even when a later load replaces the key's text.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/format.h"
#include "base/text.h"

namespace vh {

class cStringBase {
 public:
  cStringBase() = default;
  ~cStringBase() = default;
  cStringBase(const cStringBase&) = delete;
  cStringBase& operator=(const cStringBase&) = delete;

  const wchar_t* getText(std::string_view key);
  // The text of a key the base holds; null for any other (nothing is added).
  const wchar_t* findText(std::string_view key) const;
  // Reads one database into the map; pattern is a file name in which "LANGID" is replaced by
  // the language code. A file cut short keeps the records before the cut and returns false.
  bool load(std::wstring_view pattern, bool overrideExisting);

  std::string getLanguage() const;
  void setLanguage(std::wstring_view code);  // each character narrowed to its low 8 bits

  size_t size() const;
  // Empties the map (tests); texts already handed out stay valid.
  void clear();

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  // Stores a text for good and returns it; callers hold the exclusive lock.
  const std::wstring* keep(std::wstring text);

  mutable std::shared_mutex lock_;
  std::unordered_map<std::string, const std::wstring*, Hash, std::equal_to<>> map_;
  std::deque<std::wstring> texts_;  // never shrinks: handed-out pointers stay valid
  std::string language_ = "ENG";
};

// The process-wide string base, constructed during static initialisation.
cStringBase& stringBase();

// Start-up's load: sets the language code (when one is given) and reads "lang_LANGID.db",
// the file's texts replacing those of earlier lookups.
bool loadStringBase(std::wstring_view languageCode = {});

// A string-base text used as a format: checked against its arguments; on a mismatch the key
// is shown instead.
template <class... A>
std::wstring formatText(std::string_view key, const A&... args) {
  return formatDataText(widen(key), stringBase().getText(key), args...);
}

// The database file: one byte not interpreted, the record count (u64 LE), then per record the
// key (u8 length, bytes) and the text (u16 length in UTF-16 units, UTF-16LE).
struct sLangDbRecord {
  std::string key;
  std::wstring text;
};

struct sLangDbReadResult {
  uint64_t declaredCount = 0;
  uint64_t recordsRead = 0;
  bool complete = false;  // every declared record fitted in the data
  std::string problem;    // why reading stopped, naming the record and the offset
};

// Reads the records in file order, each checked against the size of the data: reading stops at
// the first record that does not fit. A key ends at its first zero byte, a text at its first
// zero character.
sLangDbReadResult readLangDb(std::string_view bytes,
                             const std::function<void(std::string_view key, std::wstring text)>& onRecord);
// The file bytes for the records, or nothing (with the reason) when a key is longer than 255
// bytes or a text longer than 65535 UTF-16 units.
std::optional<std::string> buildLangDb(const std::vector<sLangDbRecord>& records,
                                       std::string* error = nullptr);

}  // namespace vh
