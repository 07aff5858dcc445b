#pragma once
// Numbers in the fields of the text data files, read one way in every format: C locale, and
// the whole field is the number (spaces and tabs around it aside). Decimal integers take an
// optional sign; base-16 integers have no prefix; reals are plain or with an exponent.
// Anything else is no number: an empty field, "12abc", "0x1F", "1,5", "inf", "nan".
// A reader that keeps a lenient read on purpose says why where it does.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/load_result.h"

namespace vh {

enum class eNumberError : uint8_t { None, NotANumber, OutOfRange };

eNumberError parseIntField(std::string_view text, int& out);
eNumberError parseHexField(std::string_view text, uint32_t& out);
eNumberError parseRealField(std::string_view text, double& out);
eNumberError parseRealField(std::string_view text, float& out);
// Wide fields (the CSV reader's): a character outside ASCII makes no number.
eNumberError parseIntField(std::wstring_view text, int& out);
eNumberError parseHexField(std::wstring_view text, uint32_t& out);
eNumberError parseRealField(std::wstring_view text, double& out);
eNumberError parseRealField(std::wstring_view text, float& out);
// An int within [lo, hi]: a number outside is OutOfRange and leaves out as it was.
eNumberError parseIntField(std::string_view text, int lo, int hi, int& out);
eNumberError parseIntField(std::wstring_view text, int lo, int hi, int& out);
// The same where a bad value has a documented stand-in: fallback for no number or one outside.
int intFieldOr(std::string_view text, int lo, int hi, int fallback);
int intFieldOr(std::wstring_view text, int lo, int hi, int fallback);

// Where a field stands, for the error message.
struct sFieldPlace {
  std::wstring_view file;
  int line = 0;                   // counted from 1
  int column = 0;                 // the field's number in its line, counted from 1
  std::wstring_view header = {};  // the column's name where the format has one
};

// "ERROR: FILE line L, column C (HEADER): "TEXT" is not a number" (or "is out of range").
std::wstring numberErrorText(eNumberError error, std::wstring_view field, const sFieldPlace& place);

// Parses one field; the failure is Malformed with the message above.
template <class T, class Text>
sLoadResult readNumberField(Text text, T& out, const sFieldPlace& place, bool hex = false) {
  eNumberError e;
  if constexpr (std::is_same_v<T, int>)
    e = parseIntField(text, out);
  else if constexpr (std::is_same_v<T, uint32_t>)
    e = hex ? parseHexField(text, out) : eNumberError::NotANumber;
  else
    e = parseRealField(text, out);
  if (e == eNumberError::None) return sLoadResult::success();
  std::wstring shown;
  for (auto ch : text) shown += static_cast<wchar_t>(static_cast<std::make_unsigned_t<decltype(ch)>>(ch));
  return sLoadResult::malformed(numberErrorText(e, shown, place));
}

}  // namespace vh
