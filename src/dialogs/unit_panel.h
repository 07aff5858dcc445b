#pragma once
// cUnitPanel: the unit on the selected hex, its figures by how well it is seen, and its actions
// as a bar of icons. Each action has a hidden state holder whose enabled state and hint the
// refresh computes from the unit's own check, and a bar icon that copies them; a click on
// either takes the same path (one rule for the icon, its hint and the action).
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/panel.h"
#include "gui/texture_slot.h"

namespace vh {

class cUnit;
class cJednostka;
class cJednostkaLotnicza;

struct cUnitPanel : cPanel {
  cUnitPanel();

  // Re-reads the selected hex and rewrites every control. Main thread only: the worker asks
  // through refreshPanel(PANEL_UNIT), which waits for the next frame.
  void refresh();
  // Shows, hides and places the bar icons for a unit type.
  void arrangeActionBar(int unitType);
  bool moveBy(int dx, int dy) { return moveLayoutRange(351, 390, dx, dy); }
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  // Takes the panel's unit out of the planned land assault.
  void cancelFromAssaultPlan();
  // A child dialog that went away without replying (all dialogs closed, a new human turn)
  // must not keep the actions blocked.
  void forgetPendingDialog() { pendingDialog = 0; }

  cUnit* unit = nullptr;  // not owned
  // 0 none, 1 rename or type upgrade, 2 commanders, 3 replacements, 4 disband confirmation.
  std::atomic<int> pendingDialog{0};
  int barMode = 0;  // 0 no bar, 1 land unit, 2 air unit
  int refreshes = 0;
  // The picture file shown (empty: none loaded), and what it was looked up for.
  std::wstring picturePath;

  enum : int {
    kPicture = 352,
    kName = 354,
    kRename = 355,
    kFlag = 357,
    kOwner = 358,
    kType = 360,
    kLevel = 363,
    kSupply = 366,
    kAp = 369,
    kCommander = 371,
    kStrength = 374,
    kEffectiveness = 377,
    kBonus = 379,
    kStrengthBar = 391,
    kExperience = 393,
    kExperienceBar = 394,
    kComposition = 395,
    kSplit = 396,
    kMerge = 397,
    kLockIcon = 398,
    kLockBox = 399,
    kBarFirst = 973,
    kBarLast = 989,
  };

 private:
  void reset();
  void showPicture(const cUnit& u);
  void setHolder(int id, bool enabled, const std::wstring& hint);
  void disableAll(const std::wstring& hint, std::initializer_list<int> ids);
  void fillFull(cUnit& u, bool own);
  // The steps of fillFull.
  void showTypeAndUpgrade(const cUnit& u);
  void showLevelAndLevelUp(const cJednostka& j);
  void showSupply(const cJednostka& j);
  void showSupplySource(const cJednostka& j);
  void showActionPointsAndTrenches(const cJednostka& j);
  void showCommander(const cUnit& u);
  void showExperience(const cUnit& u);
  void showComposition(const cJednostka& j, bool own);
  void showStrengthAndReinforcement(const cJednostka& j);
  void showEffectiveness(const cJednostka& j);
  void offerMoveUndo(const cJednostka& j);
  void offerOrder(int id, const cJednostka& j, bool (cJednostka::*check)(std::wstring*) const);
  void offerOrders(const cJednostka& j);
  void fillActionBar();
  void loadOntoShip(int shipType);
  void disband();
  bool openChild(cDialog* child);
  // What a click does, in unit_panel_actions.cpp.
  bool answerChildDialog(int controlId);
  void actOn(int id, CDXUTControl* holder, CDXUTControl* control);
  // Opens a dialog whose reply the panel waits for (which: see pendingDialog), one at a time.
  void openAwaitingReply(int which, bool leaveAssaultPlan, const std::function<cDialog*()>& make);
  void askNewName();
  void askDisbandConfirmation();
  void upgradeType();
  void levelUp();
  void centreOnSupplySource(const CDXUTControl* holder);
  void undoMove();
  void beginMapPick(int mode);
  void endMapPickAndRefresh();
  void pickStrategicMove();
  void pickAirborneAssault();
  void pickWithAirUnit(int mode, int (cJednostkaLotnicza::*mark)(bool));
  void pickMergePartner();

  cTextureSlot picture_;
  std::wstring pictureKey_;  // the lookup the picture path answers
};

// The unit picture for a name, type, level and owner: the name ("/" made "_") in the units
// skin's "Units images" folder, then in data\gfx\Units images; then "type_level_owner.png",
// "type_level.png" and "default.png" in the same two folders. A name the sanitiser refuses is
// never looked up. Empty when no file exists.
std::wstring findUnitPicture(const std::wstring& name, int type, int level, int ownerId);

// Where bar icon id stands for a unit type, as a number of slot steps back from its layout
// place; -1 for an icon the type does not show. Type 99 keeps every icon as it is (0).
int actionBarStepsBack(int unitType, int iconId);

}  // namespace vh
