#pragma once
// What the game screen's map actions and commands need of the layers above the game object:
// the dialogs they open or toggle, the menus, the panels' own controls and the fleets and
// convoys dialogs that put the map into an order. The shell installs them (installShellHooks).
#include <string_view>
#include <vector>

#include "base/service.h"

namespace vh {

class cFleet;
class cJednostkaMorska;
class cUnit;
struct sCombatResult;

// Dialog IDs the dialog stack finds open dialogs by.
enum eGameDialogId : int {
  DLG_UNITS = 480,
  DLG_FLEETS = 550,
  DLG_HOT_KEYS = 667,
  DLG_PURCHASE = 740,
  DLG_RESEARCH = 790,
  DLG_STATISTICS = 810,
  DLG_CONVOYS = 940,
};

// The in-game dialogs the keys and the info panel open.
class iScreenDialogs {
 public:
  virtual ~iScreenDialogs() = default;
  // Closes the dialogs from the top down to the one with the ID when it is on the stack,
  // otherwise constructs it and pushes it on top. param: the units dialog's list (0 on the map,
  // 1 ready to deploy). False when no such dialog exists.
  virtual bool toggleDialog(int dialogId, int param) = 0;
};
VH_DECLARE_SERVICE(iScreenDialogs, screenDialogs);

// The developer console (its key where the settings enable it).
class iDeveloperConsole {
 public:
  virtual ~iDeveloperConsole() = default;
  virtual void pushDeveloperConsole() = 0;
};
VH_DECLARE_SERVICE(iDeveloperConsole, developerConsole);

// The chat box of a game played by e-mail.
class iPbemChat {
 public:
  virtual ~iPbemChat() = default;
  virtual void pushPbemChat() = 0;
};
VH_DECLARE_SERVICE(iPbemChat, pbemChat);

// The fleets dialog, which puts the map into its orders.
class iFleetsDialog {
 public:
  virtual ~iFleetsDialog() = default;
  // The visible top dialog's fleet and ship lists when it is the fleets dialog; false otherwise.
  virtual bool fleetsDialogLists(std::vector<cFleet*>* fleets, std::vector<cJednostkaMorska*>* ships) = 0;
  // onResume of the top dialog when it has this layout ID (550 fleets, 480 units).
  virtual void refreshTopDialog(int layoutId) = 0;
};
VH_DECLARE_SERVICE(iFleetsDialog, fleetsDialog);

// The convoys dialog: the convoy kind being made, the chosen ports, creating the convoy, and
// showing it again with its list refilled.
class iConvoysDialog {
 public:
  virtual ~iConvoysDialog() = default;
  virtual int convoyKind() = 0;
  virtual void setConvoyDeparture(int nodeId) = 0;
  virtual void setConvoyDestination(int nodeId) = 0;
  virtual void createConvoyFromMap() = 0;
  virtual void showConvoysDialog() = 0;
};
VH_DECLARE_SERVICE(iConvoysDialog, convoysDialog);

// The units dialog: the reserve unit chosen for deployment (modes 1 to 3); null for none.
class iUnitsDialog {
 public:
  virtual ~iUnitsDialog() = default;
  virtual cUnit* chosenReserveUnit() = 0;
};
VH_DECLARE_SERVICE(iUnitsDialog, unitsDialog);

}  // namespace vh
