#pragma once
// Opens a web address in the user's default browser ("open" verb, normal show state).
#include <string_view>

namespace plat {

// Only http and https addresses are passed on; headless runs open nothing. False when nothing opened.
bool openWebPage(std::wstring_view address);

}  // namespace plat
