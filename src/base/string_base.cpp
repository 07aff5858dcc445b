/*
 * Keeps the key-to-text map behind the string base and converts the database file's bytes to
 * records and back. A load builds the file name from the language code, reads the whole file, then
 * lets the record parser hand each record to a callback that fills the map. The map holds only
 * pointers into a store that grows and is never trimmed, so replacing or clearing entries leaves
 * earlier pointers usable. One shared mutex guards map, store and language code. The language has
 * to be set before a load, since the file name is derived from it.
 */
#include "base/string_base.h"

#include <mutex>

#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"

namespace vh {

namespace {

// Starts at the highest byte, so the bytes 34 12 (hex) give 0x12 and then 0x1234, whatever the
// machine's own byte order.
uint64_t readLe(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

constexpr size_t kHeaderSize = 9;

}  // namespace

const wchar_t* cStringBase::getText(std::string_view key) {
  {
    std::shared_lock<std::shared_mutex> g(lock_);
    auto it = map_.find(key);
    if (it != map_.end()) return it->second->c_str();
  }
  // The shared lock ended with its block: a shared_mutex cannot be upgraded, and asking for the
  // exclusive lock while holding the shared one would deadlock.
  std::unique_lock<std::shared_mutex> g(lock_);
  auto it = map_.find(key);  // another thread may have inserted it meanwhile
  if (it == map_.end()) it = map_.emplace(std::string(key), keep(widen(key))).first;
  return it->second->c_str();
}

const wchar_t* cStringBase::findText(std::string_view key) const {
  std::shared_lock<std::shared_mutex> g(lock_);
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : it->second->c_str();
}

// A deque's push_back leaves references to its elements intact; a vector would move the strings
// when it grows.
const std::wstring* cStringBase::keep(std::wstring text) {
  texts_.push_back(std::move(text));
  return &texts_.back();
}

bool cStringBase::load(std::wstring_view pattern, bool overrideExisting) {
  logLine(L"Loading string base");
  std::wstring name(pattern);
  std::wstring code = widen(getLanguage());
  // The search resumes behind the inserted code, so a code that itself contains LANGID cannot loop
  // forever. With ENG, "lang_LANGID.db" becomes "lang_ENG.db".
  for (size_t at = name.find(L"LANGID"); at != std::wstring::npos;
       at = name.find(L"LANGID", at + code.size()))
    name.replace(at, 6, code);
  std::optional<std::string> bytes = readWholeFile(resolvePath(name));
  if (!bytes) {
    logLine(L"Failed opening string base");
    return false;
  }
  sLangDbReadResult r;
  {
    // Held for the whole parse, so the callback must not call a method that locks. The block ends
    // before size() below, which takes the lock itself.
    std::unique_lock<std::shared_mutex> g(lock_);
    r = readLangDb(*bytes, [&](std::string_view key, std::wstring text) {
      // When overriding, the last of several records with one key wins; otherwise the first text
      // stays, even a key that getText inserted as its own text.
      auto it = map_.find(key);
      if (it == map_.end())
        map_.emplace(std::string(key), keep(std::move(text)));
      else if (overrideExisting)
        it->second = keep(std::move(text));
    });
  }
  if (!r.complete)
    logLine(L"String base %s: %S; kept the %llu records before it", name, r.problem, r.recordsRead);
  logLine(L"Loaded %i strings", static_cast<int>(size()));
  if (!r.complete) return false;
  logLine(L"Loaded string base");
  return true;
}

std::string cStringBase::getLanguage() const {
  std::shared_lock<std::shared_mutex> g(lock_);
  return language_;
}

void cStringBase::setLanguage(std::wstring_view code) {
  std::string narrow;
  // U+0141 becomes 0x41, the letter A.
  for (wchar_t c : code) narrow += static_cast<char>(static_cast<uint32_t>(c) & 0xFF);
  std::unique_lock<std::shared_mutex> g(lock_);
  language_ = std::move(narrow);
}

size_t cStringBase::size() const {
  std::shared_lock<std::shared_mutex> g(lock_);
  return map_.size();
}

void cStringBase::clear() {
  std::unique_lock<std::shared_mutex> g(lock_);
  map_.clear();
}

cStringBase& stringBase() {
  // Never destroyed: texts may be looked up by static destructors and late threads.
  static cStringBase* base = new cStringBase();
  return *base;
}

namespace {
[[maybe_unused]] cStringBase& g_constructedAtStart = stringBase();
}

bool loadStringBase(std::wstring_view languageCode) {
  // An empty code leaves the current language as it is, ENG unless it was set before.
  if (!languageCode.empty()) stringBase().setLanguage(languageCode);
  return stringBase().load(L"lang_LANGID.db", true);
}

sLangDbReadResult readLangDb(std::string_view bytes,
                             const std::function<void(std::string_view key, std::wstring text)>& onRecord) {
  sLangDbReadResult r;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size < kHeaderSize) {
    r.problem = "the file ends inside its header (" + std::to_string(size) + " of 9 bytes)";
    return r;
  }
  r.declaredCount = readLe(data + 1, 8);
  size_t at = kHeaderSize;
  // The declared count sizes no allocation: an inflated one merely ends at the first record that
  // does not fit. Bytes after the last declared record are ignored.
  for (uint64_t i = 0; i < r.declaredCount; ++i) {
    auto stop = [&](const std::string& what) {
      r.problem = "record " + std::to_string(i + 1) + " of " + std::to_string(r.declaredCount) +
                  " at offset " + std::to_string(at) + " does not fit in the file of " +
                  std::to_string(size) + " bytes (" + what + ")";
    };
    // p walks through the record while at stays on its start, the offset that stop reports. Every
    // advance is checked first, so p never passes size and size - p cannot wrap.
    size_t p = at;
    if (size - p < 1) {
      stop("no key length");
      return r;
    }
    size_t keyLength = data[p++];
    if (size - p < keyLength) {
      stop("key of " + std::to_string(keyLength) + " bytes");
      return r;
    }
    std::string_view key(bytes.data() + p, keyLength);
    p += keyLength;
    if (size - p < 2) {
      stop("no text length after key \"" + std::string(key) + "\"");
      return r;
    }
    size_t textUnits = readLe(data + p, 2);
    p += 2;
    // Halving rounds down: 5 bytes left hold 2 units, so a text of 3 is refused.
    if ((size - p) / 2 < textUnits) {
      stop("text of " + std::to_string(textUnits) + " characters for key \"" + std::string(key) + "\"");
      return r;
    }
    std::wstring text = fromUtf16le(bytes.data() + p, textUnits * 2);
    p += textUnits * 2;
    // Cut only after p has moved by the stored lengths, so a zero inside a key or text does not
    // shift the next record.
    if (size_t z = key.find('\0'); z != std::string_view::npos) key = key.substr(0, z);
    if (size_t z = text.find(L'\0'); z != std::wstring::npos) text.resize(z);
    onRecord(key, std::move(text));
    at = p;
    ++r.recordsRead;
  }
  r.complete = true;
  return r;
}

std::optional<std::string> buildLangDb(const std::vector<sLangDbRecord>& records, std::string* error) {
  std::string out(kHeaderSize, '\0');
  uint64_t n = records.size();
  // The inverse of readLe: 300 is written as 2C 01 and six zeros. Byte 0 stays zero.
  for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  for (const auto& rec : records) {
    if (rec.key.size() > 255) {
      if (error) *error = "the key \"" + rec.key.substr(0, 40) + "...\" is longer than 255 bytes";
      return std::nullopt;
    }
    std::string text;
    appendUtf16le(text, rec.text);
    // Measured after encoding, because the length field counts UTF-16 units and a character above
    // U+FFFF takes two.
    if (text.size() / 2 > 65535) {
      if (error) *error = "the text of \"" + rec.key + "\" is longer than 65535 characters";
      return std::nullopt;
    }
    out += static_cast<char>(rec.key.size());
    out += rec.key;
    out += static_cast<char>((text.size() / 2) & 0xFF);
    out += static_cast<char>((text.size() / 2) >> 8);
    out += text;
  }
  return out;
}

}  // namespace vh
