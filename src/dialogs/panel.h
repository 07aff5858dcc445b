#pragma once
// cPanel and the six panels of the game screen; the unit panel has a header of its own
// (dialogs/unit_panel.h), the diplomacy panel's choices dialog too (dialogs/diplomacy_choices.h).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/panels.h"
#include "gui/element.h"
#include "world/panel_view.h"

namespace vh {

class cCountry;
class CDXUTStatic;
class CDXUTImage;
class CDXUTIcon;
struct sAssaultPlan;
struct sHex;
class cUnit;

struct cPanel : cDialog {
  // Panels with an id above 0 get a frame at that id's layout rectangle. Their controls'
  // events go to every one of the unit, hex, attack and diplomacy panels; those of the info
  // and minimap panels (id -1) to the game's command handler.
  explicit cPanel(int panelId);

  void onRender(float elapsed) override;

  // A hidden panel is a minimized dialog: not drawn, no input. Hiding it also forgets the
  // control under the mouse, which would otherwise keep the map from scrolling at the edge.
  bool isHidden() const { return dialog.minimized; }
  void setHidden(bool on);
  // Back to the hidden state remembered when the computer's turns began.
  void restoreSavedHidden() {
    setHidden(savedHidden);
    hiddenForComputer = false;
  }

  // Every layout entry first..last moves by (dx, dy), and the panel's control of that id with
  // it; the answer is that of the last id's control (false when it has none).
  bool moveLayoutRange(int first, int last, int dx, int dy);

  // Helpers of the panels' construction: a static of a layout entry with a string-base text,
  // an atlas icon at a layout entry (normal, hover and pressed pictures below the given one).
  CDXUTStatic* staticText(int id, std::wstring_view text, unsigned format);
  CDXUTIcon* atlasIcon(int id, int left, int top, int right, int bottom, const wchar_t* hint);
  CDXUTImage* atlasImage(int id, int layoutEntry);
  void setStaticText(int id, std::wstring_view text);
  std::wstring staticTextOf(int id);
  void setEditText(int id, std::wstring_view text);
  std::wstring editTextOf(int id);
  // Long names (units, commanders) are drawn in the dialogs' condensed font to fit their box.
  void useCondensedFont(int id);

  bool savedHidden = true;
  // The computer's turns hid the panel and savedHidden holds its state from before; a second
  // hiding before the human turn keeps that state.
  bool hiddenForComputer = false;
};

// Where the attack panel reads the planned assault's figures. The land battle's rules install
// the real source; the default shows names and strengths with every modifier at 1.
struct sAssaultFigures {
  std::vector<std::wstring> attackerNames;  // slot order, empty slots left out
  cCountry* attackerCountry = nullptr;
  double attackStrength = 0;  // before the modifiers; x attackerTotalModifier = attackEffective
  double attackerTotalModifier = 1, armour = 1, directions = 1, attackerWeather = 1, fortifications = 1,
         river = 1, armourInCity = 1;
  bool armourAgainstCity = false;
  std::wstring defenderName;
  cCountry* defenderCountry = nullptr;
  bool hasDefender = false;
  double defenderBaseStrength = 0, defenderTotalModifier = 1, terrain = 1, city = 1, defenderWeather = 1,
         entrenchment = 1, defenderArmourInCity = 1, alliesBonus = 0;
  bool defenderArmoured = false;
  // The battle's own figures (sAssaultPlan::battleOdds): both sides present.
  double attackEffective = 0, defenceEffective = 0, odds = 0;
  int column = 0;
  bool weakerThanOneToOne = false;  // the defender's losses are worked out but not inflicted
};
using AssaultFiguresFn = void (*)(const sAssaultPlan& plan, sAssaultFigures& out);
void setAssaultFiguresSource(AssaultFiguresFn fn);  // null: the default
void assaultFigures(const sAssaultPlan& plan, sAssaultFigures& out);

struct cInfoPanel : cPanel {
  cInfoPanel();
  void onRender(float elapsed) override;
  // Flag and name of the current country; its counters when a human plays it.
  void refreshValues();
  void setAITurnMode();
  void setHumanTurnMode();
  void setDeployListVisible(bool visible);
  void togglePanelButtons();
  // The status line; a worker's text is handed over and shown at the next frame.
  void setStatus(std::wstring_view text);
  std::wstring status;  // the text the status line shows (main thread)
  bool humanTurnLook = false;
  int valueRefreshes = 0;

 private:
  mutable std::mutex pendingLock_;
  std::wstring pendingStatus_;
  bool statusPending_ = false;
  void applyPending();
};

struct cHexPanel : cPanel {
  cHexPanel();
  void refresh();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  bool moveBy(int dx, int dy) { return moveLayoutRange(401, 421, dx, dy); }
  int refreshes = 0;
};

struct cAttackPanel : cPanel {
  cAttackPanel();
  void refresh();
  void showOdds(bool bothSides, const sAssaultFigures& f);
  bool moveBy(int dx, int dy) { return moveLayoutRange(451, 473, dx, dy); }
  // The odds' label and figure in the warning colour, the label saying why, or both as made.
  void showOddsWarning(bool weak);
  static constexpr D3DCOLOR kWarningColor = 0xFFFF5A3Cu;
  sAssaultPlan* plan = nullptr;  // not owned
  int refreshes = 0;
  sBlendColor oddsColors[2];  // the label's and the figure's own
};

// The diplomatic state of the selected hex's controller and the current country's actions
// towards it: towards another country war, pressure and a coup; towards itself delaying or
// hastening its entry into its alliance, elections and a change of orientation. The
// diplomacy rules decide what is possible and what it costs (each button's hint is the
// rule's text); the result is shown in a text dialog.
struct cDiplomacyPanel : cPanel {
  enum : int {
    kDeclareWar = 602,
    kPressure = 603,
    kCoup = 604,
    kDelayEntry = 605,
    kHasteEntry = 606,
    kElections = 607,
    kOrientation = 608,
    kFlag = 610,
    kWarList = 627,
  };
  cDiplomacyPanel();
  void refresh();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  bool moveBy(int dx, int dy) { return moveLayoutRange(601, 627, dx, dy); }
  int refreshes = 0;
  cCountry* target = nullptr;  // not owned
  cCountry* self = nullptr;    // not owned
  // 0 nothing asked; 1 the war question, 2 the elections' direction, 3 the orientation's.
  int pendingStep = 0;
};

struct cMinimapPanel : cPanel {
  cMinimapPanel();
  void onRender(float elapsed) override;
  void rebuildMinimapImage(int left, int top, int right, int bottom);
  // Date and turn; from the worker the text is handed over to the next frame.
  void refreshDate();
  std::wstring dateText();
  int dateRefreshes = 0;
  int minimapLeft = 0, minimapTop = 0, minimapRight = 0, minimapBottom = 0;

 private:
  std::mutex pendingLock_;
  std::wstring pendingDate_;
  bool datePending_ = false;
};

// The info panel's status line (nothing without an info panel).
void SetStatus(std::wstring_view text);

// The six panels of a new game in their creation order, each in its process-wide pointer;
// the info and minimap panels start shown, the attack and diplomacy panels hidden, the unit and
// hex panels hidden when they show themselves, else shown. Installs the panel moves.
std::vector<std::unique_ptr<iModalDialog>> createGamePanels();

// The computer's turns hide the hex, unit, attack and diplomacy panels, each remembering once
// whether it was hidden. The human turn's start brings back each one they hid to that state, so
// a panel the player hid stays hidden; without panels that show themselves the attack panel
// starts the human turn hidden.
void hidePanelsForComputerTurns();
void restorePanelsForHumanTurn(bool autoShowingPanels);

// The refreshes the worker asked for, run by the frame render on the main thread.
void runPendingPanelRefreshes();

// The six panels behind the rules' panel view; the shell installs it at start-up.
iPanelView& gamePanelsView();

}  // namespace vh
