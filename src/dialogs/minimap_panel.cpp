// The minimap panel: the whole map with the frame of the view, date and turn, and six buttons.
#include "base/format.h"
#include "base/ini_file.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "dialogs/panel.h"
#include "dialogs/screen_hooks.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/device_objects.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "world/camera.h"
#include "world/map.h"

namespace vh {

namespace {
constexpr int kMinimapImage = 315;

bool onWorker() { return workerLink().onWorkerThread(); }

}  // namespace

cMinimapPanel::cMinimapPanel() : cPanel(-1) {
  const wchar_t* (*text)(const char*) = [](const char* key) { return stringBase().getText(key); };
  atlasImage(310, 4);
  // The empty static over the background takes the pointer, so clicks there stop at the panel.
  if (CDXUTStatic* s = staticText(310, L"", 0)) {
    s->setEnabled(true);
    s->controlId = 310;
  }
  staticText(311, text("-"), plat::DT_CENTER | plat::DT_VCENTER);
  // The longest month's date with three-digit turn counts fits in the condensed font.
  useCondensedFont(311);
  atlasIcon(316, 560, 375, 585, 400, text("zoom_in"));
  atlasIcon(317, 590, 375, 615, 400, text("zoom_out"));
  atlasIcon(319, 620, 375, 645, 400, text("change_ownership_draw_mode"));
  atlasIcon(318, 650, 375, 675, 400, text("change_border_draw_mode"));
  atlasIcon(320, 680, 375, 705, 400, text("change_map_draw_mode"));
  atlasIcon(321, 710, 375, 735, 400, text("draw_air_superiority"));
  // The minimap click and the six buttons are the game's commands: they act there, once.
  dialog.setCallback([](unsigned event, int controlId, CDXUTControl* control) {
    screenRouting().gamePanelGuiEvent(static_cast<int>(event), controlId, control);
  });
}

void cMinimapPanel::rebuildMinimapImage(int left, int top, int right, int bottom) {
  minimapLeft = left;
  minimapTop = top;
  minimapRight = right;
  minimapBottom = bottom;
  dialog.removeControl(kMinimapImage);
  CDXUTImage* img = nullptr;
  // The picture itself is drawn by the map with its overlay; the image takes the clicks.
  if (!FAILED(dialog.addImage(kMinimapImage, nullptr, 0, 0, 0, 0, left, top, right - left, bottom - top, 0,
                              false, &img)) &&
      img)
    img->setEnabled(true);
}

void cMinimapPanel::onRender(float elapsed) {
  if (isHidden()) return;
  {
    std::lock_guard lock(pendingLock_);
    if (datePending_) {
      datePending_ = false;
      setStaticText(311, pendingDate_);
    }
  }
  cGra* game = gGame();
  cMap* map = game ? game->map.get() : nullptr;
  if (map) {
    // The panel's part follows the screen's size: after a resize the minimap is fitted again.
    if (const sGuiLayoutEntry* e = guiLayoutEntry(kMinimapImage); e && map->ownsMinimap) {
      const plat::Rect part{e->x, e->y, e->x + e->width, e->y + e->height};
      const plat::Rect& had = map->minimapPanel;
      if (part.left != had.left || part.top != had.top || part.right != had.right ||
          part.bottom != had.bottom)
        map->layoutMinimap(part);
    }
    const plat::Rect& r = map->minimapRect;
    if (r.left != minimapLeft || r.top != minimapTop || r.right != minimapRight || r.bottom != minimapBottom)
      rebuildMinimapImage(r.left, r.top, r.right, r.bottom);
  }
  dialog.onRender(elapsed);
  if (!map) return;
  if (plat::Sprite* sprite = gSprite()) {
    sprite->begin(plat::SPRITE_ALPHABLEND);
    map->drawMinimap(*sprite);
    sprite->end();
  }
  if (plat::Line* line = gLine()) map->drawMinimapViewFrame(*line);
}

std::wstring cMinimapPanel::dateText() {
  cGra* game = gGame();
  if (!game) return L"-";
  std::wstring date;
  static const char* const kMonths[] = {"january",   "february", "march",    "april",
                                        "may",       "june",     "july",     "august",
                                        "september", "october",  "november", "december"};
  if (game->turn == 1 && game->calendarDay > 0 && game->calendarMonth >= 1 && game->calendarMonth <= 12)
    date = wformat(L"%i-%s-%i", game->calendarDay,
                   std::wstring(stringBase().getText(kMonths[game->calendarMonth - 1])), game->calendarYear);
  else
    date = game->date.format();
  return formatText("%s_(turn_%i/%i)", date, game->turn, game->turn + game->turnsLeft);
}

void cMinimapPanel::refreshDate() {
  ++dateRefreshes;
  const std::wstring text = dateText();
  if (onWorker()) {
    std::lock_guard lock(pendingLock_);
    pendingDate_ = text;
    datePending_ = true;
  } else {
    setStaticText(311, text);
  }
}

}  // namespace vh
