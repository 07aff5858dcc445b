// Small helpers the commands share for their arguments and output.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/string_base.h"
#include "base/text.h"
#include "vhtool.h"
#include "world/combat_result.h"

namespace vhtool {

// Accepts the text only if stoi used all of it: "12x" gives false, although out is then already
// 12. Empty text and numbers too large for int make stoi throw, which also gives false and leaves
// out unchanged.
bool parseInt(const std::string& text, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(text, &used);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}

std::string u8(const std::wstring& s) { return vh::toUtf8(s); }

// Removes the option and its number from words, so callers can count the rest by position wherever
// the option stood. Without the option the seed is 1 and the result true; false means that the
// number is missing or unreadable.
bool takeSeedOption(std::vector<std::string>& words, unsigned& seed) {
  seed = 1;
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == "--seed") {
      int s = 0;
      if (i + 1 >= words.size() || !parseInt(words[i + 1], s)) return false;
      seed = static_cast<unsigned>(s);
      words.erase(words.begin() + static_cast<long>(i), words.begin() + static_cast<long>(i) + 2);
      return true;
    }
  return true;
}

void printCombatReports(const vh::sCombatResult& result) {
  std::printf("--- %s\n", u8(vh::stringBase().getText(vh::combatResultTitleKey(result.kind))).c_str());
  std::printf("--- attacker (%d)\n%s\n%s\n", result.attackerCountryId, u8(result.attackerInfoText).c_str(),
              u8(result.attackerLossText).c_str());
  std::printf("--- defender (%d)\n%s\n%s\n", result.defenderCountryId, u8(result.defenderInfoText).c_str(),
              u8(result.defenderLossText).c_str());
}

}  // namespace vhtool
