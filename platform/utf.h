#pragma once
// UTF-8 and the wide strings of the program. Surrogates and values past U+10FFFF become
// U+FFFD on the way out; a malformed or cut-off sequence becomes one U+FFFD per bad byte.
#include <string>
#include <string_view>

namespace plat {

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

}  // namespace plat
