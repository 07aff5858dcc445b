#pragma once
// The effects of an event option: each names a method and carries up to ten numbers and two
// texts. executeEventEffect is the one place where the event script changes the game; it runs
// under the application lock on the thread that applies the option.
#include <array>
#include <string>
#include <vector>

namespace vh {

// The value of a parameter the script left out.
inline constexpr double kUndefinedEventParam = -2147483647.0;

struct sEventEffect {
  sEventEffect() { params.fill(kUndefinedEventParam); }
  std::wstring method;  // compared whole and case-sensitively
  int line = 0;         // the effect's line in its file, for messages
  std::array<double, 10> params{};
  std::wstring paramString0;
  std::wstring paramString1;
};

// Carries out one effect on the live model. Texts meant for the player are appended to
// infoTexts. A method this executor does not know changes nothing; an argument that names no
// country, branch, bloc or hex is logged with the effect's line and changes nothing.
// Returns false for either of those; true when the effect ran (it may still find nothing to do).
bool executeEventEffect(const sEventEffect& effect, std::vector<std::wstring>& infoTexts);

}  // namespace vh
