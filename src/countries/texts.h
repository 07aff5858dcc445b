#pragma once
// String-base texts of the countries code: fixed keys and keys used as formats.
#include <optional>
#include <string>
#include <string_view>

#include "base/format.h"

namespace vh {

// The text of a key, or the key itself when the string base has none.
std::wstring stringBaseText(std::wstring_view key);
// The text of a key without inserting it; nothing when the key has no text.
std::optional<std::wstring> findStringBaseText(std::wstring_view key);

// A string-base text used as a format: filled when its conversions fit the arguments,
// otherwise the key.
template <class... A>
std::wstring formatStringBase(std::wstring_view key, const A&... args) {
  return formatDataText(key, stringBaseText(key), args...);
}

}  // namespace vh
