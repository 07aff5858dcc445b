/*
 * Common base of the game screen's panels, plus the functions that create, refresh, hide and
 * restore them as a group. Panels are reached through process-wide pointers that createGamePanels
 * fills, and the functions here check them for null. A refresh asked for on the worker thread only
 * sets a flag, which runPendingPanelRefreshes turns into the real refresh on the main thread.
 * Hiding for the computer's turns and restoring for the human turn work as a pair through two
 * fields kept in each panel.
 */
#include "dialogs/panel.h"
#include "dialogs/unit_panel.h"

#include <array>
#include <atomic>

#include "base/settings.h"
#include "base/string_base.h"
#include "dialogs/panels.h"
#include "dialogs/screen_hooks.h"
#include "game/game_hooks.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/frame.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"

namespace vh {

cPanel::cPanel(int panelId) : cDialog(panelId) {
  // Controls stand at their layout places on the screen: the panel's dialog is the screen.
  dialog.setLocation(0, 0);
  dialog.setSize(guiScreenWidth(), guiScreenHeight());
  dialog.setBackgroundColors(0);
  if (panelId > 0) {
    dialog.addFrameFromLayout(panelId, 1);
    dialog.setCallback([](unsigned event, int controlId, CDXUTControl* control) {
      screenRouting().panelGuiEvent(static_cast<int>(event), controlId, control);
    });
  } else {
    dialog.setCallback([](unsigned event, int controlId, CDXUTControl* control) {
      screenRouting().gamePanelGuiEvent(static_cast<int>(event), controlId, control);
    });
  }
}

void cPanel::onRender(float elapsed) {
  if (!isHidden()) dialog.onRender(elapsed);
}

void cPanel::setHidden(bool on) {
  dialog.minimized = on;
  if (on) dialog.mouseOverControl = nullptr;
}

// Entry and control are moved independently, so ids in the range that lack either one do no harm.
// Moving the entry too keeps the layout table in step with the control on screen.
bool cPanel::moveLayoutRange(int first, int last, int dx, int dy) {
  bool result = false;
  for (int id = first; id <= last; ++id) {
    if (sGuiLayoutEntry* e = guiLayoutEntry(id)) {
      e->x += dx;
      e->y += dy;
    }
    CDXUTControl* c = dialog.getControlById(id);
    result = c ? c->moveBy(dx, dy) : false;
  }
  return result;
}

CDXUTStatic* cPanel::staticText(int id, std::wstring_view text, unsigned format) {
  // A string view need not end in a null character, so a copy supplies the terminated text the
  // dialog takes.
  const std::wstring t(text);
  if (FAILED(dialog.addStaticFromLayout(id, t.c_str()))) return nullptr;
  auto* s = static_cast<CDXUTStatic*>(dialog.getControl(id, CONTROL_STATIC));
  if (s) s->textFormat = format;
  return s;
}

CDXUTIcon* cPanel::atlasIcon(int id, int left, int top, int right, int bottom, const wchar_t* hint) {
  // The numbers passed in pick the picture in the atlas; the place on the screen comes from the
  // id's layout entry, and without one no icon is made.
  const sGuiLayoutEntry* e = guiLayoutEntry(id);
  if (!e) return nullptr;
  CDXUTIcon* icon = nullptr;
  if (FAILED(dialog.addIcon(id, left, top, right, bottom, e->x, e->y, e->width, e->height, 0, false, &icon)))
    return nullptr;
  if (icon && hint) icon->setHint(hint);
  return icon;
}

CDXUTImage* cPanel::atlasImage(int id, int layoutEntry) {
  const sGuiLayoutEntry* r = guiLayoutEntry(layoutEntry);  // left, top, right, bottom once loaded
  if (!r) return nullptr;
  // The second entry's four fields are passed as the edges of the atlas part to show, not as a
  // place and size on the screen.
  if (FAILED(dialog.addImageFromLayout(id, globalTextureSlot(kSlotAtlas).texture.get(), r->x, r->y, r->width,
                                       r->height, L"", 0xFFFFFFFFu)))
    return nullptr;
  return static_cast<CDXUTImage*>(dialog.getControl(id, CONTROL_IMAGE));
}

void cPanel::setStaticText(int id, std::wstring_view text) {
  if (auto* s = static_cast<CDXUTStatic*>(dialog.getControl(id, CONTROL_STATIC)))
    s->setText(std::wstring(text).c_str());
}

std::wstring cPanel::staticTextOf(int id) {
  auto* s = static_cast<CDXUTStatic*>(dialog.getControl(id, CONTROL_STATIC));
  return s ? s->getText() : L"";
}

void cPanel::useCondensedFont(int id) {
  constexpr unsigned kCondensedFont = 5;
  if (CDXUTControl* c = dialog.getControlById(id))
    if (sElement* e = c->getElement(0)) e->font = kCondensedFont;
}

void cPanel::setEditText(int id, std::wstring_view text) {
  // The id is tried as an edit box and then as a memo, so callers need not know which of the two
  // it is.
  if (auto* e = static_cast<CDXUTEditBox*>(dialog.getControl(id, CONTROL_EDITBOX)))
    e->setText(std::wstring(text).c_str());
  else if (auto* m = static_cast<CDXUTMemo*>(dialog.getControl(id, CONTROL_MEMO)))
    m->setText(std::wstring(text).c_str());
}

std::wstring cPanel::editTextOf(int id) {
  if (auto* e = static_cast<CDXUTEditBox*>(dialog.getControl(id, CONTROL_EDITBOX))) return e->getText();
  if (auto* m = static_cast<CDXUTMemo*>(dialog.getControl(id, CONTROL_MEMO))) return m->getText();
  return L"";
}

void SetStatus(std::wstring_view text) {
  if (gInfoPanel) gInfoPanel->setStatus(text);
}

namespace {
cPanel* panelOf(ePanel panel) {
  switch (panel) {
    case PANEL_INFO:
      return gInfoPanel;
    case PANEL_HEX:
      return gHexPanel;
    case PANEL_UNIT:
      return gUnitPanel;
    case PANEL_ATTACK:
      return gAttackPanel;
    case PANEL_DIPLOMACY:
      return gDiplomacyPanel;
    case PANEL_MINIMAP:
      return gMinimapPanel;
  }
  // A value outside the cases gives null, which the caller treats like a panel that does not exist
  // yet.
  return nullptr;
}

// The four panels the player shows and hides (the info panel's toggles) and the computer's turns hide.
std::array<cPanel*, 4> toggledPanels() { return {gHexPanel, gUnitPanel, gAttackPanel, gDiplomacyPanel}; }

// Refreshes asked for by the worker thread wait here for the next frame: only the main thread
// touches the panels' controls.
std::atomic<bool> g_pendingRefresh[PANEL_MINIMAP + 1];

bool panelOnWorker() { return workerLink().onWorkerThread(); }

void refreshNow(ePanel panel) {
  switch (panel) {
    case PANEL_INFO:
      if (gInfoPanel) gInfoPanel->refreshValues();
      break;
    case PANEL_HEX:
      if (gHexPanel) gHexPanel->refresh();
      break;
    case PANEL_UNIT:
      if (gUnitPanel) gUnitPanel->refresh();
      break;
    case PANEL_ATTACK:
      if (gAttackPanel) gAttackPanel->refresh();
      break;
    case PANEL_DIPLOMACY:
      if (gDiplomacyPanel) gDiplomacyPanel->refresh();
      break;
    case PANEL_MINIMAP:
      if (gMinimapPanel) gMinimapPanel->refreshDate();
      break;
  }
}

class cGamePanelsView final : public iPanelView {
 public:
  void refresh(ePanel panel) override {
    // The flag holds no count: several requests for one panel before the next frame end in a
    // single refresh.
    if (panelOnWorker())
      g_pendingRefresh[panel] = true;
    else
      refreshNow(panel);
  }
  void setHidden(ePanel panel, bool hidden) override {
    if (cPanel* p = panelOf(panel)) p->setHidden(hidden);
  }
  void setStatus(std::wstring_view text) override { SetStatus(text); }
};
}  // namespace

void hidePanelsForComputerTurns() {
  for (cPanel* panel : toggledPanels()) {
    if (!panel) continue;
    // Only the first hiding saves the state. For a panel that was shown it saves false; a second
    // call saving again would store true, and the panel would stay hidden in the human turn.
    if (!panel->hiddenForComputer) {
      panel->savedHidden = panel->isHidden();
      panel->hiddenForComputer = true;
    }
    // Outside the test above, so a panel shown again in between is hidden by the next call.
    panel->setHidden(true);
  }
}

void restorePanelsForHumanTurn(bool autoShowingPanels) {
  // The flag guards against a restore with no hiding before it: savedHidden starts as true, so
  // such a restore would hide a visible panel.
  for (cPanel* panel : toggledPanels())
    if (panel && panel->hiddenForComputer) panel->restoreSavedHidden();
  // Comes after the restoring, because it overrides the state the attack panel has just been given
  // back.
  if (!autoShowingPanels && gAttackPanel) gAttackPanel->setHidden(true);
}

void runPendingPanelRefreshes() {
  // The exchange clears the flag before the refresh runs, so a request arriving meanwhile sets it
  // again and is served by the next call. The bounds rely on the info panel being the first enum
  // value and the minimap the last.
  for (int p = PANEL_INFO; p <= PANEL_MINIMAP; ++p)
    if (g_pendingRefresh[p].exchange(false)) refreshNow(static_cast<ePanel>(p));
}

iPanelView& gamePanelsView() {
  static cGamePanelsView view;
  return view;
}

std::vector<std::unique_ptr<iModalDialog>> createGamePanels() {
  std::vector<std::unique_ptr<iModalDialog>> panels;
  // The global pointer only observes; the returned vector owns the panel. It has to be taken
  // before the move, which leaves the local pointer empty.
  auto add = [&panels](auto panel, auto*& global, bool hidden) {
    global = panel.get();
    panel->setHidden(hidden);
    panels.push_back(std::move(panel));
  };
  add(std::make_unique<cInfoPanel>(), gInfoPanel, false);
  // Switched off, the unit and hex panels are up from the start: no turn has hidden them yet.
  const bool showThemselves = settings().autoShowingPanels.load();
  add(std::make_unique<cUnitPanel>(), gUnitPanel, showThemselves);
  add(std::make_unique<cAttackPanel>(), gAttackPanel, true);
  add(std::make_unique<cDiplomacyPanel>(), gDiplomacyPanel, true);
  add(std::make_unique<cHexPanel>(), gHexPanel, showThemselves);
  add(std::make_unique<cMinimapPanel>(), gMinimapPanel, false);
  // A dragged panel takes its other parts along (the layout hook names the panel by its icon).
  setPanelMoveHook(350, [](int dx, int dy) {
    if (gUnitPanel) gUnitPanel->moveBy(dx, dy);
  });
  setPanelMoveHook(400, [](int dx, int dy) {
    if (gHexPanel) gHexPanel->moveBy(dx, dy);
  });
  setPanelMoveHook(450, [](int dx, int dy) {
    if (gAttackPanel) gAttackPanel->moveBy(dx, dy);
  });
  setPanelMoveHook(600, [](int dx, int dy) {
    if (gDiplomacyPanel) gDiplomacyPanel->moveBy(dx, dy);
  });
  return panels;
}

}  // namespace vh
