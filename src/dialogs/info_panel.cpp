// The information panel: the current country, its points, the status line, the command icons
// and the panel toggles; a look of its own while the computer plays.
#include "base/format.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/panel.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "platform/clock.h"
#include "platform/font.h"

namespace vh {

namespace {
// The icons that toggle the panels. They are hidden while the computer plays and shown again for a
// human turn.
constexpr int kPanelIcons[] = {350, 400, 600, 450};

bool onWorker() { return workerLink().onWorkerThread(); }

// The atlas cell of a command icon in the grid of layout entry 14.
struct sGridCell {
  int id, column, row;
  const char* hint;
};
constexpr sGridCell kCommandIcons[] = {
    {336, 0, 0, "open_purchase_window"},
    {340, 1, 0, "open_reports_window"},
    {342, 2, 0, "open_options_screen"},
    {337, 3, 0, "open_units_management_window"},
    {339, 4, 0, "open_research_management_window"},
    {341, 5, 0, "open_convoys_management_window"},
    {343, 6, 0, "finish_turn"},
    {344, 7, 0, "open_hotkeys_screen"},
};
}  // namespace

// Creates every control with placeholder content, since the country's values come only with
// refreshValues. The flag, the deploy icon and the computer's turn picture start hidden and are
// shown by the methods that need them.
cInfoPanel::cInfoPanel() : cPanel(-1) {
  auto text = [](const char* key) { return stringBase().getText(key); };
  constexpr unsigned kCentred = plat::DT_CENTER | plat::DT_VCENTER;
  constexpr unsigned kRight = plat::DT_RIGHT | plat::DT_VCENTER;
  atlasImage(292, 3);
  staticText(293, L"-", kCentred);
  // The image has no texture yet, so it stays hidden until refreshValues gives it a country's
  // flag.
  if (!FAILED(dialog.addImageFromLayout(331, nullptr, 0, 0, 128, 85, text("your_country_flag"), 0xFFFFFFFFu)))
    if (CDXUTControl* c = dialog.getControlById(331)) c->setVisible(false);
  atlasImage(330, 6);
  staticText(332, L"-", kCentred);
  const std::pair<int, const char*> counters[] = {
      {294, "infopanel_production_points_hint"},      {296, "infopanel_diplomacy_points_hint"},
      {298, "infopanel_strategic_moves_points_hint"}, {300, "infopanel_sea_transport_points_hint"},
      {302, "infopanel_sea_invasion_points_hint"},    {304, "infopanel_nuclear_bombs_hint"}};
  for (auto [id, hint] : counters) {
    staticText(id, L"-", kRight);
    // Each counter's icon has the id just above its text: 294 is the figure and 295 its icon. A
    // new counter must leave that next id free.
    atlasIcon(id + 1, 0, 0, 0, 0, text(hint));
    if (id == 298)
      if (CDXUTIcon* deploy = atlasIcon(333, 1634, 421, 1708, 492, text("infopanel_units_ready_to_deploy")))
        deploy->setVisible(false);
  }
  atlasIcon(350, 1040, 100, 1130, 190, text("unitpanel_hint"));
  atlasIcon(1070, 553, 492, 624, 564, text("menu_hide_panel_icons"));
  atlasIcon(400, 1130, 100, 1220, 190, text("hexpanel_hint"));
  atlasIcon(450, 950, 100, 1040, 190, text("attackpanel_hint"));
  atlasIcon(600, 950, 460, 1040, 550, text("diplomacypanel_hint"));
  CDXUTImage* ai = nullptr;
  // The source rectangle is the first of two frames side by side in the atlas; onRender switches
  // between them.
  if (!FAILED(dialog.addImage(7542, globalTextureSlot(kSlotAtlas).texture.get(), 0, 1390, 200, 1590, 50,
                              guiScreenHeight() - 150, 150, 150, 0, false, &ai)) &&
      ai)
    ai->setVisible(false);
  atlasImage(335, 5);
  const sGuiLayoutEntry* grid = guiLayoutEntry(14);
  cGra* game = gGame();
  for (const sGridCell& g : kCommandIcons) {
    // Without the layout entry there are no command icons, but the controls after the loop are
    // still created.
    if (!grid) break;
    // The cell's corner is counted in whole cells from the grid's origin: with a grid at x 100 and
    // cells 90 wide, column 2 runs from 280 to 370.
    const int l = grid->x + g.column * grid->width, t = grid->y + g.row * grid->height;
    CDXUTIcon* icon = atlasIcon(g.id, l, t, l + grid->width, t + grid->height, text(g.hint));
    if (!icon) continue;
    // The switches are read once, while the panel is built. A blocked command keeps its icon,
    // disabled, and its hint gives the reason instead of the command.
    const char* disabled = nullptr;
    if (g.id == 336 && game && game->disabledPurchase) disabled = "purchase_disabled";
    if (g.id == 339 && game && game->disabledResearch) disabled = "research_disabled";
    if (g.id == 341 && settings().autoConvoys) disabled = "convoys_managed_automatically";
    if (disabled) {
      icon->setEnabled(false);
      icon->setHint(text(disabled));
    }
  }
  atlasIcon(328, 1708, 421, 1754, 492, text("previous_unit"));
  atlasIcon(329, 1777, 421, 1821, 492, text("next_unit"));
}

// The waiting status is taken over before drawing, so a text set by the worker appears in this
// very frame.
void cInfoPanel::onRender(float elapsed) {
  applyPending();
  if (CDXUTControl* c = dialog.getControlById(7542); c && c->visible) {
    // Tick time is cut into steps of 200, even steps showing the left frame and odd ones the
    // right: tick 1000 is step 5 and gives offset 200, tick 1200 is step 6 and gives 0.
    const int f = 200 * static_cast<int>((plat::tickCount() / 200) % 2);
    static_cast<CDXUTImage*>(c)->rcSource = RECT{f, 1390, f + 200, 1590};
  }
  dialog.onRender(elapsed);  // never hidden
}

// Without a current country the panel keeps what it last showed. Flag and name are updated for any
// country, the counters only for a human one.
void cInfoPanel::refreshValues() {
  ++valueRefreshes;
  cGra* game = gGame();
  cCountry* c = game ? game->temp.currentCountry : nullptr;
  if (!c) return;
  if (auto* flag = static_cast<CDXUTImage*>(dialog.getControl(331, CONTROL_IMAGE))) {
    flag->texture = c->getFlagTexture();
    flag->setVisible(true);
  }
  setStaticText(332, c->getDisplayName());
  // The counters are only ever a human country's: a computer's turn hides them rather than
  // show the last human's figures beside the computer's name and flag.
  const bool human = c->isHumanControlled();
  for (int id : {294, 296, 298, 300, 302, 304})
    if (CDXUTControl* counter = dialog.getControlById(id)) counter->setVisible(human);
  if (!human) return;
  setStaticText(294, wformat(L"%.0f", c->productionPoints));
  setStaticText(296, wformat(L"%i", c->diplomacyPoints));
  setStaticText(298, formatText("%i/%i", c->strategicMovePoints, c->strategicMovePointsMax));
  setStaticText(300, wformat(L"%i", c->seaTransportPoints));
  setStaticText(302, formatText("%i/%i", c->amphibiousPoints, c->amphibiousPointsInUse));
  setStaticText(304, wformat(L"%i", c->nuclearBombs));
}

void cInfoPanel::setStatus(std::wstring_view text) {
  const int state = gGame() ? gGame()->getGameState() : 0;
  if (state == 3 || state == 4 || state == 9 || state == 10 || state == 11)
    logLine(L"SetStatus: %s", std::wstring(text.substr(0, 240)));  // the logged line is cut, never overflows
  {
    // The lock is released before applyPending, which takes the same one. There is a single slot,
    // so of two texts set by the worker between frames only the later is shown.
    std::lock_guard lock(pendingLock_);
    pendingStatus_.assign(text);
    statusPending_ = true;
  }
  // The worker's text waits for the next frame; the main thread shows it at once.
  if (!onWorker()) applyPending();
}

// Copies the text under the lock and touches the control only after releasing it, so the worker
// never waits for the display. The status field is written outside the lock and therefore belongs
// to the main thread. With nothing pending the call leaves the panel unchanged.
void cInfoPanel::applyPending() {
  std::wstring text;
  {
    std::lock_guard lock(pendingLock_);
    if (!statusPending_) return;
    statusPending_ = false;
    text = pendingStatus_;
  }
  status = text;
  setStaticText(293, text);
}

// Takes input away from the panel and swaps the panel icons for the animated picture. Drawing goes
// on, so status texts still appear during the computer's turn.
void cInfoPanel::setAITurnMode() {
  dialog.enableNonUserEvents(false);
  dialog.enableKeyboardInput(false);
  dialog.enableMouseInput(false);
  for (int id : kPanelIcons)
    if (CDXUTControl* c = dialog.getControlById(id)) c->setVisible(false);
  if (CDXUTControl* c = dialog.getControlById(7542)) c->setVisible(true);
  humanTurnLook = false;
}

// Gives back the mouse but leaves the keyboard off. All four panel icons are shown, even if
// togglePanelButtons had hidden them before the computer's turn.
void cInfoPanel::setHumanTurnMode() {
  dialog.enableMouseInput(true);
  dialog.enableKeyboardInput(false);
  for (int id : kPanelIcons)
    if (CDXUTControl* c = dialog.getControlById(id)) c->setVisible(true);
  if (CDXUTControl* c = dialog.getControlById(7542)) c->setVisible(false);
  humanTurnLook = true;
}

void cInfoPanel::setDeployListVisible(bool visible) {
  if (CDXUTControl* c = dialog.getControlById(333)) c->setVisible(visible);
}

void cInfoPanel::togglePanelButtons() {
  // Each icon is flipped from its own state, so icons that differ beforehand still differ
  // afterwards.
  for (int id : {350, 450, 400, 600})
    if (CDXUTControl* c = dialog.getControlById(id)) c->setVisible(!c->visible);
}

}  // namespace vh
