#pragma once
// What the game screen's map actions and commands need of the layers above the game object:
// the dialogs they open or toggle, the menus, the panels' own controls and the fleets and
// convoys dialogs that put the map into an order. The shell installs the entries whose
// dialogs exist (installShellHooks); an empty entry logs the command and does nothing.
#include <string_view>
#include <vector>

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

struct sGameScreenHooks {
  // Closes the dialogs from the top down to the one with the ID when it is on the stack,
  // otherwise constructs it and pushes it on top. param: the units dialog's list (0 on the map,
  // 1 ready to deploy). False when no such dialog exists.
  bool (*toggleDialog)(int dialogId, int param) = nullptr;
  void (*pushEndTurnConfirmation)() = nullptr;
  void (*pushSettingsDialog)() = nullptr;
  void (*pushDeveloperConsole)() = nullptr;
  void (*pushPbemChat)() = nullptr;
  // The info panel's button flips the hidden flag of a panel (control 350 unit, 400 hex,
  // 450 attack, 600 diplomacy); a panel that becomes hidden forgets its hovered control.
  void (*togglePanelHidden)(int controlId) = nullptr;
  void (*togglePanelButtons)() = nullptr;
  // Sends the toolkit's clicked event for an info-panel button, with the panel accepting
  // program-made events for the call; false when there is no info panel.
  bool (*clickInfoPanelButton)(int controlId) = nullptr;
  bool (*isTutorialActive)() = nullptr;

  // The combat result dialog with its auto-close time; a report (text) dialog.
  void (*showCombatResult)(const sCombatResult& result, float autoCloseMs) = nullptr;
  void (*showReportDialog)(std::wstring_view text, std::wstring_view title) = nullptr;
  // True when a dialog is the visible top of the stack.
  bool (*hasTopDialog)() = nullptr;
  // The visible top dialog's fleet and ship lists when it is the fleets dialog; false otherwise.
  bool (*fleetsDialogLists)(std::vector<cFleet*>* fleets, std::vector<cJednostkaMorska*>* ships) = nullptr;
  // onResume of the top dialog when it has this layout ID (550 fleets, 480 units).
  void (*refreshTopDialog)(int layoutId) = nullptr;
  // The convoys dialog: the convoy kind being made, the chosen ports, creating the convoy,
  // and showing it again with its list refilled.
  int (*convoyKind)() = nullptr;
  void (*setConvoyDeparture)(int nodeId) = nullptr;
  void (*setConvoyDestination)(int nodeId) = nullptr;
  void (*createConvoyFromMap)() = nullptr;
  void (*showConvoysDialog)() = nullptr;
  // The reserve unit chosen in the units dialog for deployment (modes 1 to 3); null for none.
  cUnit* (*chosenReserveUnit)() = nullptr;
  // The info panel shows or hides its list of units ready to deploy.
  void (*setReserveListVisible)(bool visible) = nullptr;
};
sGameScreenHooks& gameScreenHooks();

}  // namespace vh
