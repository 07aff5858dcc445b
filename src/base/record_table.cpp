#include "base/record_table.h"

#include <charconv>
#include <cmath>
#include <cwchar>

#include "base/text.h"

namespace vh {

sLoadResult parseCsvValue(eCsvType type, double low, double high, std::wstring_view field,
                          const sFieldPlace& place, sCsvValue& out) {
  switch (type) {
    case eCsvType::Text:
      out.text.assign(field);
      return sLoadResult::success();
    case eCsvType::Hex: {
      uint32_t v = 0;
      sLoadResult r = readNumberField(field, v, place, true);
      out.integer = v;
      return r;
    }
    case eCsvType::Real: {
      double v = 0;
      sLoadResult r = readNumberField(field, v, place);
      out.real = std::clamp(v, low, high);
      return r;
    }
    case eCsvType::Int:
    case eCsvType::Bool: {
      int v = 0;
      sLoadResult r = readNumberField(field, v, place);
      out.integer = static_cast<long long>(std::clamp(static_cast<double>(v), low, high));
      return r;
    }
  }
  return sLoadResult::success();
}

namespace {
// "%f" and "%.Nf" of a finite value appended as the formatter writes them (std::to_chars gives
// printf's digits), without parsing the format each time; false for anything else.
template <class S>
bool appendFixedReal(S& out, const wchar_t* format, double value) {
  int precision = 6;
  if (std::wcscmp(format, L"%f") != 0) {
    if (format[0] != L'%' || format[1] != L'.' || format[2] < L'0' || format[2] > L'9' || format[3] != L'f' ||
        format[4] != 0)
      return false;
    precision = format[2] - L'0';
  }
  if (!std::isfinite(value)) return false;
  char digits[400];
  const auto [end, ec] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  if (ec != std::errc()) return false;
  out.append(digits, end);
  return true;
}
}  // namespace

std::wstring exactRealText(double value) {
  std::wstring text;
  if (!appendFixedReal(text, L"%f", value)) text = wformat(L"%f", value);
  double back = 0.0;
  if (parseRealField(std::wstring_view(text), back) == eNumberError::None && back == value) return text;
  // The shortest decimals that read back to the value.
  char digits[400];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  return ec == std::errc() ? widen(std::string_view(digits, static_cast<size_t>(end - digits))) : text;
}

namespace {
// Digits of an integer in base 16 (upper case), appended as "%X" prints them.
template <class S>
void appendHex(S& out, uint32_t value) {
  char digits[16];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  for (const char* c = digits; c != end; ++c)
    out += static_cast<typename S::value_type>(*c >= 'a' ? *c - 'a' + 'A' : *c);
}

void appendConverted(std::wstring& out, std::wstring_view text) { out += text; }
void appendConverted(std::string& out, std::wstring_view text) { appendCp1252(out, text); }

// Text as a row holds it: ';', CR and LF, which would break the row, become spaces; an empty text
// is '-'. The code page keeps those three as they are, and no other character becomes one of them.
template <class S>
void appendRowSafe(S& out, std::wstring_view text) {
  using C = typename S::value_type;
  if (text.empty()) {
    out += static_cast<C>('-');
    return;
  }
  const size_t at = out.size();
  appendConverted(out, text);
  for (size_t i = at; i < out.size(); ++i)
    if (out[i] == static_cast<C>(';') || out[i] == static_cast<C>('\r') || out[i] == static_cast<C>('\n'))
      out[i] = static_cast<C>(' ');
}

template <class S>
void appendField(S& out, eCsvType type, const wchar_t* realFormat, const sCsvValue& value) {
  // A save writes thousands of rows of these at the end of a turn, on the playing thread: the
  // integers are put down digit by digit, not through the formatter.
  switch (type) {
    case eCsvType::Text:
      appendRowSafe(out, value.text);
      return;
    case eCsvType::Hex:
      appendHex(out, static_cast<uint32_t>(value.integer));
      return;
    case eCsvType::Real:
      if (std::wcscmp(realFormat, kExactReal) == 0)
        appendConverted(out, exactRealText(value.real));
      else if (!appendFixedReal(out, realFormat, value.real))
        appendConverted(out, wformat(realFormat, value.real));
      return;
    case eCsvType::Bool:
      out += value.integer != 0 ? '1' : '0';
      return;
    case eCsvType::Int:
      appendDecimal(out, static_cast<int>(value.integer));
      return;
  }
}
}  // namespace

void appendCsvField(std::wstring& out, eCsvType type, const wchar_t* realFormat, const sCsvValue& value) {
  appendField(out, type, realFormat, value);
}

void appendCsvField(std::string& out, eCsvType type, const wchar_t* realFormat, const sCsvValue& value) {
  appendField(out, type, realFormat, value);
}

std::wstring csvFieldText(eCsvType type, const wchar_t* realFormat, const sCsvValue& value) {
  std::wstring out;
  appendCsvField(out, type, realFormat, value);
  return out;
}

std::vector<std::wstring> listFieldItems(std::wstring_view text) {
  std::vector<std::wstring> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(text.find(L' ', at), text.size());
    if (end > at) out.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

void appendRowSafeText(std::wstring& out, std::wstring_view text) { appendRowSafe(out, text); }

std::wstring rowSafeText(std::wstring_view text) {
  std::wstring out;
  appendRowSafeText(out, text);
  return out;
}

}  // namespace vh
