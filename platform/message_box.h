#pragma once
// Information message boxes (the diagnostic boxes: fixed English texts). Modal on the main
// thread; headless runs and runs without a window show nothing.
#include <string_view>

namespace plat {

void showInformationBox(std::wstring_view text, std::wstring_view caption);

}  // namespace plat
