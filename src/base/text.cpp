/*
 * Converts between wide strings, one character to a code point, and Windows-1252 or UTF-16LE
 * bytes, and prepares names and table lines for use. Decoding Windows-1252 is a lookup in a table
 * built at compile time from the 32 exceptional codes, and encoding searches those same codes, so
 * the two directions agree. The append functions grow their output once to its final size and then
 * write through a raw pointer, so the size and the writing loop must count alike. No conversion
 * reports a failure: what has no counterpart is replaced or passed through.
 */
#include "base/text.h"

#include <cstdint>

#include "base/format.h"

namespace vh {

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes (kept as their C1 code).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Each byte's character, looked up once per byte.
struct sCp1252Table {
  wchar_t of[256];
  constexpr sCp1252Table() : of() {
    // Byte 0x80 becomes 0x20AC, while 0x81 has a 0 entry and stays 0x81, as 0xE9 does outside the
    // range.
    for (int b = 0; b < 256; ++b)
      of[b] = b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0
                  ? static_cast<wchar_t>(kCp1252High[b - 0x80])
                  : static_cast<wchar_t>(b);
  }
};
constexpr sCp1252Table kCp1252;
}  // namespace

void assignFromCp1252(std::wstring& out, std::string_view text) {
  out.resize(text.size());
  wchar_t* to = out.data();
  // Without the cast a byte from 0x80 up would be a negative index where char is signed.
  for (char ch : text) *to++ = kCp1252.of[static_cast<unsigned char>(ch)];
}

std::wstring fromCp1252(std::string_view text) {
  std::wstring out;
  assignFromCp1252(out, text);
  return out;
}

namespace {
char cp1252Byte(wchar_t wc) {
  auto c = static_cast<uint32_t>(wc);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // The reverse of the table: 0x20AC is found at k = 0 and gives byte 0x80. An unassigned code
  // such as 0x81 matches its 0 entry, so those bytes survive a round trip.
  for (int k = 0; k < 32; ++k)
    if (kCp1252High[k] == c || (kCp1252High[k] == 0 && c == 0x80u + k)) return static_cast<char>(0x80 + k);
  return '?';
}
}  // namespace

void appendCp1252(std::string& out, std::wstring_view text) {
  // One byte a character, put in place: a save converts its large files whole, almost all of
  // them ASCII, which goes eight characters at a time.
  const size_t start = out.size();
  out.resize(start + text.size());
  char* to = out.data() + start;
  const wchar_t* from = text.data();
  const wchar_t* const end = from + text.size();
  for (; end - from >= 8; from += 8, to += 8) {
    uint32_t any = 0;
    // The OR of eight values is below 0x80 only if each one is, so a single test covers the group.
    for (int k = 0; k < 8; ++k) any |= static_cast<uint32_t>(from[k]);
    for (int k = 0; k < 8; ++k) to[k] = any < 0x80 ? static_cast<char>(from[k]) : cp1252Byte(from[k]);
  }
  while (from != end) *to++ = cp1252Byte(*from++);
}

std::string toCp1252(std::wstring_view text) {
  std::string out;
  appendCp1252(out, text);
  return out;
}

void appendUtf16le(std::string& out, std::wstring_view text) {
  // The string grows once and is written in place: a save's reports are megabytes of text.
  const size_t start = out.size();
  // utf16Length must count two units exactly where the loop below puts two, or the writes would
  // miss the end of the string.
  out.resize(start + 2 * utf16Length(text));
  char* at = out.data() + start;
  auto put = [&at](uint32_t unit) {
    *at++ = static_cast<char>(unit & 0xFF);
    *at++ = static_cast<char>((unit >> 8) & 0xFF);
  };
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200
      // give 0xDE00.
      c -= 0x10000;
      put(0xD800 | (c >> 10));
      put(0xDC00 | (c & 0x3FF));
    } else {
      put(c > 0x10FFFF ? 0xFFFD : c);
    }
  }
}

std::wstring fromUtf16le(const char* bytes, size_t byteCount) {
  std::wstring out;
  out.reserve(byteCount / 2);
  auto unitAt = [bytes](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8);
  };
  size_t i = 0;
  // An odd byte at the end forms no unit and is dropped.
  while (i + 1 < byteCount) {
    uint32_t u = unitAt(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < byteCount) {
      // The next unit is only looked at here. Unless it is a low surrogate, i stays before it, the
      // high one is kept alone and the next is decoded by itself.
      uint32_t lo = unitAt(i);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        i += 2;
        out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        continue;
      }
    }
    out += static_cast<wchar_t>(u);
  }
  return out;
}

size_t utf16Length(std::wstring_view text) {
  size_t n = 0;
  for (wchar_t wc : text) {
    const auto c = static_cast<uint32_t>(wc);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
    n += c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
  }
  return n;
}

std::wstring widen(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char ch : text) out += static_cast<wchar_t>(static_cast<unsigned char>(ch));
  return out;
}

bool nextDataLine(std::string_view& rest, std::string_view& line, int& lineNumber) {
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    line = rest.substr(0, end);
    // A last line without LF must empty rest here: npos + 1 wraps to 0, and substr would return
    // the same text again without end.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    // The CR goes before the test for emptiness, so a blank line ending in CR LF is passed over
    // too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] != '#' && line[0] != ';') return true;
  }
  return false;
}

bool isInvisibleCharacter(wchar_t wc) {
  const auto c = static_cast<uint32_t>(wc);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
  struct sRange {
    uint32_t first, last;
  };
  static constexpr sRange kInvisible[] = {
      {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x061C, 0x061C},
      {0x180E, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x2064},
      {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
  };
  for (const sRange& r : kInvisible)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

std::wstring visibleText(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (!isInvisibleCharacter(c)) {
      out += c;
      continue;
    }
    out += wformat(L"<U+%04X>", static_cast<unsigned>(c));
  }
  return out;
}

std::wstring rowSafeName(std::wstring_view name) {
  std::wstring out(name);
  for (wchar_t& c : out)
    if (c == L';' || c < 0x20 || c == 0x7F) c = L' ';
  return out;
}

std::wstring rowNameField(std::wstring_view name) {
  std::wstring out = rowSafeName(name);
  return out.empty() ? std::wstring(L"-") : out;
}

}  // namespace vh
