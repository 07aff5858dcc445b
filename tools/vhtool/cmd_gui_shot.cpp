// vhtool gui-shot OUT.png [WIDTHxHEIGHT] [--game DIR]: headless, reads the game folder's GUI
// layout table for the resolution and the GUI atlas, builds one demonstration dialog (caption,
// static texts in each GUI font, buttons in their states, icons, an image) with the pointer
// resting on a button until its hint shows, and writes the frame as PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/format.h"
#include "base/text.h"
#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/resource_manager.h"
#include "gui/texture_slot.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "vhtool.h"

namespace {

using namespace vh;

constexpr int kDialogId = 2990;
constexpr int kSlotCursor = 0;
constexpr int kSlotWallpaper = 6;

// The nine 45-pixel pieces of the heavy frame style around a screen rectangle.
void drawHeavyFrame(plat::Sprite* sprite, plat::Texture* atlas, const RECT& r) {
  const int p = 45;
  const int xs[3] = {r.left, r.left + p, r.right - p}, ws[3] = {p, r.width() - 2 * p, p};
  const int ys[3] = {r.top, r.top + p, r.bottom - p}, hs[3] = {p, r.height() - 2 * p, p};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const RECT src{col * p, 1913 + row * p, (col + 1) * p, 1913 + (row + 1) * p};
      const int dest[4] = {xs[col], ys[row], ws[col], hs[row]};
      if (dest[2] > 0 && dest[3] > 0) drawSpriteRect(sprite, atlas, &src, dest, 0xFFFFFFFFu, 0.5f, false);
    }
}

int run(const vhtool::Args& args) {
  std::string out, gameDir;
  int w = 1024, h = 768;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--game" && i + 1 < args.size())
      gameDir = args[++i];
    else if (out.empty())
      out = args[i];
    else if (std::sscanf(args[i].c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 240)
      out.clear();
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: vhtool gui-shot OUT.png [WIDTHxHEIGHT] [--game DIR]\n");
    return 2;
  }
  out = std::filesystem::absolute(out).string();
  if (gameDir.empty())
    if (const char* g = std::getenv("VH_GAME_DIR")) gameDir = g;
  std::error_code ec;
  if (!gameDir.empty()) std::filesystem::current_path(gameDir, ec);
  if (ec) {
    std::fprintf(stderr, "vhtool gui-shot: no game folder %s\n", gameDir.c_str());
    return 1;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  setGuiScreenSize(w, h);
  const std::wstring layout = guiLayoutFileName(w, h);
  if (!readGuiLayoutFile(layout)) {
    std::fprintf(stderr, "vhtool gui-shot: cannot read %s in the game folder\n", toUtf8(layout).c_str());
    return 1;
  }
  setGuiOnlyDeviceCallbacks();
  if (!plat::createWindow(L"gui-shot", w, h, false) || plat::failed(plat::createDevice())) {
    std::fprintf(stderr, "vhtool gui-shot: cannot start the platform layer headless\n");
    return 1;
  }
  cTextureSlot& atlas = globalTextureSlot(kSlotAtlas);
  atlas.load(L"data\\gfx\\GUI.png", cTextureSlot::KIND_FILE, 1);
  globalTextureSlot(kSlotUnknownFlag).load(L"data\\gfx\\Flags\\unknown.png", cTextureSlot::KIND_FILE, 1);
  globalTextureSlot(kSlotCursor).load(L"data\\gfx\\cur.png", cTextureSlot::KIND_FILE, 1);
  globalTextureSlot(kSlotWallpaper).load(L"data\\gfx\\wallpaper_main.png", cTextureSlot::KIND_FILE, 1);
  if (!atlas.texture) {
    std::fprintf(stderr, "vhtool gui-shot: cannot load data/gfx/GUI.png\n");
    return 1;
  }
  hintBox().init(20, 20, 16, 40, 400, nullptr);

  // The dialog, placed by its layout entry.
  CDXUTDialog d;
  const sGuiLayoutEntry& place = guiLayoutTable[kDialogId];
  d.setLocation(place.x, place.y);
  d.setSize(place.width, place.height);
  d.enableCaption(true);
  d.captionHeight = 24;
  d.setCaptionText(L"Varnhold \x2014 dialog toolkit");
  d.setBackgroundColors(0);

  d.addStaticFromLayout(2991, L"Fonts of the layout table");
  auto* title = static_cast<CDXUTStatic*>(d.getControlById(2991));
  title->textElement = 2;
  for (int k = 0; k < kGuiFonts; ++k) {
    const int id = 2992 + k;
    const sGuiFontEntry& f = guiFontTable[k];
    const std::wstring text =
        wformat(L"%i  %s %i%s", k + 1, f.face, f.height, f.weight >= 600 ? L" bold" : L"");
    d.addStaticFromLayout(id, text.c_str());
    CDXUTControl* s = d.getControlById(id);
    s->elements[0].font = static_cast<unsigned>(k);
    s->elements[0].fontColor.states[STATE_NORMAL] = f.colorA;
    s->elements[0].fontColor.states[STATE_DISABLED] = f.colorA;
  }

  // Buttons in their states.
  const int bx = place.width - 250, bw = 220;
  struct B {
    const wchar_t* text;
  } buttons[] = {{L"Normal"}, {L"Mouse over"}, {L"Focused"}, {L"Pressed"}, {L"Disabled"}};
  CDXUTButton* b[5] = {};
  for (int k = 0; k < 5; ++k) d.addButton(10 + k, buttons[k].text, bx, 50 + 40 * k, bw, 30, 0, false, &b[k]);
  b[1]->mouseOver = true;
  CDXUTDialog::requestFocus(b[2]);
  b[3]->pressed = true;
  b[4]->setEnabled(false);
  d.addButton(15, L"OK", bx, 250, 36, 30);
  d.addButton(16, L"Wide enough", bx + 46, 250, bw - 46, 30);

  // Icons (normal, mouse over, disabled) and an image.
  CDXUTIcon* icons[3] = {};
  for (int k = 0; k < 3; ++k)
    d.addIcon(20 + k, 600 + 40 * k, 1900, 632 + 40 * k, 1932, 24 + 44 * k, 300, 32, 32, 0, false, &icons[k]);
  icons[1]->mouseOver = true;
  icons[2]->setEnabled(false);
  CDXUTImage* image = nullptr;
  cTextureSlot& flag = globalTextureSlot(kSlotUnknownFlag);
  d.addImage(30, flag.texture, 0, 0, 64, 44, 170, 296, 64, 44, 0, false, &image);
  image->setEnabled(true);
  image->setHint(L"A country without a flag of its own");
  d.addStatic(31, L"Icons and an image", 24, 340, 300, 24);
  d.getControlById(31)->textElement = 1;
  CDXUTStatic* body = nullptr;
  d.addStatic(32,
              L"Every control is drawn from the one GUI atlas and placed by the layout table of the "
              L"screen's resolution; texts wrap inside their boxes.",
              24, 372, 300, 70, false, &body);
  body->textFormat = plat::DT_WORDBREAK;

  CDXUTButton* accept = nullptr;
  d.addButton(40, L"Accept", place.width - 250, place.height - 60, 105, 32, 'A', true, &accept);
  accept->setHint(L"Confirms the choices and closes the dialog. Hints wrap at two hundred pixels.");
  d.addButton(41, L"Cancel", place.width - 135, place.height - 60, 105, 32, plat::VK_ESCAPE);

  // The pointer rests on Accept until its hint shows.
  const int mx = d.x + accept->x + 60, my = d.y + d.captionHeight + accept->y + 18;
  d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(mx, my));
  hintBox().updateMouse(false, false, mx, my);

  plat::Sprite* sprite = getDialogResourceManager()->sprite();
  for (int frame = 0; frame < 12; ++frame) {
    plat::beginScene();
    plat::clear(plat::argb(255, 0, 0, 0));
    sprite->begin(plat::SPRITE_ALPHABLEND);
    if (plat::Texture* wall = globalTextureSlot(kSlotWallpaper).texture) {
      const RECT src{0, 0, plat::textureWidth(wall), plat::textureHeight(wall)};
      const int dest[4] = {0, 0, w, h};
      drawSpriteRect(sprite, wall, &src, dest, 0xFFFFFFFFu, 0.9f, false);
    }
    drawHeavyFrame(sprite, atlas.texture, RECT{d.x - 6, d.y - 6, d.x + d.width + 6, d.y + d.height + 6});
    sprite->end();
    d.onRender(0.1f);
    if (hintBox().advance(100))
      hintBox().draw(static_cast<float>(mx + hintBox().offsetX), static_cast<float>(my + hintBox().offsetY));
    if (plat::Texture* cursor = globalTextureSlot(kSlotCursor).texture) {
      sprite->begin(plat::SPRITE_ALPHABLEND);
      sprite->setTransform(plat::Matrix2D::identity());
      sprite->draw(cursor, nullptr, static_cast<float>(mx), static_cast<float>(my), 0.0f, 0xFFFFFFFFu);
      sprite->end();
    }
    if (frame < 11) plat::endScene();
  }
  const bool ok = plat::saveScreenshot(out);
  plat::endScene();
  d.removeAllControls();
  releaseGlobalTextureSlots();
  plat::destroyWindowAndDevice();
  if (!ok) {
    std::fprintf(stderr, "vhtool gui-shot: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

const bool reg = vhtool::registerCommand("gui-shot", "gui-shot OUT.png [WIDTHxHEIGHT] [--game DIR]", &run);
}  // namespace
