#include "countries/texts.h"

#include "base/string_base.h"
#include "base/text.h"

namespace vh {

std::wstring stringBaseText(std::wstring_view key) {
  std::string k = toCp1252(key);
  return stringBase().getText(k);
}

std::optional<std::wstring> findStringBaseText(std::wstring_view key) {
  std::string k = toCp1252(key);
  std::wstring text = stringBase().getText(k);
  // The string base answers a key without text with the key itself.
  if (text == fromCp1252(k)) return std::nullopt;
  return text;
}

}  // namespace vh
