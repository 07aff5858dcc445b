/*
 * Fills four service slots with objects whose methods only write a log line naming the feature, so
 * that a call through such a slot shows up in the log. installNotBuiltYet installs them, and
 * servicesNotBuiltYet gives the matching names.
 */
#include "shell/not_built_yet.h"

#include <string>

#include "base/log.h"
#include "base/service.h"
#include "game/game_hooks.h"
#include "game/screen_commands.h"
#include "units/unit_hooks.h"

namespace vh {

namespace {
void notBuiltYet(const wchar_t* what) { logLine(L"%s: not built yet", std::wstring(what)); }

class cConvoyResultsNotBuiltYet final : public iConvoyResultsDialogs, public cNotBuiltYet {
 public:
  // The caller gets null, not an empty dialog, and must be ready for it.
  std::unique_ptr<iModalDialog> makeConvoyResultsDialog(int) override {
    notBuiltYet(L"convoy results dialog");
    return nullptr;
  }
};

class cCombatResultNotBuiltYet final : public iCombatResultView, public cNotBuiltYet {
 public:
  void showCombatResult(const sCombatResult&, float, bool) override { notBuiltYet(L"combat result dialog"); }
};

class cDeveloperConsoleNotBuiltYet final : public iDeveloperConsole, public cNotBuiltYet {
 public:
  void pushDeveloperConsole() override { notBuiltYet(L"developer console"); }
};

class cPbemChatNotBuiltYet final : public iPbemChat, public cNotBuiltYet {
 public:
  void pushPbemChat() override { notBuiltYet(L"play-by-e-mail chat"); }
};

template <class I, class C>
void standIn(tServiceSlot<I>& slot) {
  static C service;
  slot.install(service);
}
}  // namespace

const std::vector<std::string_view>& servicesNotBuiltYet() {
  // Kept in step with installNotBuiltYet by hand: each name is a slot function's name without its
  // ending, as pbemChat for pbemChatSlot.
  static const std::vector<std::string_view> names = {
      "convoyResultsDialogs",
      "combatResultView",
      "developerConsole",
      "pbemChat",
  };
  return names;
}

void installNotBuiltYet() {
  standIn<iConvoyResultsDialogs, cConvoyResultsNotBuiltYet>(convoyResultsDialogsSlot());
  standIn<iCombatResultView, cCombatResultNotBuiltYet>(combatResultViewSlot());
  standIn<iDeveloperConsole, cDeveloperConsoleNotBuiltYet>(developerConsoleSlot());
  standIn<iPbemChat, cPbemChatNotBuiltYet>(pbemChatSlot());
}

}  // namespace vh
