#pragma once
// The unit rules' screens as a program without them answers (tools, model tests); tests derive
// their fakes from them.
#include <string>

#include "base/log.h"
#include "units/unit_hooks.h"

namespace vh {

// Without the screens (tools, model tests) a message goes to the log and nothing is shown.
class cLoggedUnitMessages : public iUnitMessages {
 public:
  void warningBox(std::wstring_view title, std::wstring_view text) override {
    logLine(L"%s: %s", std::wstring(title), std::wstring(text));
  }
  void showTextDialog(std::wstring_view text, std::wstring_view title) override {
    logLine(L"%s: %s", std::wstring(title), std::wstring(text));
  }
};
class cNoCombatResultView : public iCombatResultView {
 public:
  void showCombatResult(const sCombatResult&, float, bool) override {}
};
class cNoSeaBattleGrid : public iSeaBattleGrid {
 public:
  void clearSeaBattleCell(int, int) override {}
};

}  // namespace vh
