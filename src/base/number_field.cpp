/*
 * Turns text fields into int, hex, double or float values and reports failure as an eNumberError
 * instead of throwing. The narrow parsers do the work: they trim the field, hand it to
 * std::from_chars, insist that the whole field is consumed and then check the range. The wide
 * overloads narrow the text to ASCII and call them, except that a plain short int is read
 * directly. An output is written only on success, so a caller's earlier value survives a bad
 * field. numberErrorText words the failure for a message.
 */
#include "base/number_field.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/format.h"

namespace vh {

namespace {

// Strips spaces and tabs only; a carriage return or line feed left at the end makes the field
// NotANumber.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// from_chars takes no '+'; the files may carry one.
std::string_view withoutPlus(std::string_view s) {
  // "+5" becomes "5", but "+-5" keeps its plus and so fails in from_chars; stripped, it would pass
  // as -5. A lone "+" stays and fails too.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

template <class T>
eNumberError fromChars(std::string_view s, T& out, int base) {
  if (s.empty()) return eNumberError::NotANumber;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, base);
  // Tested before the range: from_chars moves past all matching digits even when the value
  // overflows, so an overlong number followed by a letter is NotANumber, while the digits alone
  // are OutOfRange.
  if (r.ptr != s.data() + s.size()) return eNumberError::NotANumber;
  if (r.ec == std::errc::result_out_of_range) return eNumberError::OutOfRange;
  return r.ec == std::errc() ? eNumberError::None : eNumberError::NotANumber;
}

// The ASCII of a wide field into out (room for w.size() bytes); false when it holds anything else.
bool narrowInto(std::wstring_view w, char* out) {
  for (wchar_t c : w) {
    // wchar_t is signed on some platforms, hence the test below zero.
    if (c < 0 || c > 0x7F) return false;
    *out++ = static_cast<char>(c);
  }
  return true;
}

// parse(the ASCII of a wide field), or NotANumber when it holds anything else. A field of a
// few characters, as nearly all are, is narrowed on the stack.
template <class Parse>
eNumberError parseNarrowed(std::wstring_view w, Parse parse) {
  char shortField[32];
  std::string longField;
  char* field = shortField;
  // The text is passed on with its length and needs no terminator, so 32 characters still fit on
  // the stack and 33 take the string.
  if (w.size() > sizeof shortField) {
    longField.resize(w.size());
    field = longField.data();
  }
  if (!narrowInto(w, field)) return eNumberError::NotANumber;
  return parse(std::string_view(field, w.size()));
}

// A field of an optional '-' and one to nine digits, as nearly every int field is, read
// straight from the wide text: no such number lies outside an int, and the general path reads
// it the same.
bool readPlainDecimal(std::wstring_view w, int& out) {
  const bool negative = !w.empty() && w[0] == L'-';
  const std::wstring_view digits = w.substr(negative ? 1 : 0);
  // False means "not handled here", not an error: the caller then tries the general path. Nine
  // digits reach at most 999999999, below the int limit of 2147483647, so the sum below cannot
  // overflow.
  if (digits.empty() || digits.size() > 9) return false;
  int v = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + (c - L'0');
  }
  out = negative ? -v : v;
  return true;
}

}  // namespace

eNumberError parseIntField(std::string_view text, int& out) {
  long long v = 0;
  eNumberError e = fromChars(withoutPlus(trimmed(text)), v, 10);
  if (e != eNumberError::None) return e;
  // Reading into a long long lets 3000000000 arrive here intact and be refused; a number too big
  // even for that was already reported as OutOfRange by fromChars.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return eNumberError::OutOfRange;
  out = static_cast<int>(v);
  return eNumberError::None;
}

eNumberError parseIntField(std::string_view text, int lo, int hi, int& out) {
  int v = 0;
  eNumberError e = parseIntField(text, v);
  if (e != eNumberError::None) return e;
  // Both bounds are inclusive, and the value stays in the local v until it has passed.
  if (v < lo || v > hi) return eNumberError::OutOfRange;
  out = v;
  return eNumberError::None;
}

eNumberError parseIntField(std::wstring_view text, int lo, int hi, int& out) {
  return parseNarrowed(text, [&](std::string_view s) { return parseIntField(s, lo, hi, out); });
}

int intFieldOr(std::string_view text, int lo, int hi, int fallback) {
  int v = fallback;
  // The fallback is not checked against lo and hi, so it may lie outside them: with 0 to 100 and a
  // fallback of -1, both "150" and "abc" give -1.
  return parseIntField(text, lo, hi, v) == eNumberError::None ? v : fallback;
}

int intFieldOr(std::wstring_view text, int lo, int hi, int fallback) {
  int v = fallback;
  return parseIntField(text, lo, hi, v) == eNumberError::None ? v : fallback;
}

eNumberError parseHexField(std::string_view text, uint32_t& out) {
  std::string_view s = trimmed(text);
  // Unlike the decimal fields, a hex field may not carry a plus. A "0x" prefix fails as well,
  // because from_chars stops at the x.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) return eNumberError::NotANumber;
  unsigned long long v = 0;
  eNumberError e = fromChars(s, v, 16);
  if (e != eNumberError::None) return e;
  // Nine digits such as "100000000" fit the 64-bit v as 4294967296 and are refused here rather
  // than cut to 0.
  if (v > std::numeric_limits<uint32_t>::max()) return eNumberError::OutOfRange;
  out = static_cast<uint32_t>(v);
  return eNumberError::None;
}

eNumberError parseRealField(std::string_view text, double& out) {
  std::string_view s = withoutPlus(trimmed(text));
  if (s.empty()) return eNumberError::NotANumber;
  double v = 0;
  // Plain and exponent notation are both taken, with a point as the decimal separator whatever the
  // locale; "1,5" stops at the comma and is NotANumber.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ptr != s.data() + s.size()) return eNumberError::NotANumber;
  if (r.ec == std::errc::result_out_of_range) return eNumberError::OutOfRange;
  // from_chars also accepts the words "nan" and "inf": the first is refused here, the second just
  // below as OutOfRange.
  if (r.ec != std::errc() || std::isnan(v)) return eNumberError::NotANumber;
  if (std::isinf(v)) return eNumberError::OutOfRange;
  out = v;
  return eNumberError::None;
}

eNumberError parseRealField(std::string_view text, float& out) {
  double v = 0;
  eNumberError e = parseRealField(text, v);
  if (e != eNumberError::None) return e;
  // Converting a double beyond the float range is undefined, so 1e39 must be stopped before the
  // cast. A tiny value such as 1e-50 passes and becomes 0.
  if (std::fabs(v) > std::numeric_limits<float>::max()) return eNumberError::OutOfRange;
  out = static_cast<float>(v);
  return eNumberError::None;
}

eNumberError parseIntField(std::wstring_view text, int& out) {
  // Fields with blanks, a plus or ten or more digits fall through to the general path.
  if (readPlainDecimal(text, out)) return eNumberError::None;
  return parseNarrowed(text, [&](std::string_view s) { return parseIntField(s, out); });
}
eNumberError parseHexField(std::wstring_view text, uint32_t& out) {
  return parseNarrowed(text, [&](std::string_view s) { return parseHexField(s, out); });
}
eNumberError parseRealField(std::wstring_view text, double& out) {
  return parseNarrowed(text, [&](std::string_view s) { return parseRealField(s, out); });
}
eNumberError parseRealField(std::wstring_view text, float& out) {
  return parseNarrowed(text, [&](std::string_view s) { return parseRealField(s, out); });
}

std::wstring numberErrorText(eNumberError error, std::wstring_view field, const sFieldPlace& place) {
  constexpr size_t kShown = 40;  // a long field is cut in the message
  std::wstring shown(field.substr(0, kShown));
  if (field.size() > kShown) shown += L"...";
  std::wstring where =
      wformat(L"ERROR: %s line %i, column %i", std::wstring(place.file), place.line, place.column);
  if (!place.header.empty()) where += L" (" + std::wstring(place.header) + L")";
  return where + L": \"" + shown +
         (error == eNumberError::OutOfRange ? L"\" is out of range" : L"\" is not a number");
}

}  // namespace vh
