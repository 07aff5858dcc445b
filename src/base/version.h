#pragma once
// The program's name, version and build number, and the window title made of them.
#include <string>

namespace vh {

inline constexpr const wchar_t* kProductName = L"Varnhold";
inline constexpr int kBuildNumber = 100;

float getGameVersion();  // 1.06

// "Varnhold v1.06", with " [build %3i]" when the build number is not a multiple of 100.
std::wstring windowTitle(int buildNumber = kBuildNumber);

}  // namespace vh
