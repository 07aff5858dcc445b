#pragma once
// The game screen's dialogs as a game without them answers (model tests, tools); tests derive
// their fakes from them.
#include "game/screen_commands.h"

namespace vh {

// The fallbacks: a game screen without its dialogs (model tests, tools).
class cNoScreenDialogs : public iScreenDialogs {
 public:
  bool toggleDialog(int, int) override { return false; }
};

class cNoDeveloperConsole : public iDeveloperConsole {
 public:
  void pushDeveloperConsole() override {}
};

class cNoPbemChat : public iPbemChat {
 public:
  void pushPbemChat() override {}
};

class cNoFleetsDialog : public iFleetsDialog {
 public:
  bool fleetsDialogLists(std::vector<cFleet*>*, std::vector<cJednostkaMorska*>*) override { return false; }
  void refreshTopDialog(int) override {}
};

class cNoConvoysDialog : public iConvoysDialog {
 public:
  int convoyKind() override { return 0; }
  void setConvoyDeparture(int) override {}
  void setConvoyDestination(int) override {}
  void createConvoyFromMap() override {}
  void showConvoysDialog() override {}
};

class cNoUnitsDialog : public iUnitsDialog {
 public:
  cUnit* chosenReserveUnit() override { return nullptr; }
};

}  // namespace vh
