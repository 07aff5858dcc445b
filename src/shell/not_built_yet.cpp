#include "shell/not_built_yet.h"

#include <string>

#include "base/log.h"
#include "base/service.h"
#include "game/game_hooks.h"
#include "game/screen_commands.h"
#include "units/unit_hooks.h"
#include "world/fleet.h"

namespace vh {

namespace {
void notBuiltYet(const wchar_t* what) { logLine(L"%s: not built yet", std::wstring(what)); }

class cTutorialNotBuiltYet final : public iTutorial, public cNotBuiltYet {
 public:
  std::unique_ptr<iTutorialController> createTutorial() override {
    notBuiltYet(L"tutorial");
    return nullptr;
  }
  void beginTutorial() override { notBuiltYet(L"tutorial"); }
  bool isTutorialActive() override { return false; }
  bool tutorialWantsHex(int, int) override { return false; }
};

class cEndOfTurnDialogsNotBuiltYet final : public iEndOfTurnDialogs, public cNotBuiltYet {
 public:
  std::unique_ptr<iModalDialog> makeGameOverDialog(std::wstring_view text) override {
    logLine(L"game-over dialog: not built yet: %s", std::wstring(text));
    return nullptr;
  }
  std::unique_ptr<iModalDialog> makeConvoyResultsDialog(int) override {
    notBuiltYet(L"convoy results dialog");
    return nullptr;
  }
};

class cEventDialogsNotBuiltYet final : public iEventDialogs, public cNotBuiltYet {
 public:
  std::unique_ptr<iModalDialog> makeEventDialog(const sEventView& event) override {
    logLine(L"event dialog: not built yet: %s", event.title);
    return nullptr;
  }
};

class cCombatResultNotBuiltYet final : public iCombatResultView, public cNotBuiltYet {
 public:
  void showCombatResult(const sCombatResult&, float, bool) override { notBuiltYet(L"combat result dialog"); }
};

class cSeaBattleScreenNotBuiltYet final : public iSeaBattleScreen, public cNotBuiltYet {
 public:
  void clearSeaBattleCell(int, int) override {}
};

class cScreenDialogsNotBuiltYet final : public iScreenDialogs, public cNotBuiltYet {
 public:
  bool toggleDialog(int dialogId, int) override {
    logLine(L"dialog %i: not built yet", dialogId);
    return false;
  }
  void pushDeveloperConsole() override { notBuiltYet(L"developer console"); }
  void pushPbemChat() override { notBuiltYet(L"play-by-e-mail chat"); }
};

class cFleetsDialogNotBuiltYet final : public iFleetsDialog, public cNotBuiltYet {
 public:
  bool fleetsDialogLists(std::vector<cFleet*>*, std::vector<cJednostkaMorska*>*) override { return false; }
  void refreshTopDialog(int) override {}
};

class cConvoysDialogNotBuiltYet final : public iConvoysDialog, public cNotBuiltYet {
 public:
  int convoyKind() override { return 0; }
  void setConvoyDeparture(int) override { notBuiltYet(L"convoys dialog"); }
  void setConvoyDestination(int) override { notBuiltYet(L"convoys dialog"); }
  void createConvoyFromMap() override { notBuiltYet(L"convoys dialog"); }
  void showConvoysDialog() override { notBuiltYet(L"convoys dialog"); }
};

class cUnitsDialogNotBuiltYet final : public iUnitsDialog, public cNotBuiltYet {
 public:
  cUnit* chosenReserveUnit() override { return nullptr; }
};

class cFleetWatchNotBuiltYet final : public iFleetWatch, public cNotBuiltYet {
 public:
  void fleetForgotten(cFleet*) override {}
};

template <class I, class C>
void standIn(tServiceSlot<I>& slot) {
  static C service;
  slot.install(service);
}
}  // namespace

const std::vector<std::string_view>& servicesNotBuiltYet() {
  static const std::vector<std::string_view> names = {
      "tutorial",      "endOfTurnDialogs", "eventDialogs",  "combatResultView", "seaBattleScreen",
      "screenDialogs", "fleetsDialog",     "convoysDialog", "unitsDialog",      "fleetWatch",
  };
  return names;
}

void installNotBuiltYet() {
  standIn<iTutorial, cTutorialNotBuiltYet>(tutorialSlot());
  standIn<iEndOfTurnDialogs, cEndOfTurnDialogsNotBuiltYet>(endOfTurnDialogsSlot());
  standIn<iEventDialogs, cEventDialogsNotBuiltYet>(eventDialogsSlot());
  standIn<iCombatResultView, cCombatResultNotBuiltYet>(combatResultViewSlot());
  standIn<iSeaBattleScreen, cSeaBattleScreenNotBuiltYet>(seaBattleScreenSlot());
  standIn<iScreenDialogs, cScreenDialogsNotBuiltYet>(screenDialogsSlot());
  standIn<iFleetsDialog, cFleetsDialogNotBuiltYet>(fleetsDialogSlot());
  standIn<iConvoysDialog, cConvoysDialogNotBuiltYet>(convoysDialogSlot());
  standIn<iUnitsDialog, cUnitsDialogNotBuiltYet>(unitsDialogSlot());
  standIn<iFleetWatch, cFleetWatchNotBuiltYet>(fleetWatchSlot());
}

}  // namespace vh
