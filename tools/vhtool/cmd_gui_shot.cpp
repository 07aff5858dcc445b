// vhtool gui-shot OUT.png [WIDTHxHEIGHT] [controls] [--game DIR]: headless, reads the game
// folder's GUI layout table for the resolution and the GUI atlas, builds a demonstration
// dialog with the pointer resting until its hint shows, and writes the frame as PNG. The
// default dialog shows the simple controls (static texts in each GUI font, buttons in their
// states, icons, an image); "controls" shows every other control in a typical state.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/format.h"
#include "base/text.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/edit_box.h"
#include "gui/frame.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/resource_manager.h"
#include "gui/scroll_bar.h"
#include "gui/texture_slot.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "vhtool.h"

namespace {

using namespace vh;

constexpr int kDialogId = 2990;
constexpr int kControlsDialogId = 2980;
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

// The simple controls: fonts, buttons in their states, icons and an image; the pointer rests
// on Accept.
void buildToolkitDemo(CDXUTDialog& d, int* mx, int* my) {
  // The dialog, placed by its layout entry.
  const sGuiLayoutEntry& place = guiLayoutTable[kDialogId];
  d.setLocation(place.x, place.y);
  d.setSize(place.width, place.height);
  d.setCaptionText(L"Varnhold \x2014 dialog toolkit");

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
  d.addImage(30, flag.texture.get(), 0, 0, 64, 44, 170, 296, 64, 44, 0, false, &image);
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
  *mx = d.x + accept->x + 60;
  *my = d.y + d.captionHeight + accept->y + 18;
}

// Every other control in a typical state: ticked and cleared boxes, a radio group, an open
// combo box, a labelled slider, a progress bar at 60 %, an edit box with selected text, a
// sorted list box with a selection, a memo with its scroll bar, a tab frame and frames. The
// pointer rests on a column of the list until the column's hint shows.
void buildControlsDemo(CDXUTDialog& d, int w, int h, int* mx, int* my) {
  const sGuiLayoutEntry& place = guiLayoutTable[kControlsDialogId];
  d.setLocation(place.x, place.y);
  d.setSize(place.width, place.height);
  d.setCaptionText(L"Varnhold \x2014 controls");
  (void)w;
  (void)h;
  auto heading = [&](int id, const wchar_t* text, int x, int y, int width) {
    CDXUTStatic* s = nullptr;
    d.addStatic(id, text, x, y, width, 24, false, &s);
    s->textElement = 2;
    s->textFormat = plat::DT_VCENTER | plat::DT_NOCLIP;
  };

  // Frames behind the groups: light around the choices, medium around the settings.
  d.addFrame(100, 12, 8, 296, 236, 2);
  d.addFrame(101, 12, 252, 296, 350, 1);

  heading(110, L"Choices", 28, 16, 260);
  CDXUTCheckBox* check = nullptr;
  d.addCheckBox(111, L"Show the hex grid", 28, 46, 260, 24, true, 0, false, &check);
  d.addCheckBox(112, L"Confirm the end of a turn", 28, 76, 260, 24, false);
  CDXUTCheckBox* off = nullptr;
  d.addCheckBox(113, L"Simultaneous turns", 28, 106, 260, 24, false, 0, false, &off);
  off->setEnabled(false);
  d.addRadioButton(114, 1, L"Recruit", 28, 142, 260, 24, false);
  d.addRadioButton(115, 1, L"Veteran", 28, 172, 260, 24, true);
  d.addRadioButton(116, 1, L"Field marshal", 28, 202, 260, 24, false);

  heading(120, L"Settings", 50, 284, 220);
  d.addStatic(122, L"Music volume", 50, 314, 150, 22);
  CDXUTSlider* slider = nullptr;
  d.addSlider(123, 50, 338, 170, 26, 0, 100, 70, false, &slider);
  CDXUTStatic* value = nullptr;
  d.addStatic(124, L"70 %", 224, 338, 46, 26, false, &value);
  value->textFormat = plat::DT_RIGHT | plat::DT_VCENTER;
  d.addStatic(125, L"Loading the scenario", 50, 376, 220, 22);
  d.addProgressBar(126, 50, 400, 220, 22, 0, 100, 60);
  d.addStatic(127, L"Name of the saved game", 50, 436, 220, 22);
  CDXUTEditBox* edit = nullptr;
  d.addEditBox(128, L"Summer offensive 1942", 50, 460, 220, 34, false, &edit);
  // A read-only value field: a disabled edit box with its text centred.
  d.addStatic(129, L"Current turn", 50, 508, 220, 22);
  CDXUTEditBox* field = nullptr;
  d.addEditBox(131, L"14 \x2014 summer 1942", 50, 532, 220, 30, false, &field);
  field->border = 2;
  field->disabledFormat = plat::DT_CENTER | plat::DT_VCENTER;
  field->setEnabled(false);
  field->updateRects();

  // The list of units, sorted by strength, strongest first, one row selected.
  CDXUTListBox* list = nullptr;
  d.addListBox(130, 320, 8, 608, 226, 0, &list);
  list->setColumns(L"Unit;Type;Strength;Supply;Position", {31, 16, 15, 22, 16});
  list->setColumnSortTypes({SORT_TEXT, SORT_TEXT, SORT_INTEGER, SORT_PERCENTAGE, SORT_TEXT});
  list->setColumnHeaders(
      L"The unit's name;Its arm of service;Strength points;Supply as a share of full supply;Map hex");
  struct Row {
    const wchar_t* name;
    const wchar_t* rest;
  } rows[] = {
      {L"1st Guards Armoured", L"Armour;10;100% (1.0/1.0);12,7"},
      {L"3rd Rifle Corps", L"Infantry;7;80% (0.8/1.0);14,9"},
      {L"12th Mountain Division", L"Infantry;6;65% (0.6/1.0);9,15"},
      {L"Coastal Battery North", L"Artillery;4;100% (1.0/1.0);3,2"},
      {L"2nd Air Fleet", L"Air;8;90% (0.9/1.0);11,4"},
      {L"Harbour Flotilla", L"Naval;5;70% (0.7/1.0);2,20"},
      {L"Reserve Brigade; Kessel", L"Infantry;3;40% (0.4/1.0);18,11"},
      {L"7th Cavalry", L"Cavalry;5;85% (0.8/1.0);16,3"},
      {L"Heavy Tank Battalion", L"Armour;9;55% (0.5/1.0);13,8"},
  };
  for (const Row& r : rows) {
    // A name may hold a separator; it goes through the one cell helper.
    const std::wstring row = cellText(r.name) + L";" + r.rest;
    list->addItem(row.c_str(), nullptr);
  }
  list->selectItem(4, false);
  list->onColumnHeaderClick(2);
  list->onColumnHeaderClick(2);  // again: strongest first

  CDXUTMemo* memo = nullptr;
  d.addMemo(140,
            L"Turn 14, summer 1942.\n"
            L"The 3rd Rifle Corps crossed the river at dawn and took the bridgehead at Kessel "
            L"after a short fight; losses were light on both sides.\n"
            L"Supply lines to the southern front are stretched: two divisions report less than "
            L"half of their full supply.\n"
            L"Reconnaissance aircraft sighted an enemy convoy heading for the northern harbour.\n"
            L"The 2nd Air Fleet intercepted a bomber formation over the capital.\n"
            L"Rain is expected in the mountains for the next two turns.",
            320, 244, 300, 180, false, &memo);

  // A tab frame; each tab owns a range of control ids.
  CDXUTTabFrame* tabs = nullptr;
  d.addTabFrame(150, 632, 244, 296, 180, &tabs);
  d.addCheckBox(151, L"Fog of war", 648, 286, 260, 24, true);
  d.addCheckBox(152, L"Weather effects", 648, 316, 260, 24, true);
  d.addCheckBox(153, L"Supply rules", 648, 346, 260, 24, false);
  d.addStatic(154, L"Air missions", 648, 286, 260, 24);
  d.addStatic(155, L"Naval missions", 648, 286, 260, 24);
  tabs->addTab(L"Rules", 0, 151, 153);
  tabs->addTab(L"Air", 1, 154, 154);
  tabs->addTab(L"Sea", 2, 155, 155);

  CDXUTStatic* note = nullptr;
  d.addStatic(160,
              L"Every control is drawn from the GUI atlas; the list sorts by a click on a column "
              L"header, and a second click reverses the order.",
              580, 440, 348, 80, false, &note);
  note->textFormat = plat::DT_WORDBREAK;
  d.addButton(161, L"Accept", 706, 588, 105, 32, 'A', true);
  d.addButton(162, L"Cancel", 821, 588, 105, 32, plat::VK_ESCAPE);

  // The open combo box is added last so its list lies over the controls below it.
  CDXUTComboBox* combo = nullptr;
  d.addStatic(121, L"Screen resolution", 320, 436, 240, 22);
  d.addComboBox(170, 320, 460, 240, 30, 0, false, &combo);
  combo->setDropHeight(80);
  for (const wchar_t* res :
       {L"1024 x 768", L"1280 x 720", L"1280 x 1024", L"1600 x 900", L"1920 x 1080", L"2560 x 1440"})
    combo->addItem(res, nullptr);
  combo->setSelectedByIndex(4);
  combo->opened = true;
  combo->focused = 3;
  combo->updateRects();

  // The edit box has the focus with "offensive" selected.
  CDXUTDialog::requestFocus(edit);
  edit->selStart = 7;
  edit->placeCaret(16);
  (void)check;
  (void)slider;
  (void)memo;

  // The pointer rests on the list's Strength column.
  int rect[4];
  list->getItemRect(rect, 6);
  *mx = d.x + list->x + list->columns[0].width + list->columns[1].width + 30;
  *my = d.y + d.captionHeight + rect[1] + 4;
}

int run(const vhtool::Args& args) {
  std::string out, gameDir;
  int w = 1024, h = 768;
  bool controls = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--game" && i + 1 < args.size())
      gameDir = args[++i];
    else if (args[i] == "controls" && !out.empty())
      controls = true;
    else if (out.empty())
      out = args[i];
    else if (std::sscanf(args[i].c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 240)
      out.clear();
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: vhtool gui-shot OUT.png [WIDTHxHEIGHT] [controls] [--game DIR]\n");
    return 2;
  }
  out = std::filesystem::absolute(out).string();
  if (!vhtool::enterGameFolder("gui-shot", gameDir)) return 1;

  setGuiScreenSize(w, h);
  const std::wstring layout = guiLayoutFileName(w, h);
  if (!readGuiLayoutFile(layout)) {
    std::fprintf(stderr, "vhtool gui-shot: cannot read %s in the game folder\n", toUtf8(layout).c_str());
    return 1;
  }
  setGuiOnlyDeviceCallbacks();
  if (!vhtool::startHeadless("gui-shot", w, h)) return 1;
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

  CDXUTDialog d;
  d.enableCaption(true);
  d.captionHeight = 24;
  d.setBackgroundColors(0);
  int mx = 0, my = 0;
  if (controls)
    buildControlsDemo(d, w, h, &mx, &my);
  else
    buildToolkitDemo(d, &mx, &my);
  d.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(mx, my));
  hintBox().updateMouse(false, false, mx, my);

  vhtool::awaitPictures();
  plat::Sprite* sprite = getDialogResourceManager()->sprite();
  for (int frame = 0; frame < 12; ++frame) {
    plat::beginScene();
    plat::clear(plat::argb(255, 0, 0, 0));
    sprite->begin(plat::SPRITE_ALPHABLEND);
    if (plat::Texture* wall = globalTextureSlot(kSlotWallpaper).texture.get()) {
      const RECT src{0, 0, plat::textureWidth(wall), plat::textureHeight(wall)};
      const int dest[4] = {0, 0, w, h};
      drawSpriteRect(sprite, wall, &src, dest, 0xFFFFFFFFu, 0.9f, false);
    }
    drawHeavyFrame(sprite, atlas.texture.get(),
                   RECT{d.x - 6, d.y - 6, d.x + d.width + 6, d.y + d.height + 6});
    sprite->end();
    d.onRender(0.1f);
    if (hintBox().advance(100))
      hintBox().draw(static_cast<float>(mx + hintBox().offsetX), static_cast<float>(my + hintBox().offsetY));
    if (plat::Texture* cursor = globalTextureSlot(kSlotCursor).texture.get()) {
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

const bool reg =
    vhtool::registerCommand("gui-shot", "gui-shot OUT.png [WIDTHxHEIGHT] [controls] [--game DIR]", &run);
}  // namespace
